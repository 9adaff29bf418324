/*
 * Restores the main database from a backup in steps the caller runs in order. A plan
 * (planMainRestore or planOpenedMainRestore) either refuses or names the connection, folder and
 * live file. prepareMainRestore restores the backup into a spare file beside the live one, checks
 * it and counts its contents; restoreQuestion builds the confirmation text from those counts.
 * swapInRestoredMainDatabase then raises the key generators and swaps the files through
 * RestoreJournal. After that, undoRestoreSwap can put the old file back; if the user declines
 * earlier, discardPreparedRestore removes the prepared file.
 */
#include "data/DatabaseRestore.h"

#include "data/DataDiskSpace.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainDatabaseCheck.h"
#include "data/PendingTests.h"
#include "data/RestoreJournal.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString UnchangedNote = QStringLiteral("\n\nТекущая база данных не изменена.");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Attachments to path other than the one asking (other workstations sharing the folder, or a
// forgotten one of this program). Throws DatabaseError.
qint64 otherAttachments(const QString& path, const fb::ConnectionParams& params)
{
    // The count opens an attachment of its own, and that attachment is left out by
    // current_connection.
    fb::Attachment attachment = fb::Attachment::open(path, params);
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    qint64 count = 0;
    {
        fb::Statement statement(
            transaction,
            QStringLiteral("select count(*) from mon$attachments "
                           "where mon$attachment_id <> current_connection and mon$system_flag = 0"));
        // An empty result reads as 0 through the defaulted value() calls.
        count = statement.fetchAll().value(0).value(0).toLongLong();
    }
    transaction.commit();
    attachment.close();
    return count;
}

// A name in folder that no file has yet, for the restored file while it waits for the swap.
QString freeRestoreName(const QString& folder)
{
    // QTemporaryFile creates a file under a unique name in folder; only the name is kept.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("Telva_restoring_XXXXXX.FDB")));
    probe.setAutoRemove(true);
    if (!probe.open())
        return {};
    return probe.fileName(); // removed when probe goes; the restore makes it again
}

} // namespace

MainDatabaseCounts countMainDatabase(fb::Attachment& attachment)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    MainDatabaseCounts counts;
    {
        fb::Statement statement(transaction,
                                QStringLiteral("select (select count(*) from databases), "
                                               "(select count(*) from users), "
                                               "(select count(*) from testedusers) from rdb$database"));
        // Each count is 0 if the row is missing, because value() falls back to a default.
        const QVector<QVariant> row = statement.fetchAll().value(0);
        counts = {row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong()};
    }
    transaction.commit();
    return counts;
}

MainDatabaseCounts countMainDatabaseFile(const QString& path, const fb::ConnectionParams& params)
{
    fb::Attachment attachment = fb::Attachment::open(path, params);
    const MainDatabaseCounts counts = countMainDatabase(attachment);
    attachment.close();
    return counts;
}

QString describeCounts(const MainDatabaseCounts& counts)
{
    return QStringLiteral("баз данных: %1, тестируемых: %2, тестирований: %3")
        .arg(counts.databases)
        .arg(counts.testers)
        .arg(counts.tests);
}

// Returns an empty text when the restored file may be used, else a reason that restoreDatabase
// reports. The structure check runs first, then the schema version is read; a version newer than
// CurrentVersion is refused, while older ones pass.
QString checkRestoredMainDatabase(const QString& path, const fb::ConnectionParams& params)
{
    const QString notOurs = QStringLiteral("это не резервная копия основной базы данных программы (%1)");
    QString missing = checkMainDatabaseFile(path, params);
    if (!missing.isEmpty())
        return notOurs.arg(missing);
    try {
        fb::Attachment attachment = fb::Attachment::open(path, params);
        const int version = SchemaUpgrade::readVersion(attachment);
        attachment.close();
        if (version > SchemaUpgrade::CurrentVersion)
            return QStringLiteral("копия сделана более новой версией программы (версия структуры базы данных %1, "
                                  "эта программа знает версии до %2); обновите программу")
                .arg(version)
                .arg(SchemaUpgrade::CurrentVersion);
    } catch (const DatabaseError& error) {
        return notOurs.arg(error.text());
    }
    return {};
}

