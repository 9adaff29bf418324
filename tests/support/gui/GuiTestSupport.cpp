#include "support/gui/GuiTestSupport.h"
