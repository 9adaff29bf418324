// The summary's values and table, and the names batch conclusions get.
#include "GroupFixture.h"

#include "groupwork/BatchConclusions.h"
#include "groupwork/SummaryTable.h"
#include "results/TestResult.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

namespace {

// Returns the first row of the given user, or nullptr when there is none, so callers assert before
// dereferencing. The pointer stays valid only while rows lives.
const TSummaryRow* rowOf(const QVector<TSummaryRow>& rows, int userId)
{
    for (const TSummaryRow& row : rows)
        if (row.User.User_ID == userId)
            return &row;
    return nullptr;
}

// Finds the column by its displayed caption, captions included their line breaks, and returns the
// cell's display text. An unknown caption records a non-fatal failure and yields an empty string,
// so a renamed column shows up as a failed check, not a crash.
QString text(const TGroupSummaryModel& model, int row, const QString& caption)
{
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
            return model.data(model.index(row, c), Qt::DisplayRole).toString();
    ADD_FAILURE() << "no column " << qPrintable(caption);
    return {};
}

// Opening for writing creates an empty file. A failed ASSERT here returns only from this helper,
// while the test itself carries on and is marked failed.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST_F(GroupFixture, SummaryRowsHoldTheCalculatorsValuesOrWhyNot)
{
    // Messages from earlier fixture work are cleared, so only what computeSummary reports is
    // checked below.
    reporter->messages.clear();
    const QVector<TSummaryRow> rows = computeSummary(
        loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::Latest));
    EXPECT_TRUE(reporter->messages.isEmpty()) << "the calculator's messages are collected, not shown";

    // The expected values come from running the calculator directly on the same two answer strings
    // that Иванов's latest test holds.
    TTestResult expected;
    ASSERT_TRUE(expected.DoCalculation(QStringLiteral("250/262/281/300/199/224/237/276"),
                                       QStringLiteral("240/270/255/301/198/230/233/290")));
    const TSummaryRow* ivanovRow = rowOf(rows, ivanov);
    ASSERT_TRUE(ivanovRow && ivanovRow->hasValues());
    // tests[1] is Иванов's latest test, picked by TTestsChoice::Latest.
    EXPECT_EQ(ivanovRow->Test->Test_ID, tests[1]);
    EXPECT_EQ(ivanovRow->Right.Mean, expected.AvgRight);
    EXPECT_EQ(ivanovRow->Left.SD, expected.DevLeft);
    EXPECT_EQ(ivanovRow->Right.Bins, expected.RightHandDistribTime);
    EXPECT_EQ(ivanovRow->Left.UFV, expected.UFVLeft);
    // The summary's MeanUR combines both hands' UR values through meanOfHundredths.
    EXPECT_EQ(ivanovRow->MeanUR, meanOfHundredths(expected.URRight, expected.URLeft));
    EXPECT_EQ(ivanovRow->ConclusionKey, expected.conclusionKey());
    // Eight pairs: the values, but no level below the minimum of ten.
    EXPECT_EQ(ivanovRow->ConclusionKey, 0);
    EXPECT_EQ(ivanovRow->Reason, QStringLiteral("Мало ответов для заключения: 8 (нужно не меньше 10)"));
    // When no level is reached, the result text shown is the reason itself.
    EXPECT_EQ(summaryResultText(*ivanovRow), ivanovRow->Reason);

    const TSummaryRow* petrovaRow = rowOf(rows, petrova); // latest: no reaction in 121-500 ms
    ASSERT_TRUE(petrovaRow && petrovaRow->hasValues());
    EXPECT_EQ(petrovaRow->ConclusionKey, 0);
    EXPECT_TRUE(summaryResultText(*petrovaRow).startsWith(QStringLiteral("Мало ответов для заключения: 3")));
    // With a minimum the three pairs meet, the reason is the distribution.
    const TSummaryRow enough = summaryRow({petrovaRow->User, petrovaRow->Test}, 3);
    EXPECT_TRUE(summaryResultText(enough).startsWith(QStringLiteral("Не определена: Ни одна реакция")));