bool restoreMainDatabaseFile(const ServiceConnection& connection, const QString& backupFile, const QString& target,
                             QString* error, const ServiceProgress& progress)
{
    // The user and password come from the connection; the check lambda captures params by
    // reference and runs only inside this restoreDatabase call.
    const fb::ConnectionParams params{connection.user, connection.password};
    return restoreDatabase(
        connection, QFileInfo(backupFile).absoluteFilePath(), target, error,
        [&params](const QString& restored) { return checkRestoredMainDatabase(restored, params); }, progress);
}

MainRestorePlan planMainRestore(const QString& dbFolder, const ConnectionSettings& settings)
{
    MainRestorePlan plan;
    // A server connection is refused at planning time, so no later step runs for it.
    if (settings.usesServer()) {
        plan.refusal = QStringLiteral("База данных открыта через сервер %1. Восстановить базу данных на сервере из "
                                      "резервной копии может только его администратор (программой gbak на сервере).")
                           .arg(settings.server);
        return plan;
    }
    // The empty host selects the embedded engine.
    plan.connection = {QString(), settings.userName, settings.password};
    plan.dbFolder = QDir::fromNativeSeparators(dbFolder);
    // The trailing slash lets liveFile be built by concatenation. For example, "C:\data" becomes
    // "C:/data/" and then "C:/data/Telva.FDB".
    if (!plan.dbFolder.endsWith(u'/'))
        plan.dbFolder.append(u'/');
    plan.liveFile = plan.dbFolder + DatabaseCreator::MainFileName;
    return plan;
}

MainRestorePlan planOpenedMainRestore()
{
    const OpenedDatabases& opened = openedDatabases();
    if (opened.dbFolder.isEmpty()) {
        MainRestorePlan plan;
        plan.refusal = QStringLiteral("База данных не открыта.");
        return plan;
    }
    return planMainRestore(opened.dbFolder, opened.settings);
}

PreparedRestore prepareMainRestore(const MainRestorePlan& plan, const QString& backupFile,
                                   const ServiceProgress& progress)
{
    PreparedRestore prepared;
    // Each refusal returns with ok still false and message set, and no file is left behind by
    // these early returns.
    if (!plan.refusal.isEmpty()) {
        prepared.message = plan.refusal;
        return prepared;
    }
    const QString refusedHead = QStringLiteral("База данных не восстановлена из файла %1:\n").arg(native(backupFile));
    if (!QFileInfo(backupFile).isFile()) {
        prepared.message = refusedHead + QStringLiteral("файл не найден.");
        return prepared;
    }
    // Free space is checked in the folders the engine writes to before the restore starts.
    if (const auto shortage = DataDiskSpace::check(DataDiskSpace::engineFolders(plan.dbFolder))) {
        prepared.message = DataDiskSpace::writeRefusalText(*shortage, QStringLiteral("База данных не восстановлена"));
        return prepared;
    }
    const QString target = freeRestoreName(plan.dbFolder);
    if (target.isEmpty()) {
        prepared.message = refusedHead
            + QStringLiteral("не удалось создать файл в папке %1.").arg(native(plan.dbFolder));
        return prepared;
    }
    QString error;
    if (!restoreMainDatabaseFile(plan.connection, backupFile, target, &error, progress)) {
        // A cancellation is reported on its own, without the head or the unchanged note.
        if (error == cancelledText()) {
            prepared.message = error;
            return prepared;
        }
        // The engine's words for a copy that ends early, put first in the user's.
        if (error.contains(QStringLiteral("incomplete"), Qt::CaseInsensitive)
            || error.contains(QStringLiteral("unexpected end"), Qt::CaseInsensitive))
            error = QStringLiteral("файл копии неполон или повреждён: ") + error.trimmed();
        prepared.message = refusedHead + error.trimmed() + UnchangedNote;
        return prepared;
    }
    try {
        // Counting the restored file is the last check. If it fails, the file is removed, because
        // a failed prepare must leave nothing.
        prepared.counts = countMainDatabaseFile(target, {plan.connection.user, plan.connection.password});
    } catch (const DatabaseError& failure) {
        QFile::remove(target);
        prepared.message = refusedHead + failure.text() + UnchangedNote;
        return prepared;
    }
    prepared.ok = true;
    prepared.restoredFile = target;
    return prepared;
}

