#pragma once

#include <QChar>
#include <QStringView>

class QKeyEvent;

// The capital letter A-Z printed on the physical key of a key event on a US keyboard, whatever
// keyboard layout is active (a Russian layout still gives 'Q' for the Q key); a null QChar for
// any other key. Modifier keys are not looked at.
//   Windows: the virtual-key code, which is the capital letter's code for the letter keys.
//   X11 and Wayland: the key's scan code (evdev code + 8).
//   Other platforms, and events made inside the program (no native code): the Qt key code.
namespace PhysicalKey {

QChar letterOf(const QKeyEvent& event);
// The same for a named windowing platform ("xcb", "wayland", "windows", "offscreen" ...).
QChar letterOf(const QKeyEvent& event, QStringView platformName);

} // namespace PhysicalKey