    const TSummaryRow* lonerRow = rowOf(rows, loner);
    // Loner has a test, but the calculation refused it. The reason quotes the offending value
    // «2x0».
    ASSERT_TRUE(lonerRow && lonerRow->Test && !lonerRow->Calculated);
    EXPECT_TRUE(lonerRow->Reason.contains(QStringLiteral("«2x0»"))) << qPrintable(lonerRow->Reason);
    EXPECT_TRUE(summaryResultText(*lonerRow).startsWith(QStringLiteral("Расчёт не выполнен: ")));

    const TSummaryRow* sidorovRow = rowOf(rows, sidorov);
    // Sidorov has no test at all. The row exists anyway and says so.
    ASSERT_TRUE(sidorovRow && !sidorovRow->Test);
    EXPECT_EQ(summaryResultText(*sidorovRow), QStringLiteral("Нет тестирований"));
}

TEST_F(GroupFixture, TheTableShowsFormattedValuesAndSortsNumbersAsNumbers)
{
    TGroupSummaryModel model;
    model.setRows(computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All)));
    // All tests of all groups give seven rows, one per test plus one for a tester without tests.
    ASSERT_EQ(model.rowCount(), 7);
    int example = -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.rows()[r].Test && model.rows()[r].Test->Test_ID == tests[0])
            example = r;
    ASSERT_GE(example, 0);
    // The N column counts the example test's answer pairs. The means and deviations are shown
    // rounded to whole milliseconds.
    EXPECT_EQ(text(model, example, QStringLiteral("N")), QStringLiteral("20"));
    EXPECT_EQ(text(model, example, QStringLiteral("Среднее\n(пр.)")), QStringLiteral("286"));
    EXPECT_EQ(text(model, example, QStringLiteral("СО\n(лев.)")), QStringLiteral("42"));
    // The two-decimal values go through QLocale, so the expected text uses the same decimal
    // separator as the model, for example "0,27" under a Russian locale.
    EXPECT_EQ(text(model, example, QStringLiteral("Мо\n(пр.)")), QLocale().toString(0.27, 'f', 2));
    EXPECT_EQ(text(model, example, QStringLiteral("УР\n(лев.)")), QLocale().toString(1.61, 'f', 2));
    // The indices are captioned as the conclusion writes them, never in Latin letters.
    QStringList captions;
    for (int c = 0; c < model.columnCount(); ++c)
        captions << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (const char* name : {"ФУС\n(пр.)", "УФВ\n(лев.)", "Мо\n(лев.)", "УР\n(пр.)"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(name))) << name;
    for (const QString& caption : captions)
        EXPECT_FALSE(caption.contains(QRegularExpression(QStringLiteral("FUS|UFV|UR|Mo")))) << caption.toStdString();
    EXPECT_EQ(text(model, example, QStringLiteral("Устойчивость реакции")), QStringLiteral("средняя"));

    // Means 280 (one reaction), 286.4 and about 246: sorted as numbers, rows without a value last.
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    // SortRole supplies numbers to the proxy. Without it the proxy would sort by the display
    // strings.
    sorted.setSortRole(TGroupSummaryModel::SortRole);
    int meanColumn = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole) == QStringLiteral("Среднее\n(пр.)"))
            meanColumn = c;
    // The mean column is found by its caption, like the other cells.
    sorted.sort(meanColumn, Qt::AscendingOrder);
    QStringList means;
    for (int r = 0; r < sorted.rowCount(); ++r)
        means.append(sorted.data(sorted.index(r, meanColumn)).toString());
    EXPECT_EQ(
        means.mid(0, 4),
        (QStringList{QStringLiteral("254"), QStringLiteral("280"), QStringLiteral("286"), QStringLiteral("467")}));
    // Rows without a mean show an empty cell and sort after every number.
    for (const QString& empty : means.mid(4))
        EXPECT_TRUE(empty.isEmpty());
}

