// telva-mkdb: creates the program's two database files from the SQL scripts, never touching a
// file that already exists.
//
//   telva-mkdb <DB folder> [<scripts folder>] [--restore <backup.fbk>] [--check]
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

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

class StandardErrorReporter final : public MessageReporter {
public:
    void showMessage(const QString& text, const QString& caption, MessageIcon) override
    {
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
    QStringList arguments = application.arguments().mid(1);
    const bool check = arguments.removeAll(QStringLiteral("--check")) > 0;
    QString backupFile;
    const qsizetype restoreAt = arguments.indexOf(QStringLiteral("--restore"));
    if (restoreAt >= 0) {
        backupFile = arguments.value(restoreAt + 1);
        arguments.remove(restoreAt, qMin<qsizetype>(2, arguments.size() - restoreAt));
    }
    if (arguments.isEmpty() || arguments.size() > 2 || arguments.first().startsWith(u'-')
        || (restoreAt >= 0 && backupFile.isEmpty())) {
        std::fprintf(stderr, "Usage: telva-mkdb <DB folder> [<scripts folder>] [--restore <backup.fbk>] [--check]\n");
        return 2;
    }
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
