// The run's record as the documents use it: the reaction table with squares in place (rows made
// for a long run), the note under it, and the halves of the course.
#include "results/ConclusionDocument.h"
#include "results/SquareRecord.h"
#include "support/FakeReferenceData.h"

#include <QDomDocument>
#include <gtest/gtest.h>

using namespace ConclusionDocument;

namespace {

// n squares, right hand 200 + k ms, left 300 + k ms; the squares in rightMissed miss the right
// hand, those in bothMissed both hands.
RunRecord squares(int n, QList<int> rightMissed, QList<int> bothMissed)
{
    RunRecord record;
    for (int k = 1; k <= n; ++k) {
        RecordedSquare square{k, (k - 1) * 2000LL, std::nullopt, 200 + k, 300 + k, SquareFromFrame};
        if (k > 1)
            square.IntervalMs = 2000;
        if (rightMissed.contains(k) || bothMissed.contains(k))
            square.RightMs.reset();
        if (bothMissed.contains(k))
            square.LeftMs.reset();
        record.Squares.append(square);
    }
    return record;
}

// The table's rows as lists of cell texts (the label first).
QList<QStringList> rowsOf(const QString& table)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(table));
    QList<QStringList> rows;
    for (QDomElement row = document.documentElement().firstChildElement(); !row.isNull();
         row = row.nextSiblingElement()) {
        QStringList cells;
        for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
            cells << cell.text();
        rows << cells;
    }
    return rows;
}

QString reactTemplate()
{
    FakeReferenceData data;
    QString error;
    EXPECT_TRUE(data.loadScript(FakeReferenceData::scriptPath(), &error)) << qPrintable(error);
    return data.GetHTMLTemplates(QStringLiteral("react"));
}

} // namespace

TEST(SquareRecord, ReactionTableHasEverySquareInItsPlaceAndRowsForALongRun)
{
    const QString table = reactTemplate();
    // clang-format off
    struct Case { int n; QList<int> rightMissed, bothMissed; int rows; };
    const Case cases[] = {
        {20, {}, {7, 14}, 2},         // one row of 20 under the header
        {30, {1, 30}, {}, 3},
        {105, {101}, {103}, 7},       // beyond the template's five rows
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const RunRecord record = squares(c.n, c.rightMissed, c.bothMissed);
        for (const bool right : {true, false}) {
            const QList<QStringList> rows = rowsOf(FillSquareReactTable(table, record, right));
            ASSERT_EQ(rows.size(), c.rows);
            for (int k = 1; k <= c.n; ++k) {
                const QStringList& row = rows[(k + 19) / 20];
                const bool miss = c.bothMissed.contains(k) || (right && c.rightMissed.contains(k));
                EXPECT_EQ(row.value((k - 1) % 20 + 1),
                          miss ? QStringLiteral("—") : QString::number((right ? 200 : 300) + k))
                    << k;
            }
            // The last row's label and its cells past the last square.
            EXPECT_EQ(rows.last().first(), QStringLiteral("%1–%2").arg((c.rows - 2) * 20 + 1).arg((c.rows - 1) * 20));
            for (int k = c.n + 1; k <= (c.rows - 1) * 20; ++k)
                EXPECT_EQ(rows.last().value((k - 1) % 20 + 1), QString()) << k;
        }
    }
}

TEST(SquareRecord, NoteNamesTheMissesAndTheTimesTheMeasuresLeaveOut)
{
    const RunRecord record = squares(20, {3}, {7, 14});
    EXPECT_EQ(SquareTableNote(record, true),
              QStringLiteral("<p><i>«—» — пропуск, ответа этой рукой не было (квадраты: 3, 7, 14).</i></p>"));
    EXPECT_EQ(SquareTableNote(record, false),
              QStringLiteral("<p><i>«—» — пропуск, ответа этой рукой не было (квадраты: 7, 14). Квадрат 3 пропущен "
                             "правой рукой: время левой руки на нём в показатели не входит.</i></p>"));
    EXPECT_EQ(SquareTableNote(squares(5, {}, {}), true), QString());
}

TEST(SquareRecord, HalvesOfTheCourseAndTheirChange)
{
    // Squares 1-10 and 11-20; the right hand's answers in the first half 201...210 without 7
    // (mean 205.33 -> 205), in the second 211...220 without 14 (mean 215.67 -> 216).
    const CourseHalves halves = courseHalves(squares(20, {}, {7, 14}));
    EXPECT_EQ(halves.First[0], 205);
    EXPECT_EQ(halves.Second[0], 216);
    EXPECT_EQ(halves.change(0), 11);
    EXPECT_EQ(courseHalvesText(halves, 0),
              QStringLiteral("Правая рука: квадраты 1–10 — 205 мс, квадраты 11–20 — 216 мс, изменение +11 мс."));
    // An odd count: the second half is the longer one; a half without an answer says so.
    const CourseHalves odd = courseHalves(squares(3, {1}, {}));
    EXPECT_EQ(courseHalvesText(odd, 0), QStringLiteral("Правая рука: квадрат 1 — нет ответов, квадраты 2–3 — 203 мс."));
    EXPECT_EQ(courseHalvesText(odd, 1),
              QStringLiteral("Левая рука: квадрат 1 — 301 мс, квадраты 2–3 — 303 мс, изменение +2 мс."));
}

TEST(SquareRecord, TheRecordIsShownOnlyWhenItsPairsAreTheReactionStrings)
{
    TTestData test;
    test.RunRecordText = squares(4, {2}, {}).toText();
    test.Result_RightHand = QStringLiteral("201/203/204");
    test.Result_LeftHand = QStringLiteral("301/303/304");
    EXPECT_TRUE(shownRunRecord(test));
    test.Result_RightHand = QStringLiteral("201/203/205"); // changed after the run
    EXPECT_FALSE(shownRunRecord(test));
}
