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
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/MessageBoxReporter.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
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

void reportStartupError(const QString& text)
{
    QMessageBox::critical(nullptr, ApplicationTitle, text);
}

} // namespace

int runTelva(int argc, char* argv[])
{
    // Answered before the application object: it needs a display and aborts without one.
    if (const auto answer = answerWithoutWindow(argumentsOf(argc, argv))) {
        std::fwrite(answer->Output.constData(), 1, static_cast<size_t>(answer->Output.size()), stdout);
        std::fflush(stdout);
        return answer->ExitCode;
    }
    TGuardedApplication application(argc, argv);
    TTerminationSignals terminationSignals;
    connectTerminationExit(terminationSignals);

    if (!OnlyOne(MutexName))
        return 0; // another copy runs: end silently, leave it undisturbed

    installMessageBoxReporter();
    installRussianQtTranslation(application);

    int exitCode = 0;
    try {
        auto app = std::make_unique<TSevrinApplication>();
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
