#include "platform/gui/DialogFront.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

} // namespace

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
