// A tester's tests over time, read from a real database: every test scored as the calculator
// scores it, in date order, a refused test kept in its place, two tests compared, the document.
#include "data/MainDataModule.h"
#include "data/RecordQueries.h"
#include "results/ConclusionDocument.h"
#include "results/DynamicsChart.h"
#include "results/DynamicsDocument.h"
#include "results/Rounding.h"
#include "results/TestResult.h"
#include "results/TesterDynamics.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
const QString OtherHand = QStringLiteral(
    "221/222/223/224/225/226/227/228/229/230/250/260/270/280/290/300/310/320/330/340");
const QString SlowHand = QStringLiteral(
    "331/344/352/355/358/362/365/368/370/374/379/381/385/390/396/405/418/433/452/490/377/380");
const QString SlowOther = QStringLiteral(
    "336/341/350/356/361/362/366/370/371/376/380/384/388/392/399/408/420/437/456/495/360/402");

QDateTime day(int d, int hour = 10)
{
    return QDateTime(QDate(2026, 3, d), QTime(hour, 15));
}

// The values the calculator gives for the strings, in the order of TDynamicsHand.
struct Expected {
    int n;
    double right[5];
    double left[5];
    int key;
};

Expected calculate(const QString& right, const QString& left)
{
    TTestResult r;
    EXPECT_TRUE(r.DoCalculation(right, left));
    return {r.countStim(),
            {r.AvgRight, r.DevRight, r.FUSRight, r.URRight, r.UFVRight},
            {r.AvgLeft, r.DevLeft, r.FUSLeft, r.URLeft, r.UFVLeft},
            r.conclusionKey()};
}

void expectRow(const TDynamicsRow& row, const Expected& e)
{
    ASSERT_TRUE(row.Scored) << qPrintable(row.Refusal);
    EXPECT_EQ(row.N, e.n);
    const TDynamicsHand* hands[] = {&row.Right, &row.Left};
    const double* expected[] = {e.right, e.left};
    for (int h = 0; h < 2; ++h) {
        const double got[] = {hands[h]->Mean, hands[h]->SD, hands[h]->FUS, hands[h]->UR, hands[h]->UFV};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got[i], expected[h][i]) << "hand " << h << " value " << i;
    }
    EXPECT_EQ(row.ConclusionKey, e.key);
}

class TesterDynamicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        userId = db.addUser(db.addDatabase(QStringLiteral("Школа")), QStringLiteral("Орлов Пётр"));
        // Stored out of date order; the middle one's hands hold unequal numbers of answers.
        late = db.addTest(userId, day(9), SlowHand, SlowOther);
        early = db.addTest(userId, day(3), OtherHand, WorkedExample, QStringLiteral("первый"));
        refused = db.addTest(userId, day(5), QStringLiteral("250/260/270"), QStringLiteral("250/260"));
        ASSERT_GT(refused, 0);
    }

    QVector<TDynamicsRow> rows() { return testerDynamics(loadTesterTests(*Main_DataModule, userId)); }

    SettingsSandbox sandbox;
    ScopedRecordingReporter reporter;
    TestDatabase db;
    int userId = NoKey, early = NoKey, refused = NoKey, late = NoKey;
};

} // namespace

TEST_F(TesterDynamicsTest, RowsInDateOrderEqualTheCalculatorAndKeepTheRefusedTest)
{
    const QVector<TDynamicsRow> r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].Test.Test_ID, early);
    EXPECT_EQ(r[1].Test.Test_ID, refused);
    EXPECT_EQ(r[2].Test.Test_ID, late);
    EXPECT_EQ(r[0].Test.Comments, QStringLiteral("первый"));
    expectRow(r[0], calculate(OtherHand, WorkedExample));
    expectRow(r[2], calculate(SlowHand, SlowOther));

    EXPECT_FALSE(r[1].Scored);
    EXPECT_EQ(r[1].Refusal, QStringLiteral("Не совпадение количества попыток левой и правой руки!"));
    EXPECT_EQ(r[1].N, 0);
    EXPECT_EQ(dynamicsLevelText(r[1]), QStringLiteral("нет расчёта"));
    EXPECT_EQ(dynamicsLevelText(r[0]),
              QStringLiteral("%1 — %2").arg(r[0].ConclusionKey).arg(stabilityLevelText(r[0].ConclusionKey)));
    // Scoring a list shows nothing: the refusal is in its row.
    EXPECT_TRUE(reporter->messages.isEmpty());
}

