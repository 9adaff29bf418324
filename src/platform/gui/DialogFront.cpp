#include "platform/gui/DialogFront.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef TELVA_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>
#endif

namespace {

void raiseAndFocus(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

// Raises the dialog when it is shown, and once more when the window manager has mapped it:
// a request made before the map may be answered before the window is there.
class FrontOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            raiseAndFocus(window);
            QTimer::singleShot(150, window, [guarded = QPointer<QWidget>(window)] {
                if (guarded && guarded->isVisible() && !guarded->isActiveWindow())
                    raiseAndFocus(guarded);
            });
        }
        return false;
    }
};

#ifdef TELVA_HAVE_XCB
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}
#endif

// Asks the window manager to put the window on the virtual desktop shown now (a window left on
// another desktop would otherwise take the user there, or stay out of sight) and to make it the
// active window. The request says it comes from the user (source 2): starting the program again
// is the user's own act, and a window manager refuses a program that takes the focus by itself.
void presentOnCurrentDesktop(QWidget* window, bool activate)
{
#ifdef TELVA_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto send = [&](xcb_atom_t type, uint32_t first, uint32_t second) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window->winId());
        message.type = type;
        message.data.data32[0] = first;
        message.data.data32[1] = second;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    };
    const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW");
    if (current != XCB_ATOM_NONE && desktop != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4)
            send(desktop, *static_cast<const uint32_t*>(xcb_get_property_value(reply)), 2);
        std::free(reply);
    }
    if (activate && active != XCB_ATOM_NONE)
        send(active, 2, XCB_CURRENT_TIME);
    xcb_flush(connection);
#else
    (void)window;
    (void)activate;
#endif
}

} // namespace

void bringProgramToFront()
{
    QWidget* target = QApplication::activeModalWidget();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
            continue;
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        presentOnCurrentDesktop(window, false);
        if (!target && window->objectName() == QLatin1String("Main_Form"))
            target = window;
    }
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::ToolTip && window->windowType() != Qt::Popup) {
                target = window;
                break;
            }
    if (!target)
        return;
    target->show();
    presentOnCurrentDesktop(target, true);
    raiseAndFocus(target);
    // The window manager may map the window again only after this request: ask once more then.
    QTimer::singleShot(150, target, [guarded = QPointer<QWidget>(target)] {
        if (guarded && guarded->isVisible() && !guarded->isActiveWindow())
            raiseAndFocus(guarded);
    });
}

QWidget* dialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Just after a run the main window is shown again but may not be active yet.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("Main_Form") && window->isVisible())
            return window;
    return nullptr;
}

void comeToFront(QWidget* dialog)
{
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->installEventFilter(new FrontOnShow(dialog));
}
