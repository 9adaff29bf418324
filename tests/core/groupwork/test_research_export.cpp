// The research export read back: CSV parsed as RFC 4180, XLSX unpacked and its XML read; every
// value compared with telva-calc scoring the same stored strings.
#include "GroupFixture.h"

#include "groupwork/ResearchExport.h"
#include "groupwork/ResearchSav.h"
#include "groupwork/SavFile.h"
#include "platform/JobContext.h"
#include "results/MainDataModuleReferenceData.h"
#include "results/ResultLabels.h"
#include "support/SpreadsheetReadBack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// telva-calc's CSV for tests given as (name, right, left), in order.
QList<QStringList> scoreWithTelvaCalc(const QTemporaryDir& dir, const QVector<TSummaryRow>& rows)
{
    // Builds telva-calc's input in memory: a header, then one line per row in the order of rows,
    // so line k of its output belongs to rows[k-1].
    QByteArray input = "name,right,left\n";
    // Quotes a field as RFC 4180 does: inner quotes doubled, the whole field wrapped in quotes, so
    // `a"b` becomes `"a""b"`. The text is taken by value because replace() changes it in place.
    // Commas, quotes and line breaks in a date label or reaction string then stay inside one
    // field.
    const auto quote = [](QString text) { return '"' + text.replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"'; };
    for (const TSummaryRow& row : rows)
        input += quote(testDateTimeLabel(row.Test->DateTest)) + ',' + quote(row.Test->Result_RightHand) + ','
            + quote(row.Test->Result_LeftHand) + '\n';
    // The input goes into the fixture's temporary directory, next to the exported files, so it is
    // removed with them.
    const QString inputPath = dir.filePath(QStringLiteral("calc-input.csv"));
    QFile file(inputPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    QProcess calc;
    // The program is looked up in the directory named by TELVA_BIN_DIR and asked for CSV output
    // from the CSV file just written.
    calc.start(QDir(qEnvironmentVariable("TELVA_BIN_DIR")).filePath(QStringLiteral("telva-calc")),
               {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--csv"), inputPath});
    // A timeout or a failed start is only an expectation here. Parsing goes on with whatever
    // output arrived, and the caller's row-count assertion then stops the test.
    EXPECT_TRUE(calc.waitForFinished(60000));
    QString error;
    // Any parse problem is reported through error. The table returned has telva-calc's header
    // first, then its scored rows.
    const QList<QStringList> out = parseCsv(calc.readAllStandardOutput(), &error, false);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    return out;
}

// What a run counts and ran with, as the export names it.
struct RunColumn {
    // Column name as it appears in the export's header.
    const char* name;
    // Pointer to a TTestData member. One table can then store counts in addCountedTest and read
    // them back in expectValuesOfTelvaCalc.
    int32_t TTestData::*field;
};
// The order here is the export's order for these columns, and also the order of the eight values
// passed to addCountedTest. For example, {30, 10, 10, 3, 0, 1, 3, 800} sets StimuliShown 30, the
// misses 10 and 10, right_premature 3, left_premature 0, the interval from 1 s to 3 s, and display
// 800 ms.
const RunColumn RunColumns[] = {
    {"stimuli_shown", &TTestData::StimuliShown},
    {"right_misses", &TTestData::Misses_RightHand},
    {"left_misses", &TTestData::Misses_LeftHand},
    {"right_premature", &TTestData::Anticipations_RightHand},
    {"left_premature", &TTestData::Anticipations_LeftHand},
    {"interval_from_s", &TTestData::BeginInterval},
    {"interval_to_s", &TTestData::EndInterval},
    {"display_ms", &TTestData::TimeStimMs},
};

// Holds one summary of every stored test, its telva-calc scoring and the conclusion texts. Each
// test compares an export of the same rows against these.
class ResearchExportTest : public GroupFixture {
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        // Every file the tests write goes into dir, so nothing can run without it.
        ASSERT_TRUE(dir.isValid());
        // Tests stored with what the run counted: one calculable (a count of 0 stays 0), one
        // refused for an empty hand (nothing answered: its counts are all there is). The
        // fixture's tests are older ones, without counts.
        counted = addCountedTest(kuznetsov, WorkedExample, WorkedExample, {30, 10, 10, 3, 0, 1, 3, 800});
        // Both hands are empty, so telva-calc refuses this test. Its run counts are still stored
        // and must still be exported.
        refusedCounted = addCountedTest(loner, QString(), QString(), {12, 12, 12, 0, 2, 2, 4, 700});
        // The summary over all groups and all tests. It also has rows for testers without any
        // test, and those rows have no Test.
        rows = computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All));
        MainDataModuleReferenceData data(Main_DataModule);
        // The texts that conclusion keys map to, read from the reference data. Every export and
        // every check uses the same texts.
        texts = TConclusionTexts::read(data);
        // Keeps only rows that carry a test. These are the rows the export writes, in the same
        // order, so exported[k] lines up with row k+1 of every exported table and of calc.
        for (const TSummaryRow& row : rows)
            if (row.Test)
                exported.append(row);
        // The fixture's tests plus the two added above. Later checks rely on this count.
        ASSERT_EQ(exported.size(), 8);
        calc = scoreWithTelvaCalc(dir, exported);
        // One header line plus one scored line per exported test. Without this, index r+1 into
        // calc could run past the end.
        ASSERT_EQ(calc.size(), exported.size() + 1);
    }

    // Stores a test for userId at a fixed date, with the given reaction strings and run counts,
    // and returns it with the Test_ID the insert assigned.
    TTestData addCountedTest(int userId, const QString& right, const QString& left,
                             const std::array<int32_t, 8>& values)
    {
        TTestData test;
        test.User_ID = userId;
        test.DateTest = QDateTime(QDate(2025, 4, 1), QTime(10, 0));
        test.Result_RightHand = right;
        test.Result_LeftHand = left;
        // values[i] goes to the member named by RunColumns[i]. Both have eight entries.
        for (size_t i = 0; i < values.size(); ++i)
            test.*RunColumns[i].field = values[i];
        // The insert returns the new identifier. A value of 0 or below means nothing was stored.
        test.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, test);
        EXPECT_GT(test.Test_ID, 0);
        return test;
    }

    // Checks one exported table (header + rows, texts as the file holds them) against
    // telva-calc; numbers compared by the given function, stored texts as textOf writes them.
    template <typename SameNumber>
    void expectValuesOfTelvaCalc(
        const QList<QStringList>& table, SameNumber sameNumber,
        QString (*textOf)(const QString&) = [](const QString& text) { return text; })
    {
        // A header plus one line per exported test. Without this guard, the index r+1 below would
        // be unchecked.
        ASSERT_EQ(table.size(), exported.size() + 1);
        int runCountRows = 0;
        const QStringList& header = table[0];
        // Column names are looked up through this header, so a caller whose file has other
        // captions must put the names back first.
        EXPECT_EQ(header, researchColumnNames());
        const QStringList& calcHeader = calc[0];
        // Position of telva-calc's ok flag. "1" marks a test it could score.
        const int calcOk = calcHeader.indexOf(QStringLiteral("ok"));
        for (int r = 0; r < exported.size(); ++r) {
            const QStringList& line = table[r + 1];
            const QStringList& scored = calc[r + 1];
            // Counts the rows that stored run counts. Only the two tests added in SetUp have them.
            if (exported[r].Test->hasRunCounts())
                ++runCountRows;
            // A name missing from the header gives index -1, and QStringList::value(-1) returns an
            // empty string. An absent column then fails a comparison instead of crashing.
            const auto cell = [&](const QString& name) { return line.value(header.indexOf(name)); };
            EXPECT_EQ(cell(QStringLiteral("test_id")).toInt(), exported[r].Test->Test_ID);
            const bool ok = scored[calcOk] == u"1";
            // Every telva-calc column is checked except the test label and the flag. Two are named
            // differently in the export: conclusion is conclusion_key and error is reason.
            for (int c = 0; c < calcHeader.size(); ++c) {
                const QString& name = calcHeader[c];
                if (name == u"test" || name == u"ok")
                    continue;
                const QString exportName = name == u"conclusion" ? QStringLiteral("conclusion_key")
                    : name == u"error"                           ? QStringLiteral("reason")
                                                                 : name;
                // A missing export column is fatal here: every later comparison in this row would
                // read an empty cell.
                ASSERT_GE(header.indexOf(exportName), 0) << qPrintable(exportName);
                const QString mine = cell(exportName);
                const QString theirs = scored[c];
                // Texts and empty cells must match exactly, so a refused test has empty values in
                // both. Other cells go through sameNumber, since each file variant writes numbers
                // its own way, with a point, a comma, or 16 significant digits.
                if (exportName == u"reason" || theirs.isEmpty())
                    EXPECT_EQ(mine, theirs) << "row " << r << ' ' << qPrintable(name);
                else
                    EXPECT_TRUE(sameNumber(mine, theirs)) << "row " << r << ' ' << qPrintable(name) << ": "
                                                          << qPrintable(mine) << " vs " << qPrintable(theirs);
            }
            // telva-calc refused the test, so the export must give a reason and leave the values
            // and the conclusion empty.
            if (!ok) {
                // A refused test: the row is there with its reason and without any value.
                EXPECT_FALSE(cell(QStringLiteral("reason")).isEmpty());
                for (const QString& name : {QStringLiteral("mean_UR"), QStringLiteral("conclusion_key"),
                                            QStringLiteral("conclusion_text"), QStringLiteral("right_N")})
                    EXPECT_TRUE(cell(name).isEmpty()) << qPrintable(name);
            }
            // The rest comes from the stored rows unchanged.
            EXPECT_EQ(cell(QStringLiteral("fio")), textOf(exported[r].User.Name));
            // textOf turns a stored text into what the file holds: oneLine for the CSV variants,
            // and unchanged for the workbook.
            EXPECT_EQ(cell(QStringLiteral("group")), textOf(exported[r].User.Group_Name));
            EXPECT_EQ(cell(QStringLiteral("note")), textOf(exported[r].Test->Comments));
            // The reaction strings are compared without textOf: the check expects them exactly as
            // stored.
            EXPECT_EQ(cell(QStringLiteral("right_hand")), exported[r].Test->Result_RightHand);
            EXPECT_EQ(cell(QStringLiteral("left_hand")), exported[r].Test->Result_LeftHand);
            // An empty key cell reads as 0, so for a test without a conclusion the text of key 0
            // is compared through textOf, just like the others.
            const int key = cell(QStringLiteral("conclusion_key")).toInt();
            EXPECT_EQ(cell(QStringLiteral("conclusion_text")), textOf(texts.of(key)));
            // What the run counted, as stored: numbers for a counted test, refused or not;
            // empty cells (never 0) for an older test.
            for (const RunColumn& column : RunColumns) {
                // Reads the stored count through the member pointer. NoData must come out as an
                // empty cell, never 0. For example, the counted test's left_premature of 0 must
                // read "0", and a fixture test without counts must read "".
                const int32_t stored = (*exported[r].Test).*column.field;
                EXPECT_EQ(cell(QString::fromLatin1(column.name)),
                          stored == NoData ? QString() : QString::number(stored))
                    << "row " << r << ' ' << column.name;
            }
        }
        // Exactly the two tests stored with counts in SetUp. Any other number means rows were
        // dropped, added or reordered.
        EXPECT_EQ(runCountRows, 2);
    }

    // Temporary directory for telva-calc's input and every exported file. It is deleted with the
    // fixture.
    QTemporaryDir dir;
    // The whole summary, including testers without a test. This is what writeResearchFile
    // receives.
    QVector<TSummaryRow> rows;
    // The rows that carry a test, in summary order. Row k of an export is exported[k-1].
    QVector<TSummaryRow> exported;
    TConclusionTexts texts;
    // telva-calc's table, header first, aligned row by row with exported.
    QList<QStringList> calc;
    // The two tests added in SetUp, kept with their assigned identifiers.
    TTestData counted, refusedCounted;
};

