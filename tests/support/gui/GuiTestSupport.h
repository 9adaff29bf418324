#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

// Helpers for tests that drive real windows.
namespace GuiTestSupport {

// Runs `action` on the next modal widget of type T that becomes active (polling the event
// loop), e.g. to answer a message box or fill a dialog opened by the code under test.
template <typename T>
void whenModalShown(std::function<void(T*)> action, int timeoutMs = 5000)
{
    auto* poller = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(poller, &QTimer::timeout, poller, [poller, action, elapsed, timeoutMs] {
        *elapsed += 10;
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poller->stop();
            poller->deleteLater();
            action(widget);
        } else if (*elapsed > timeoutMs) {
            poller->stop();
            poller->deleteLater();
        }
    });
    poller->start(10);
}

} // namespace GuiTestSupport
