#include "data/DatabaseRestore.h"

#include "data/DataDiskSpace.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainDatabaseCheck.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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
    fb::Attachment attachment = fb::Attachment::open(path, params);
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    qint64 count = 0;
    {
        fb::Statement statement(
            transaction,
            QStringLiteral("select count(*) from mon$attachments "
                           "where mon$attachment_id <> current_connection and mon$system_flag = 0"));
        count = statement.fetchAll().value(0).value(0).toLongLong();
    }
    transaction.commit();
    attachment.close();
    return count;
}

// A name in folder that no file has yet, for the restored file while it waits for the swap.
QString freeRestoreName(const QString& folder)
{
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
    const fb::ConnectionParams params{connection.user, connection.password};
    return restoreDatabase(
        connection, QFileInfo(backupFile).absoluteFilePath(), target, error,
        [&params](const QString& restored) { return checkRestoredMainDatabase(restored, params); }, progress);
}

MainRestorePlan planMainRestore(const QString& dbFolder, const ConnectionSettings& settings)
{
    MainRestorePlan plan;
    if (settings.usesServer()) {
        plan.refusal = QStringLiteral("База данных открыта через сервер %1. Восстановить базу данных на сервере из "
                                      "резервной копии может только его администратор (программой gbak на сервере).")
                           .arg(settings.server);
        return plan;
    }
    plan.connection = {QString(), settings.userName, settings.password};
    plan.dbFolder = QDir::fromNativeSeparators(dbFolder);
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
    if (!plan.refusal.isEmpty()) {
        prepared.message = plan.refusal;
        return prepared;
    }
    const QString refusedHead = QStringLiteral("База данных не восстановлена из файла %1:\n").arg(native(backupFile));
    if (!QFileInfo(backupFile).isFile()) {
        prepared.message = refusedHead + QStringLiteral("файл не найден.");
        return prepared;
    }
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
    if (!prepared.restoredFile.isEmpty())
        QFile::remove(prepared.restoredFile);
}

QString keptAsideFileName(const QString& dbFolder, const QDateTime& now)
{
    const QDir folder(dbFolder);
    const QString stem = QStringLiteral("Telva_before_restore_") + now.toString(QStringLiteral("yyyy-MM-dd"));
    QStringList candidates = {stem, stem + now.toString(QStringLiteral("_HHmmss"))};
    for (QString name : candidates)
        if (!QFileInfo::exists(folder.filePath(name + QStringLiteral(".FDB"))))
            return folder.filePath(name + QStringLiteral(".FDB"));
    for (int number = 2;; ++number) {
        const QString path = folder.filePath(candidates.last() + QStringLiteral("_%1.FDB").arg(number));
        if (!QFileInfo::exists(path))
            return path;
    }
}

RestoreSwap swapInRestoredMainDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared,
                                       const QDateTime& now)
{
    RestoreSwap swap;
    const QString notDone = QStringLiteral("База данных не восстановлена: ");
    if (!prepared.ok || !QFileInfo(prepared.restoredFile).isFile()) {
        swap.message = notDone + QStringLiteral("восстановленный файл не найден.");
        return swap;
    }
    try {
        if (const qint64 others = otherAttachments(plan.liveFile, {plan.connection.user, plan.connection.password})) {
            swap.message = notDone
                + QStringLiteral("файл %1 открыт ещё в %2 соединениях (программа на других рабочих местах?). "
                                 "Закройте программу на них и повторите.")
                      .arg(native(plan.liveFile))
                      .arg(others);
            return swap;
        }
    } catch (const DatabaseError& failure) {
        // A live file that cannot be opened at all is still moved aside, not lost.
        qWarning("Checking the attachments of %s failed: %s", qPrintable(plan.liveFile), qPrintable(failure.text()));
    }
    const QString keptAside = keptAsideFileName(plan.dbFolder, now);
    QFile live(plan.liveFile);
    if (!live.rename(keptAside)) {
        swap.message = notDone
            + QStringLiteral("файл %1 не удалось переименовать в %2: %3")
                  .arg(native(plan.liveFile), native(keptAside), live.errorString());
        return swap;
    }
    QFile restored(prepared.restoredFile);
    if (!restored.rename(plan.liveFile)) {
        const QString reason = restored.errorString();
        QFile kept(keptAside);
        const bool back = kept.rename(plan.liveFile);
        swap.message = notDone
            + QStringLiteral("восстановленный файл не удалось поставить на место %1: %2.")
                  .arg(native(plan.liveFile), reason)
            + (back ? QStringLiteral(" Прежний файл оставлен на месте.")
                    : QStringLiteral(" Прежний файл сохранён как %1: переименуйте его в %2.")
                          .arg(native(keptAside), DatabaseCreator::MainFileName));
        return swap;
    }
    swap.ok = true;
    swap.keptAside = keptAside;
    return swap;
}

bool undoRestoreSwap(const MainRestorePlan& plan, const RestoreSwap& swap, QString* error)
{
    if (!swap.ok)
        return true;
    // rename() replaces the restored file in one step: there is always a file in place.
    if (std::rename(QFile::encodeName(swap.keptAside).constData(), QFile::encodeName(plan.liveFile).constData()) == 0)
        return true;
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
