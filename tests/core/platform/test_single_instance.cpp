#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, MutexNameTurnsBackslashesIntoUnderscores)
{
    EXPECT_EQ(MakeMutexName(QStringLiteral("SevrinTelvaMutex2008")), QStringLiteral("SevrinTelvaMutex2008"));
    EXPECT_EQ(MakeMutexName(QStringLiteral("Global\\Sevrin\\Telva")), QStringLiteral("Global_Sevrin_Telva"));
    EXPECT_EQ(MakeMutexName(QString()), QString());
}

TEST(SingleInstanceTest, SecondGuardOfTheSameNameIsRefusedUntilTheFirstIsReleased)
{
    const QString name = QStringLiteral("TelvaTestGuard\\%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(OnlyOne(name));
    EXPECT_TRUE(singleInstanceLockPath(name).contains(QStringLiteral("TelvaTestGuard_")));

    QLockFile other(singleInstanceLockPath(name));
    EXPECT_FALSE(other.tryLock(0)) << "the first holder keeps its lock";

    ReleaseOnlyOne();
    EXPECT_TRUE(other.tryLock(0));
}

// The real program started while this process holds the program's guard must end at once,
// silently, and leave the guard with its holder.
TEST(SingleInstanceTest, SecondProgramEndsAtOnceWhileTheFirstKeepsTheGuard)
{
    const QString bin = qEnvironmentVariable("TELVA_BIN_DIR");
    ASSERT_FALSE(bin.isEmpty());
    ASSERT_TRUE(OnlyOne(QStringLiteral("SevrinTelvaMutex2008")));

    QTemporaryDir home;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    second.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    second.start(bin + QStringLiteral("/telva"), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_LT(clock.elapsed(), 5000);

    QLockFile probe(singleInstanceLockPath(QStringLiteral("SevrinTelvaMutex2008")));
    EXPECT_FALSE(probe.tryLock(0)) << "the running copy still holds its guard";
    ReleaseOnlyOne();
}

// A copy that died without releasing its guard does not block the next start.
TEST(SingleInstanceTest, GuardLeftByAKilledProcessIsTakenOver)
{
    const QString name = QStringLiteral("TelvaTestGuardKilled%1").arg(QCoreApplication::applicationPid());
    const QString path = singleInstanceLockPath(name);
    QProcess holder;
    // A shell that never ends stands for a crashed copy's PID once killed.
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    {
        QFile lock(path);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(holder.processId()) + "\ntelva\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    holder.kill();
    holder.waitForFinished();

    EXPECT_TRUE(OnlyOne(name));
    ReleaseOnlyOne();
}

} // namespace
