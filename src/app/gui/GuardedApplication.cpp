#include "app/gui/GuardedApplication.h"

#include "platform/CNumericLocale.h"
#include "platform/SlotGuard.h"

TGuardedApplication::TGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // QApplication has just set the C locale from the environment: numbers leave with a dot.
    restoreCNumericLocale();
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
