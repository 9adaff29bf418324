// The export by square read back: a stored test with the run's record gives one row per square
// (CSV parsed as RFC 4180 and by PSPP, XLSX unpacked and read as XML, .sav read by PSPP); tests
// stored without the record give none.
#include "GroupFixture.h"

#include "data/GroupTests.h"
#include "data/RunRecord.h"
#include "groupwork/GroupFilter.h"
#include "groupwork/GroupSummary.h"
#include "groupwork/SquareExport.h"
#include "platform/JobContext.h"
#include "support/SpreadsheetReadBack.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Five squares: the right hand misses 2, both miss 4; a right premature press before 1 and two
// left ones before 3.
RunRecord fiveSquares()
{
    // The five squares below give the nine cells per row listed in ExpectedSquares, in the same
    // order: number, onset, interval, right time, left time. A nullopt becomes an empty cell.
    // Square 1 has no interval. A nullopt time is what makes the hand's miss cell 1, as on squares
    // 2 and 4.
    RunRecord record;
    record.Squares = {{1, 0, std::nullopt, 251, 262, SquareFromFrame},
                      {2, 3104, 3104, std::nullopt, 270, SquareFromFrame},
                      {3, 6050, 2946, 243, 255, SquareFromFrame},
                      {4, 9400, 3350, std::nullopt, std::nullopt, SquareFromFrame},
                      {5, 12480, 3080, 301, 290, SquareFromFrame}};
    // Each premature press is counted in the square named by its last field, and the first field
    // picks the hand. So {true, -800, 1} gives right_premature_before 1 on square 1, and the two
    // false presses before square 3 give left_premature_before 2 on that row.
    record.Premature = {{true, -800, 1}, {false, 5200, 3}, {false, 5400, 3}};
    return record;
}

// The rows a person expects, cells as CSV text.
const QStringList ExpectedSquares[] = {
    {"1", "0", "", "251", "262", "0", "0", "1", "0"},         {"2", "3104", "3104", "", "270", "1", "0", "0", "0"},
    {"3", "6050", "2946", "243", "255", "0", "0", "0", "2"},  {"4", "9400", "3350", "", "", "1", "1", "0", "0"},
    {"5", "12480", "3080", "301", "290", "0", "0", "0", "0"},
};

// An unopenable or missing file reads as an empty array rather than failing. A vanished file would
// then compare unequal to "old" in the cancel test instead of aborting the test.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds one test that carries a run record to GroupFixture's tests. Every TEST_F here works on the
// summary rows of all stored tests.
class SquareExportTest : public GroupFixture {
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        TTestData test;
        test.User_ID = kuznetsov;
        test.DateTest = QDateTime(QDate(2026, 4, 2), QTime(11, 15, 30));
        // The right hand's string holds the three answers of squares 1, 3 and 5, the ones the
        // record does not mark as missed.
        test.Result_RightHand = QStringLiteral("251/243/301");
        test.Result_LeftHand = QStringLiteral("262/255/290");
        // Five stimuli, matching the five squares in the record.
        test.StimuliShown = 5;
        // The record is stored as text on the test. squareRows later reads it back from the loaded
        // summary rows.
        test.RunRecordText = fiveSquares().toText();
        // An insert returns the new test's ID. That ID is expected as test_id on every square row
        // below.
        recorded = Main_DataModule->UpdateTestData(TypeActionInsert, test);
        ASSERT_GT(recorded, 0);
        // Loads every test of every group. Only the test inserted here carries a record, so
        // squareRows yields exactly its five squares.
        rows = computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All));
    }

    // A fresh temporary folder for each test, removed with the fixture.
    QTemporaryDir dir;
    int recorded = -1;
    QVector<TSummaryRow> rows;
};

} // namespace

