#include "platform/gui/DisplaySync.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

#ifdef TELVA_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace DisplaySync {

void waitForDisplay(QWidget*)
{
#ifdef TELVA_HAVE_XCB
    static xcb_connection_t* const connection = []() -> xcb_connection_t* {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->connection() : nullptr;
    }();
    if (connection) {
        // The smallest request with a reply; the reply comes after every earlier request of
        // this connection (the picture included) has been carried out.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#elif defined(_WIN32)
    GdiFlush();
#endif
}

} // namespace DisplaySync
