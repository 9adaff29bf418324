#pragma once

// The program's entry sequence: single-instance guard, application object, databases,
// settings, database chooser, main window, teardown. Returns the process exit code.
int runTelva(int argc, char* argv[]);

#include <QString>

// The name of the program's desktop entry (ru.sevrin.telva.desktop), which is also its icon's
// name in the icon theme.
inline const QString DesktopFileName = QStringLiteral("ru.sevrin.telva");

// Gives every window of the program its icon and ties the windows to the desktop entry; called
// once, right after the application object is made.
void setApplicationIdentity();
