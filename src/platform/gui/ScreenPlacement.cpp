/*
 * Keeps a window's frame inside the available areas of the attached screens, either on request or
 * once, when the window is first shown. A ShowWatcher, owned by the window, waits for the first
 * Show event, moves the frame and then deletes itself.
 */
#include "platform/gui/ScreenPlacement.h"

#include "platform/FormPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

void placeFrameOnScreens(QWidget* window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QRect frame = window->frameGeometry();
    const QRect placed = placedOnAvailableScreens(frame.topLeft(), frame.size());
    if (placed == frame)
        return;
    // resize() takes the inner size, so the frame margins are taken off. Example: frame 820×640,
    // inner 800×600, placed 700×500 gives resize(680, 460).
    window->resize(placed.size() - (frame.size() - window->size()));
    window->move(placed.topLeft());
}

// Acts on the window's first Show event, then goes.
class ShowWatcher final : public QObject {
public:
    explicit ShowWatcher(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            placeFrameOnScreens(static_cast<QWidget*>(watched));
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

QRect placedOnAvailableScreens(const QPoint& topLeft, const QSize& size)
{
    // The primary screen's area comes first, then each other screen's once.
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return placedOnScreens(topLeft, size, areas);
}

void placeFrameOnScreensWhenShown(QWidget* window)
{
    // The window is the parent, so the watcher goes with it if Show never comes.
    new ShowWatcher(window);
}
