#include "data/Record.h"
#include "ui/Window.h" // wrong: a gui folder is still its area