TEST_F(SquareExportTest, OneRowPerSquareOfEachRecordedTestInCsvAndXlsx)
{
    const QVector<SquareRow> squares = squareRows(rows);
    ASSERT_EQ(squares.size(), 5); // the fixture's tests were stored without the record

    // Cyrillic file names check that writing and reading work with non-ASCII paths.
    const QString csvPath = dir.filePath(QStringLiteral("квадраты.csv"));
    const QString xlsxPath = dir.filePath(QStringLiteral("квадраты.xlsx"));
    QString error;
    ASSERT_TRUE(writeSquareFile(csvPath, SquareFormat::Csv, squares, &error)) << qPrintable(error);
    ASSERT_TRUE(writeSquareFile(xlsxPath, SquareFormat::Xlsx, squares, &error)) << qPrintable(error);

    // The CSV is read back with the test's own RFC 4180 parser. A parse problem is reported
    // through error, which must stay empty.
    const QList<QStringList> csv = parseCsv(contentsOf(csvPath), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const QStringList header{"test_id",
                             "user_id",
                             "fio",
                             "group",
                             "test_datetime",
                             "square",
                             "onset_ms",
                             "interval_ms",
                             "right_ms",
                             "left_ms",
                             "right_miss",
                             "left_miss",
                             "right_premature_before",
                             "left_premature_before"};
    // One header row plus one row per square: 1 + 5.
    ASSERT_EQ(csv.size(), 6);
    EXPECT_EQ(csv[0], header);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        // The first five cells identify the test, the tester, the group and the time, and repeat
        // on every square's row. The square's own nine cells follow. The date is written as
        // yyyy-MM-dd HH:mm:ss.
        const QStringList expected = QStringList{QString::number(recorded), QString::number(kuznetsov),
                                                 QStringLiteral("Кузнецов Олег"), QStringLiteral("5Б"),
                                                 QStringLiteral("2026-04-02 11:15:30")}
            + ExpectedSquares[r - 1];
        EXPECT_EQ(csv[r], expected);
    }

    // The XLSX is read by unpacking it, so without unzip the rest is skipped. The CSV checks above
    // have already run.
    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    const XlsxSheet sheet = readXlsxSheet(xlsxPath);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);
    // The sheet holds the same six rows and the same header as the CSV.
    ASSERT_EQ(sheet.cells.size(), 6);
    EXPECT_EQ(sheet.cells[0], header);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        // Numbers as numbers, an empty cell where a hand missed; the date is a date serial.
        for (int c = 5; c < header.size(); ++c) {
            // Columns 5 onwards are the square's cells, so c - 5 indexes ExpectedSquares. For
            // example, c = 10 (right_miss) reads index 5.
            const QString want = ExpectedSquares[r - 1][c - 5];
            // value(c) gives an empty string for an absent cell, so a missed hand's empty cell
            // matches "".
            EXPECT_EQ(sheet.cells[r].value(c), want) << qPrintable(header[c]);
            if (!want.isEmpty()) {
                EXPECT_TRUE(sheet.isNumber[r][c]) << qPrintable(header[c]);
            }
        }
        EXPECT_EQ(sheet.cells[r][2], QStringLiteral("Кузнецов Олег"));
        // Column 4 (test_datetime) is stored as a number, the date serial, so only its type is
        // checked, not its text.
        EXPECT_TRUE(sheet.isNumber[r][4]);
    }
}

