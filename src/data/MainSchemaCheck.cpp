#include "data/MainSchemaCheck.h"

#include "data/DatabaseBackup.h"
#include "data/DatabaseCreator.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <algorithm>

namespace {

struct Target {
    QString shownName;  // what the user is told (the file, or host:path)
    QString engineName; // what is attached
    QString enginePath; // the file as the engine (here or on the server) sees it
    QString folder;     // its folder, in the same terms
    ServiceConnection service;
};

Target targetOf(const QString& dbFolder, const ConnectionSettings& settings)
{
    Target target;
    target.engineName = settings.databaseName(dbFolder, DatabaseCreator::MainFileName);
    target.service = {settings.server, settings.userName, settings.password};
    if (settings.usesServer()) {
        target.shownName = target.engineName;
        target.enginePath = target.engineName.mid(settings.server.size() + 1);
        // The folder in the server's own notation (a Windows server names it with "\").
        const qsizetype cut = std::max(target.enginePath.lastIndexOf(u'/'), target.enginePath.lastIndexOf(u'\\'));
        target.folder = target.enginePath.left(cut + 1);
    } else {
        target.enginePath = QFileInfo(target.engineName).absoluteFilePath();
        target.shownName = QDir::toNativeSeparators(target.enginePath);
        target.folder = QFileInfo(target.enginePath).absolutePath() + u'/';
    }
    return target;
}

// A name beside the file that no earlier copy has. The backup service replaces an existing
// file, so here the name is checked; on a server, where this process cannot look, the copy is
// named after this workstation as well (two workstations may upgrade in the same second).
QString backupPath(const Target& target, bool local, int fromVersion, const QDateTime& now)
{
    const QString name = upgradeBackupFileName(fromVersion, now);
    QString path = target.folder + name;
    if (local) {
        const QString stem = path.chopped(4);
        for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
            path = stem + QStringLiteral("_%1.fbk").arg(n);
    } else {
        QString host = QSysInfo::machineHostName();
        host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("-"));
        if (!host.isEmpty())
            path = path.chopped(4) + u'_' + host + QStringLiteral(".fbk");
    }
    return path;
}

QString shownBackup(const QString& path, const ConnectionSettings& settings)
{
    if (settings.usesServer())
        return QStringLiteral("%1 на сервере %2").arg(path, settings.server);
    return QDir::toNativeSeparators(path);
}

} // namespace

QString upgradeBackupFileName(int fromVersion, const QDateTime& now)
{
    return QStringLiteral("Telva_v%1_%2.fbk").arg(fromVersion).arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
}

MainSchemaOutcome bringMainSchemaUpToDate(const QString& dbFolder, const ConnectionSettings& settings,
                                          const QDateTime& now, const UpgradeBackupWriter& writeBackup)
{
    using SchemaUpgrade::CurrentVersion;
    const Target target = targetOf(dbFolder, settings);
    MainSchemaOutcome outcome;
    try {
        fb::Attachment attachment = fb::Attachment::open(target.engineName, settings.params());
        const int found = SchemaUpgrade::readVersion(attachment);
        if (found == CurrentVersion) {
            outcome.ok = true;
            return outcome;
        }
        if (found > CurrentVersion) {
            outcome.message = QStringLiteral(
                                  "Файл базы данных %1 записан более новой версией программы (версия структуры "
                                  "данных %2, эта программа работает с версией %3). Работа с ним невозможна: "
                                  "установите новую версию программы. Файл не изменён.")
                                  .arg(target.shownName)
                                  .arg(found)
                                  .arg(CurrentVersion);
            return outcome;
        }

        outcome.backupFile = backupPath(target, !settings.usesServer(), found, now);
        QString error;
        const bool backedUp = writeBackup
            ? writeBackup(target.service, target.enginePath, outcome.backupFile, &error)
            : backupDatabase(target.service, target.enginePath, outcome.backupFile, &error);
        if (!backedUp) {
            outcome.message = QStringLiteral(
                                  "Файл базы данных %1 нужно обновить для этой версии программы (версия структуры "
                                  "данных %2, нужна %3), но резервную копию перед обновлением сделать не удалось "
                                  "(%4):\n%5\nФайл не изменён.")
                                  .arg(target.shownName)
                                  .arg(found)
                                  .arg(CurrentVersion)
                                  .arg(shownBackup(outcome.backupFile, settings), error.trimmed());
            outcome.backupFile.clear();
            return outcome;
        }
        // Another workstation may be upgrading the same file at this moment: its changes
        // conflict with these at once (no transaction waits). Once it is done, there is nothing
        // left to do, or only what it had not reached.
        for (int attempt = 1, from = found;; ++attempt) {
            try {
                SchemaUpgrade::upgrade(attachment, from);
                break;
            } catch (const DatabaseError&) {
                from = SchemaUpgrade::readVersion(attachment);
                if (from == CurrentVersion)
                    break;
                if (attempt == 3)
                    throw;
                QThread::msleep(500);
            }
        }
        outcome.ok = true;
        outcome.upgraded = true;
        outcome.message = QStringLiteral("Файл базы данных %1 обновлён для этой версии программы (версия структуры "
                                         "данных %2 вместо %3); все данные сохранены.\nКопия файла до обновления: %4.")
                              .arg(target.shownName)
                              .arg(CurrentVersion)
                              .arg(found)
                              .arg(shownBackup(outcome.backupFile, settings));
        return outcome;
    } catch (const std::exception& failure) {
        outcome.ok = false;
        outcome.upgraded = false;
        QString text = QStringLiteral("Не удалось проверить и обновить структуру файла базы данных %1:\n%2")
                           .arg(target.shownName, QString::fromUtf8(failure.what()).trimmed());
        if (!outcome.backupFile.isEmpty())
            text += QStringLiteral("\nДанные не потеряны: копия файла до обновления — %1.")
                        .arg(shownBackup(outcome.backupFile, settings));
        outcome.message = text;
        return outcome;
    }
}
