#pragma once

#include "platform/Clock.h"

#include <QString>
