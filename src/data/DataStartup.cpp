#include "data/DataStartup.h"

#include "data/ConnectionSettings.h"
#include "data/DataDiskSpace.h"
#include "data/DatabaseCreator.h"
#include "data/EmbeddedEngine.h"
#include "data/MainDataModule.h"
#include "data/MainDatabaseCheck.h"
#include "data/MainSchemaCheck.h"
#include "platform/MessageReporter.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

const QString Caption = QStringLiteral("Ошибка");

bool fail(const QString& text)
{
    messageReporter().showMessage(text, Caption, MessageIcon::Error);
    return false;
}

QString openFailure(const QString& databaseName)
{
    return QStringLiteral("Невозможно открыть файл базы данных ") + QDir::toNativeSeparators(databaseName)
        + QStringLiteral("!");
}

OpenedDatabases& opened()
{
    static OpenedDatabases databases;
    return databases;
}

// The owner of the one data module; Main_DataModule is the name the program reaches it by.
std::unique_ptr<TMain_DataModule>& ownedDataModule()
{
    static std::unique_ptr<TMain_DataModule> dataModule;
    return dataModule;
}

} // namespace

const OpenedDatabases& openedDatabases()
{
    return opened();
}

QString DatabaseFolder(const QString& dataFolder)
{
    QString folder = QDir::fromNativeSeparators(dataFolder);
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return folder + QStringLiteral("DB/");
}

void DestroyDataModule()
{
    ownedDataModule().reset();
    Main_DataModule = nullptr;
    opened() = OpenedDatabases();
}

bool ConnectDatabases(const QString& dataFolder)
{
    return ConnectDatabaseFolder(DatabaseFolder(dataFolder));
}

bool ConnectDatabaseFolder(const QString& folder)
{
    QString dbFolder = QDir::fromNativeSeparators(folder);
    if (!dbFolder.endsWith(u'/'))
        dbFolder.append(u'/');
    DestroyDataModule();
    ownedDataModule() = std::make_unique<TMain_DataModule>();
    Main_DataModule = ownedDataModule().get();

    const QString mainFile = dbFolder + DatabaseCreator::MainFileName;
    const QString referenceFile = dbFolder + DatabaseCreator::ReferenceFileName;
    ConnectionSettings settings;
    try {
        settings = ConnectionSettings::load(dbFolder);
    } catch (const ConnectionSettingsError& error) {
        return fail(error.text());
    }

    if (!settings.usesServer()) {
        if (!QFileInfo(mainFile).isFile())
            return fail(QStringLiteral("Не могу открыть базу данных! Не найден файл Telva.FDB!"));
        if (!QFileInfo(referenceFile).isFile())
            return fail(QStringLiteral("Не могу открыть базу данных! Не найден файл Telva_Data.FDB!"));
        if (!TMain_DataModule::IsLocalDrive(mainFile))
            return fail(QStringLiteral("База данных находится не на локальном диске! Работа программы невозможна!"));
        const QString lockFolder = prepareEmbeddedEngine(dbFolder);
        // The engine would die by SIGBUS on a full disk, before any message could be shown.
        if (const auto shortage = DataDiskSpace::check({dbFolder, lockFolder}))
            return fail(DataDiskSpace::openFailureText(mainFile, *shortage));
    }

    const QString mainName = settings.databaseName(dbFolder, DatabaseCreator::MainFileName);
    try {
        Main_DataModule->ConnectMain(mainName, settings.userName, settings.password);
    } catch (const std::exception& error) {
        qWarning("Opening %s failed: %s", qPrintable(mainName), error.what());
        return fail(openFailure(mainName));
    }
    // A file without the program's tables (a reference file restored under the main name, say)
    // would fail later with a bare "Table unknown": say what it is at once.
    try {
        fb::Attachment probe = fb::Attachment::open(mainName, {settings.userName, settings.password});
        const MainDatabaseShape shape = inspectMainDatabase(probe);
        if (!shape.isComplete())
            return fail(notAMainDatabaseText(mainName, shape));
    } catch (const std::exception& error) {
        qWarning("Reading the tables of %s failed: %s", qPrintable(mainName), error.what());
        return fail(openFailure(mainName));
    }
    // An older main file is upgraded (after a backup beside it), a newer one refused.
    const MainSchemaOutcome schema = bringMainSchemaUpToDate(dbFolder, settings);
    if (!schema.ok)
        return fail(schema.message);
    if (!schema.message.isEmpty())
        messageReporter().showMessage(schema.message, QStringLiteral("Информация"), MessageIcon::Information);
    const QString referenceName = settings.databaseName(dbFolder, DatabaseCreator::ReferenceFileName);
    try {
        Main_DataModule->ConnectReference(referenceName, settings.userName, settings.password);
    } catch (const std::exception& error) {
        qWarning("Opening %s failed: %s", qPrintable(referenceName), error.what());
        return fail(openFailure(referenceName));
    }
    opened() = OpenedDatabases{dbFolder, settings};
    return true;
}
