#include "platform/SeatDoor.h"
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
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The real program started while this process holds the program's guard and its door on this
// display (as a running copy does) asks this process to come to the front and ends at once,
// leaving the guard with its holder.
TEST(SingleInstanceTest, SecondProgramAsksTheFirstToTheFrontAndEnds)
{
    const QString bin = qEnvironmentVariable("TELVA_BIN_DIR");
    ASSERT_FALSE(bin.isEmpty());
    ASSERT_TRUE(OnlyOne(QStringLiteral("SevrinTelvaMutex2008")));
    // A display of this test's own: a program that another test runs on the shared display has
    // its door there.
    const QString display = QStringLiteral(":telva-test-%1").arg(QCoreApplication::applicationPid());
    SeatDoor door;
    ASSERT_TRUE(door.open(seatDoorName(display)));
    int frontRequests = 0;
    QObject::connect(&door, &SeatDoor::frontRequested, [&frontRequests] { ++frontRequests; });

    QTemporaryDir home;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("DISPLAY"), display); // the offscreen platform never opens it
    second.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    second.start(bin + QStringLiteral("/telva"), {});
    ASSERT_TRUE(second.waitForStarted());
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished(20);
    }
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    // Brought to the front: nothing to tell (no message of a copy elsewhere).
    EXPECT_FALSE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("Методика Тельва")));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(frontRequests, 1);

    QLockFile probe(singleInstanceLockPath(QStringLiteral("SevrinTelvaMutex2008")));
    EXPECT_FALSE(probe.tryLock(0)) << "the running copy still holds its guard";
    ReleaseOnlyOne();
}

// The door answers by the account the kernel names: the same account is asked to the front,
// another account (a second user of the same display) learns whose copy it is and asks nothing;
// a display without a copy answers nobody; one door per display, whatever the screen number.
TEST(SingleInstanceTest, TheSeatDoorTellsTheSameAccountFromAnother)
{
    EXPECT_EQ(seatDoorName(QStringLiteral(":0.1")), seatDoorName(QStringLiteral(":0")));
    EXPECT_NE(seatDoorName(QStringLiteral(":1")), seatDoorName(QStringLiteral(":0")));
    const QString name = QStringLiteral("telva-test-door-%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(knockAtSeatDoor(name, 200).answer, SeatKnock::Answer::Nobody);

    SeatDoor door;
    ASSERT_TRUE(door.open(name));
    SeatDoor taken;
    EXPECT_FALSE(taken.open(name)) << "two doors on one display";
    int frontRequests = 0;
    QObject::connect(&door, &SeatDoor::frontRequested, [&frontRequests] { ++frontRequests; });

    // A knock from a child process, so that this one can answer: as this account, then as another.
    const auto knockFromChild = [&](bool asAnotherAccount) {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            if (asAnotherAccount) {
                const passwd* nobody = ::getpwnam("nobody");
                if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                    ::_exit(3);
            }
            const SeatKnock knock = knockAtSeatDoor(name, 5000);
            const char answer = static_cast<char>('0' + static_cast<int>(knock.answer));
            (void)!::write(pipeEnds[1], &answer, 1);
            const QByteArray owner = knock.ownerName.toUtf8();
            (void)!::write(pipeEnds[1], owner.constData(), static_cast<size_t>(owner.size()));
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        int status = 0;
        QElapsedTimer clock;
        clock.start();
        while (::waitpid(child, &status, WNOHANG) == 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QByteArray reply(256, '\0');
        const ssize_t got = ::read(pipeEnds[0], reply.data(), static_cast<size_t>(reply.size()));
        ::close(pipeEnds[0]);
        reply.truncate(got > 0 ? got : 0);
        return reply;
    };

    const QByteArray me = QByteArray::number(static_cast<int>(SeatKnock::Answer::CameToFront))
        + QByteArray(::getpwuid(::geteuid())->pw_name);
    EXPECT_EQ(knockFromChild(false), me);
    EXPECT_EQ(frontRequests, 1);
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root to become it";
    const QByteArray other = QByteArray::number(static_cast<int>(SeatKnock::Answer::OtherAccount))
        + QByteArray(::getpwuid(::geteuid())->pw_name);
    EXPECT_EQ(knockFromChild(true), other);
    EXPECT_EQ(frontRequests, 1) << "another account brought this copy to the front";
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