TEST_F(TesterDynamicsTest, ComparisonIsLaterMinusEarlierOfTheShownValues)
{
    const QVector<TDynamicsRow> r = rows();
    ASSERT_EQ(r.size(), 3);
    const Expected a = calculate(OtherHand, WorkedExample);
    const Expected b = calculate(SlowHand, SlowOther);
    // Chosen in either order, the earlier test comes first.
    for (const auto& [first, second] : {std::pair{0, 2}, std::pair{2, 0}}) {
        const TDynamicsComparison c = compareTests(r, first, second);
        EXPECT_EQ(c.Earlier, 0);
        EXPECT_EQ(c.Later, 2);
        ASSERT_EQ(c.Measures.size(), 12);
        EXPECT_EQ(c.Measures[0].Difference, b.n - a.n);
        for (int h = 0; h < 2; ++h) {
            const double* ea = h == 0 ? a.right : a.left;
            const double* eb = h == 0 ? b.right : b.left;
            for (int i = 0; i < 5; ++i) {
                const TComparedMeasure& m = c.Measures[1 + h * 5 + i];
                if (i < 2) { // mean and SD: whole milliseconds as the table shows them
                    EXPECT_EQ(m.Difference, double(RoundToWhole(eb[i]) - RoundToWhole(ea[i]))) << qPrintable(m.Name);
                } else {
                    EXPECT_NEAR(m.Difference, eb[i] - ea[i], 1e-9) << qPrintable(m.Name);
                    EXPECT_EQ(m.Difference, RoundTo2(eb[i] - ea[i])) << qPrintable(m.Name);
                }
            }
        }
        EXPECT_TRUE(c.Measures[11].Level);
        EXPECT_EQ(c.Measures[11].Difference, b.key - a.key);
    }
    // The slower, later test: the mean rose, shown with its sign.
    const TDynamicsComparison c = compareTests(r, 0, 2);
    EXPECT_TRUE(signedDifferenceText(c.Measures[1].Difference, true).startsWith(u'+'));

    // With the refused test no difference is made up.
    const TDynamicsComparison withRefused = compareTests(r, 1, 2);
    for (const TComparedMeasure& m : withRefused.Measures) {
        EXPECT_FALSE(HasValue(m.Earlier)) << qPrintable(m.Name);
        EXPECT_FALSE(HasValue(m.Difference)) << qPrintable(m.Name);
        EXPECT_EQ(signedDifferenceText(m.Difference, m.Whole), NoValueText);
    }
}

TEST_F(TesterDynamicsTest, DocumentHasEveryTestTheRefusalAndTheComparison)
{
    const QVector<TDynamicsRow> r = rows();
    ASSERT_EQ(r.size(), 3);
    TUser user;
    user.Name = QStringLiteral("Орлов Пётр");
    const auto document = dynamicsDocument(user, r, compareTests(r, 0, 2), QImage(), QImage());
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains(DynamicsTitle));
    EXPECT_TRUE(text.contains(user.Name));
    EXPECT_TRUE(text.contains(QStringLiteral("Нет расчёта: Не совпадение количества попыток")));

    QList<QTextTable*> tables;
    for (auto it = document->rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
            tables.append(table);
    ASSERT_EQ(tables.size(), 3); // the tester, the tests, the comparison
    const auto cellText = [](QTextTable* t, int row, int column) {
        const QTextTableCell cell = t->cellAt(row, column);
        return QTextCursor(cell.firstCursorPosition()).block().text();
    };
    QTextTable* tests = tables[1];
    EXPECT_EQ(tests->rows(), 2 + 3);
    EXPECT_EQ(tests->columns(), 13);
    EXPECT_EQ(cellText(tests, 2, 1), QString::number(r[0].N));
    EXPECT_EQ(cellText(tests, 2, 2), ConclusionDocument::FormatWhole(r[0].Right.Mean));
    EXPECT_EQ(cellText(tests, 2, 10), ConclusionDocument::FormatHundredths(r[0].Left.UR));
    EXPECT_EQ(cellText(tests, 2, 12), dynamicsLevelText(r[0]));
    EXPECT_EQ(tests->cellAt(3, 1).columnSpan(), 12); // the refused test: its reason across the row
    EXPECT_EQ(cellText(tests, 4, 12), dynamicsLevelText(r[2]));

    QTextTable* comparison = tables[2];
    const TDynamicsComparison c = compareTests(r, 0, 2);
    ASSERT_EQ(comparison->rows(), 1 + c.Measures.size());
    for (int i = 0; i < c.Measures.size(); ++i)
        EXPECT_EQ(cellText(comparison, 1 + i, 3), signedDifferenceText(c.Measures[i].Difference, c.Measures[i].Whole))
            << qPrintable(c.Measures[i].Name);
    // No pictures given: no empty frames where they would be.
    EXPECT_FALSE(document->toHtml().contains(MeanReactionPictureName));
}

