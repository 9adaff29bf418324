// Data benchmark: a main database with 10,000 testers and 200,000 tests. Prints the time of
// RefreshUsers (all testers of the logical database) and of RefreshTestedUsers (a tester with
// 500 tests), each beside the time isql-fb takes for the same statement on the same file.
//
//   bench_data_bench [<work folder>]   (default: a temporary folder, removed afterwards)

#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/EmbeddedEngine.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "platform/CNumericLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Tester 1 alone gets the first 500 tests. Every later test goes to 2 + t % 9999, which is at
// least 2, so tester 1 ends with exactly HeavyTests tests. The other 199,500 tests fall on testers
// 2 to 10,000, about twenty each.
constexpr int Testers = 10000;
constexpr int Tests = 200000;
constexpr int HeavyTests = 500;
// Each figure is timed this many times after one untimed call. The median of five sorted times is
// the third. isqlMs runs the statement Runs + 1 times so that it also has a warm-up run to drop.
constexpr int Runs = 5;

// %1 takes the logical database's DB_ID, filled in by arg(1) in main. isql-fb runs this text so
// the ratio can be set beside RefreshUsers; it only compares like with like while the two
// statements ask for the same thing.
const QString UsersStatement = QStringLiteral(
    "select u.user_id, u.db_id, u.fio, u.sex, u.age, u.group_id, g.group_name, "
    "(select count(test_id) from testedusers where user_id = u.user_id group by user_id) test_count, "
    "(select max(DATETEST) from testedusers where user_id = u.user_id group by user_id) last_test "
    "from users u left join groups g on u.group_id = g.group_id where (u.db_id = %1)");
// %1 takes the tester's USER_ID. Tester 1 is used because fill gives that tester the 500 tests.
const QString TestsStatement = QStringLiteral(
    "select Test_ID, User_ID, DateTest, Result_RigthHand, Result_LeftHand, Comments, "
    "STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND, ANTICIPATIONS_RIGHTHAND, "
    "ANTICIPATIONS_LEFTHAND, BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS from TESTEDUSERS "
    "where USER_ID = %1 order by Test_ID Desc, datetest desc");

// Thirty reaction times, each from 150 to 449 (bounded(300) gives 0 to 299), joined by '/', such
// as "312/151/…". Each call consumes 30 draws from the shared generator.
QString reactionString(QRandomGenerator& random)
{
    QStringList values;
    for (int i = 0; i < 30; ++i)
        values.append(QString::number(150 + random.bounded(300)));
    return values.join(u'/');
}

