// telva-mkdb: creates the program's two database files from the SQL scripts, never touching a
// file that already exists.
//
//   telva-mkdb <DB folder> [<scripts folder>] [--restore <backup.fbk>] [--check]
//   telva-mkdb --help | --version
//
// <DB folder> is the folder that holds (or will hold) Telva.FDB and Telva_Data.FDB. The scripts
// come from <scripts folder>, else $TELVA_DB_SCRIPTS, else share/telva/db beside the tool's bin
// folder (where they are installed, and where the build puts a copy). With
// --restore the main file Telva.FDB is made from a backup (the program's "Резервная копия..."
// or gbak) instead of the scripts, and only when it does not exist yet. With --check the tool
// then opens both files the way the program does and reports the result.

#include "data/ConnectionSettings.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/DatabaseRestore.h"
#include "data/EmbeddedEngine.h"
#include "data/RestoreJournal.h"
#include "platform/CNumericLocale.h"
#include "platform/MessageReporter.h"
#include "program/ProgramInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// The start-up's failures write themselves to standard error (logTechnicalFailure); its other
// messages (an upgraded structure) are written here.
class StandardErrorReporter final : public MessageReporter {
public:
    void showMessage(const QString& text, const QString& caption, MessageIcon icon) override
    {
        if (icon != MessageIcon::Error)
            std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon) override
    {
        showMessage(text, caption, MessageIcon::Question);
        return MessageAnswer::No;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    restoreCNumericLocale();
    QCoreApplication::setApplicationVersion(programVersion());

    // Everything is read before anything is made: a wrong option leaves no folder behind.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes the two database files of telva (Telva.FDB, Telva_Data.FDB) in DB-folder from the SQL "
                       "scripts, never touching a file that exists."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption restoreOption(
        QStringLiteral("restore"), QStringLiteral("Make Telva.FDB from this backup instead (only when it is missing)."),
        QStringLiteral("backup.fbk"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Then open both files the way the program does."));
    parser.addOption(restoreOption);
    parser.addOption(checkOption);
    parser.addPositionalArgument(QStringLiteral("DB-folder"), QStringLiteral("Folder of the two database files."));
    parser.addPositionalArgument(QStringLiteral("scripts-folder"),
                                 QStringLiteral("Folder of the SQL scripts (default: share/telva/db)."),
                                 QStringLiteral("[scripts-folder]"));
    // Not process(): it ends a usage error with exit code 1, which here means a failure.
    const auto usageError = [&parser](const QString& text) {
        std::fputs(qPrintable(QStringLiteral("telva-mkdb: ") + text + u'\n'), stderr);
        std::fputs("Try 'telva-mkdb --help'.\n", stderr);
        return 2;
    };
    if (!parser.parse(application.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("telva-mkdb %s\n", qPrintable(programVersion()));
        return 0;
    }
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        return usageError(QStringLiteral("the DB folder is missing"));
    if (arguments.size() > 2)
        return usageError(QStringLiteral("too many arguments"));
    const bool check = parser.isSet(checkOption);
    const QString backupFile = parser.value(restoreOption);
    if (parser.isSet(restoreOption) && backupFile.isEmpty())
        return usageError(QStringLiteral("--restore needs a backup file"));
    const QString dbFolder = QDir(arguments.at(0)).absolutePath();
    const QString scripts = arguments.size() > 1 ? arguments.at(1) : DatabaseCreator::defaultScriptsFolder();

    try {
        QDir().mkpath(dbFolder);
        prepareEmbeddedEngine(dbFolder);
        const QString mainFile = QDir(dbFolder).filePath(DatabaseCreator::MainFileName);
        // A restore of the program cut off in its swap is finished or undone before anything else.
        const RestoreJournal::Recovery recovery = RestoreJournal::finishInterruptedSwap(dbFolder);
        if (recovery.found)
            std::fprintf(recovery.ok ? stdout : stderr, "%s\n", qPrintable(recovery.message));
        if (!recovery.ok)
            return 1;
        if (!backupFile.isEmpty()) {
            // The backup becomes the main file; an existing one is never replaced.
            if (QFileInfo::exists(mainFile)) {
                std::fprintf(stderr, "telva-mkdb: %s exists: a restore never replaces it; move it away first.\n",
                             qPrintable(QDir::toNativeSeparators(mainFile)));
                return 1;
            }
            const ConnectionSettings settings = ConnectionSettings::load(dbFolder);
            // Restored under a temporary name, checked to be a main database of the program, and
            // only then moved into place: a failure leaves no file behind.
            QString error;
            if (!restoreMainDatabaseFile({QString(), settings.userName, settings.password}, backupFile, mainFile,
                                         &error)) {
                std::fprintf(stderr, "telva-mkdb: restoring %s failed: %s\n", qPrintable(backupFile),
                             qPrintable(error.trimmed()));
                return 1;
            }
            std::printf("%s: restored from %s\n", qPrintable(QDir::toNativeSeparators(mainFile)),
                        qPrintable(QDir::toNativeSeparators(backupFile)));
        }
        const QStringList created = DatabaseCreator::createMissingDatabases(dbFolder, scripts);
        for (const QString& name : {DatabaseCreator::MainFileName, DatabaseCreator::ReferenceFileName}) {
            if (name == DatabaseCreator::MainFileName && !backupFile.isEmpty())
                continue;
            const QString path = QDir(dbFolder).filePath(name);
            std::printf("%s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                        created.contains(name) ? "created" : "exists, left unchanged");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "telva-mkdb: %s\n", error.what());
        return 1;
    }

    if (check) {
        setMessageReporter(std::make_shared<StandardErrorReporter>());
        const bool connected = ConnectDatabaseFolder(dbFolder);
        DestroyDataModule();
        if (!connected)
            return 1;
        std::printf("Both databases open.\n");
    }
    return 0;
}