// The same test in both choosers: said in words, no table of zeros that reads as "no change".
TEST_F(TesterDynamicsTest, OneTestComparedWithItselfIsSaidNotTabulated)
{
    const QVector<TDynamicsRow> r = rows();
    ASSERT_EQ(r.size(), 3);
    TUser user;
    user.Name = QStringLiteral("Орлов Пётр");
    const auto document = dynamicsDocument(user, r, compareTests(r, 2, 2), QImage(), QImage());
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("Для сравнения выбрано одно и то же тестирование")));
    int tables = 0;
    for (auto it = document->rootFrame()->begin(); !it.atEnd(); ++it)
        tables += qobject_cast<QTextTable*>(it.currentFrame()) ? 1 : 0;
    EXPECT_EQ(tables, 2); // the tester and the tests
}

// Calculated, but no reaction of either hand in 121-500 ms: numbers where there are some, no level.
TEST(TesterDynamics, TestWithoutLevelKeepsItsNumbers)
{
    TTestData outside;
    outside.DateTest = day(4);
    outside.Result_RightHand = QStringLiteral("600/610/620");
    outside.Result_LeftHand = QStringLiteral("100/110/115");
    TTestData usual;
    usual.DateTest = day(6);
    usual.Result_RightHand = OtherHand.section(u'/', 0, 2);
    usual.Result_LeftHand = WorkedExample.section(u'/', 0, 2);
    // Three pairs are enough here: the reason is the distribution, not the number of answers.
    const QVector<TDynamicsRow> rows = testerDynamics({usual, outside}, 3);
    ASSERT_EQ(rows.size(), 2);
    const TDynamicsRow& row = rows[0];
    ASSERT_TRUE(row.Scored);
    EXPECT_EQ(row.ConclusionKey, 0);
    EXPECT_FALSE(row.NoConclusionReason.isEmpty());
    EXPECT_EQ(dynamicsLevelText(row), QStringLiteral("не определена"));
    EXPECT_EQ(row.Right.Mean, 610);
    EXPECT_FALSE(HasValue(row.Right.UR));

    const TDynamicsComparison c = compareTests(rows, 0, 1);
    EXPECT_EQ(c.Measures[1].Difference, double(RoundToWhole(rows[1].Right.Mean)) - 610); // mean, right
    EXPECT_FALSE(HasValue(c.Measures[4].Difference));                                    // UR, right
    EXPECT_FALSE(HasValue(c.Measures.last().Difference));                                // the level
}

TEST(TesterDynamics, SignedDifferences)
{
    const QChar point = QLocale().decimalPoint().at(0);
    const auto dec = [point](QString s) { return s.replace(u'.', point); };
    // clang-format off
    const struct { double value; bool whole; QString text; } cases[] = {
        {12, true, QStringLiteral("+12")},
        {-3, true, QStringLiteral("-3")},
        {0, true, QStringLiteral("0")},
        {0.15, false, dec(QStringLiteral("+0.15"))},
        {-0.02, false, dec(QStringLiteral("-0.02"))},
        {-0.001, false, dec(QStringLiteral("0.00"))},
        {NoValue(), false, NoValueText},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(signedDifferenceText(c.value, c.whole), c.text) << c.value;
}

TEST(TesterDynamics, AxisTicksCoverTheValuesInRoundSteps)
{
    // clang-format off
    const struct { double low, high; QVector<double> ticks; } cases[] = {
        {286.4, 392.5, {250, 300, 350, 400}},
        {1.61, 1.61, {1.5, 1.55, 1.6, 1.65, 1.7}}, // one value: room around it
        {0.5, 2.9, {0, 1, 2, 3}},
        {-0.4, 0.3, {-0.4, -0.2, 0, 0.2, 0.4}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const QVector<double> ticks = axisTicks(c.low, c.high);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " " << c.high;
        for (int i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.low << " " << c.high;
    }
    // Every line without a value (every test refused): still an axis.
    EXPECT_GE(axisTicks(INFINITY, -INFINITY).size(), 2);
}
