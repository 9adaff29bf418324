#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace {

std::unique_ptr<QLockFile>& heldGuard()
{
    static std::unique_ptr<QLockFile> guard;
    return guard;
}

} // namespace

QString MakeMutexName(const QString& text)
{
    QString name = text;
    return name.replace(QLatin1Char('\\'), QLatin1Char('_'));
}

QString singleInstanceLockPath(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + MakeMutexName(name) + QStringLiteral(".lock");
}

bool OnlyOne(const QString& name)
{
    auto lock = std::make_unique<QLockFile>(singleInstanceLockPath(name));
    // The guard lives as long as the program: it must never go stale by age, only when the
    // process that holds it has gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    heldGuard() = std::move(lock);
    return true;
}

void ReleaseOnlyOne()
{
    heldGuard().reset();
}
