#pragma once

class QWidget;

// Dialogs opened while a full-screen window that stays on top holds the keyboard (the stimulus
// window during a test run: the psychologist's password prompt, its "wrong password" message)
// must come above it and take the focus. A window manager keeps a focused full-screen window
// above ordinary windows, and a message box that belongs to no window, or is not raised, stays
// hidden under it while the keys still go to the black screen.

// The window a dialog opened now belongs to: the topmost modal window (during a run the
// stimulus window, also in the moment between two dialogs when no window has the focus), else
// the active window, else the main window when it is shown; none when there is none of them.
QWidget* dialogOwner();

// Called before a dialog is shown: over an owner that stays on top the dialog stays on top too,
// and each time it is shown it is raised and given the focus.
void comeToFront(QWidget* dialog);

// A later start of the program asked for it: the program's window the user works in (the dialog
// open over the main window, else the main window) comes out of the task bar, onto the desktop
// shown now, above the other windows, with the keyboard.
void bringProgramToFront();
