#pragma once

#include "data/Record.h" // wrong: the lowest area reaches up