// PSPP (standing in for SPSS and R's row-by-row readers) sees one case per square with the
// numbers as numbers.
TEST_F(SquareExportTest, PsppReadsOneCasePerSquare)
{
    // findExecutable returns an empty string when pspp is not on the PATH.
    const QString pspp = QStandardPaths::findExecutable(QStringLiteral("pspp"));
    if (pspp.isEmpty())
        GTEST_SKIP() << "pspp is not installed";
    const QString path = dir.filePath(QStringLiteral("squares.csv"));
    QString error;
    ASSERT_TRUE(writeSquareFile(path, SquareFormat::Csv, squareRows(rows), &error)) << qPrintable(error);
    // GET DATA reads the CSV from its second line and takes the variables by position. The names
    // right_prem and left_prem may therefore differ from the header. AGGREGATE folds the squares
    // into one case per test_id. Here the right mean is (251 + 243 + 301) / 3 = 265, right_miss
    // sums to 2 (squares 2 and 4), and left_prem sums to 2 (square 3).
    const QString syntax =
        QStringLiteral(
            "SET DECIMAL=DOT.\n"
            "GET DATA /TYPE=TXT /FILE='%1' /ENCODING='UTF-8' /ARRANGEMENT=DELIMITED\n"
            "  /FIRSTCASE=2 /DELIMITERS=\",\" /QUALIFIER='\"'\n"
            "  /VARIABLES=test_id F8 user_id F8 fio A200 group A50 test_datetime A19 square F4 onset_ms F10\n"
            "   interval_ms F10 right_ms F6 left_ms F6 right_miss F1 left_miss F1 right_prem F4 left_prem F4.\n"
            "AGGREGATE /OUTFILE=* /BREAK=test_id /n=N /right_mean=MEAN(right_ms) /misses=SUM(right_miss)\n"
            "  /early=SUM(left_prem).\n"
            "SAVE TRANSLATE /OUTFILE='%2' /TYPE=CSV /FIELDNAMES /REPLACE /TEXTOPTIONS DELIMITER=','.\n")
            .arg(path, dir.filePath(QStringLiteral("cases.csv")));
    QFile syntaxFile(dir.filePath(QStringLiteral("read.sps")));
    ASSERT_TRUE(syntaxFile.open(QIODevice::WriteOnly));
    syntaxFile.write(syntax.toUtf8());
    syntaxFile.close();
    QProcess process;
    // Runs PSPP in the temporary folder so nothing lands in the current directory.
    process.setWorkingDirectory(dir.path());
    process.start(pspp, {QStringLiteral("-b"), syntaxFile.fileName()});
    // Waits up to two minutes for the batch run.
    ASSERT_TRUE(process.waitForFinished(120000));
    // On failure, PSPP's output is printed to explain the exit code.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().constData();
    const QList<QStringList> cases = parseCsv(contentsOf(dir.filePath(QStringLiteral("cases.csv"))), &error, false);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // The header plus one aggregated case, since all five squares share one test_id.
    ASSERT_EQ(cases.size(), 2);
    // Five squares, the right hand's mean over its three answers, its two misses, two early
    // left presses.
    EXPECT_EQ(cases[1].mid(1), (QStringList{"5", "265", "2", "2"})) << qPrintable(cases[1].join(u','));
}