TEST_F(GroupFixture, RunCountsShowForCountedTestsAndStayEmptyForOlderOnes)
{
    // A counted test that calculates, and one refused for an empty hand: its counts still show.
    TTestData counted;
    counted.User_ID = kuznetsov;
    counted.DateTest = QDateTime(QDate(2025, 4, 1), QTime(10, 0));
    // Both hands get the same worked example answers, so the counted test calculates.
    counted.Result_RightHand = counted.Result_LeftHand = WorkedExample;
    counted.StimuliShown = 30;
    counted.Misses_RightHand = 10;
    counted.Misses_LeftHand = 9;
    counted.Anticipations_RightHand = 3;
    counted.Anticipations_LeftHand = 0;
    counted.BeginInterval = 1;
    counted.EndInterval = 3;
    counted.TimeStimMs = 800;
    counted.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, counted);
    ASSERT_GT(counted.Test_ID, 0);
    // The refused test copies the counted one, so its anticipations, interval and display time
    // match. Clearing both answer strings makes the calculation refuse it, while its counts
    // remain.
    TTestData refused = counted;
    refused.User_ID = loner;
    refused.Result_RightHand.clear();
    refused.Result_LeftHand.clear();
    // Misses and stimuli of 12 make the refused row's counts distinguishable from the counted
    // row's.
    refused.Misses_RightHand = refused.Misses_LeftHand = refused.StimuliShown = 12;
    refused.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, refused);
    ASSERT_GT(refused.Test_ID, 0);

    TGroupSummaryModel model;
    model.setRows(computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All)));
    const auto rowOfTest = [&model](int testId) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.rows()[r].Test && model.rows()[r].Test->Test_ID == testId)
                return r;
        return -1;
    };
    struct Case {
        QString caption;
        QString counted, refused;
    };
    const Case cases[] = {
        {QStringLiteral("Показано\nстимулов"), QStringLiteral("30"), QStringLiteral("12")},
        {QStringLiteral("Пропуски\n(пр.)"), QStringLiteral("10"), QStringLiteral("12")},
        {QStringLiteral("Пропуски\n(лев.)"), QStringLiteral("9"), QStringLiteral("12")},
        {QStringLiteral("Преждевр.\n(пр.)"), QStringLiteral("3"), QStringLiteral("3")},
        {QStringLiteral("Преждевр.\n(лев.)"), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("Интервал\nот, с"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("Интервал\nдо, с"), QStringLiteral("3"), QStringLiteral("3")},
        {QStringLiteral("Показ,\nмс"), QStringLiteral("800"), QStringLiteral("800")},
    };
    const int countedRow = rowOfTest(counted.Test_ID);
    const int refusedRow = rowOfTest(refused.Test_ID);
    // tests[0] was stored without run counts, so every count cell on its row must be empty rather
    // than 0.
    const int oldRow = rowOfTest(tests[0]);
    ASSERT_TRUE(countedRow >= 0 && refusedRow >= 0 && oldRow >= 0);
    EXPECT_FALSE(model.rows()[refusedRow].hasValues());
    for (const Case& c : cases) {
        EXPECT_EQ(text(model, countedRow, c.caption), c.counted) << qPrintable(c.caption);
        EXPECT_EQ(text(model, refusedRow, c.caption), c.refused) << qPrintable(c.caption);
        EXPECT_EQ(text(model, oldRow, c.caption), QString()) << qPrintable(c.caption);
    }
    // A refused test shows its counts but no calculated values.
    EXPECT_EQ(text(model, refusedRow, QStringLiteral("Среднее\n(пр.)")), QString());
    EXPECT_EQ(text(model, countedRow, QStringLiteral("Устойчивость реакции")), QStringLiteral("средняя"));

    // Sorted as numbers: 0 before 3, the older tests (no data) after both.
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(TGroupSummaryModel::SortRole);
    int column = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole) == QStringLiteral("Пропуски\n(лев.)"))
            column = c;
    // On the left misses column, the counted test's 9 sorts before the refused test's 12. The
    // older tests' empty cells sort after both.
    sorted.sort(column, Qt::AscendingOrder);
    QStringList misses;
    for (int r = 0; r < sorted.rowCount(); ++r)
        misses.append(sorted.data(sorted.index(r, column)).toString());
    EXPECT_EQ(misses.mid(0, 2), (QStringList{QStringLiteral("9"), QStringLiteral("12")}));
    EXPECT_EQ(misses.mid(2).join(QString()), QString());
}

