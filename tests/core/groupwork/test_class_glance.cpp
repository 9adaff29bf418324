// The class at a glance on real database files, against figures worked out here from telva-calc
// scoring the same stored strings; and the "Итоги" sheet of the XLSX export read back.
#include "data/MainDataModule.h"
#include "groupwork/ClassGlance.h"
#include "data/GroupTests.h"
#include "groupwork/ResearchExport.h"
#include "results/MainDataModuleReferenceData.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/SpreadsheetReadBack.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Twenty reactions, stored as both hands' results in several cases; it also stands as the third
// entry of LevelStrings.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
// One string per level, from the worst (1) to the best (5), each the same on both hands.
const QString LevelStrings[] = {
    QStringLiteral("130/150/170/190/210/230/250/270/290/310"),
    QStringLiteral("225/230/245/250/265/270/285/290/305/310"),
    WorkedExample,
    QStringLiteral("245/247/249/251/253/265/267/269/271/273"),
    QStringLiteral("245/246/247/248/249/250/251/252/253/254"),
};

// Misses right, left, premature right, left; NoData for a test stored before they were kept.
using RunCounts = std::array<int32_t, 4>;
// storeClass compares a test's counts with this to decide whether to store any counts.
// expectedFigures skips each NoData count on its own.
constexpr RunCounts NotKept{NoData, NoData, NoData, NoData};

// One stored test: the right and left hands' reaction strings as kept in the database, with run
// counts that default to NotKept.
struct StoredTest {
    QString right, left;
    RunCounts counts = NotKept;
};

struct Pupil {
    QString name;
    QVector<StoredTest> tests; // oldest first
};

// The title serves both as the trace label and as the logical database's name in storeClass.
// FiguresAgreeWithTelvaCalc also matches "all five levels" exactly and "refused" as a prefix.
struct ClassCase {
    const char* title;
    QVector<Pupil> pupils;
};

const QString Name = QStringLiteral("Ученик ");

QVector<ClassCase> classCases()
{
    // Maps a level 1..5 to LevelStrings[key - 1], so a key outside that range would index past the
    // array.
    const auto level = [](int key) { return LevelStrings[key - 1]; };
    // In "Жора", WorkedExample.left(39) is its first ten values (ten 3-digit numbers and nine
    // slashes). These pair with ten left-hand values, none of which falls within 121-500 ms.
    return {
        {"one pupil", {{QStringLiteral("Один"), {{WorkedExample, WorkedExample, {2, 0, 1, 3}}}}}},
        {"pupils without tests",
         {{QStringLiteral("Анна"), {{level(4), level(2)}}},
          {QStringLiteral("Борис"), {}},
          {QStringLiteral("Вера"), {}}}},
        {"refused tests and one without a level",
         {{QStringLiteral("Анна"), {{level(5), level(4), {0, 1, 0, 0}}}},
          {QStringLiteral("Борис"), {{QStringLiteral("250/2x0"), QStringLiteral("250/260"), {4, 5, 6, 7}}}},
          {QStringLiteral("Глеб"), {{QStringLiteral("100/600/700"), QStringLiteral("110/520/90")}}},
          {QStringLiteral("Дина"), {{QStringLiteral("280"), QStringLiteral("301")}}},
          {QStringLiteral("Ева"), {{QStringLiteral("250/260/270"), QStringLiteral("250/260"), {0, 0, 1, 1}}}},
          // Enough pairs, none of the left hand's within 121-500 ms: no level.
          {QStringLiteral("Жора"),
           {{WorkedExample.left(39), QStringLiteral("100/600/700/100/600/700/100/600/700/100")}}}}},
        {"all five levels",
         {{QStringLiteral("Анна"), {{level(1), level(1), {3, 2, 1, 0}}}},
          {QStringLiteral("Борис"), {{level(2), level(2), {0, 0, 0, 0}}}},
          {QStringLiteral("Вера"), {{level(1), level(1)}, {level(3), level(3), {1, 1, 2, 2}}}},
          {QStringLiteral("Глеб"), {{level(4), level(4)}}},
          {QStringLiteral("Дина"), {{level(5), level(5), {0, 4, 0, 1}}}},
          {QStringLiteral("Егор"), {{level(5), level(4)}}},
          {QStringLiteral("Жанна"), {}}}},
    };
}

