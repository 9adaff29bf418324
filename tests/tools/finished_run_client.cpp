// A workstation that ends a test run at a moment the shared-server script chooses, so that the
// server can be restarted or stopped while the run is on. It opens the files through
// ConnectDatabases exactly like the program (its data folder's DB/connection.conf names the
// server) and stores the run with the program's own FinishedTests::store; "pending" does what
// the program does at its next start, answering "Да".
//
//   finished_run_client <data folder> setup
//       adds a logical database and a tester; prints "tester <User_ID>"
//   finished_run_client <data folder> store <User_ID> <sync folder> <right> <left>
//       connects, touches <sync folder>/ready, waits for <sync folder>/go, stores the run;
//       prints "stored <Test_ID>", "kept <file>" or "lost"
//   finished_run_client <data folder> pending
//       offers the waiting runs and stores them; prints "stored <count>"
//   finished_run_client <data folder> count <User_ID> <right>
//       prints how many stored tests of the tester have that right-hand string
//
// Every message shown is printed to stderr as "caption: text".

#include "data/DataStartup.h"
#include "data/FinishedTests.h"
#include "data/MainDataModule.h"
#include "platform/CNumericLocale.h"
#include "platform/MessageReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

class PrintingReporter final : public MessageReporter {
public:
    void showMessage(const QString& text, const QString& caption, MessageIcon) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon icon) override
    {
        showMessage(text, caption, icon);
        return MessageAnswer::Yes;
    }
};

int setup()
{
    const int dbId = Main_DataModule->UpdateDatabase(TypeActionInsert, NoKey, QStringLiteral("Сервер"), QString());
    TUser user;
    user.DB_ID = dbId;
    user.Name = QStringLiteral("Сменов Семён");
    const int userId = Main_DataModule->UpdateUser(TypeActionInsert, user);
    if (dbId == NoKey || userId == NoKey)
        return 1;
    std::printf("tester %d\n", userId);
    return 0;
}

int store(int userId, const QString& syncFolder, const QString& right, const QString& left)
{
    QFile(QDir(syncFolder).filePath(QStringLiteral("ready"))).open(QIODevice::WriteOnly);
    while (!QFileInfo::exists(QDir(syncFolder).filePath(QStringLiteral("go"))))
        QThread::msleep(50);
    TTestData test;
    test.User_ID = userId;
    test.DateTest = QDateTime::currentDateTime();
    test.Result_RightHand = right;
    test.Result_LeftHand = left;
    test.StimuliShown = static_cast<int>(right.count(u'/')) + 1;
    test.Misses_RightHand = 0;
    test.Misses_LeftHand = 0;
    test.Anticipations_RightHand = 1;
    test.Anticipations_LeftHand = 2;
    test.BeginInterval = 3;
    test.EndInterval = 5;
    test.TimeStimMs = 1000;
    const FinishedTests::Outcome outcome = FinishedTests::store(*Main_DataModule, test, QStringLiteral("Сменов Семён"),
                                                                FinishedTests::openedPendingFolder());
    if (!outcome.notice.text.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(outcome.notice.caption), qPrintable(outcome.notice.text));
    switch (outcome.kind) {
    case FinishedTests::Outcome::Kind::Stored: std::printf("stored %d\n", outcome.testId); break;
    case FinishedTests::Outcome::Kind::Kept: std::printf("kept %s\n", qPrintable(outcome.file)); break;
    case FinishedTests::Outcome::Kind::Lost: std::printf("lost\n"); break;
    }
    return 0;
}

int pending()
{
    std::printf("stored %d\n", FinishedTests::offerPending(*Main_DataModule, FinishedTests::openedPendingFolder()));
    return 0;
}

int count(int userId, const QString& right)
{
    Main_DataModule->RefreshTestedUsers(userId, NoKey, QString());
    TDataset& tests = Main_DataModule->TestedUsers_IBQuery;
    int found = 0;
    for (tests.First(); !tests.Eof(); tests.Next())
        found += tests.FieldByName(QStringLiteral("RESULT_RIGTHHAND")).toString() == right ? 1 : 0;
    std::printf("%d\n", found);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    restoreCNumericLocale();
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "Usage: finished_run_client <data folder> setup|store|pending|count ...\n");
        return 2;
    }
    setMessageReporter(std::make_shared<PrintingReporter>());
    if (!ConnectDatabases(arguments.at(0))) {
        DestroyDataModule();
        return 1;
    }
    int result = 2;
    try {
        const QString mode = arguments.at(1);
        if (mode == QLatin1String("setup"))
            result = setup();
        else if (mode == QLatin1String("store") && arguments.size() == 6)
            result = store(arguments.at(2).toInt(), arguments.at(3), arguments.at(4), arguments.at(5));
        else if (mode == QLatin1String("pending"))
            result = pending();
        else if (mode == QLatin1String("count") && arguments.size() == 4)
            result = count(arguments.at(2).toInt(), arguments.at(3));
    } catch (const std::exception& error) {
        std::printf("FAILED: %s\n", error.what());
        result = 1;
    }
    DestroyDataModule();
    return result;
}