TEST_F(GroupFixture, ThePrintedSummaryHasAHandHeaderOverItsColumns)
{
    // Only group A's latest tests are printed.
    const QVector<TSummaryRow> rows = computeSummary(
        loadGroupTests(*Main_DataModule, dbId, TGroupFilter::group(groupA), TTestsChoice::Latest));
    TConclusionHead head;
    head.Institution = QStringLiteral("МБОУ «Школа № 5»");
    head.Psychologist = QStringLiteral("Петрова А. В.");
    const QString html = summaryDocumentHtml(rows, QStringLiteral("Сводка по группе «5А»"), QStringLiteral("Школа."),
                                             head);
    // "Правая рука" heads a group of eight columns, and "Интервал" a group of two.
    EXPECT_TRUE(html.contains(QStringLiteral("<th colspan=\"8\">Правая рука</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th colspan=\"2\">Интервал</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>МБОУ «Школа № 5»</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Школа. Психолог: Петрова А. В.")));
    EXPECT_TRUE(html.contains(QStringLiteral("Проп. — пропущено стимулов")));
    // Without a head, the three-argument form writes no psychologist line.
    EXPECT_FALSE(summaryDocumentHtml(rows, QStringLiteral("С"), QString()).contains(QStringLiteral("Психолог")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th rowspan=\"2\" width=\"110\">Ф.И.О.</th>")));
    // Quotes in a name are escaped for HTML, and a line break inside a name becomes <br>.
    EXPECT_TRUE(html.contains(QStringLiteral("Иванов &quot;Ваня&quot;, мл.")));
    EXPECT_TRUE(html.contains(QStringLiteral("Сидоров<br>Пётр")));
    EXPECT_TRUE(html.contains(QStringLiteral("Нет тестирований")));
}

TEST(BatchNames, UnsafeCharactersAreReplacedAndLongNamesCut)
{
    struct Case {
        QString fio;
        QString expected;
    };
    // Characters that are unsafe in file names, including control characters, become "_". Leading
    // and trailing spaces and dots are trimmed, and a name of only dots becomes "_". Apostrophes,
    // semicolons and commas are kept.
    const Case cases[] = {
        {QStringLiteral("Иванов Иван"), QStringLiteral("Иванов Иван")},
        {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j")},
        {QStringLiteral("Сидоров\nПётр\t"), QStringLiteral("Сидоров_Пётр_")},
        {QStringLiteral(" ..Скрытый. "), QStringLiteral("Скрытый.")},
        {QStringLiteral("..."), QStringLiteral("_")},
        {QStringLiteral("O'Brien; Кэт, \"Китти\""), QStringLiteral("O'Brien; Кэт, _Китти_")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileNamePart(c.fio), c.expected) << qPrintable(c.fio);
    const QString longName = QString(200, QChar(u'Ж'));
    // 200 Cyrillic letters take 400 UTF-8 bytes. The name must be cut to at most 180 bytes.
    EXPECT_LE(safeFileNamePart(longName).toUtf8().size(), 180);
    // Names are built as name_dd.MM.yyyy.ext. A fourth argument n adds " (n)" before the
    // extension.
    EXPECT_EQ(conclusionFileName(QStringLiteral("Иванов И.И."), QDate(2025, 3, 4), QStringLiteral("pdf")),
              QStringLiteral("Иванов И.И._04.03.2025.pdf"));
    EXPECT_EQ(conclusionFileName(QStringLiteral("Иванов"), QDate(2025, 3, 4), QStringLiteral("rtf"), 3),
              QStringLiteral("Иванов_04.03.2025 (3).rtf"));
}

TEST(BatchNames, DuplicatesAreNumberedAndExistingFilesKeptUnlessReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime day(QDate(2025, 3, 4), QTime(10, 0));
    // All entries share one day, so names collide on the tester's name alone.
    const auto entry = [&day](const QString& name) {
        TBatchEntry e;
        e.User.Name = name;
        e.Test.DateTest = day;
        return e;
    };
    QVector<TBatchEntry> entries{entry(QStringLiteral("Иванов")), entry(QStringLiteral("Петров")),
                                 entry(QStringLiteral("Иванов")), entry(QStringLiteral("Сидоров"))};
    touch(dir.filePath(QStringLiteral("Петров_04.03.2025.pdf")));
    // The picture of an earlier HTML export marks Сидоров's .htm name as taken, even though the
    // .htm file itself is absent.
    touch(dir.filePath(QStringLiteral("img_Сидоров_04.03.2025_2.png"))); // a picture of an HTML export

    // Only the entries whose plain name is already taken for that extension are listed, and each
    // such name once.
    EXPECT_EQ(existingFileNames(entries, dir.path(), QStringLiteral("pdf")),
              QStringList{QStringLiteral("Петров_04.03.2025.pdf")});
    EXPECT_EQ(existingFileNames(entries, dir.path(), QStringLiteral("htm")),
              QStringList{QStringLiteral("Сидоров_04.03.2025.htm")});

    // Without replacing, Петров gets " (2)" because his file exists. The second Иванов gets " (2)"
    // because the first Иванов in the same batch took the plain name.
    assignFileNames(entries, dir.path(), QStringLiteral("pdf"), false);
    EXPECT_EQ(entries[0].FileName, QStringLiteral("Иванов_04.03.2025.pdf"));
    EXPECT_EQ(entries[1].FileName, QStringLiteral("Петров_04.03.2025 (2).pdf"));
    EXPECT_EQ(entries[2].FileName, QStringLiteral("Иванов_04.03.2025 (2).pdf"));
    EXPECT_EQ(entries[3].FileName, QStringLiteral("Сидоров_04.03.2025.pdf"));

    // Replacing lets Петров reuse the existing file's plain name.
    assignFileNames(entries, dir.path(), QStringLiteral("pdf"), true);
    EXPECT_EQ(entries[1].FileName, QStringLiteral("Петров_04.03.2025.pdf"));
    // For .htm, Сидоров's plain name counts as taken because of the picture file, so he is
    // numbered.
    assignFileNames(entries, dir.path(), QStringLiteral("htm"), false);
    EXPECT_EQ(entries[3].FileName, QStringLiteral("Сидоров_04.03.2025 (2).htm"));
}

TEST_F(GroupFixture, ThePlanSkipsTestersWithoutATestOrWithARefusedOne)
{
    // The plan is built from the latest test of every tester in every group.
    const TBatchPlan plan = planBatch(
        computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::Latest)));
    QList<int> planned, skipped;
    for (const TBatchEntry& entry : plan.Entries)
        planned.append(entry.User.User_ID);
    for (const TBatchSkip& skip : plan.Skipped)
        skipped.append(skip.User.User_ID);
    // Петрова's latest test has values but no conclusion level: her conclusion says why.
    EXPECT_EQ(planned, (QList<int>{ivanov, petrova, kuznetsov}));
    // Sidorov is skipped for having no test, and Loner for a refused calculation, in that order.
    EXPECT_EQ(skipped, (QList<int>{sidorov, loner}));
    EXPECT_EQ(plan.Skipped[0].Reason, QStringLiteral("Нет тестирований"));
    EXPECT_TRUE(plan.Skipped[1].Reason.startsWith(QStringLiteral("Расчёт не выполнен: ")));
}

