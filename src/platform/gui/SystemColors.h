#pragma once

#include "platform/StoredColor.h"

#include <QColor>

// A stored colour value ($00BBGGRR, or $FF0000nn for system colour nn) as the colour to paint
// with now; system colours come from the application's palette (24, the tooltip background,
// is the palette's tooltip base).
QColor resolveColor(TColor color);
