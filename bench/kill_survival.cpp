// Does a test survive the program being killed? A child process stores tests in a loop through
// the data module and prints each new Test_ID right after its commit; the parent kills the child
// with SIGKILL at a random moment, again and again, and after each kill opens the database the
// way the program does and checks every printed test is there with its exact reaction strings.
//
//   bench_kill_survival [<kills> [<data folder>]]
//
// Without a data folder a fresh pair of files is made from the scripts ($TELVA_DB_SCRIPTS) in a
// temporary folder. The data folder's DB/connection.conf decides embedded or server use.
// Prints the kills survived, the tests committed and the tests lost (must be 0).

#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/EmbeddedEngine.h"
#include "data/MainDataModule.h"
#include "platform/CNumericLocale.h"
#include "platform/MessageReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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
        return MessageAnswer::No;
    }
};

// The reaction strings of the n-th test a child stores (n counts across all children).
QString rightHand(qint64 n)
{
    return QStringLiteral("%1;251;262;273;284;295").arg(n);
}
QString leftHand(qint64 n)
{
    return QStringLiteral("%1;311;322;333").arg(n);
}

// The child: stores tests for ever, one line "<Test_ID> <n>" on stdout after each commit.
[[noreturn]] void storeForever(const QString& dataFolder, int userId, qint64 firstNumber, int out)
{
    if (!ConnectDatabases(dataFolder))
        _exit(3);
    for (qint64 n = firstNumber;; ++n) {
        TTestData test;
        test.User_ID = userId;
        test.DateTest = QDateTime::currentDateTime();
        test.Result_RightHand = rightHand(n);
        test.Result_LeftHand = leftHand(n);
        const int testId = Main_DataModule->UpdateTestData(0, test);
        if (testId <= 0)
            _exit(4);
        const QByteArray line = QByteArray::number(testId) + ' ' + QByteArray::number(n) + '\n';
        if (write(out, line.constData(), line.size()) != line.size())
            _exit(5);
    }
}

struct Committed {
    int testId;
    qint64 number;
};