// A class with many pupils not yet tested: the closing message names a dozen and counts the rest,
// so that it stays smaller than the screen; one more than a dozen is simply named.
TEST(BatchReport, ManyWithoutAConclusionAreCountedNotAllNamed)
{
    TBatchOptions options;
    options.Output = TBatchOutput::FilePerTester;
    options.Folder = QStringLiteral("/tmp/класс");
    // At 13 all are named. At 30, twelve are named and the remaining 18 are counted in one closing
    // line.
    const struct {
        int skipped;
        int namedLines;
        const char* rest;
    } cases[] = {{1, 1, nullptr}, {13, 13, nullptr}, {30, 12, "… и ещё 18 (все они видны в сводке по группе)."}};
    for (const auto& c : cases) {
        TBatchOutcome outcome;
        for (int i = 0; i < c.skipped; ++i) {
            TBatchSkip skip;
            skip.User.Name = QStringLiteral("Ученик %1").arg(i + 1);
            skip.Reason = QStringLiteral("Нет тестирований");
            outcome.Skipped.append(skip);
        }
        const QString report = batchReport(outcome, options);
        EXPECT_TRUE(report.contains(QStringLiteral("Без заключения (%1):").arg(c.skipped))) << qPrintable(report);
        // Each named tester is on its own line starting with "— ", so counting that prefix counts
        // the named lines.
        EXPECT_EQ(report.count(QStringLiteral("\n— ")), c.namedLines) << c.skipped;
        if (c.rest)
            EXPECT_TRUE(report.endsWith(QString::fromUtf8(c.rest))) << qPrintable(report);
        else
            EXPECT_FALSE(report.contains(QStringLiteral("и ещё"))) << qPrintable(report);
    }
}