void discardPreparedRestore(const PreparedRestore& prepared)
{
    // Also used when the user declines the question; an empty restoredFile means nothing was
    // prepared.
    if (!prepared.restoredFile.isEmpty())
        QFile::remove(prepared.restoredFile);
}

QString keptAsideFileName(const QString& dbFolder, const QDateTime& now)
{
    const QDir folder(dbFolder);
    // The first free name wins: Telva_before_restore_ with the day, then the same with _HHmmss,
    // then the time-stamped name with _2, _3 and so on.
    const QString stem = QStringLiteral("Telva_before_restore_") + now.toString(QStringLiteral("yyyy-MM-dd"));
    QStringList candidates = {stem, stem + now.toString(QStringLiteral("_HHmmss"))};
    for (QString name : candidates)
        if (!QFileInfo::exists(folder.filePath(name + QStringLiteral(".FDB"))))
            return folder.filePath(name + QStringLiteral(".FDB"));
    // The loop has no upper bound and ends only at a name with no file.
    for (int number = 2;; ++number) {
        const QString path = folder.filePath(candidates.last() + QStringLiteral("_%1.FDB").arg(number));
        if (!QFileInfo::exists(path))
            return path;
    }
}

QList<LogicalDatabaseCount> countLogicalDatabases(fb::Attachment& attachment)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    QList<LogicalDatabaseCount> databases;
    {
        // Ordered by name and then id, so the list is stable for display.
        fb::Statement statement(
            transaction,
            QStringLiteral("select d.db_name, (select count(*) from users u where u.db_id = d.db_id) "
                           "from databases d order by d.db_name, d.db_id"));
        for (const QVector<QVariant>& row : statement.fetchAll())
            databases.append({row.value(0).toString(), row.value(1).toLongLong()});
    }
    transaction.commit();
    return databases;
}

QList<LogicalDatabaseCount> countLogicalDatabasesFile(const QString& path, const fb::ConnectionParams& params)
{
    fb::Attachment attachment = fb::Attachment::open(path, params);
    const QList<LogicalDatabaseCount> databases = countLogicalDatabases(attachment);
    attachment.close();
    return databases;
}

namespace {

// "«Школа» (тестируемых: 31)", one a line, for the databases of from whose name to lacks.
QString databasesMissingIn(const QList<LogicalDatabaseCount>& from, const QList<LogicalDatabaseCount>& to)
{
    QString lines;
    // Names are compared exactly, so a renamed logical database shows up both as gone and as
    // added.
    for (const LogicalDatabaseCount& database : from) {
        const bool there = std::any_of(to.begin(), to.end(),
                                       [&](const LogicalDatabaseCount& other) { return other.name == database.name; });
        if (!there)
            lines += QStringLiteral("  • «%1» (тестируемых: %2)\n").arg(database.name).arg(database.testers);
    }
    return lines;
}

} // namespace