// Runs one child until killed; returns the tests it reported committed.
// The child is this program started afresh ("--child"), never a bare fork of a process whose
// database library has threads running.
// With afterFirstCommit the delay counts from the child's first reported commit (a kill in the
// middle of the storing loop), else from its start (a kill may fall into the connecting).
QList<Committed> runAndKill(const QString& dataFolder, int userId, qint64 firstNumber, int delayMs,
                            bool afterFirstCommit, bool& killed)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray folder = QFile::encodeName(dataFolder);
    const QByteArray user = QByteArray::number(userId);
    const QByteArray first = QByteArray::number(firstNumber);
    char* const childArguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("--child"),
                                    const_cast<char*>(folder.constData()),  const_cast<char*>(user.constData()),
                                    const_cast<char*>(first.constData()),   nullptr};
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[1]);
        execv(childArguments[0], childArguments);
        _exit(127);
    }
    close(pipeEnds[1]);
    QByteArray output;
    char buffer[4096];
    ssize_t got;
    if (afterFirstCommit) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        while (!output.contains('\n') && poll(&readable, 1, 10000) > 0) {
            got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            output.append(buffer, got);
        }
    }
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    killed = kill(child, SIGKILL) == 0;
    int status = 0;
    waitpid(child, &status, 0);
    killed = killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            output.append(buffer, got);
    close(pipeEnds[0]);

    QList<Committed> committed;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2) // a line cut by the kill has no second field yet, or no newline
            committed.append({fields.at(0).toInt(), fields.at(1).toLongLong()});
    }
    // The last line may be cut short by the kill: only whole lines count as reported.
    if (!output.endsWith('\n') && !committed.isEmpty())
        committed.removeLast();
    return committed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    restoreCNumericLocale();
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 4 && arguments.at(0) == QLatin1String("--child")) {
        setMessageReporter(std::make_shared<PrintingReporter>());
        storeForever(arguments.at(1), arguments.at(2).toInt(), arguments.at(3).toLongLong(), STDOUT_FILENO);
    }
    const int kills = arguments.isEmpty() ? 20 : arguments.at(0).toInt();
    QTemporaryDir temporary;
    QString dataFolder = arguments.size() > 1 ? arguments.at(1) : QString();
    setMessageReporter(std::make_shared<PrintingReporter>());

    if (dataFolder.isEmpty()) {
        dataFolder = temporary.path();
        const QString dbFolder = DatabaseFolder(dataFolder);
        QDir().mkpath(dbFolder);
        prepareEmbeddedEngine(dbFolder);
        DatabaseCreator::createMissingDatabases(dbFolder, DatabaseCreator::defaultScriptsFolder());
    }

    // One tester to hold the tests.
    if (!ConnectDatabases(dataFolder))
        return 1;
    const int dbId = Main_DataModule->UpdateDatabase(TypeActionInsert, NoKey, QStringLiteral("Обрывы"), QString());
    TUser user;
    user.DB_ID = dbId;
    user.Name = QStringLiteral("Прерываемый");
    const int userId = Main_DataModule->UpdateUser(TypeActionInsert, user);
    DestroyDataModule(); // the children open their own connections
    if (userId <= 0)
        return 1;

    QHash<int, qint64> reported; // Test_ID -> number of its strings
    qint64 next = 0;
    int survived = 0;
    int openFailures = 0;
    int lost = 0;
    int wrong = 0;
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    for (int round = 0; round < kills; ++round) {
        bool killed = false;
        // Every other kill falls anywhere from the start (connecting included), the rest in the
        // middle of the storing loop.
        const bool inLoop = round % 2 == 1;
        const int delay = inLoop ? random.bounded(0, 300) : random.bounded(0, 1500);
        for (const Committed& c : runAndKill(dataFolder, userId, next, delay, inLoop, killed)) {
            reported.insert(c.testId, c.number);
            next = qMax(next, c.number + 1);
        }
        next += 1000; // a number the killed child may have used without reporting it is never reused

        if (!ConnectDatabases(dataFolder)) {
            ++openFailures;
            std::printf("round %d: the database did not open after the kill\n", round + 1);
            continue;
        }
        if (killed)
            ++survived;
        Main_DataModule->RefreshTestedUsers(userId, NoKey, QString());
        TDataset& tests = Main_DataModule->TestedUsers_IBQuery;
        QHash<int, QPair<QString, QString>> stored;
        for (tests.First(); !tests.Eof(); tests.Next())
            stored.insert(tests.FieldByName(QStringLiteral("TEST_ID")).toInt(),
                          {tests.FieldByName(QStringLiteral("RESULT_RIGTHHAND")).toString(),
                           tests.FieldByName(QStringLiteral("RESULT_LEFTHAND")).toString()});
        lost = 0;
        wrong = 0;
        for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
            const auto found = stored.constFind(it.key());
            if (found == stored.cend())
                ++lost;
            else if (found->first != rightHand(it.value()) || found->second != leftHand(it.value()))
                ++wrong;
        }
        DestroyDataModule();
        std::printf(
            "round %2d: killed %4d ms after its %s, %lld tests reported so far, %lld stored, lost %d, changed %d\n",
            round + 1, delay, inLoop ? "first commit" : "start", static_cast<long long>(reported.size()),
            static_cast<long long>(stored.size()), lost, wrong);
    }

    std::printf("kills survived: %d of %d\n", survived, kills);
    std::printf("database failed to open: %d\n", openFailures);
    std::printf("committed tests: %lld\n", static_cast<long long>(reported.size()));
    std::printf("tests lost: %d\n", lost);
    std::printf("tests with changed strings: %d\n", wrong);
    return lost == 0 && wrong == 0 && openFailures == 0 && survived == kills ? 0 : 1;
}