// Every insert runs in one read-write transaction that is committed once, at the end. Each
// statement is prepared once and then bound and executed row by row.
void fill(const QString& mainFile)
{
    fb::Attachment attachment = fb::Attachment::open(mainFile, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    // A fixed seed makes every run fill the same reaction strings.
    QRandomGenerator random(2008);
    {
        fb::Statement(transaction,
                      QStringLiteral("insert into DATABASES (DB_ID, DB_NAME, DB_PASSWORD) values (1, 'Школа', '')"))
            .execute();
        fb::Statement group(transaction,
                            QStringLiteral("insert into GROUPS (GROUP_ID, GROUP_NAME) values (:id, :name)"));
        for (int g = 1; g <= 20; ++g) {
            group.bind(QStringLiteral("id"), g);
            group.bind(QStringLiteral("name"), QStringLiteral("Группа %1").arg(g));
            group.execute();
        }
        fb::Statement user(
            transaction,
            QStringLiteral(
                "insert into USERS (USER_ID, DB_ID, FIO, SEX, AGE, GROUP_ID) values (:id, 1, :fio, :sex, :age, :grp)"));
        for (int u = 1; u <= Testers; ++u) {
            user.bind(QStringLiteral("id"), u);
            user.bind(QStringLiteral("fio"), QStringLiteral("Тестируемый Иван Петрович %1").arg(u));
            // One tester in three has no sex. The rest alternate: odd ids get М, even ids get Ж.
            user.bind(QStringLiteral("sex"),
                      u % 3 == 0 ? QVariant() : QVariant(u % 2 ? QStringLiteral("М") : QStringLiteral("Ж")));
            // Every fifth tester has no age; the others range from 18 to 67. Every fourth tester
            // has no group; the others are spread over groups 1 to 20.
            user.bind(QStringLiteral("age"), u % 5 == 0 ? QVariant() : QVariant(18 + u % 50));
            user.bind(QStringLiteral("grp"), u % 4 == 0 ? QVariant() : QVariant(1 + u % 20));
            user.execute();
        }
        fb::Statement test(
            transaction,
            QStringLiteral(
                "insert into TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS) "
                "values (:id, :user, :date, :right, :left, :comments)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
        for (int t = 1; t <= Tests; ++t) {
            // Tester 1 takes 500 tests; the rest are spread over the other testers.
            const int owner = t <= HeavyTests ? 1 : 2 + (t % (Testers - 1));
            test.bind(QStringLiteral("id"), t);
            test.bind(QStringLiteral("user"), owner);
            // Each test is dated ten minutes after the one before. Test 1 falls at 09:10 on the
            // start day.
            test.bind(QStringLiteral("date"), start.addSecs(static_cast<qint64>(t) * 600));
            test.bind(QStringLiteral("right"), reactionString(random));
            test.bind(QStringLiteral("left"), reactionString(random));
            // One test in ten has a comment; the others have NULL.
            test.bind(QStringLiteral("comments"), t % 10 == 0 ? QVariant(QStringLiteral("Заметка")) : QVariant());
            test.execute();
        }
        // Each sequence restarts at the highest id fill inserted: 1 database, 20 groups, 10,000
        // users and 200,000 tests.
        for (const char* sql :
             {"alter sequence GEN_DATABASES_ID restart with 1", "alter sequence GEN_GROUPS_ID restart with 20",
              "alter sequence GEN_USERS_ID restart with 10000",
              "alter sequence GEN_TESTEDUSERS_ID restart with 200000"})
            fb::Statement(transaction, QString::fromLatin1(sql)).execute();
    }
    transaction.commit();
}

// The element at size / 2 after sorting. For an even count this is the upper of the two middle
// values. Callers never pass an empty vector: timeMs always has Runs values, and isqlMs returns
// before calling this when it found none.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Call>
double timeMs(Call call)
{
    // userRows and testRows are overwritten by every call, so main reports the counts of the last
    // run.
    call(); // warm the cache and the prepared plans
    std::vector<double> runs;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        call();
        runs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return median(runs);
}

// isql-fb's own "Elapsed time" for the statement (all rows fetched, BLOBs read), median of runs.
double isqlMs(const QString& mainFile, const QString& statement, int* rows)
{
    // "set stats on" prints an "Elapsed time" line after each statement. "set count on" prints
    // "Records affected". "set blob all" makes isql-fb read the BLOB columns, as the program does.
    QString script = QStringLiteral("set blob all;\nset stats on;\nset count on;\n");
    for (int i = 0; i <= Runs; ++i)
        script += statement + QStringLiteral(";\n");
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                QStringLiteral("WIN1251"), mainFile});
    // The statements are plain ASCII, so Latin-1 keeps them as they are.
    isql.write(script.toLatin1());
    isql.closeWriteChannel();
    // The wait allows up to ten minutes. After a timeout, the output read is whatever had arrived
    // by then.
    isql.waitForFinished(600000);
    const QString output = QString::fromLatin1(isql.readAllStandardOutput());
    std::vector<double> runs;
    static const QRegularExpression elapsed(QStringLiteral(R"(Elapsed time\s*=\s*([0-9.]+)\s*sec)"));
    // Each match is converted from seconds to milliseconds: "Elapsed time = 0.123 sec" gives 123
    // ms. The first match belongs to the warm-up run and is dropped, leaving Runs times.
    auto it = elapsed.globalMatch(output);
    bool first = true;
    while (it.hasNext()) {
        const double ms = it.next().captured(1).toDouble() * 1000.0;
        if (!first)
            runs.push_back(ms);
        first = false;
    }
    static const QRegularExpression fetched(QStringLiteral(R"(Records affected:\s*(\d+))"));
    // Only the first "Records affected" is read, that of the warm-up run. When there is none, the
    // count is -1, and main then prints its note.
    const auto count = fetched.match(output);
    *rows = count.hasMatch() ? count.captured(1).toInt() : -1;
    if (runs.empty()) {
        std::fprintf(stderr, "isql-fb gave no timing:\n%s\n%s\n", qPrintable(output.left(2000)),
                     isql.readAllStandardError().constData());
        return -1;
    }
    return median(runs);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    restoreCNumericLocale();
    QTemporaryDir temporary;
    // A given folder keeps the database. fill only runs when createMissingDatabases reports that
    // it has just made the main file, so a later run reuses the filled data and reports a much
    // shorter preparation time.
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString dbFolder = QDir(work).filePath(QStringLiteral("DB"));
    const QString mainFile = QDir(dbFolder).filePath(DatabaseCreator::MainFileName);
    QDir().mkpath(dbFolder);
    prepareEmbeddedEngine(dbFolder);

    QElapsedTimer clock;
    clock.start();
    try {
        if (DatabaseCreator::createMissingDatabases(dbFolder, DatabaseCreator::defaultScriptsFolder())
                .contains(DatabaseCreator::MainFileName)) {
            fill(mainFile);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "preparing the database failed: %s\n", error.what());
        return 1;
    }
    std::printf("Data benchmark: %d testers, %d tests (tester 1 has %d), database ready in %.1f s\n", Testers, Tests,
                HeavyTests, static_cast<double>(clock.elapsed()) / 1000.0);

    // ConnectDatabases takes the work folder, not its DB subfolder.
    if (!ConnectDatabases(work)) {
        std::fprintf(stderr, "ConnectDatabases failed\n");
        return 1;
    }
    int userRows = 0;
    int testRows = 0;
    const double usersMs = timeMs([&] {
        Main_DataModule->RefreshUsers(NoKey, 1, QString());
        userRows = Main_DataModule->Users_IBQuery.RecordCount();
    });
    const double testsMs = timeMs([&] {
        Main_DataModule->RefreshTestedUsers(1, NoKey, QString());
        testRows = Main_DataModule->TestedUsers_IBQuery.RecordCount();
    });
    DestroyDataModule(); // the embedded engine lets one process at a time open the file

    int isqlUserRows = 0;
    int isqlTestRows = 0;
    const double isqlUsersMs = isqlMs(mainFile, UsersStatement.arg(1), &isqlUserRows);
    const double isqlTestsMs = isqlMs(mainFile, TestsStatement.arg(1), &isqlTestRows);

    std::printf("%-34s %10s %10s %7s\n", "statement (median of 5 warm runs)", "telva ms", "isql-fb ms", "ratio");
    // When isqlMs failed it returns -1, and the ratio printed here comes out negative.
    std::printf("%-34s %10.1f %10.1f %7.2f\n", qPrintable(QStringLiteral("RefreshUsers (%1 rows)").arg(userRows)),
                usersMs, isqlUsersMs, usersMs / isqlUsersMs);
    std::printf("%-34s %10.1f %10.1f %7.2f\n", qPrintable(QStringLiteral("RefreshTestedUsers (%1 rows)").arg(testRows)),
                testsMs, isqlTestsMs, testsMs / isqlTestsMs);
    if (isqlUserRows != userRows || isqlTestRows != testRows)
        std::printf("note: isql-fb counted %d and %d rows\n", isqlUserRows, isqlTestRows);
    return 0;
}