QString restoreQuestion(const QString& liveFile, const MainDatabaseCounts& current,
                        const QList<LogicalDatabaseCount>& currentDatabases, const QString& backupFile,
                        const MainDatabaseCounts& restored, const QList<LogicalDatabaseCount>& restoredDatabases,
                        const QString& keptAside)
{
    QString text = QStringLiteral("Текущая база данных будет заменена данными из резервной копии.\n\n"
                                  "Заменяется: %1\n(%2)\n\nКопия: %3\n(%4)\n")
                       .arg(native(liveFile), describeCounts(current), native(backupFile), describeCounts(restored));
    // gone lists databases of the current file that the copy lacks; added lists the reverse.
    const QString gone = databasesMissingIn(currentDatabases, restoredDatabases);
    const QString added = databasesMissingIn(restoredDatabases, currentDatabases);
    if (!gone.isEmpty())
        text += QStringLiteral("\nВ копии нет логических баз данных (после восстановления их не будет):\n") + gone;
    if (!added.isEmpty())
        text += QStringLiteral("\nЛогические базы данных, которые есть только в копии (появятся):\n") + added;
    text += QStringLiteral("\nТекущий файл будет сохранён как %1.\n\nВосстановить базу данных из копии?")
                .arg(native(keptAside));
    return text;
}

void raiseKeyGenerators(const QString& restoredFile, const QString& liveFile, const QString& pendingFolder,
                        const fb::ConnectionParams& params)
{
    struct Key {
        const char* generator;
        const char* table;
        const char* column;
        // floor collects the highest key seen outside the restored file, starting at 0.
        qint64 floor = 0;
    };
    Key keys[] = {{"GEN_DATABASES_ID", "DATABASES", "DB_ID"},
                  {"GEN_USERS_ID", "USERS", "USER_ID"},
                  {"GEN_GROUPS_ID", "GROUPS", "GROUP_ID"},
                  {"GEN_TESTEDUSERS_ID", "TESTEDUSERS", "TEST_ID"}};
    // In the live file, floor becomes the larger of each generator's value and its column's
    // maximum.
    const auto highest = [&keys](fb::Attachment& attachment) {
        fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
        for (Key& key : keys) {
            fb::Statement statement(
                transaction,
                QStringLiteral("select gen_id(%1, 0), (select max(%2) from %3) "
                               "from rdb$database")
                    .arg(QLatin1String(key.generator), QLatin1String(key.column), QLatin1String(key.table)));
            const QVector<QVariant> row = statement.fetchAll().value(0);
            key.floor = std::max({key.floor, row.value(0).toLongLong(), row.value(1).toLongLong()});
        }
        transaction.commit();
    };
    // A missing live file adds nothing, and the floors stay at 0 unless pending tests raise them.
    if (QFileInfo::exists(liveFile)) {
        fb::Attachment live = fb::Attachment::open(liveFile, params);
        highest(live);
        live.close();
    }
    if (!pendingFolder.isEmpty())
        for (const PendingTests::Entry& entry : PendingTests::read(pendingFolder).entries) {
            // The indexes follow the order of keys: 1 is GEN_USERS_ID and 0 is GEN_DATABASES_ID.
            // Waiting tests hold user and database keys that must stay unused.
            keys[1].floor = std::max<qint64>(keys[1].floor, entry.test.User_ID);
            keys[0].floor = std::max<qint64>(keys[0].floor, entry.databaseId);
        }

    fb::Attachment restored = fb::Attachment::open(restoredFile, params);
    fb::Transaction transaction(restored, fb::Transaction::Mode::ReadWrite);
    for (const Key& key : keys) {
        qint64 current = 0;
        {
            fb::Statement statement(
                transaction,
                QStringLiteral("select gen_id(%1, 0), (select max(%2) from %3) "
                               "from rdb$database")
                    .arg(QLatin1String(key.generator), QLatin1String(key.column), QLatin1String(key.table)));
            const QVector<QVariant> row = statement.fetchAll().value(0);
            // Only the restored generator's value is compared with floor.
            current = row.value(0).toLongLong();
        }
        // gen_id steps the generator by the difference, whatever the engine's version makes of
        // a restart value.
        if (key.floor > current) {
            fb::Statement step(transaction,
                               QStringLiteral("select gen_id(%1, %2) from rdb$database")
                                   .arg(QLatin1String(key.generator))
                                   .arg(key.floor - current));
            step.fetchAll();
        }
    }
    // All generators are raised in one transaction, so an error leaves the restored file's
    // generators unchanged.
    transaction.commit();
    restored.close();
}

