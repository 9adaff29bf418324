#pragma once

#include <QApplication>

// The program's application object. Its event delivery is the last guard: an error that a
// window's own handler let escape is reported (caption "Ошибка") and the window goes on, instead
// of unwinding through Qt's event loop. Slots guard themselves (platform/SlotGuard.h); this
// catches what no slot guard saw.
class TGuardedApplication final : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
