#include "data/DataStartup.h"

#include "data/ConnectionSettings.h"
#include "data/DataDiskSpace.h"
#include "data/DatabaseCreator.h"
#include "data/EmbeddedEngine.h"
#include "data/MainDataModule.h"
#include "data/MainDatabaseCheck.h"
#include "data/MainSchemaCheck.h"
#include "data/RestoreJournal.h"
#include "platform/FolderAccess.h"
#include "platform/MessageReporter.h"
#include "platform/TechnicalLog.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

const QString Caption = QStringLiteral("Ошибка");

// Every reason a start fails here is about files, folders, servers or settings: it goes to the
// log as well, for an administrator.
bool fail(const QString& text)
{
    logTechnicalFailure(Caption, text);
    messageReporter().showMessage(text, Caption, MessageIcon::Error);
    return false;
}

// An account outside the group of a shared data folder cannot enter it: say so, and what helps.
QString folderRightsText(const DeniedFolder& denied)
{
    return QStringLiteral("Не могу открыть базу данных: нет прав на папку %1.\n\n"
                          "Эта папка открыта только участникам группы «%2». Попросите администратора добавить "
                          "вашу учётную запись в эту группу (sudo usermod -aG %2 %3), затем выйдите из системы "
                          "и войдите снова: новая группа действует только после нового входа.")
        .arg(QDir::toNativeSeparators(denied.folder), denied.group, currentUserName());
}

// The engine's own reason goes under the message: without it nobody can tell a wrong password
// from a damaged file or a missing server.
QString openFailure(const QString& databaseName, const char* reason)
{
    QString text = QStringLiteral("Невозможно открыть файл базы данных ") + QDir::toNativeSeparators(databaseName)
        + QStringLiteral("!");
    const QString why = QString::fromUtf8(reason).trimmed();
    if (!why.isEmpty())
        text += QStringLiteral("\n\nПричина: ") + why;
    return text;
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
    // The settings and the files lie in a folder this account may not enter (a shared folder of
    // a group it is not in): the files would seem missing.
    if (const auto denied = firstDeniedFolder(dbFolder))
        return fail(folderRightsText(*denied));
    ConnectionSettings settings;
    try {
        settings = ConnectionSettings::load(dbFolder);
    } catch (const ConnectionSettingsError& error) {
        return fail(error.text());
    }

    if (!settings.usesServer()) {
        // A restore ended by a kill in the middle of its swap is finished or undone first.
        const RestoreJournal::Recovery recovery = RestoreJournal::finishInterruptedSwap(dbFolder);
        if (!recovery.ok)
            return fail(recovery.message);
        if (recovery.found)
            messageReporter().showMessage(recovery.message, QStringLiteral("Информация"), MessageIcon::Information);
        if (!QFileInfo(mainFile).isFile()) {
            const QStringList leftovers = RestoreJournal::restoreFilesIn(dbFolder);
            if (!leftovers.isEmpty())
                return fail(QStringLiteral("Не могу открыть базу данных! Не найден файл Telva.FDB!\n\n"
                                           "В папке %1 есть файлы восстановления из копии: %2. Один из них может "
                                           "быть вашей базой данных: переименуйте нужный в Telva.FDB.")
                                .arg(QDir::toNativeSeparators(dbFolder), leftovers.join(QStringLiteral(", "))));
            return fail(QStringLiteral("Не могу открыть базу данных! Не найден файл Telva.FDB!"));
        }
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
        return fail(openFailure(mainName, error.what()));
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
        return fail(openFailure(mainName, error.what()));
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
        return fail(openFailure(referenceName, error.what()));
    }
    if (!settings.usesServer()) {
        const QStringList engineFolders = DataDiskSpace::engineFolders(dbFolder);
        reserveEngineFiles(engineFolders.last());
        Main_DataModule->SetEngineFolders(engineFolders);
    }
    opened() = OpenedDatabases{dbFolder, settings};
    return true;
}
