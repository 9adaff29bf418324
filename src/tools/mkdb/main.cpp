// telva-mkdb: creates the program's two database files from the SQL scripts, never touching a
// file that already exists.
//
//   telva-mkdb <DB folder> [<scripts folder>] [--check]
//
// <DB folder> is the folder that holds (or will hold) Telva.FDB and Telva_Data.FDB. The scripts
// come from <scripts folder>, else $TELVA_DB_SCRIPTS, else the sources' db/ folder. With --check
// the tool then opens both files the way the program does and reports the result.

#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/EmbeddedEngine.h"
#include "platform/MessageReporter.h"

#include <QCoreApplication>
#include <QDir>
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
    QStringList arguments = application.arguments().mid(1);
    const bool check = arguments.removeAll(QStringLiteral("--check")) > 0;
    if (arguments.isEmpty() || arguments.size() > 2 || arguments.first().startsWith(u'-')) {
        std::fprintf(stderr, "Usage: telva-mkdb <DB folder> [<scripts folder>] [--check]\n");
        return 2;
    }
    const QString dbFolder = QDir(arguments.at(0)).absolutePath();
    const QString scripts = arguments.size() > 1 ? arguments.at(1) : DatabaseCreator::defaultScriptsFolder();

    try {
        QDir().mkpath(dbFolder);
        prepareEmbeddedEngine(dbFolder);
        const QStringList created = DatabaseCreator::createMissingDatabases(dbFolder, scripts);
        for (const QString& name : {DatabaseCreator::MainFileName, DatabaseCreator::ReferenceFileName}) {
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
        const QString dataFolder = QFileInfo(dbFolder).absolutePath();
        const bool connected = ConnectDatabases(dataFolder);
        DestroyDataModule();
        if (!connected)
            return 1;
        std::printf("Both databases open.\n");
    }
    return 0;
}