RestoreSwap swapInRestoredMainDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared,
                                       const QString& keptAside, const std::function<void(int)>& afterStep)
{
    RestoreSwap swap;
    const QString notDone = QStringLiteral("База данных не восстановлена: ");
    // Refuses unless prepareMainRestore succeeded and its file still exists.
    if (!prepared.ok || !QFileInfo(prepared.restoredFile).isFile()) {
        swap.message = notDone + QStringLiteral("восстановленный файл не найден.");
        return swap;
    }
    const fb::ConnectionParams params{plan.connection.user, plan.connection.password};
    try {
        // Any other attachment stops the swap, because replacing a file other connections still
        // use is refused here.
        if (const qint64 others = otherAttachments(plan.liveFile, params)) {
            swap.message = notDone
                + QStringLiteral("файл %1 открыт ещё в %2 соединениях (программа на других рабочих местах?). "
                                 "Закройте программу на них и повторите.")
                      .arg(native(plan.liveFile))
                      .arg(others);
            return swap;
        }
    } catch (const DatabaseError& failure) {
        // A live file that cannot be opened at all is still kept aside, not lost.
        qWarning("Checking the attachments of %s failed: %s", qPrintable(plan.liveFile), qPrintable(failure.text()));
    }
    try {
        // The generators are raised before the swap, while the restored file is still under its
        // temporary name.
        raiseKeyGenerators(prepared.restoredFile, plan.liveFile, PendingTests::folderFor(plan.dbFolder), params);
    } catch (const DatabaseError& failure) {
        // Without it a new tester could take the key of a waiting test's tester.
        swap.message = notDone + QStringLiteral("не удалось подготовить восстановленный файл: ") + failure.text();
        return swap;
    }
    // swapFiles gets the live, restored and kept-aside paths in that order; afterStep is passed on
    // to it, and a non-empty result means the swap did not complete.
    const QString problem = RestoreJournal::swapFiles({plan.liveFile, prepared.restoredFile, keptAside}, afterStep);
    if (!problem.isEmpty()) {
        swap.message = notDone + problem;
        return swap;
    }
    swap.ok = true;
    swap.keptAside = keptAside;
    return swap;
}

RestoreSwap swapInRestoredMainDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared,
                                       const QDateTime& now)
{
    return swapInRestoredMainDatabase(plan, prepared, keptAsideFileName(plan.dbFolder, now));
}

bool undoRestoreSwap(const MainRestorePlan& plan, const RestoreSwap& swap, QString* error)
{
    // A swap that never happened leaves nothing to undo and counts as success.
    if (!swap.ok)
        return true;
    // rename() replaces the restored file in one step: there is always a file in place.
    if (std::rename(QFile::encodeName(swap.keptAside).constData(), QFile::encodeName(plan.liveFile).constData()) == 0)
        return true;
    // When the rename back fails, the message tells the user how to rename the kept file by hand,
    // with the system's error text.
    if (error)
        *error = QStringLiteral("Прежний файл базы данных сохранён как %1: переименуйте его в %2 (%3).")
                     .arg(native(swap.keptAside), DatabaseCreator::MainFileName,
                          QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

QString restoredText(const QString& backupFile, const MainDatabaseCounts& counts, const QString& keptAside)
{
    return QStringLiteral("База данных восстановлена из файла %1.\n\nВосстановлено: %2.\n\n"
                          "Прежний файл базы данных сохранён как %3.")
        .arg(native(backupFile), describeCounts(counts), native(keptAside));
}
