#pragma once

class QWidget;

// Waits until the window system has put on the screen what the program has drawn so far (on X11
// one round trip to the server, which handles requests in order). Returns at once where the
// platform has nothing to wait for.
namespace DisplaySync {

void waitForDisplay(QWidget* window);

} // namespace DisplaySync