// telva-calc's CSV lines for the tests, in order, as a header-keyed table.
QVector<QHash<QString, QString>> scoreWithTelvaCalc(const QTemporaryDir& dir, const QVector<StoredTest>& tests)
{
    // The name column holds the test's position i. The reading below relies on output rows coming
    // back in input order, not on this name.
    QByteArray input = "name,right,left\n";
    for (int i = 0; i < tests.size(); ++i)
        input += QByteArray::number(i) + ",\"" + tests[i].right.toUtf8() + "\",\"" + tests[i].left.toUtf8() + "\"\n";
    // The file is the same calc.csv in the temporary directory and is overwritten for each class.
    const QString path = dir.filePath(QStringLiteral("calc.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    QProcess calc;
    // The program is found in the directory named by TELVA_BIN_DIR and asked for CSV output of the
    // CSV file just written.
    calc.start(QDir(qEnvironmentVariable("TELVA_BIN_DIR")).filePath(QStringLiteral("telva-calc")),
               {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--csv"), path});
    // It waits up to 60 s. On a timeout the expectation fails, but whatever output exists is still
    // parsed.
    EXPECT_TRUE(calc.waitForFinished(60000));
    QString error;
    const QList<QStringList> table = parseCsv(calc.readAllStandardOutput(), &error, false);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    QVector<QHash<QString, QString>> scored;
    // Row 0 is the header. Each later row becomes a header-to-cell hash, and value(c) gives an
    // empty string where a row is shorter than the header.
    for (int r = 1; r < table.size(); ++r) {
        QHash<QString, QString> line;
        for (int c = 0; c < table[0].size(); ++c)
            line[table[0][c]] = table[r].value(c);
        scored.append(line);
    }
    // expectedFigures reads these lines by a running test index, so a missing line would shift
    // every later test's figures.
    EXPECT_EQ(scored.size(), tests.size());
    return scored;
}

// The figures the glance should show, worked out from telva-calc's values.
struct Expected {
    // These counts mirror the glance's fields. tooFew tests are counted neither as calculated nor
    // in levels.
    int testers = 0, tested = 0, notTested = 0, tests = 0, calculated = 0, refused = 0, noLevel = 0, tooFew = 0;
    std::array<int, 5> levels{};
    QHash<QString, TMeasureSpread> spread; // "right_UR" ...
    // The index order is misses right, misses left, premature right, premature left. countTests
    // counts only the tests that kept that count, which gives the divisor of the per-test figure.
    std::array<int, 4> countTotals{}, countTests{};
    QStringList refusedNames, notTestedNames;
};

// Count is always set. Mean is set only for a non-empty list, and SD only from two values on, as a
// sample SD over n - 1. For example, {1, 3} gives Mean 2, squares 2 and SD sqrt(2 / 1) ≈ 1.414.
TMeasureSpread spreadOf(const QVector<double>& values)
{
    TMeasureSpread s;
    s.Count = static_cast<int>(values.size());
    if (values.isEmpty())
        return s;
    double sum = 0;
    for (double v : values)
        sum += v;
    s.Mean = sum / values.size();
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - s.Mean) * (v - s.Mean);
        s.SD = std::sqrt(squares / (values.size() - 1));
    }
    return s;
}

// The order matches glanceMeasures() by index in the first test and the XLSX captions in the last.
// Each name, prefixed by a hand, is a telva-calc column.
const char* const MeasureNames[] = {"mean", "sd", "mo", "FUS", "UR", "UFV"};

// The first pass counts testers and who has no tests. The second walks the tests in the same pupil
// order as testsOf, so index lines up with scored.
Expected expectedFigures(const ClassCase& c, const QVector<QHash<QString, QString>>& scored)
{
    Expected e;
    QVector<StoredTest> all;
    for (const Pupil& pupil : c.pupils) {
        ++e.testers;
        if (pupil.tests.isEmpty()) {
            ++e.notTested;
            e.notTestedNames << pupil.name;
        } else {
            ++e.tested;
        }
    }
    QHash<QString, QVector<double>> values;
    int index = 0;
    for (const Pupil& pupil : c.pupils)
        for (const StoredTest& test : pupil.tests) {
            const QHash<QString, QString>& line = scored[index++];
            ++e.tests;
            // Run counts are summed for every test, refused ones included, because this happens
            // before the ok check.
            for (int k = 0; k < 4; ++k)
                if (test.counts[k] != NoData) {
                    e.countTotals[k] += test.counts[k];
                    ++e.countTests[k];
                }
            // Any ok value other than "1" makes the test refused. Its pupil's name is listed once
            // per refused test.
            if (line[QStringLiteral("ok")] != u"1") {
                ++e.refused;
                e.refusedNames << pupil.name;
                continue;
            }
            // Too few answered pairs for a conclusion: counted apart, out of the class's figures.
            if (line[QStringLiteral("error")].startsWith(QStringLiteral("Мало ответов для заключения"))) {
                ++e.tooFew;
                continue;
            }
            ++e.calculated;
            // An empty or non-numeric conclusion gives 0 from toInt and lands in noLevel, as in
            // Жора's test.
            const int key = line[QStringLiteral("conclusion")].toInt();
            if (key >= 1 && key <= 5)
                ++e.levels[key - 1];
            else
                ++e.noLevel;
            // Only non-empty cells add a value, so a measure's Count can be below calculated.
            for (const char* hand : {"right", "left"})
                for (const char* measure : MeasureNames) {
                    const QString name = QLatin1String(hand) + u'_' + QLatin1String(measure);
                    if (!line[name].isEmpty())
                        values[name].append(line[name].toDouble());
                }
        }
    // Names that never got a value have no entry. Later lookups with value() then get a default
    // TMeasureSpread.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        e.spread[it.key()] = spreadOf(it.value());
    return e;
}

// When the expected value is missing, the actual must be missing too. Otherwise the tolerance is
// 1e-9 times |expected|, but at least 1e-9: for 300 it is 3e-7.
void expectNear(double actual, double expected, const std::string& what)
{
    if (!HasValue(expected)) {
        EXPECT_FALSE(HasValue(actual)) << what;
        return;
    }
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

// The "5А" group is shared, and each class is stored in a logical database of its own, so
// summaries of different classes never mix.
class ClassGlanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        ASSERT_TRUE(dir.isValid());
        groupId = db.addGroup(QStringLiteral("5А"));
    }

    // The class stored in a logical database of its own; its summary rows with every test.
    QVector<TSummaryRow> storeClass(const ClassCase& c)
    {
        const int dbId = db.addDatabase(QString::fromUtf8(c.title));
        // Each test is dated 10 minutes after the previous one, the first at 09:10, so stored
        // order follows the oldest-first order of Pupil::tests.
        QDateTime when(QDate(2025, 3, 14), QTime(9, 0));
        for (const Pupil& pupil : c.pupils) {
            const int userId = db.addUser(dbId, pupil.name, QString(), NoAge, groupId);
            for (const StoredTest& stored : pupil.tests) {
                TTestData test;
                test.User_ID = userId;
                test.DateTest = (when = when.addSecs(600));
                test.Result_RightHand = stored.right;
                test.Result_LeftHand = stored.left;
                // Only tests with kept counts get StimuliShown of 30 and the four counts. The
                // others keep TTestData's defaults.
                if (stored.counts != NotKept) {
                    test.StimuliShown = 30;
                    test.Misses_RightHand = stored.counts[0];
                    test.Misses_LeftHand = stored.counts[1];
                    test.Anticipations_RightHand = stored.counts[2];
                    test.Anticipations_LeftHand = stored.counts[3];
                }
                // A positive return is taken as a stored test's key.
                EXPECT_GT(Main_DataModule->UpdateTestData(TypeActionInsert, test), 0);
            }
        }
        // Loads all of this logical database's tests over all groups, then builds the summary rows
        // the glance is computed from.
        return computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All));
    }

    // Flattens in pupil order, the same order storeClass inserts and expectedFigures walks.
    QVector<StoredTest> testsOf(const ClassCase& c)
    {
        QVector<StoredTest> tests;
        for (const Pupil& pupil : c.pupils)
            tests += pupil.tests;
        return tests;
    }

    SettingsSandbox sandbox;
    ScopedRecordingReporter reporter;
    TestDatabase db;
    QTemporaryDir dir;
    int groupId = -1;
};

} // namespace

