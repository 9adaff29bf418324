#pragma once

#include <QString>

class QKeyEvent;

// The capital Latin letter A-Z of the physical key pressed, whatever keyboard layout is active;
// empty for any other key. On X11 the hardware key code decides (evdev code + 8 on the US
// layout), on Windows the virtual-key code, elsewhere Qt's key code.
QString keyLetter(const QKeyEvent& event);

// The same from the parts of a key event, for a given platform plug-in name.
QString keyLetter(int qtKey, quint32 nativeScanCode, quint32 nativeVirtualKey, const QString& platformName);