// A stored text as the CSV variants write it: on one line.
QString oneLine(const QString& text)
{
    // CRLF is replaced first as one unit, so "a\r\nb" becomes "a b" and not "a  b". Lone \n and \r
    // then become single spaces.
    QString line = text;
    return line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

// A file that cannot be opened reads as empty, so the comparisons that follow fail instead of the
// test aborting.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps only the owner, group and other bits. QFileInfo also reports the current user's rights as
// separate flags, and those would spoil an exact comparison.
QFileDevice::Permissions permissionsOf(const QString& path)
{
    return QFileInfo(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
           | QFileDevice::ExeOther);
}

} // namespace

TEST_F(ResearchExportTest, CsvHoldsTelvaCalcsValuesAndEveryNameIntact)
{
    // A Cyrillic file name, so a non-ASCII path is exercised.
    const QString path = dir.filePath(QStringLiteral("класс.csv"));
    QString error;
    ASSERT_TRUE(writeResearchFile(path, TResearchFormat::Csv, rows, texts, &error)) << qPrintable(error);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    EXPECT_FALSE(data.startsWith("\xEF\xBB\xBF")); // no byte order mark
    // The plain CSV heads its columns with the machine names.
    EXPECT_TRUE(data.startsWith("user_id,test_id,fio,group,sex,age,test_datetime,note,right_N,right_mean,"));
    // One line per test, whatever line breaks the names, notes and conclusion texts hold.
    EXPECT_EQ(data.count("\r\n"), exported.size() + 1);
    EXPECT_EQ(data.count('\n'), exported.size() + 1);
    const QList<QStringList> table = parseCsv(data, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // Both print the shortest text that reads back as the same double: the texts are equal.
    expectValuesOfTelvaCalc(
        table, [](const QString& mine, const QString& theirs) { return mine == theirs; }, oneLine);
    const QStringList& header = table[0];
    // Row 1 is the first exported test. Its date is written as text with seconds, and its age and
    // sex are written as they are.
    EXPECT_EQ(table[1][header.indexOf(QStringLiteral("test_datetime"))], QStringLiteral("2025-03-21 09:30:15"));
    EXPECT_EQ(table[1][header.indexOf(QStringLiteral("age"))], QStringLiteral("11"));
    EXPECT_EQ(table[1][header.indexOf(QStringLiteral("sex"))], QStringLiteral("М"));
    // The file is readable and writable by its owner only, with no group or other bits.
    EXPECT_EQ(permissionsOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The worked example, as the results window shows it.
    const QStringList& example = table[2];
    EXPECT_EQ(example[header.indexOf(QStringLiteral("right_mean"))], QStringLiteral("286.4"));
    EXPECT_EQ(example[header.indexOf(QStringLiteral("left_UR"))], QStringLiteral("1.61"));
    EXPECT_EQ(example[header.indexOf(QStringLiteral("conclusion_key"))], QStringLiteral("3"));
    EXPECT_EQ(example[header.indexOf(QStringLiteral("note"))], QStringLiteral("первый, \"пробный\""));
    // The run's counts and settings stand after the conclusion, before the reaction strings.
    EXPECT_TRUE(data.contains("conclusion_text,reason,stimuli_shown,right_misses,left_misses,right_premature,"
                              "left_premature,interval_from_s,interval_to_s,display_ms,right_hand,left_hand\r\n"));
}

TEST_F(ResearchExportTest, CsvForExcelHasAMarkSemicolonsAndDecimalCommas)
{
    // Same rows as the plain CSV, written in the variant meant for Excel.
    const QString path = dir.filePath(QStringLiteral("класс-excel.csv"));
    QString error;
    ASSERT_TRUE(writeResearchFile(path, TResearchFormat::ExcelCsv, rows, texts, &error)) << qPrintable(error);
    EXPECT_EQ(permissionsOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = contentsOf(path);
    // The header is for people: in Russian, with the summary's words and marks.
    ASSERT_TRUE(data.startsWith("\xEF\xBB\xBFКод тестируемого;Код тестирования;Ф.И.О.;Группа;Пол;Возраст;"
                                "Дата тестирования;Примечание;N (пр.);\"Среднее, мс (пр.)\";\"СО, мс (пр.)\";"
                                "\"Мо, с (пр.)\";"))
        << data.left(200).toStdString();
    EXPECT_EQ(data.count('\n'), exported.size() + 1);
    // mid(3) drops the byte order mark before parsing, and the separator is given as ';'.
    QList<QStringList> table = parseCsv(data.mid(3), &error, true, u';');
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(table[0], researchColumnCaptions());
    // A set built from the captions has as many entries as the list, so no caption repeats.
    EXPECT_EQ(QSet<QString>(table[0].begin(), table[0].end()).size(), table[0].size()); // no two alike
    for (const QString& caption : table[0])
        EXPECT_FALSE(caption.contains(u'_')) << qPrintable(caption);
    EXPECT_TRUE(table[0].contains(QStringLiteral("121–140 мс (лев.)")));
    EXPECT_TRUE(table[0].contains(QStringLiteral("УФВ (пр.)")));
    // The captions are in the same order as the names, so swapping the header in lets the shared
    // check find columns by name.
    table[0] = researchColumnNames(); // the values are checked by column below
    // The same shortest texts as telva-calc's, with a comma for the point; whole numbers as they are.
    expectValuesOfTelvaCalc(
        table, [](const QString& mine, const QString& theirs) { return mine == QString(theirs).replace(u'.', u','); },
        oneLine);
    const QStringList& header = table[0];
    const QStringList& example = table[2];
    // The worked example with decimal commas. Its N is a whole number, so it stays "20".
    EXPECT_EQ(example[header.indexOf(QStringLiteral("right_mean"))], QStringLiteral("286,4"));
    EXPECT_EQ(example[header.indexOf(QStringLiteral("left_UR"))], QStringLiteral("1,61"));
    EXPECT_EQ(example[header.indexOf(QStringLiteral("right_N"))], QStringLiteral("20"));
    EXPECT_EQ(example[header.indexOf(QStringLiteral("test_datetime"))], QStringLiteral("2025-03-14 09:30:15"));
    // A text holding the separator is quoted.
    EXPECT_TRUE(data.contains(";\"Петрова; Анна\";"));
}

// PSPP stands in for SPSS's text import: it reads CSV row by row, so a quoted line break would
// split a test into two cases.
TEST_F(ResearchExportTest, PsppReadsOneCasePerTest)
{
    // The test runs only where a pspp executable is on the path.
    const QString pspp = QStandardPaths::findExecutable(QStringLiteral("pspp"));
    if (pspp.isEmpty())
        GTEST_SKIP() << "pspp is not installed";
    const QString path = dir.filePath(QStringLiteral("research.csv"));
    QString error;
    ASSERT_TRUE(writeResearchFile(path, TResearchFormat::Csv, rows, texts, &error)) << qPrintable(error);
    // Every column as text: the count of cases is what is checked, and the names and notes.
    QStringList variables;
    // Each variable is read as a 2000-wide string. No value is converted, so only the case count
    // and the text are checked.
    for (const QString& name : researchColumnNames())
        variables.append(name + QStringLiteral(" A2000"));
    // GET DATA reads the CSV from its second line, splitting on commas and honouring double-quote
    // qualifiers. SAVE TRANSLATE writes the cases back as CSV with a header, which parseCsv can
    // read.
    const QString syntax =
        QStringLiteral("GET DATA /TYPE=TXT /FILE='%1' /ENCODING='UTF-8' /ARRANGEMENT=DELIMITED\n"
                       "  /FIRSTCASE=2 /DELIMITERS=\",\" /QUALIFIER='\"'\n"
                       "  /VARIABLES=%2.\n"
                       "SAVE TRANSLATE /OUTFILE='%3' /TYPE=CSV /FIELDNAMES /REPLACE /TEXTOPTIONS DELIMITER=','.\n")
            .arg(path, variables.join(u' '), dir.filePath(QStringLiteral("cases.csv")));
    QFile syntaxFile(dir.filePath(QStringLiteral("read.sps")));
    ASSERT_TRUE(syntaxFile.open(QIODevice::WriteOnly));
    syntaxFile.write(syntax.toUtf8());
    syntaxFile.close();
    QProcess process;
    // PSPP works inside the temporary directory, next to the files the syntax names.
    process.setWorkingDirectory(dir.path());
    process.start(pspp, {QStringLiteral("-b"), syntaxFile.fileName()});
    // Two minutes is allowed. A non-zero exit prints PSPP's own output, to show which command
    // failed.
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().constData()
                                     << process.readAllStandardError().constData();
    const QList<QStringList> cases = parseCsv(contentsOf(dir.filePath(QStringLiteral("cases.csv"))), &error, false);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // One case per exported test. A quoted line break inside a name or note would show up here as
    // an extra case.
    ASSERT_EQ(cases.size(), exported.size() + 1); // the header and one case per test
    // The variables were declared in the export's column order, so the name's index in that list
    // is its position in each case.
    const int fio = researchColumnNames().indexOf(QStringLiteral("fio"));
    for (int r = 0; r < exported.size(); ++r)
        EXPECT_EQ(cases[r + 1].value(fio).trimmed(), oneLine(exported[r].User.Name).trimmed()) << "case " << r;
}

// Names and notes a spreadsheet would take for formulas: every CSV variant neutralises them with
// a leading apostrophe (numbers stay numbers); the workbook keeps them as plain strings.
TEST_F(ResearchExportTest, FormulaLikeTextsAreNeutralisedInEveryCsvAndStringsInXlsx)
{
    // A tester name and a test note that start with a sign a spreadsheet may take as a formula.
    struct Hostile {
        QString name, note;
    };
    // clang-format off
    const QList<Hostile> hostile = {
        {QStringLiteral("=HYPERLINK(\"http://example.org\",\"ссылка\")"), QStringLiteral("+7 900 000-00-00")},
        {QStringLiteral("-2+3"),                                            QStringLiteral("@SUM(A1:A9)")},
        {QStringLiteral("\tТабуляция"),                                     QStringLiteral("\r=1+1")},
        {QStringLiteral("  =1+1"),                                          QStringLiteral("\n-1")},
    };
    // clang-format on
    QList<int> users;
    for (const Hostile& h : hostile) {
        // Each hostile name becomes a new tester in groupB with no age, so it can be found by its
        // own user_id.
        const int user = db.addUser(dbId, h.name, QString(), NoAge, groupB);
        users.append(user);
        // Both hands hold the worked example, so the mean must still read 286.4 after the texts
        // are neutralised.
        ASSERT_GT(db.addTest(user, QDateTime(QDate(2025, 5, 1), QTime(8, 0)), WorkedExample, WorkedExample, h.note), 0);
    }
    // The summary is built again so it includes the new testers along with the fixture's tests.
    const QVector<TSummaryRow> all = computeSummary(
        loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All));

    // The cells as a spreadsheet would read them after dropping the apostrophe.
    const auto expectNeutralised = [&](const QList<QStringList>& table, bool excel) {
        // The CSV for Excel heads its columns in Russian: the same columns in the same order.
        const QStringList header = excel ? researchColumnNames() : table[0];
        const int fio = header.indexOf(QStringLiteral("fio"));
        const int note = header.indexOf(QStringLiteral("note"));
        const int mean = header.indexOf(QStringLiteral("right_mean"));
        const int userId = header.indexOf(QStringLiteral("user_id"));
        for (int i = 0; i < hostile.size(); ++i) {
            // Rows are found by user_id, not by position, since the new testers sit among the
            // fixture's rows.
            const auto line = std::find_if(table.begin() + 1, table.end(), [&](const QStringList& cells) {
                return cells.value(userId) == QString::number(users[i]);
            });
            ASSERT_NE(line, table.end());
            // The expected cell is an apostrophe followed by the one-line text. For example,
            // "\r=1+1" gives "' =1+1" and "  =1+1" gives "'  =1+1".
            EXPECT_EQ(line->value(fio), u'\'' + oneLine(hostile[i].name)) << i;
            EXPECT_EQ(line->value(note), u'\'' + oneLine(hostile[i].note)) << i;
            EXPECT_EQ(line->value(mean), excel ? QStringLiteral("286,4") : QStringLiteral("286.4"));
        }
        // Texts that only contain such signs later are left alone, and so are numbers.
        for (int r = 1; r < table.size(); ++r)
            EXPECT_FALSE(table[r].value(userId).startsWith(u'\''));
    };
    QString error;
    const QString csv = dir.filePath(QStringLiteral("hostile.csv"));
    ASSERT_TRUE(writeResearchFile(csv, TResearchFormat::Csv, all, texts, &error)) << qPrintable(error);
    // The plain CSV is parsed with its defaults, and error is checked after the cells are.
    expectNeutralised(parseCsv(contentsOf(csv), &error), false);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const QString excelCsv = dir.filePath(QStringLiteral("hostile-excel.csv"));
    ASSERT_TRUE(writeResearchFile(excelCsv, TResearchFormat::ExcelCsv, all, texts, &error)) << qPrintable(error);
    // The Excel variant: the byte order mark is dropped and semicolons separate the fields.
    expectNeutralised(parseCsv(contentsOf(excelCsv).mid(3), &error, true, u';'), true);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);

    // The workbook check needs unzip. The CSV checks above have already run by this point.
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    const QString xlsx = dir.filePath(QStringLiteral("hostile.xlsx"));
    ASSERT_TRUE(writeResearchFile(xlsx, TResearchFormat::Xlsx, all, texts, &error)) << qPrintable(error);
    const XlsxSheet sheet = readXlsxSheet(xlsx);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);
    // The sheet's XML has no <f> element, so no cell is stored as a formula.
    EXPECT_FALSE(sheet.sheetXml.contains(QStringLiteral("<f>"))); // no formula cell anywhere
    const QStringList& header = sheet.cells[0];
    const int fio = header.indexOf(QStringLiteral("fio"));
    const int note = header.indexOf(QStringLiteral("note"));
    for (int i = 0; i < hostile.size(); ++i) {
        const auto row = std::find_if(sheet.cells.begin() + 1, sheet.cells.end(), [&](const QStringList& cells) {
            // user_id is the first column, so a row is found through its first cell.
            return cells.value(0) == QString::number(users[i]);
        });
        ASSERT_NE(row, sheet.cells.end());
        const qsizetype r = row - sheet.cells.begin();
        // The workbook keeps the stored text unchanged: no apostrophe, and line breaks left in.
        EXPECT_EQ(row->value(fio), hostile[i].name);
        EXPECT_EQ(row->value(note), hostile[i].note);
        // Both texts are string cells, not number cells.
        EXPECT_FALSE(sheet.isNumber[r][fio]);
        EXPECT_FALSE(sheet.isNumber[r][note]);
    }
}