TEST_F(ClassGlanceTest, FiguresAgreeWithTelvaCalc)
{
    for (const ClassCase& c : classCases()) {
        SCOPED_TRACE(c.title);
        // The glance comes from the stored rows, while the expectations come from telva-calc
        // scoring the same strings.
        const TClassGlance g = computeClassGlance(storeClass(c));
        const Expected e = expectedFigures(c, scoreWithTelvaCalc(dir, testsOf(c)));
        // The classes are what their titles say.
        if (QByteArray(c.title) == "all five levels") {
            EXPECT_EQ(std::count(e.levels.begin(), e.levels.end(), 0), 0);
        }
        if (QByteArray(c.title).startsWith("refused")) {
            // The damaged word and the unequal counts are refused. With Жора as the one test
            // without a level, Глеб's and Дина's tests remain as the two with too few pairs.
            EXPECT_EQ(e.refusedNames, (QStringList{QStringLiteral("Борис"), QStringLiteral("Ева")}));
            EXPECT_EQ(e.noLevel, 1);
            EXPECT_EQ(e.tooFew, 2);
        }

        EXPECT_EQ(g.Testers, e.testers);
        EXPECT_EQ(g.Tested, e.tested);
        EXPECT_EQ(g.NotTested, e.notTested);
        EXPECT_EQ(g.Tests, e.tests);
        EXPECT_EQ(g.Calculated, e.calculated);
        EXPECT_EQ(g.Refused, e.refused);
        EXPECT_EQ(g.NoConclusion, e.noLevel);
        EXPECT_EQ(g.TooFewPairs, e.tooFew);
        for (int key = 1; key <= 5; ++key) {
            EXPECT_EQ(g.levelCount(key), e.levels[key - 1]) << key;
            // The share's denominator is every test, refused ones included. For example, a level
            // held by 2 of the 7 tests of "all five levels" expects 2/7.
            expectNear(g.share(g.levelCount(key)), double(e.levels[key - 1]) / e.tests, "share");
        }
        // Field is a pointer to member that picks the measure's TMeasureSpread out of g.Right or
        // g.Left, in MeasureNames order.
        for (const auto& [hand, values] : {std::pair{"right", &g.Right}, std::pair{"left", &g.Left}})
            for (int m = 0; m < glanceMeasures().size(); ++m) {
                const QString name = QLatin1String(hand) + u'_' + QLatin1String(MeasureNames[m]);
                const TMeasureSpread& actual = values->*glanceMeasures()[m].Field;
                const TMeasureSpread expected = e.spread.value(name);
                EXPECT_EQ(actual.Count, expected.Count) << qPrintable(name);
                expectNear(actual.Mean, expected.Mean, name.toStdString() + " mean");
                expectNear(actual.SD, expected.SD, name.toStdString() + " SD");
            }
        const TRunCountGlance* counts[] = {&g.MissesRight, &g.MissesLeft, &g.PrematureRight, &g.PrematureLeft};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(counts[k]->Total, e.countTotals[k]) << k;
            EXPECT_EQ(counts[k]->Tests, e.countTests[k]) << k;
            // When no test kept a count, as in "pupils without tests" where Анна's test has
            // NotKept counts, the per-test figure must have no value.
            expectNear(counts[k]->perTest(), e.countTests[k] ? double(e.countTotals[k]) / e.countTests[k] : NoValue(),
                       "per test");
        }
        // Names are compared as ordered lists, so order and repeats both matter.
        QStringList refused, notTested;
        for (const TGlanceName& name : g.RefusedTests)
            refused << name.Name;
        for (const TGlanceName& name : g.NotTestedNames)
            notTested << name.Name;
        EXPECT_EQ(refused, e.refusedNames);
        EXPECT_EQ(notTested, e.notTestedNames);
    }
}

