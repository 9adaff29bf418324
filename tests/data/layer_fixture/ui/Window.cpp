#include "Window.h"
#include "data/Record.h"
#include "platform/Clock.h"
