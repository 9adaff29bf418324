/*
 * Plans and runs a backup of the main database file. planMainBackup refuses a connection through a
 * server. Otherwise it pairs the main file in dbFolder with the user's credentials and an empty
 * host. planOpenedMainBackup does the same for the databases the program opened. runMainBackup
 * then honours a refusal, checks disk space for an embedded engine, and calls backupDatabase. It
 * turns the result into a user message and the file's full path.
 */
#include "data/MainBackup.h"

#include "data/DataDiskSpace.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"

#include <QDir>
#include <QFileInfo>

MainBackupPlan planMainBackup(const QString& dbFolder, const ConnectionSettings& settings)
{
    MainBackupPlan plan;
    if (settings.usesServer()) {
        plan.refusal = QStringLiteral("База данных открыта через сервер %1. Резервную копию базы данных на сервере "
                                      "делает его администратор (программой gbak на сервере).")
                           .arg(settings.server);
        return plan;
    }
    // The empty host means the engine in this process; runMainBackup checks that before its
    // disk-space check.
    plan.connection = {QString(), settings.userName, settings.password};
    plan.databasePath = QDir(dbFolder).filePath(DatabaseCreator::MainFileName);
    return plan;
}

MainBackupPlan planOpenedMainBackup()
{
    const OpenedDatabases& opened = openedDatabases();
    // An empty folder means no database has been opened.
    if (opened.dbFolder.isEmpty()) {
        MainBackupPlan plan;
        plan.refusal = QStringLiteral("База данных не открыта.");
        return plan;
    }
    return planMainBackup(opened.dbFolder, opened.settings);
}

QString defaultBackupFileName(const QDate& date)
{
    // Zero-padded year, month and day, so names sort in date order.
    return QStringLiteral("Telva_") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".fbk");
}

QString withBackupSuffix(const QString& fileName)
{
    // "copy" becomes "copy.fbk", "copy.zip" stays as chosen, and an empty name stays empty.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QStringLiteral(".fbk");
}

MainBackupOutcome runMainBackup(const MainBackupPlan& plan, const QString& backupFile, const ServiceProgress& progress)
{
    // A refusal writes nothing and reports no file.
    if (!plan.refusal.isEmpty())
        return {false, plan.refusal, {}};
    // The absolute path resolves a relative name against the current folder and is what the
    // messages show.
    const QString target = QFileInfo(backupFile).absoluteFilePath();
    // The engine in this process grows its lock files while it reads for the backup.
    if (plan.connection.host.isEmpty()) {
        const QStringList folders = DataDiskSpace::engineFolders(QFileInfo(plan.databasePath).absolutePath());
        // A shortage stops the backup before the engine starts, and the outcome still names the
        // target.
        if (const auto shortage = DataDiskSpace::check(folders))
            return {false, DataDiskSpace::writeRefusalText(*shortage, QStringLiteral("Резервная копия не сделана")),
                    target};
    }
    QString error;
    // The engine's error text is trimmed and placed under the failure message.
    if (!backupDatabase(plan.connection, plan.databasePath, target, &error, progress))
        return {false,
                QStringLiteral("Не удалось сохранить резервную копию базы данных в файле %1:\n%2")
                    .arg(QDir::toNativeSeparators(target), error.trimmed()),
                target};
    return {true,
            QStringLiteral("Резервная копия базы данных сохранена в файле %1").arg(QDir::toNativeSeparators(target)),
            target};
}