// The .sav read by PSPP holds every value of the XLSX export of the same rows; absent values are
// system-missing (never 0); the labels, value labels and measurement levels are as written. Runs
// under C and, as core_groupwork_ru, under ru_RU.UTF-8 (PSPP's own decimal sign follows it).
TEST_F(ResearchExportTest, SavReadByPsppHoldsTheXlsxValuesWithLabels)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pspp")).isEmpty())
        GTEST_SKIP() << "pspp is not installed";
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    QString error;
    const QString xlsx = dir.filePath(QStringLiteral("класс.xlsx"));
    // The XLSX and the .sav are written from the same rows, so they can be compared cell by cell.
    ASSERT_TRUE(writeResearchFile(xlsx, TResearchFormat::Xlsx, rows, texts, &error)) << qPrintable(error);
    const QString sav = dir.filePath(QStringLiteral("класс.sav"));
    ASSERT_TRUE(writeResearchFile(sav, TResearchFormat::Sav, rows, texts, &error)) << qPrintable(error);
    EXPECT_EQ(permissionsOf(sav), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const XlsxSheet sheet = readXlsxSheet(xlsx);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);
    // PSPP reads the .sav back into cases, variable descriptions, value labels and valid counts.
    const PsppRead read = readWithPspp(
        dir, sav, {QStringLiteral("right_mean"), QStringLiteral("left_UR"), QStringLiteral("age")});
    ASSERT_TRUE(read.failure.isEmpty()) << qPrintable(read.failure);

    // The same variables in the same order, with the coded reason before the reason's text.
    QStringList names = researchColumnNames();
    // The .sav has one variable the other exports lack, reason_code, placed just before reason.
    names.insert(names.indexOf(QStringLiteral("reason")), QStringLiteral("reason_code"));
    // The header plus one case per test, the same as the workbook's rows.
    ASSERT_EQ(read.cases.size(), sheet.cells.size());
    EXPECT_EQ(read.cases[0], names);
    const QStringList& header = sheet.cells[0];
    int missingNumbers = 0;
    for (int r = 1; r < sheet.cells.size(); ++r) {
        const QStringList& cells = sheet.cells[r];
        // Looks up a .sav value by the workbook column's name in the .sav's own variable order.
        const auto savCell = [&](const QString& name) { return read.cases[r].value(names.indexOf(name)); };
        for (int c = 0; c < header.size(); ++c) {
            const QString& name = header[c];
            const QString mine = savCell(name);
            const QString theirs = cells.value(c);
            SCOPED_TRACE(qPrintable(QStringLiteral("row %1 %2: %3 / %4").arg(r).arg(name, mine, theirs)));
            // Sex is coded as a number: SexMale is 1 and SexFemale is 2. Anything else is blank.
            if (name == u"sex") {
                EXPECT_EQ(mine.trimmed(),
                          theirs == SexMale         ? QStringLiteral("1")
                              : theirs == SexFemale ? QStringLiteral("2")
                                                    : QString());
            } else if (name == u"test_datetime") {
                // The workbook holds days since 1899-12-30. For example, 45737.396… turns into
                // 2025-03-21 09:30:15, which PSPP shows as 03/21/2025 09:30:15. Milliseconds are
                // rounded, so a fraction error in the last bit does not move the second.
                const QDateTime date = QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                                           .addMSecs(qRound64(theirs.toDouble() * 86400000.0));
                EXPECT_EQ(mine, date.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
            } else if (sheet.isNumber[r].value(c)) {
                // Number cells are compared as numbers, because PSPP's display and its decimal
                // sign follow its own format and locale.
                EXPECT_TRUE(sameNumber(mine, theirs));
            } else if (theirs.isEmpty()) {
                // An absent number is system-missing (a blank), never 0; an absent text is blank.
                EXPECT_TRUE(mine.trimmed().isEmpty());
                // Counts blanks in a measured value and in a run count, so the check below shows
                // both kinds of missing value occur.
                if (name == u"right_mean" || name == u"stimuli_shown")
                    ++missingNumbers;
            } else {
                EXPECT_EQ(mine, theirs);
            }
        }
        // Workbook row r holds exported[r-1], so the code is checked against that row's
        // calculation.
        const TSummaryRow& row = exported[r - 1];
        // A calculation not done gives SavNotCalculated. A calculation done but with key 0 gives
        // SavNoConclusion. Anything else leaves the code blank.
        EXPECT_EQ(savCell(QStringLiteral("reason_code")).trimmed(),
                  !row.Calculated              ? QString::number(SavNotCalculated)
                      : row.ConclusionKey == 0 ? QString::number(SavNoConclusion)
                                               : QString());
    }
    EXPECT_GE(missingNumbers, 2); // refused tests and tests stored before the run's counts

    // Labels and measurement levels, whichever language PSPP speaks.
    const QHash<QString, QStringList> levels = {
        {QStringLiteral("Scale"), {QStringLiteral("Scale"), QStringLiteral("Масштаб")}},
        {QStringLiteral("Nominal"), {QStringLiteral("Nominal"), QStringLiteral("Номинальная")}},
        {QStringLiteral("Ordinal"), {QStringLiteral("Ordinal"), QStringLiteral("Порядковая")}},
    };
    // What PSPP must report for one variable. An empty format means the format is not checked.
    struct Described {
        const char* name;
        QString label;
        QString level;
        QString format;
    };
    // clang-format off
    const QList<Described> described = {
        {"right_mean",     QStringLiteral("Правая рука: среднее время реакции, мс"), QStringLiteral("Scale"),   QStringLiteral("F8.2")},
        {"left_bin140",    QStringLiteral("Левая рука: реакций от 121 до 140 мс"),   QStringLiteral("Scale"),   QStringLiteral("F4.0")},
        {"sex",            QStringLiteral("Пол"),                                    QStringLiteral("Nominal"), QStringLiteral("F1.0")},
        {"conclusion_key", QStringLiteral("Устойчивость реакции"),                   QStringLiteral("Ordinal"), QStringLiteral("F1.0")},
        {"test_datetime",  QStringLiteral("Дата и время тестирования"),              QStringLiteral("Scale"),   QStringLiteral("DATETIME20.0")},
        {"fio",            QStringLiteral("Ф.И.О."),                                 QStringLiteral("Nominal"), QString()},
        {"reason_code",    QStringLiteral("Почему нет значений или заключения"),     QStringLiteral("Nominal"), QStringLiteral("F1.0")},
    };
    // clang-format on
    for (const Described& d : described) {
        // read.variables maps a variable name to its description row. Index 2 is the label, 3 the
        // measurement level and 7 the format.
        const QStringList row = read.variables.value(QString::fromLatin1(d.name));
        // Fewer than eight fields would make the indexed reads below run out of range.
        ASSERT_GE(row.size(), 8) << d.name;
        EXPECT_EQ(row[2], d.label) << d.name;
        EXPECT_TRUE(levels.value(d.level).contains(row[3])) << d.name << ' ' << qPrintable(row[3]);
        if (!d.format.isEmpty()) {
            EXPECT_EQ(row[7], d.format) << d.name;
        }
    }
    // PSPP reports one description per variable, the same count as the names with reason_code
    // added.
    EXPECT_EQ(read.variables.size(), names.size());
    // Value labels are matched as triples of the variable's label, the value and the value's
    // label.
    const auto labelled = [&](const QString& variable, const QString& value, const QString& label) {
        return read.valueLabels.contains(QStringList{variable, value, label});
    };
    EXPECT_TRUE(labelled(QStringLiteral("Пол"), QStringLiteral("1"), QStringLiteral("мужской")));
    EXPECT_TRUE(labelled(QStringLiteral("Пол"), QStringLiteral("2"), QStringLiteral("женский")));
    // Conclusion keys 1 to 5 each carry conclusionLevelText as their value label.
    for (int key = 1; key <= 5; ++key)
        EXPECT_TRUE(labelled(QStringLiteral("Устойчивость реакции"), QString::number(key), conclusionLevelText(key)))
            << key;
    EXPECT_TRUE(labelled(QStringLiteral("Почему нет значений или заключения"), QStringLiteral("1"),
                         QStringLiteral("Расчёт не выполнен")));
    EXPECT_EQ(conclusionLevelText(1), QStringLiteral("очень низкая"));
    EXPECT_EQ(conclusionLevelText(5), QStringLiteral("очень высокая"));

    // Every value counted as a number: N is the number of filled cells, under any locale.
    const int mean = header.indexOf(QStringLiteral("right_mean"));
    // Counts the tests that have a right mean in the workbook.
    int filled = 0;
    for (int r = 1; r < sheet.cells.size(); ++r)
        filled += sheet.cells[r].value(mean).isEmpty() ? 0 : 1;
    EXPECT_GT(filled, 0);
    // PSPP's valid N for that label must equal the count. A missing entry gives -1 and fails.
    EXPECT_EQ(read.validN.value(QStringLiteral("Правая рука: среднее время реакции, мс"), -1), filled);
}

