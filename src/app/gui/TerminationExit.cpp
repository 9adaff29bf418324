#include "app/gui/TerminationExit.h"

#include "platform/JobContext.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QMainWindow>
#include <QObject>

namespace {

void leave(int signalNumber)
{
    // A job on a worker stops at its next row and leaves no partial file; one started later
    // stops at once.
    cancelAllJobs();
    // Ending the loops first: dialogs opened from here on return at once, cancelled.
    QCoreApplication::exit(terminationExitCode(signalNumber));
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window))
            window->close();
    }
}

} // namespace

void connectTerminationExit(TTerminationSignals& signals)
{
    QObject::connect(&signals, &TTerminationSignals::terminationRequested, qApp,
                     [leaving = false](int signalNumber) mutable {
                         if (!leaving)
                             leave(signalNumber);
                         leaving = true;
                     });
}
