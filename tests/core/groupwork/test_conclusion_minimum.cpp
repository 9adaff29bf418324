// Tests with fewer answered pairs than a conclusion needs, through the group's summary, its
// "Итоги" and the research export; and numbers as a reader reads them back from every export.
#include "groupwork/ClassGlance.h"
#include "groupwork/ClassGlanceTables.h"
#include "groupwork/GroupSummary.h"
#include "groupwork/ResearchExport.h"
#include "support/SpreadsheetReadBack.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList Example =
    QStringLiteral("231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410").split(u'/');

TGroupTest groupTest(int id, const QString& right, const QString& left)
{
    TGroupTest item;
    item.User.User_ID = id;
    item.User.Name = QStringLiteral("Ученик %1").arg(id);
    TTestData test;
    test.Test_ID = 100 + id;
    test.User_ID = id;
    test.DateTest = QDateTime(QDate(2026, 3, 2), QTime(9, id));
    test.Result_RightHand = right;
    test.Result_LeftHand = left;
    item.Test = test;
    return item;
}

QString pairs(int n)
{
    return n == 0 ? QStringLiteral("/") : Example.mid(0, n).join(u'/');
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ConclusionMinimum, SummaryGlanceAndExportShowValuesButNoLevelBelowTheMinimum)
{
    constexpr int Minimum = 10;
    const int counts[] = {0, 1, Minimum - 1, Minimum};
    QVector<TGroupTest> items;
    for (int i = 0; i < 4; ++i)
        items.append(groupTest(i + 1, pairs(counts[i]), pairs(counts[i])));
    const QVector<TSummaryRow> rows = computeSummary(items, Minimum);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(counts[i]);
        const TSummaryRow& row = rows[i];
        const bool enough = counts[i] >= Minimum;
        const QString tooFew = QStringLiteral("Мало ответов для заключения: %1 (нужно не меньше 10)").arg(counts[i]);
        EXPECT_TRUE(row.hasValues());
        EXPECT_EQ(row.TooFewPairs, !enough);
        EXPECT_EQ(row.ConclusionKey != 0, enough);
        EXPECT_EQ(summaryResultText(row), enough ? conclusionLevelText(row.ConclusionKey) : tooFew);
        EXPECT_EQ(HasValue(row.MeanUR), counts[i] > 0); // the values are there all the same
    }
    // A lower minimum takes the nine-pair test in.
    EXPECT_NE(computeSummary({items[2]}, 9)[0].ConclusionKey, 0);

    // "Итоги": counted apart like refused tests, named with the reason, out of the class's figures.
    const TClassGlance glance = computeClassGlance(rows);
    EXPECT_EQ(glance.Tests, 4);
    EXPECT_EQ(glance.TooFewPairs, 3);
    EXPECT_EQ(glance.Calculated, 1);
    EXPECT_EQ(glance.NoConclusion, 0);
    EXPECT_EQ(glance.MeanURs.size(), 1);
    EXPECT_EQ(glance.Right.UR.Count, 1);
    ASSERT_EQ(glance.TooFewPairsTests.size(), 3);
    EXPECT_EQ(glance.TooFewPairsTests[1].Reason, QStringLiteral("Мало ответов для заключения: 1 (нужно не меньше 10)"));
    bool levelsRow = false, namesTable = false;
    for (const TGlanceTable& table : classGlanceTables(glance)) {
        if (table.Title == levelsTableTitle())
            for (const QVector<TGlanceCell>& cells : table.Rows)
                if (glanceCellText(cells.value(1)) == QStringLiteral("Мало ответов для заключения")) {
                    levelsRow = true;
                    EXPECT_EQ(glanceCellText(cells.value(2)), QStringLiteral("3"));
                }
        if (table.Title == QStringLiteral("Мало ответов для заключения")) {
            namesTable = true;
            EXPECT_EQ(table.Rows.size(), 3);
        }
    }
    EXPECT_TRUE(levelsRow);
    EXPECT_TRUE(namesTable);

    // The research export: the values, no key and no text, the reason in its column.
    QString error;
    const QList<QStringList> table = parseCsv(researchCsv(rows, TConclusionTexts{}), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(table.size(), 5);
    const QStringList& header = table[0];
    const auto cell = [&](int row, const char* name) {
        return table[row + 1].value(header.indexOf(QLatin1String(name)));
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(counts[i]);
        const bool enough = counts[i] >= Minimum;
        EXPECT_EQ(cell(i, "conclusion_key").isEmpty(), !enough);
        EXPECT_EQ(cell(i, "reason").startsWith(QStringLiteral("Мало ответов для заключения: ")), !enough);
        EXPECT_EQ(cell(i, "right_N"), QString::number(counts[i]));
        EXPECT_EQ(cell(i, "right_UR").isEmpty(), counts[i] == 0);
        EXPECT_EQ(cell(i, "mean_UR").isEmpty(), counts[i] == 0);
    }
}