// Means of two hands' UR in hundredths land in the bin their value says, edges included.
TEST(ClassGlanceHistogram, MeanURBinsIncludeTheirUpperEdge)
{
    // (1.61 + 1.39) / 2 is 1.5. The expected bins put -0.5, 1.5 and 3.5 together with the values
    // just below them, and -0.495, 1.505 and 3.505 one bin higher. -3.0 falls into the first bin,
    // and 3.91 into the last.
    const QVector<double> values{-3.0, -0.5, -0.495, 0.0, (1.61 + 1.39) / 2, 1.505, 3.5, 3.505, 3.91};
    const std::array<int, MeanURBinCount> expected{2, 2, 0, 0, 1, 1, 0, 0, 1, 2};
    EXPECT_EQ(meanURHistogram(values), expected);
    EXPECT_EQ(meanURBinLabels().size(), MeanURBinCount);
}

// The second sheet "Итоги", read as a spreadsheet program reads it: numbers as numbers, equal to
// the figures above; the first sheet as before.
TEST_F(ClassGlanceTest, XlsxSheetHoldsTheFigures)
{
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    // This is "all five levels", the one class with a pupil who has no tests (Жанна).
    const ClassCase c = classCases().last();
    const QVector<TSummaryRow> rows = storeClass(c);
    const Expected e = expectedFigures(c, scoreWithTelvaCalc(dir, testsOf(c)));
    MainDataModuleReferenceData data(Main_DataModule);
    const QString path = dir.filePath(QStringLiteral("класс.xlsx"));
    QString error;
    ASSERT_TRUE(writeResearchFile(path, TResearchFormat::Xlsx, rows, TConclusionTexts::read(data), &error))
        << qPrintable(error);

    QProcess unzip;
    // unzip -p prints the workbook part to stdout. The check below requires the "Тестирования"
    // sheet to be listed before "Итоги".
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/workbook.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString workbook = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(workbook.indexOf(QStringLiteral("name=\"Тестирования\""))
                < workbook.indexOf(QStringLiteral("name=\"Итоги\"")))
        << qPrintable(workbook);
    EXPECT_TRUE(readXlsxSheet(path, 1).read);

    const XlsxSheet sheet = readXlsxSheet(path, 2);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);
    // The row whose cell in column `key` reads `text`.
    const auto rowOf = [&](const QString& text, int key = 0) {
        for (int r = 0; r < sheet.cells.size(); ++r)
            if (sheet.cells[r].value(key) == text)
                return r;
        ADD_FAILURE() << qPrintable(text);
        return 0;
    };
    // Each figure must be stored as a number cell, not as text that only looks numeric.
    const auto number = [&](int row, int column) {
        EXPECT_TRUE(sheet.isNumber[row].value(column)) << row << ' ' << column;
        return sheet.cells[row].value(column).toDouble();
    };
    EXPECT_EQ(number(rowOf(QStringLiteral("Тестируемых в списке")), 1), e.testers);
    EXPECT_EQ(number(rowOf(QStringLiteral("Не протестированы")), 1), e.notTested);
    EXPECT_EQ(number(rowOf(QStringLiteral("Тестирований в списке")), 1), e.tests);
    const QStringList captions{QStringLiteral("Среднее время реакции, мс"),
                               QStringLiteral("Стандартное отклонение, мс"),
                               QStringLiteral("Мода (Мо), с"),
                               QStringLiteral("ФУС"),
                               QStringLiteral("УР"),
                               QStringLiteral("УФВ")};
    for (int m = 0; m < captions.size(); ++m) {
        const int row = rowOf(captions[m]);
        // The right hand's mean, SD and count sit in columns 1-3, and the left hand's in columns
        // 4-6.
        for (const auto& [hand, column] : {std::pair{"right", 1}, std::pair{"left", 4}}) {
            const TMeasureSpread s = e.spread.value(QLatin1String(hand) + u'_' + QLatin1String(MeasureNames[m]));
            expectNear(number(row, column), s.Mean, captions[m].toStdString());
            expectNear(number(row, column + 1), s.SD, captions[m].toStdString());
            EXPECT_EQ(number(row, column + 2), s.Count);
        }
    }
    for (int key = 1; key <= 5; ++key) {
        // Level rows are found by their conclusion text in column 1. Column 0 holds the key,
        // column 2 the count and column 3 the share.
        const int row = rowOf(conclusionLevelText(key), 1);
        EXPECT_EQ(number(row, 0), key);
        EXPECT_EQ(number(row, 2), e.levels[key - 1]);
        expectNear(number(row, 3), double(e.levels[key - 1]) / e.tests, "share");
    }
    // In this class, the kept left-hand misses are 2 + 0 + 1 + 4 = 7. The premature right presses
    // are 1 + 0 + 2 + 0 = 3 over 4 tests, so 0.75 per test.
    EXPECT_EQ(number(rowOf(QStringLiteral("Пропуски (лев.)")), 1), e.countTotals[1]);
    expectNear(number(rowOf(QStringLiteral("Преждевременные нажатия (пр.)")), 2),
               double(e.countTotals[2]) / e.countTests[2], "premature per test");
    // A pupil who was not tested is listed by name alone, in a row of one cell.
    EXPECT_EQ(sheet.cells[rowOf(QStringLiteral("Жанна"))].size(), 1); // among those not tested
}