// A table of any kind: kinds follow the values, labels are cut at a character, names SPSS would
// refuse are refused before anything is written.
TEST(SavFile, KindsLabelsAndNames)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pspp")).isEmpty())
        GTEST_SKIP() << "pspp is not installed";
    QTemporaryDir dir;
    // One letter takes 2 bytes, so 100 of them are 200 bytes of UTF-8. The variable label below is
    // twice that, 400 bytes.
    const QString longLabel = QString(100, QChar(0x0416)); // "Ж": 200 bytes of UTF-8
    SavTable table;
    // Each variable gives a name, a label, a measure, a width, decimals, and value labels. n
    // labels the value 1 with a 200-byte text.
    table.Variables = {
        {QStringLiteral("n"), longLabel + longLabel, SavMeasure::Scale, 8, 2, {{1, longLabel}}},
        {QStringLiteral("mixed"), QStringLiteral("Числа и текст"), SavMeasure::Scale, 8, 0, {}},
        {QStringLiteral("d"), QStringLiteral("Дата"), SavMeasure::Scale, 20, 0, {}},
        {QStringLiteral("empty"), QStringLiteral("Пусто"), SavMeasure::Scale, 8, 0, {}},
    };
    const QDateTime moment(QDate(2025, 3, 21), QTime(9, 30, 15));
    // A numeric NaN, a null date and an empty value are all absent. The "mixed" column holds both
    // a number and a text, so its kind has to come from the values.
    const QVector<QVector<TResearchValue>> rows = {
        {1.5, static_cast<qint64>(7), moment, {}},
        {std::nan(""), QStringLiteral("семь"), QDateTime(), {}},
        {{}, {}, {}, {}},
    };
    // Rows are supplied through a callback by index. It captures rows by reference, and rows
    // outlives the write.
    table.RowCount = rows.size();
    table.Row = [&rows](qint64 r) { return rows[r]; };
    const QString path = dir.filePath(QStringLiteral("table.sav"));
    QString error;
    // A problem is reported through error, and a false return stops the test.
    ASSERT_TRUE(writeSavFile(path, table, &error)) << qPrintable(error);
    const PsppRead read = readWithPspp(dir, path, {QStringLiteral("n")});
    ASSERT_TRUE(read.failure.isEmpty()) << qPrintable(read.failure);
    // clang-format off
    const QList<QStringList> cases = {
        {"n",    "mixed", "d",                   "empty"},
        {"1.5",  "7",     "03/21/2025 09:30:15", " "},
        {" ",    "семь",  " ",                   " "},
        {" ",    "",      " ",                   " "},
    };
    // clang-format on
    ASSERT_EQ(read.cases.size(), cases.size());
    for (int r = 0; r < cases.size(); ++r)
        for (int c = 0; c < cases[r].size(); ++c)
            EXPECT_EQ(read.cases[r].value(c).trimmed(), cases[r][c].trimmed()) << r << ' ' << c;
    // Only 1.5 counts as valid in n. NaN and the empty value become system-missing.
    EXPECT_EQ(read.validN.value(read.variables.value(QStringLiteral("n")).value(2)), 1);
    // Labels cut at the limits (255 and 120 bytes), never inside a letter.
    EXPECT_EQ(read.variables.value(QStringLiteral("n")).value(2), QString(127, QChar(0x0416)));
    // The value as its format shows it, with PSPP's own decimal sign (a comma under ru_RU).
    const QString cutLabel(60, QChar(0x0416));
    // The value label is cut at 120 bytes, which is 60 letters. The value 1 shows through the F8.2
    // format as "1.00" or "1,00".
    EXPECT_TRUE(
        read.valueLabels.contains(QStringList{QString(127, QChar(0x0416)), QStringLiteral("1.00"), cutLabel})
        || read.valueLabels.contains(QStringList{QString(127, QChar(0x0416)), QStringLiteral("1,00"), cutLabel}))
        << qPrintable(read.valueLabels.value(0).join(u'|'));
    // savDateTime counts seconds from 1582-10-14 00:00, so that moment is 0.
    EXPECT_EQ(savDateTime(QDateTime(QDate(1582, 10, 14), QTime(0, 0))), 0.0);
    EXPECT_EQ(savDateTime(moment), 13961928615.0); // (2025-03-21 09:30:15 − 1582-10-14) in seconds

    // clang-format off
    const QList<std::pair<QStringList, bool>> names = {
        {{"user_id", "group", "right_dT", "right_T"}, true},
        {{"1x"},                                       false},
        {{"a b"},                                      false},
        {{"имя"},                                      false},
        {{"ALL"},                                      false},
        {{"right_n", "Right_N"},                       false},
        {{QString(65, u'x')},                          false},
    };
    // clang-format on
    for (const auto& [list, valid] : names) {
        // Each list becomes a table of numeric variables that differ only in their names.
        SavTable named;
        for (const QString& name : list)
            named.Variables.append({name, QString(), SavMeasure::Scale, 8, 0, {}});
        // savTableProblem returns an empty text exactly when the names are accepted. The rejected
        // lists have a leading digit, a space, a Cyrillic name, the reserved word ALL, two names
        // equal apart from case, and 65 characters.
        EXPECT_EQ(savTableProblem(named).isEmpty(), valid) << qPrintable(list.join(u' '));
        if (!valid) {
            const QString refused = dir.filePath(QStringLiteral("refused.sav"));
            // Refused names fail the write before anything is written, so no file appears under
            // that name.
            EXPECT_FALSE(writeSavFile(refused, named, &error));
            EXPECT_FALSE(QFileInfo::exists(refused));
        }
    }
}

