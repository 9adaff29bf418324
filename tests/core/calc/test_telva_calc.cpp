/*
 * Runs the built telva-calc program as a child process and checks its exit codes, its JSON and CSV
 * output and its messages on standard error. Each test builds arguments, or writes a CSV file of
 * tests into a temporary folder, passes them to runCalc and inspects the CalcRun it returns. The
 * tests expect exit code 0 when all tests are scored, 1 when some rows are refused but every row
 * is still printed, and 2 for a usage error with nothing on standard output. parseCsv reads the
 * CSV output back the way a spreadsheet would.
 */
#include "support/SpreadsheetReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Twenty reaction times in ms, shared by most tests; they sum to 5728, so the mean is 5728 / 20 =
// 286.4.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

struct CalcRun {
    // This stays -1 when the program crashes or is killed, so such a run never passes as exit code
    // 0, 1 or 2.
    int exitCode = -1;
    QString out;
    QString err;
};

CalcRun runCalc(const QStringList& arguments)
{
    // An empty value is flagged here, but the run still goes ahead.
    const QString dir = qEnvironmentVariable("TELVA_BIN_DIR");
    EXPECT_FALSE(dir.isEmpty()) << "TELVA_BIN_DIR names the folder of the built programs";
    QProcess process;
    process.start(QDir(dir).filePath(QStringLiteral("telva-calc")), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
    // An abnormal exit maps to -1; both streams are read after the wait, so they hold the whole
    // output.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(TelvaCalc, WorkedExamplePrintsEveryValueOfBothHands)
{
    // One string per hand: the same series for the right and the left.
    const CalcRun run = runCalc({WorkedExample, WorkedExample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject test = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_TRUE(test[u"ok"].toBool());
    EXPECT_EQ(test[u"conclusion"].toInt(), 3);
    for (const QString& hand : {QStringLiteral("right"), QStringLiteral("left")}) {
        const QJsonObject h = test[hand].toObject();
        EXPECT_EQ(h[u"N"].toInt(), 20);
        // Nineteen bins whose counts add up to N: 1+4+6+4+2+1+1+1 = 20.
        const QJsonArray expectedBins{0, 0, 0, 0, 0, 1, 4, 6, 4, 2, 1, 1, 0, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(h[u"bins"].toArray(), expectedBins);
        EXPECT_EQ(h[u"mean"].toDouble(), 286.4);
        // The standard deviation is compared within a tolerance, while the rounded values below
        // must match exactly.
        EXPECT_NEAR(h[u"sd"].toDouble(), 41.6406, 0.00005);
        EXPECT_EQ(h[u"mo"].toDouble(), 0.27);
        EXPECT_EQ(h[u"pmax"].toDouble(), 0.30);
        EXPECT_EQ(h[u"dT"].toDouble(), 0.06);
        EXPECT_EQ(h[u"T"].toDouble(), 0.28);
        EXPECT_EQ(h[u"FUS"].toDouble(), 2.58);
        EXPECT_EQ(h[u"UR"].toDouble(), 1.61);
        EXPECT_EQ(h[u"UFV"].toDouble(), 2.88);
    }
    // The printed text itself, as a reader sees it.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"mean\":286.4,\"sd\":41.6405")));
    // This checks the literal text: pmax prints as 0.3 with no trailing zero, and the sd check
    // above matches only its leading digits, because more digits follow.
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("\"mo\":0.27,\"pmax\":0.3,\"dT\":0.06,\"T\":0.28,\"FUS\":2.58,\"UR\":1.61,\"UFV\":2.88}")));
}

TEST(TelvaCalc, RefusedTestsDoNotStopTheOthers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tests.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Rows a to f cover an empty left hand, a full pair, unequal counts, a non-numeric value under
    // a quoted name that contains a comma, and times outside the scored range.
    file.write(QStringLiteral("id,Result_RigthHand,Result_LeftHand\n"
                              "a,250/260,\n"
                              "b,%1,%1\n"
                              "c,250/260,250\n"
                              "\"d, e\",250/2x0,250/260\n"
                              "f,100/600,700/800\n")
                   .arg(WorkedExample)
                   .toUtf8());
    file.close();

    const CalcRun csv = runCalc({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--csv"), path});
    // Exit code 1 because some rows were refused, yet every row is still printed.
    EXPECT_EQ(csv.exitCode, 1);
    const QStringList lines = csv.out.split(u'\n', Qt::SkipEmptyParts);
    // A header plus one line per input row, refused rows included.
    ASSERT_EQ(lines.size(), 6) << csv.out.toStdString();
    const int columns = lines[0].split(u',').size();
    // The name and the ok flag, then for each hand N, 19 bins and 9 values (mean, sd, mo, pmax,
    // dT, T, FUS, UR, UFV), then two closing columns: 2 + 2 × 29 + 2 = 62.
    EXPECT_EQ(columns, 2 + 2 * (1 + 19 + 9) + 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("a,0,")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Ответы пустые!")));
    // A scored row: ok flag 1, N 20, then the same bins as the worked example.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("b,1,20,0,0,0,0,0,1,4,6,4,2,1,1,0,0,1,0,0,0,0,286.4,")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",0.27,0.3,0.06,0.28,2.58,1.61,2.88,20,")));
    // The conclusion 3 is followed by an empty last column; that column holds the refusal reason
    // in rows a and c.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",3,")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("Не совпадение количества попыток левой и правой руки!")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("\"d, e\",0,")));
    // The error quotes the token that could not be read.
    EXPECT_TRUE(lines[4].contains(QStringLiteral("«2x0»")));
    // No reaction in 121-500 ms: empty cells and no conclusion, but not refused.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("f,1,2,")));
    // Values that cannot be computed leave empty cells, never a NaN spelling.
    EXPECT_FALSE(lines[5].contains(QStringLiteral("nan")));
    EXPECT_TRUE(csv.err.contains(QStringLiteral("Ошибка расчёта: Ответы пустые!")));
    // Standard error names refused rows by their test name, here the quoted one with a comma.
    EXPECT_TRUE(csv.err.contains(QStringLiteral("«d, e»")));

    const CalcRun json = runCalc({QStringLiteral("--csv"), path});
    EXPECT_EQ(json.exitCode, 1);
    const QStringList objects = json.out.split(u'\n', Qt::SkipEmptyParts);
    // JSON has no header, so five rows give five objects; objects[0] is row a and objects[4] is
    // row f.
    ASSERT_EQ(objects.size(), 5);
    const QJsonObject refused = QJsonDocument::fromJson(objects[0].toUtf8()).object();
    EXPECT_FALSE(refused[u"ok"].toBool());
    EXPECT_EQ(refused[u"error"].toString(), QStringLiteral("Ответы пустые!"));
    const QJsonObject uninterpretable = QJsonDocument::fromJson(objects[4].toUtf8()).object();
    EXPECT_TRUE(uninterpretable[u"conclusion"].isNull());
    EXPECT_TRUE(uninterpretable[u"right"].toObject()[u"UR"].isNull());
    // Row f has null for UR and for the conclusion, yet pmax is still a number, 0.
    EXPECT_EQ(uninterpretable[u"right"].toObject()[u"pmax"].toDouble(), 0.0);
}

TEST(TelvaCalc, UsageErrorsExitWithTwo)
{
    // In order: one hand only, an unknown format, a missing CSV file, an unknown long option, an
    // unknown short option, --format with no value, and three hands.
    const QList<QStringList> usageErrors = {
        {WorkedExample},
        {QStringLiteral("--format"), QStringLiteral("xml"), WorkedExample, WorkedExample},
        {QStringLiteral("--csv"), QStringLiteral("/nonexistent/tests.csv")},
        {QStringLiteral("--colour"), WorkedExample, WorkedExample},
        {QStringLiteral("-x"), WorkedExample, WorkedExample},
        {QStringLiteral("--format")},
        {WorkedExample, WorkedExample, WorkedExample},
    };
    for (const QStringList& arguments : usageErrors) {
        const CalcRun run = runCalc(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').left(60).toStdString();
        // A usage error writes only its message, on standard error.
        EXPECT_TRUE(run.out.isEmpty()) << arguments.join(u' ').left(60).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_EQ(runCalc({QStringLiteral("--help")}).exitCode, 0);
    EXPECT_EQ(runCalc({QStringLiteral("--version")}).exitCode, 0);
}

// A reaction string that begins with a minus sign is a value (the calculator then judges it),
// with or without "--" before it, in either hand and with options on either side.
TEST(TelvaCalc, NegativeTimesAreValuesNotOptions)
{
    // Prepending -5 makes 21 values, so N is 21 whether the negative value comes first or last.
    const QString negative = QStringLiteral("-5/") + WorkedExample;
    const QList<QStringList> cases = {
        {negative, negative},
        {QStringLiteral("--format"), QStringLiteral("csv"), negative, negative},
        {negative, negative, QStringLiteral("--format"), QStringLiteral("csv")},
        {QStringLiteral("--"), negative, negative},
        {WorkedExample + QStringLiteral("/-5"), WorkedExample + QStringLiteral("/-5")},
    };
    for (const QStringList& arguments : cases) {
        const CalcRun run = runCalc(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(u' ').left(40).toStdString() << ": " << run.err.toStdString();
        // A CSV row starts with the first column, then the ok flag 1 and N 21.
        EXPECT_TRUE(run.out.contains(arguments.contains(QStringLiteral("csv")) ? QStringLiteral("1,1,21,")
                                                                               : QStringLiteral("\"N\":21")))
            << run.out.toStdString();
    }
}

// The calculator scores at most 100 values a hand; more are cut, and the standard error says so.
TEST(TelvaCalc, ValuesBeyondTheLimitAreCutWithAWord)
{
    // 9999 prefixed values plus the last one make 10000 per hand; hundred holds exactly 100, the
    // limit.
    const QString many = QStringLiteral("300/").repeated(9999) + QStringLiteral("300");
    const QString hundred = QStringLiteral("300/").repeated(99) + QStringLiteral("300");
    const CalcRun run = runCalc({many, many});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(run.out.toUtf8()).object()[u"right"].toObject()[u"N"].toInt(), 100);
    EXPECT_TRUE(run.err.contains(QStringLiteral("the right hand has 10000 values; only the first 100 are scored")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("the left hand has 10000 values"))) << run.err.toStdString();

    const CalcRun exact = runCalc({hundred, hundred});
    EXPECT_EQ(exact.exitCode, 0);
    // At the limit nothing is cut, so standard error stays empty.
    EXPECT_TRUE(exact.err.isEmpty()) << exact.err.toStdString();
}

// Fewer answered pairs than the minimum (default 10, or --min-pairs): every value, but the
// conclusion is null with the reason.
TEST(TelvaCalc, FewerPairsThanTheMinimumGiveNoConclusion)
{
    const QStringList example = WorkedExample.split(u'/');
    struct Case {
        QStringList options;
        int pairs;
        int minimum;
    };
    const QStringList five{QStringLiteral("--min-pairs"), QStringLiteral("5")};
    // clang-format off
    const Case cases[] = {
        {{}, 1, 10}, {{}, 9, 10}, {{}, 10, 10}, {{}, 20, 10},
        {five, 1, 5}, {five, 4, 5}, {five, 5, 5},
        {{QStringLiteral("--min-pairs=2")}, 1, 2}, {{QStringLiteral("--min-pairs=2")}, 2, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 pairs, minimum %2").arg(c.pairs).arg(c.minimum).toStdString());
        // The first pairs values of the worked example, joined back with slashes; with 20 this is
        // the whole series.
        const QString hand = example.mid(0, c.pairs).join(u'/');
        const CalcRun run = runCalc(c.options + QStringList{hand, hand});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject test = QJsonDocument::fromJson(run.out.toUtf8()).object();
        EXPECT_TRUE(test[u"ok"].toBool());
        EXPECT_EQ(test[u"right"].toObject()[u"N"].toInt(), c.pairs);
        EXPECT_FALSE(test[u"right"].toObject()[u"UR"].isNull()); // the values are all there
        // Below the minimum the conclusion is null and no_conclusion gives the count and the
        // minimum; at or above it that key is absent.
        if (c.pairs < c.minimum) {
            EXPECT_TRUE(test[u"conclusion"].isNull());
            EXPECT_EQ(
                test[u"no_conclusion"].toString(),
                QStringLiteral("Мало ответов для заключения: %1 (нужно не меньше %2)").arg(c.pairs).arg(c.minimum));
        } else {
            EXPECT_GE(test[u"conclusion"].toInt(), 1);
            EXPECT_FALSE(test.contains(u"no_conclusion"));
        }
        const CalcRun csv = runCalc(c.options
                                    + QStringList{QStringLiteral("--format"), QStringLiteral("csv"), hand, hand});
        const QStringList lines = csv.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2);
        // In CSV the reason ends the row only when there are too few pairs.
        EXPECT_EQ(lines[1].endsWith(QStringLiteral("(нужно не меньше %1)").arg(c.minimum)), c.pairs < c.minimum);
    }
    // Of the values shown, 2 and 5 are accepted, while 1, 101, a non-number and an empty value are
    // usage errors.
    for (const QString& bad : {QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("x"), QString()}) {
        const CalcRun run = runCalc({QStringLiteral("--min-pairs"), bad, WorkedExample, WorkedExample});
        EXPECT_EQ(run.exitCode, 2) << bad.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The CSV output is opened by spreadsheets too: a test name that a spreadsheet would take for a
// formula gets a leading apostrophe (and stays on one line), as the summary's CSV does; numbers
// stay numbers, negative ones included, and a zero is never written "-0".
TEST(TelvaCalc, CsvNeutralisesFormulasAndWritesNoNegativeZero)
{
    // One hand whose УФВ is ln 1 = 0 (Pmax 0.02 = ΔT 0.1 × T 0.2), worked out a hair below zero.
    const QString zeroUfv = QStringLiteral("150/170/190/210/230/") + QStringLiteral("600/").repeated(44)
        + QStringLiteral("600");
    // Each name as written to the input file, and as the output must show it.
    struct Case {
        QString name;
        QString written;
    };
    // clang-format off
    const Case cases[] = {
        {QStringLiteral("=HYPERLINK(\"http://example.org\",\"x\")"), QStringLiteral("'=HYPERLINK(\"http://example.org\",\"x\")")},
        {QStringLiteral("+1+2"),       QStringLiteral("'+1+2")},
        {QStringLiteral("-2+3"),       QStringLiteral("'-2+3")},
        {QStringLiteral("@SUM(A1:A2)"), QStringLiteral("'@SUM(A1:A2)")},
        // Names are read trimmed: what a blank, tab or CR hid comes out neutralised.
        {QStringLiteral("\t=1+1"),     QStringLiteral("'=1+1")},
        {QStringLiteral("\r=1+1"),     QStringLiteral("'=1+1")},
        {QStringLiteral(" @1"),        QStringLiteral("'@1")},
        {QStringLiteral("Иванов А."),  QStringLiteral("Иванов А.")},
        {QStringLiteral("a=b"),        QStringLiteral("a=b")},
    };
    // clang-format on
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tests.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("name,right,left\n");
    for (const Case& c : cases)
        file.write(
            (u'"' + QString(c.name).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\",%1,%1\n").arg(zeroUfv))
                .toUtf8());
    file.close();

    const CalcRun run = runCalc({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--csv"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString error;
    const QList<QStringList> table = parseCsv(run.out.toUtf8(), &error, false);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(table.size(), int(std::size(cases)) + 1);
    // Columns are found by their header name, so the checks do not depend on column positions.
    const int ufv = table[0].indexOf(QStringLiteral("right_UFV"));
    const int ur = table[0].indexOf(QStringLiteral("right_UR"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        EXPECT_EQ(table[i + 1][0], cases[i].written);
        EXPECT_EQ(table[i + 1][ufv], QStringLiteral("0"));
        EXPECT_EQ(table[i + 1][ur], QStringLiteral("-1.61")); // a negative number is not a formula
        for (const QString& field : table[i + 1])
            EXPECT_NE(field, QStringLiteral("-0"));
    }
    // One line per test.
    EXPECT_EQ(run.out.count(u'\n'), int(std::size(cases)) + 1);

    const CalcRun json = runCalc({zeroUfv, zeroUfv});
    // In JSON too the zero UFV prints as 0, and no field prints as -0.
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"UFV\":0}"))) << json.out.toStdString();
    EXPECT_FALSE(json.out.contains(QStringLiteral("-0,")) || json.out.contains(QStringLiteral("-0}")));
}
