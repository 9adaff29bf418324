#include "platform/TerminationSignals.h"

#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Raises the signal and runs the event loop until the object reported it (at most 5 s).
QList<int> raiseAndCollect(TTerminationSignals& signals, int signalNumber)
{
    QList<int> seen;
    const auto connection = QObject::connect(&signals, &TTerminationSignals::terminationRequested,
                                             [&seen](int number) { seen.append(number); });
    std::raise(signalNumber);
    const QDeadlineTimer deadline(5000);
    while (seen.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QObject::disconnect(connection);
    return seen;
}

TEST(TerminationSignalsTest, EachSignalArrivesThroughTheEventLoopAndTheFirstIsKept)
{
    TTerminationSignals signals;
    EXPECT_TRUE(TTerminationSignals::handlersInstalled());
    EXPECT_EQ(signals.received(), 0);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(raiseAndCollect(signals, number), QList<int>{number});
    EXPECT_EQ(signals.received(), SIGTERM);
}

TEST(TerminationSignalsTest, DefaultActionsComeBackWhenTheObjectGoes)
{
    {
        TTerminationSignals signals;
    }
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action { };
        ASSERT_EQ(sigaction(number, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << number;
    }
}

// The client library takes SIGTERM and SIGINT over at the first attachment of a process; the
// handlers put back afterwards stay through later attachments, and a signal then leaves the
// open connections working (the client's own handler would have shut them down).
TEST(TerminationSignalsTest, HandlersPutBackAfterAttachingStayAndConnectionsSurviveASignal)
{
    TTerminationSignals signals;
    TestDatabase first;
    ASSERT_TRUE(first.isValid()) << qPrintable(first.errorString());
    signals.reassert();
    ASSERT_TRUE(TTerminationSignals::handlersInstalled());

    TestDatabase second;
    ASSERT_TRUE(second.isValid()) << qPrintable(second.errorString());
    const int dbId = second.addDatabase(QStringLiteral("Кабинет"));
    ASSERT_GT(dbId, 0);
    EXPECT_TRUE(TTerminationSignals::handlersInstalled()) << "another attachment replaced the handlers";
    EXPECT_FALSE(signals.reassert());

    EXPECT_EQ(raiseAndCollect(signals, SIGTERM), QList<int>{SIGTERM});
    EXPECT_EQ(second.mainValue(QStringLiteral("select count(*) from DATABASES")).toInt(), 1);
    EXPECT_GT(second.addUser(dbId, QStringLiteral("Иванова Анна")), 0) << "the data module's connection was shut down";
}

} // namespace