// researchCsvText turns any line break, including \r\n, \r and U+2028, into a space. A text that
// starts with =, +, -, @ or a tab, even after leading whitespace, gets an apostrophe in front.
// "\rx" becomes "' x". A sign that comes later, as in "Анна-Мария" or "e=mc2", is left alone.
// Empty stays empty.
TEST(ResearchCsvText, OneLineAndNoFormula)
{
    // clang-format off
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Иванов Иван"),          QStringLiteral("Иванов Иван")},
        {QStringLiteral("первый\nвторой"),        QStringLiteral("первый второй")},
        {QStringLiteral("a\r\nb\rc\u2028d"),      QStringLiteral("a b c d")},
        {QStringLiteral("=1+1"),                 QStringLiteral("'=1+1")},
        {QStringLiteral("+79000000000"),         QStringLiteral("'+79000000000")},
        {QStringLiteral("-5"),                   QStringLiteral("'-5")},
        {QStringLiteral("@cmd"),                 QStringLiteral("'@cmd")},
        {QStringLiteral("\tx"),                  QStringLiteral("'\tx")},
        {QStringLiteral("\rx"),                  QStringLiteral("' x")},
        {QStringLiteral(" \n=x"),                QStringLiteral("'  =x")},
        {QStringLiteral("Анна-Мария"),           QStringLiteral("Анна-Мария")},
        {QStringLiteral("e=mc2"),                QStringLiteral("e=mc2")},
        {QString(),                              QString()},
    };
    // clang-format on
    for (const auto& [text, written] : cases)
        EXPECT_EQ(researchCsvText(text), written) << qPrintable(text);
}