// The .sav read by PSPP holds every value of the CSV (and so of the XLSX) square by square; a
// miss's time and the first square's interval are system-missing, never 0; the labels, value
// labels and measurement levels are as written. Runs under C and, as core_groupwork_ru, under
// ru_RU.UTF-8.
TEST_F(SquareExportTest, SavReadByPsppHoldsTheCsvValuesWithLabels)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pspp")).isEmpty())
        GTEST_SKIP() << "pspp is not installed";
    const QVector<SquareRow> squares = squareRows(rows);
    QString error;
    const QString csvPath = dir.filePath(QStringLiteral("квадраты.csv"));
    ASSERT_TRUE(writeSquareFile(csvPath, SquareFormat::Csv, squares, &error)) << qPrintable(error);
    const QString sav = dir.filePath(QStringLiteral("квадраты.sav"));
    // The CSV and the .sav are written from the same rows, so the CSV serves as the reference for
    // every value PSPP reads from the .sav.
    ASSERT_TRUE(writeSquareFile(sav, SquareFormat::Sav, squares, &error)) << qPrintable(error);
    const QList<QStringList> csv = parseCsv(contentsOf(csvPath), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const PsppRead read = readWithPspp(
        dir, sav, {QStringLiteral("right_ms"), QStringLiteral("left_ms"), QStringLiteral("interval_ms")});
    ASSERT_TRUE(read.failure.isEmpty()) << qPrintable(read.failure);

    // One case per CSV row, and the first row of PSPP's output carries the same variable names as
    // the CSV header.
    ASSERT_EQ(read.cases.size(), csv.size());
    EXPECT_EQ(read.cases[0], csv[0]);
    const QStringList& header = csv[0];
    int missing = 0;
    for (int r = 1; r < csv.size(); ++r) {
        for (int c = 0; c < header.size(); ++c) {
            const QString mine = read.cases[r].value(c);
            const QString theirs = csv[r].value(c);
            SCOPED_TRACE(qPrintable(QStringLiteral("row %1 %2: %3 / %4").arg(r).arg(header[c], mine, theirs)));
            // PSPP prints the datetime as MM/dd/yyyy HH:mm:ss. For example, "2026-04-02 11:15:30"
            // in the CSV must read as "04/02/2026 11:15:30".
            if (header[c] == u"test_datetime") {
                EXPECT_EQ(mine,
                          QDateTime::fromString(theirs, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              .toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
            } else if (header[c] == u"fio" || header[c] == u"group") {
                // Text variables must come back unchanged, including Cyrillic.
                EXPECT_EQ(mine, theirs);
            } else if (theirs.isEmpty()) {
                // An empty CSV cell must be system-missing in the .sav, which PSPP prints as blank
                // or spaces, not as 0.
                EXPECT_TRUE(mine.trimmed().isEmpty()); // system-missing
                ++missing;
            } else {
                // Other cells are compared with sameNumber rather than as text.
                EXPECT_TRUE(sameNumber(mine, theirs));
            }
        }
    }
    EXPECT_EQ(missing, 4); // the first interval, two right misses, one left miss

    // Valid N counts the answers only: a miss is not a 0 ms answer.
    EXPECT_EQ(read.validN.value(QStringLiteral("Правая рука: время реакции, мс"), -1), 3);
    // The left hand misses only square 4, so 4 of its 5 squares are valid answers. The right hand
    // misses two, leaving 3.
    EXPECT_EQ(read.validN.value(QStringLiteral("Левая рука: время реакции, мс"), -1), 4);

    // The measurement level is accepted in English or Russian, because PSPP's output follows the
    // locale the test runs under.
    const QHash<QString, QStringList> levels = {
        {QStringLiteral("Scale"), {QStringLiteral("Scale"), QStringLiteral("Масштаб")}},
        {QStringLiteral("Nominal"), {QStringLiteral("Nominal"), QStringLiteral("Номинальная")}},
    };
    struct Described {
        const char* name;
        QString label;
        QString level;
        QString format;
    };
    // clang-format off
    const QList<Described> described = {
        {"test_id",       QStringLiteral("Номер тестирования"),             QStringLiteral("Nominal"), QStringLiteral("F8.0")},
        {"fio",           QStringLiteral("Ф.И.О."),                         QStringLiteral("Nominal"), QString()},
        {"test_datetime", QStringLiteral("Дата и время тестирования"),      QStringLiteral("Scale"),   QStringLiteral("DATETIME20.0")},
        {"right_ms",      QStringLiteral("Правая рука: время реакции, мс"), QStringLiteral("Scale"),   QStringLiteral("F5.0")},
        {"left_ms",       QStringLiteral("Левая рука: время реакции, мс"),  QStringLiteral("Scale"),   QStringLiteral("F5.0")},
        {"right_miss",    QStringLiteral("Правая рука: пропуск"),           QStringLiteral("Nominal"), QStringLiteral("F1.0")},
        {"left_miss",     QStringLiteral("Левая рука: пропуск"),            QStringLiteral("Nominal"), QStringLiteral("F1.0")},
    };
    // clang-format on
    for (const Described& d : described) {
        // Each variable's row is looked up by name. Column 2 is its label, 3 its level and 7 its
        // print format, so at least eight columns are required.
        const QStringList row = read.variables.value(QString::fromLatin1(d.name));
        ASSERT_GE(row.size(), 8) << d.name;
        EXPECT_EQ(row[2], d.label) << d.name;
        EXPECT_TRUE(levels.value(d.level).contains(row[3])) << d.name << ' ' << qPrintable(row[3]);
        // fio has no fixed format in the table, so only its label and level are checked.
        if (!d.format.isEmpty()) {
            EXPECT_EQ(row[7], d.format) << d.name;
        }
    }
    // The .sav declares exactly one variable per CSV column.
    EXPECT_EQ(read.variables.size(), header.size());
    // Value labels are keyed by the variable's label. On both miss variables, 0 means an answer
    // and 1 a miss.
    for (const QString& variable : {QStringLiteral("Правая рука: пропуск"), QStringLiteral("Левая рука: пропуск")}) {
        EXPECT_TRUE(read.valueLabels.contains(QStringList{variable, QStringLiteral("0"), QStringLiteral("ответ")}))
            << qPrintable(variable);
        EXPECT_TRUE(read.valueLabels.contains(QStringList{variable, QStringLiteral("1"), QStringLiteral("пропуск")}))
            << qPrintable(variable);
    }
}

// A cancelled export by square leaves the file of that name as it was and no temporary file, in
// every format.
TEST_F(SquareExportTest, CancelledExportLeavesNoPartialFile)
{
    const QVector<SquareRow> squares = squareRows(rows);
    // Cancellation is checked for each of the three formats.
    for (const SquareFormat format : {SquareFormat::Xlsx, SquareFormat::Csv, SquareFormat::Sav}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Each format gets its own folder, so the file listing below sees only that format's
        // files.
        const QDir folder(dir.filePath(QStringLiteral("cancel-%1").arg(static_cast<int>(format))));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        const QString path = folder.filePath(withSquareSuffix(QStringLiteral("квадраты"), format));
        QFile old(path);
        // A file already holding "old" stands where the export would go.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        JobContext cancelled;
        // The job is cancelled before the write starts, so writeSquareFile must throw JobCancelled
        // rather than return.
        cancelled.cancel();
        QString error;
        EXPECT_THROW(writeSquareFile(path, format, squares, &error, &cancelled), JobCancelled);
        EXPECT_EQ(contentsOf(path), QByteArray("old"));
        // QDir::Hidden also lists dot-files, so a hidden temporary left next to the target would
        // fail this check.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    }
}

// A square choice keeps the export by square; a typed ".xlsx", ".csv" or ".sav" chooses its
// format, another ending gets the chosen format's suffix.
TEST(SquareFormat, TypedSuffixThenFilterChooseTheFormat)
{
    // Index 0 is the XLSX choice, 1 the CSV choice and 2 the .sav choice, as the cases below show:
    // an untyped suffix under filter 0 gives Xlsx and under filter 2 gives Sav.
    const QStringList filters = squareFilterTexts();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[2], QStringLiteral("По квадратам: SPSS, PSPP, jamovi (*.sav)"));
    // A filter text without the "По квадратам: " prefix is not a square choice, so no format is
    // chosen even for a typed .sav.
    EXPECT_FALSE(squareFormatFor(QStringLiteral("SPSS, PSPP, jamovi (*.sav)"), QStringLiteral("/t/к.sav")));
    struct Case {
        int filter;
        QString file;
        SquareFormat format;
        QString saved;
    };
    // clang-format off
    const QList<Case> cases = {
        {2, "/t/квадраты",      SquareFormat::Sav,  "/t/квадраты.sav"},
        {0, "/t/квадраты.sav",  SquareFormat::Sav,  "/t/квадраты.sav"},
        {1, "/t/квадраты.SAV",  SquareFormat::Sav,  "/t/квадраты.SAV"},
        {2, "/t/квадраты.csv",  SquareFormat::Csv,  "/t/квадраты.csv"},
        {2, "/t/квадраты.xlsx", SquareFormat::Xlsx, "/t/квадраты.xlsx"},
        {0, "/t/квадраты",      SquareFormat::Xlsx, "/t/квадраты.xlsx"},
        {2, "/t/квадраты.txt",  SquareFormat::Sav,  "/t/квадраты.txt.sav"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A typed suffix wins over the filter in any case, and is kept as typed, as ".SAV" under
        // filter 1 shows. An unknown ending such as ".txt" keeps the filter's format and gets its
        // suffix appended, giving "квадраты.txt.sav".
        const std::optional<SquareFormat> format = squareFormatFor(filters[c.filter], c.file);
        ASSERT_TRUE(format) << qPrintable(c.file);
        EXPECT_EQ(*format, c.format) << qPrintable(c.file);
        EXPECT_EQ(withSquareSuffix(c.file, *format), c.saved) << qPrintable(c.file);
    }
}
