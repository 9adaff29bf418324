#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

struct CalcRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CalcRun runCalc(const QStringList& arguments)
{
    const QString dir = qEnvironmentVariable("TELVA_BIN_DIR");
    EXPECT_FALSE(dir.isEmpty()) << "TELVA_BIN_DIR names the folder of the built programs";
    QProcess process;
    process.start(QDir(dir).filePath(QStringLiteral("telva-calc")), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(TelvaCalc, WorkedExamplePrintsEveryValueOfBothHands)
{
    const CalcRun run = runCalc({WorkedExample, WorkedExample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject test = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_TRUE(test[u"ok"].toBool());
    EXPECT_EQ(test[u"conclusion"].toInt(), 3);
    for (const QString& hand : {QStringLiteral("right"), QStringLiteral("left")}) {
        const QJsonObject h = test[hand].toObject();
        EXPECT_EQ(h[u"N"].toInt(), 20);
        const QJsonArray expectedBins{0, 0, 0, 0, 0, 1, 4, 6, 4, 2, 1, 1, 0, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(h[u"bins"].toArray(), expectedBins);
        EXPECT_EQ(h[u"mean"].toDouble(), 286.4);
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
    EXPECT_EQ(csv.exitCode, 1);
    const QStringList lines = csv.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << csv.out.toStdString();
    const int columns = lines[0].split(u',').size();
    EXPECT_EQ(columns, 2 + 2 * (1 + 19 + 9) + 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("a,0,")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Ответы пустые!")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("b,1,20,0,0,0,0,0,1,4,6,4,2,1,1,0,0,1,0,0,0,0,286.4,")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",0.27,0.3,0.06,0.28,2.58,1.61,2.88,20,")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",3,")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("Не совпадение количества попыток левой и правой руки!")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("\"d, e\",0,")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("«2x0»")));
    // No reaction in 121-500 ms: empty cells and no conclusion, but not refused.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("f,1,2,")));
    EXPECT_FALSE(lines[5].contains(QStringLiteral("nan")));
    EXPECT_TRUE(csv.err.contains(QStringLiteral("Ошибка расчёта: Ответы пустые!")));
    EXPECT_TRUE(csv.err.contains(QStringLiteral("«d, e»")));

    const CalcRun json = runCalc({QStringLiteral("--csv"), path});
    EXPECT_EQ(json.exitCode, 1);
    const QStringList objects = json.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(objects.size(), 5);
    const QJsonObject refused = QJsonDocument::fromJson(objects[0].toUtf8()).object();
    EXPECT_FALSE(refused[u"ok"].toBool());
    EXPECT_EQ(refused[u"error"].toString(), QStringLiteral("Ответы пустые!"));
    const QJsonObject uninterpretable = QJsonDocument::fromJson(objects[4].toUtf8()).object();
    EXPECT_TRUE(uninterpretable[u"conclusion"].isNull());
    EXPECT_TRUE(uninterpretable[u"right"].toObject()[u"UR"].isNull());
    EXPECT_EQ(uninterpretable[u"right"].toObject()[u"pmax"].toDouble(), 0.0);
}

TEST(TelvaCalc, UsageErrorsExitWithTwo)
{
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
        EXPECT_TRUE(run.out.contains(arguments.contains(QStringLiteral("csv")) ? QStringLiteral("1,1,21,")
                                                                               : QStringLiteral("\"N\":21")))
            << run.out.toStdString();
    }
}

// The calculator scores at most 100 values a hand; more are cut, and the standard error says so.
TEST(TelvaCalc, ValuesBeyondTheLimitAreCutWithAWord)
{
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
    EXPECT_TRUE(exact.err.isEmpty()) << exact.err.toStdString();
}