TEST_F(ResearchExportTest, XlsxHoldsRealNumbersOfTelvaCalcUnderAFrozenHeader)
{
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    // A Cyrillic file name, as in the CSV test.
    const QString path = dir.filePath(QStringLiteral("класс.xlsx"));
    QString error;
    ASSERT_TRUE(writeResearchFile(path, TResearchFormat::Xlsx, rows, texts, &error)) << qPrintable(error);
    EXPECT_EQ(permissionsOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const XlsxSheet sheet = readXlsxSheet(path);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);

    // The workbook keeps 16 significant digits: a value may differ from the shortest
    // round-trip text in the last bit only.
    expectValuesOfTelvaCalc(sheet.cells, [](const QString& mine, const QString& theirs) {
        // Both texts must parse as numbers. The difference may be at most 4 epsilon relative to
        // telva-calc's value. For example, 286.4 allows about 2.5e-13, which covers a last-bit
        // difference after 16 digits.
        bool a = false, b = false;
        const double x = mine.toDouble(&a);
        const double y = theirs.toDouble(&b);
        return a && b && std::abs(x - y) <= 4 * std::numeric_limits<double>::epsilon() * std::abs(y);
    });

    const QStringList& header = sheet.cells[0];
    for (int r = 1; r < sheet.cells.size(); ++r) {
        // Each of these columns must be a real number cell wherever it is filled, including the
        // date and the run counts.
        for (const QString& name :
             {QStringLiteral("user_id"), QStringLiteral("right_mean"), QStringLiteral("left_bin280"),
              QStringLiteral("test_datetime"), QStringLiteral("stimuli_shown"), QStringLiteral("left_premature"),
              QStringLiteral("display_ms")}) {
            const int c = header.indexOf(name);
            // Empty cells are skipped: a refused or older test may leave them blank.
            if (!sheet.cells[r].value(c).isEmpty()) {
                EXPECT_TRUE(sheet.isNumber[r][c]) << "row " << r << ' ' << qPrintable(name);
            }
        }
        // Names and reaction strings are string cells, even when they look numeric.
        for (const QString& name : {QStringLiteral("fio"), QStringLiteral("right_hand")})
            EXPECT_FALSE(sheet.isNumber[r][header.indexOf(name)]);
    }
    // The date is a spreadsheet date (days since 1899-12-30) shown with date and time.
    const int dateColumn = header.indexOf(QStringLiteral("test_datetime"));
    // The serial for row 1 decodes the same way as in the .sav test and gives the first test's
    // stored moment.
    const double serial = sheet.cells[1][dateColumn].toDouble();
    const QDateTime date = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qRound64(serial * 86400000.0));
    EXPECT_EQ(date, QDateTime(QDate(2025, 3, 21), QTime(9, 30, 15)));
    // A non-zero style index on the date cell applies the date-and-time number format found in the
    // styles.
    EXPECT_NE(sheet.style[1][dateColumn], 0);
    EXPECT_TRUE(sheet.stylesXml.contains(QStringLiteral("formatCode=\"yyyy-mm-dd hh:mm:ss\"")));
    // A bold header row frozen at the top, a filter on it, and widths fitted to the contents.
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("ySplit=\"1\""))) << qPrintable(sheet.sheetXml.left(600));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("state=\"frozen\"")));
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("<autoFilter")));
    // The header cell carries a style, and the styles include a bold font.
    EXPECT_NE(sheet.style[0][0], 0);
    EXPECT_TRUE(sheet.stylesXml.contains(QStringLiteral("<b/>")));
    // At least ten <col> elements set column widths.
    EXPECT_GE(sheet.sheetXml.count(QStringLiteral("<col ")), 10);
}

