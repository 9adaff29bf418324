#pragma once

#include <cstdint>

// A colour in the 32-bit encoding the settings store: $00BBGGRR, or $FF0000nn for the system
// colour with index nn. Resolved to a real colour only when painting (platform/gui/SystemColors.h).
using TColor = uint32_t;

inline constexpr TColor clInfoBk = 0xFF000018; // system colour 24: tooltip background
inline constexpr TColor clWhite = 0x00FFFFFF;
