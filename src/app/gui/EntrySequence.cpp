#include "app/gui/EntrySequence.h"

#include "app/CommandLine.h"
#include "program/SevrinApplication.h"
#include "app/StaleLeftovers.h"
#include "app/gui/GuardedApplication.h"
#include "app/gui/StartupSteps.h"
#include "app/gui/TerminationExit.h"
#include "data/DataStartup.h"
#include "data/FinishedTests.h"
#include "data/MainDataModule.h"
#include "platform/SeatDoor.h"
#include "platform/SingleInstance.h"
#include "platform/TechnicalLog.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/DialogFront.h"
#include "platform/gui/MessageBoxReporter.h"
#include "ui/ActionIcons.h"
#include "ui/HelpForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

const QString MutexName = QStringLiteral("SevrinTelvaMutex2008");
const QString ApplicationTitle = QStringLiteral("Методика Тельва");

// Frees the data module however start-up is left.
struct DataModuleGuard {
    ~DataModuleGuard() { DestroyDataModule(); }
};

// Qt's own dialogs (print preview, page set-up, file and colour dialogs) speak the program's
// language.
void installRussianQtTranslation(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(translator);
    // With no locale configured (C/POSIX, usual on a freshly installed machine) dates would read
    // "15 Dec 2026" among Russian texts: format them as a Russian system does.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// The emblem drawn at the sizes a desktop asks for, when the icon theme has no icon of the program
// (a build that is not installed).
QIcon drawnEmblem()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(emblemImage(size));
    return icon;
}

void reportStartupError(const QString& text)
{
    logTechnicalFailure(ApplicationTitle, text);
    QMessageBox::critical(nullptr, ApplicationTitle, text);
}

// Told to whoever starts the program while it runs: a message box of its own (nothing else of the
// program is set up yet), and the log.
void reportAlreadyRunning(const QString& text)
{
    logTechnicalFailure(ApplicationTitle, text);
    QMessageBox box(QMessageBox::Information, ApplicationTitle, text, QMessageBox::Ok);
    box.exec();
}

// True when a copy answered: this start has nothing more to do.
bool answeredAtSeatDoor(const SeatKnock& knock)
{
    switch (knock.answer) {
    case SeatKnock::Answer::Nobody: return false;
    case SeatKnock::Answer::CameToFront: return true;
    case SeatKnock::Answer::OtherAccount: break;
    }
    reportAlreadyRunning(
        QStringLiteral("Методика Тельва уже открыта на этом рабочем месте под учётной записью «%1».\n\n"
                       "Одновременно на одном рабочем месте может работать только одна копия программы. "
                       "Закройте программу в сеансе «%1» (или попросите об этом того, кто в нём работает) "
                       "и запустите её снова.")
            .arg(knock.ownerName));
    return true;
}

} // namespace

void setApplicationIdentity()
{
    QGuiApplication::setDesktopFileName(DesktopFileName);
    QApplication::setWindowIcon(QIcon::fromTheme(DesktopFileName, drawnEmblem()));
}

int runTelva(int argc, char* argv[])
{
    // Answered before the application object: it needs a display and aborts without one.
    if (const auto answer = answerWithoutWindow(argumentsOf(argc, argv))) {
        std::fwrite(answer->Output.constData(), 1, static_cast<size_t>(answer->Output.size()), stdout);
        std::fflush(stdout);
        std::fwrite(answer->Error.constData(), 1, static_cast<size_t>(answer->Error.size()), stderr);
        std::fflush(stderr);
        return answer->ExitCode;
    }
    TGuardedApplication application(argc, argv);
    setApplicationIdentity();
    TTerminationSignals terminationSignals;
    connectTerminationExit(terminationSignals);

    // A copy already at work on this display: the same account's comes to the front (the desktop
    // icon clicked again), another account's is named. Either way this start ends here.
    const QString seat = seatDoorName(currentDisplayName());
    if (answeredAtSeatDoor(knockAtSeatDoor(seat)))
        return 0;
    if (!OnlyOne(MutexName)) {
        // A copy that is starting at this moment opens its door in a moment; one of this account on
        // another display never does.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (answeredAtSeatDoor(knockAtSeatDoor(seat)))
                return 0;
            QThread::msleep(200);
        }
        reportAlreadyRunning(QStringLiteral("Методика Тельва уже запущена под вашей учётной записью на другом "
                                            "экране или в другом сеансе. Одновременно может работать только одна "
                                            "копия программы: перейдите к ней или закройте её."));
        return 0;
    }
    SeatDoor seatDoor;
    QObject::connect(&seatDoor, &SeatDoor::frontRequested, &application, [] { bringProgramToFront(); });
    if (!seatDoor.open(seat))
        logTechnicalFailure(ApplicationTitle,
                            QStringLiteral("the name %1 is taken: a later start cannot bring "
                                           "this window to the front")
                                .arg(seat));

    installMessageBoxReporter();
    installRussianQtTranslation(application);

    int exitCode = 0;
    try {
        auto app = std::make_unique<TSevrinApplication>();
        const auto helpKey = installHelpKey([application = app.get()] { return application->AppFolder(); });
        // No display name: Qt would append it to every window's title.
        QApplication::setApplicationName(ApplicationTitle);

        DataModuleGuard dataModuleGuard;
        if (ConnectDatabases(app->AppDataFolder())) {
            // The client library took SIGTERM and SIGINT over at its first attachment.
            terminationSignals.reassert();
            // Chart folders and cut-off backups an earlier run ended by a kill left behind.
            const OpenedDatabases& opened = openedDatabases();
            removeStaleLeftovers(QDir::tempPath(), opened.settings.usesServer() ? QString() : opened.dbFolder,
                                 QDateTime::currentDateTime());
            app->GetSettings();
            // Test runs an earlier start could not store wait for the user's word.
            FinishedTests::offerPending(*Main_DataModule, FinishedTests::openedPendingFolder());
            // Runs kept in the user's own folder when the data folder's disk was full.
            if (QFileInfo(FinishedTests::userPendingFolder()).isDir())
                FinishedTests::offerPending(*Main_DataModule, FinishedTests::userPendingFolder());
            TDatabase database;
            database.DB_ID = 0;
            if (SelectDatabase(app.get(), database) && !terminationSignals.received())
                ShowMainForm(app.get(), database);
        } else {
            exitCode = 1;
        }
    } catch (const std::exception& error) {
        reportStartupError(QString::fromUtf8(error.what()));
        exitCode = 1;
    }

    ReleaseOnlyOne();
    if (terminationSignals.received())
        return terminationExitCode(terminationSignals.received());
    return exitCode;
}