// A hand whose УФВ is exactly 0 (ln 1: Pmax 0.02 = ΔT 0.1 × T 0.2, a quotient the double
// arithmetic puts a hair below 1) and a test whose mean UR is (-0.29 + 2.09) / 2 = 0.9: no
// export writes "-0", and every one writes the mean as 0.9, not 0.8999999999999999.
TEST(ExportNumbers, NoNegativeZeroAndTheMeanURAsItsDecimal)
{
    // Five squares in 141-240 ms once each, 45 answers out of range: Pmax 1/50.
    const QString zeroUfv = QStringLiteral("150/170/190/210/230/") + QStringLiteral("600/").repeated(44)
        + QStringLiteral("600");
    // Right: 3 in 161-180 and 2 in 341-360, 15 out of range (Pmax 0.15, ΔT 0.2, UR -0.29);
    // left: 13 in 221-240 and 7 in 281-300 (Pmax 0.65, ΔT 0.08, UR 2.09).
    const QString lowUr = QStringLiteral("170/170/170/350/350/") + QStringLiteral("600/").repeated(14)
        + QStringLiteral("600");
    const QString highUr = QStringLiteral("230/").repeated(13) + QStringLiteral("290/").repeated(6)
        + QStringLiteral("290");
    const QVector<TSummaryRow> rows = computeSummary({groupTest(1, zeroUfv, zeroUfv), groupTest(2, lowUr, highUr)});
    ASSERT_TRUE(rows[0].hasValues());
    ASSERT_EQ(rows[0].Right.UFV, 0.0);
    ASSERT_EQ(rows[1].Right.UR, -0.29);
    ASSERT_EQ(rows[1].Left.UR, 2.09);
    EXPECT_EQ(rows[1].MeanUR, 0.9);
    EXPECT_FALSE(std::signbit(rows[0].Right.UFV));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto column = [](const QStringList& header, const char* name) { return header.indexOf(QLatin1String(name)); };
    for (const auto& [format, name] :
         {std::pair{TResearchFormat::Csv, "r.csv"}, std::pair{TResearchFormat::ExcelCsv, "e.csv"}}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        QString error;
        ASSERT_TRUE(writeResearchFile(path, format, rows, TConclusionTexts{}, &error)) << qPrintable(error);
        const bool excel = format == TResearchFormat::ExcelCsv;
        const QByteArray data = contentsOf(path);
        QList<QStringList> table = parseCsv(excel ? data.mid(3) : data, &error, true, excel ? u';' : u',');
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        ASSERT_EQ(table.size(), 3);
        const QStringList header = researchColumnNames();
        for (const QStringList& line : table)
            for (const QString& field : line)
                EXPECT_NE(field, QStringLiteral("-0"));
        EXPECT_EQ(table[1][column(header, "right_UFV")], QStringLiteral("0"));
        EXPECT_EQ(table[1][column(header, "left_UFV")], QStringLiteral("0"));
        EXPECT_EQ(table[2][column(header, "mean_UR")], excel ? QStringLiteral("0,9") : QStringLiteral("0.9"));
    }
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    const QString xlsx = dir.filePath(QStringLiteral("x.xlsx"));
    QString error;
    ASSERT_TRUE(writeResearchFile(xlsx, TResearchFormat::Xlsx, rows, TConclusionTexts{}, &error)) << qPrintable(error);
    const XlsxSheet sheet = readXlsxSheet(xlsx);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);
    const QStringList& header = sheet.cells[0];
    EXPECT_EQ(sheet.cells[1][column(header, "right_UFV")], QStringLiteral("0"));
    EXPECT_EQ(sheet.cells[2][column(header, "mean_UR")], QStringLiteral("0.9"));
    EXPECT_FALSE(sheet.sheetXml.contains(QStringLiteral("<v>-0</v>")));
}