TEST_F(ResearchExportTest, TestersWithoutTestsHaveNoRowAndFailedWritesLeaveNothing)
{
    // Only the eight rows with a test are exported. The summary has one more row, for a tester
    // without a test.
    EXPECT_EQ(researchRowCount(rows), 8);
    EXPECT_EQ(rows.size(), 9); // Сидоров has no test
    // The folder does not exist, so the write must fail with a Russian message that names the
    // file.
    const QString missing = dir.filePath(QStringLiteral("нет/такой/папки/класс.csv"));
    QString error;
    EXPECT_FALSE(writeResearchFile(missing, TResearchFormat::Csv, rows, texts, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл «"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("класс.csv")));

    // Replacing a file: the old content stays until the new one is complete.
    const QString path = dir.filePath(QStringLiteral("класс.xlsx"));
    // A three-byte file stands in the export's place before the write.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(writeResearchFile(path, TResearchFormat::Xlsx, rows, texts, &error)) << qPrintable(error);
    QFile replaced(path);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    // The replaced file starts with the zip signature "PK", so the old content is gone.
    EXPECT_TRUE(replaced.read(2) == "PK"); // a zip
    // No file whose name contains ".класс" is left behind in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".класс")).size(), 0);
}

// A cancel stops the export before its next row: the file of that name stays as it was and no
// temporary file is left; an export that runs through counts every row as done.
TEST_F(ResearchExportTest, CancelledExportLeavesNoPartialFile)
{
    // The same cancel-and-complete sequence runs for every format, each in its own folder, so the
    // file counts are exact.
    for (const TResearchFormat format :
         {TResearchFormat::Xlsx, TResearchFormat::Csv, TResearchFormat::ExcelCsv, TResearchFormat::Sav}) {
        SCOPED_TRACE(static_cast<int>(format));
        const QDir folder(dir.filePath(QStringLiteral("cancel-%1").arg(static_cast<int>(format))));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        // withResearchSuffix adds the format's suffix to the bare name.
        const QString path = folder.filePath(withResearchSuffix(QStringLiteral("класс"), format));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        JobContext cancelled;
        // The job is cancelled before the write starts, so the export must throw JobCancelled
        // before its first row.
        cancelled.cancel();
        QString error;
        EXPECT_THROW(writeResearchFile(path, format, rows, texts, &error, &cancelled), JobCancelled);
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The old content is still there and it is the folder's only file.
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 1)
            << qPrintable(folder.entryList(QDir::Files | QDir::Hidden).join(u' '));

        // A fresh job runs the export to the end. Its progress must report every row done and a
        // total above zero.
        JobContext job;
        ASSERT_TRUE(writeResearchFile(path, format, rows, texts, &error, &job)) << qPrintable(error);
        const JobContext::Progress progress = job.progress();
        EXPECT_GT(progress.total, 0);
        EXPECT_EQ(progress.done, progress.total);
        // Only the replaced file remains.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(ResearchFormat, TypedSuffixThenFilterChooseTheFormat)
{
    // The filters come in this order: XLSX, comma CSV, Excel CSV, .sav.
    const QString xlsx = researchFilters()[0].Filter;
    const QString csv = researchFilters()[1].Filter;
    const QString excel = researchFilters()[2].Filter;
    const QString sav = researchFilters()[3].Filter;
    EXPECT_EQ(excel, QStringLiteral("CSV для Excel (*.csv)"));
    // The comma CSV says how PSPP reads it under a Russian locale; the .sav is the next choice.
    EXPECT_TRUE(csv.contains(QStringLiteral("SET DECIMAL=DOT."))) << qPrintable(csv);
    // The comma CSV's filter text ends with the usual pattern, so a file dialog can match it.
    EXPECT_TRUE(csv.endsWith(QStringLiteral(" (*.csv)")));
    EXPECT_EQ(sav, QStringLiteral("SPSS, PSPP, jamovi (*.sav)"));
    struct Case {
        QString filter, file;
        TResearchFormat format;
        QString saved;
    };
    // clang-format off
    const QList<Case> cases = {
        {xlsx,      "/t/сводка.csv",       TResearchFormat::Csv,      "/t/сводка.csv"},
        {csv,       "/t/сводка.xlsx",      TResearchFormat::Xlsx,     "/t/сводка.xlsx"},
        {excel,     "/t/сводка.CSV",       TResearchFormat::ExcelCsv, "/t/сводка.CSV"},
        {csv,       "/t/сводка.csv",       TResearchFormat::Csv,      "/t/сводка.csv"},
        {excel,     "/t/сводка",           TResearchFormat::ExcelCsv, "/t/сводка.csv"},
        {xlsx,      "/t/сводка",           TResearchFormat::Xlsx,     "/t/сводка.xlsx"},
        {QString(), "/t/сводка.csv",       TResearchFormat::Csv,      "/t/сводка.csv"},
        {QString(), "/t/сводка",           TResearchFormat::Xlsx,     "/t/сводка.xlsx"},
        // Another ending keeps the chosen format and gets its suffix: the name says what it is.
        {xlsx,      "/t/сводка.txt",       TResearchFormat::Xlsx,     "/t/сводка.txt.xlsx"},
        {csv,       "/t/Сводка_5.А",       TResearchFormat::Csv,      "/t/Сводка_5.А.csv"},
        {sav,       "/t/сводка",           TResearchFormat::Sav,      "/t/сводка.sav"},
        {xlsx,      "/t/сводка.SAV",       TResearchFormat::Sav,      "/t/сводка.SAV"},
        {sav,       "/t/сводка.csv",       TResearchFormat::Csv,      "/t/сводка.csv"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A typed .csv, .xlsx or .sav in any case decides the format. A .csv keeps the Excel
        // variant only under its own filter and is the comma CSV otherwise. With no known suffix
        // the filter decides, and with no filter it is XLSX. Any other ending keeps the chosen
        // format and gets that format's suffix appended.
        const TResearchFormat format = researchFormatFor(c.filter, c.file);
        EXPECT_EQ(format, c.format) << qPrintable(c.file);
        EXPECT_EQ(withResearchSuffix(c.file, format), c.saved) << qPrintable(c.file);
    }
    // Numbers are written as the shortest text that reads back as the same double, so 0.1+0.2
    // needs 17 digits and 286.4 stays short. NoValue gives an empty text.
    EXPECT_EQ(researchNumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(researchNumberText(286.4), QStringLiteral("286.4"));
    EXPECT_TRUE(researchNumberText(NoValue()).isEmpty());
}

TEST(ResearchText, ConclusionHtmlBecomesPlainParagraphs)
{
    // Tags are dropped and entities decoded, including the numeric ones. Each paragraph and each
    // <br/> becomes one line break. A line break with indentation inside a paragraph becomes a
    // single space. No trailing break is left.
    EXPECT_EQ(
        plainTextOfHtml(QStringLiteral("<p>Устойчивость <b>низкая</b>:\n  УР &lt; 0,9 &amp; &#171;так&#xBB;.</p>\n"
                                       "<p>Второй<br/>абзац</p>")),
        QStringLiteral("Устойчивость низкая: УР < 0,9 & «так».\nВторой\nабзац"));
}
