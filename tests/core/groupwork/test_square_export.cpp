// The export by square read back: a stored test with the run's record gives one row per square
// (CSV parsed as RFC 4180 and by PSPP, XLSX unpacked and read as XML); tests stored without the
// record give none.
#include "GroupFixture.h"

#include "data/GroupTests.h"
#include "data/RunRecord.h"
#include "groupwork/GroupFilter.h"
#include "groupwork/GroupSummary.h"
#include "groupwork/SquareExport.h"
#include "support/SpreadsheetReadBack.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Five squares: the right hand misses 2, both miss 4; a right premature press before 1 and two
// left ones before 3.
RunRecord fiveSquares()
{
    RunRecord record;
    record.Squares = {{1, 0, std::nullopt, 251, 262, SquareFromFrame},
                      {2, 3104, 3104, std::nullopt, 270, SquareFromFrame},
                      {3, 6050, 2946, 243, 255, SquareFromFrame},
                      {4, 9400, 3350, std::nullopt, std::nullopt, SquareFromFrame},
                      {5, 12480, 3080, 301, 290, SquareFromFrame}};
    record.Premature = {{true, -800, 1}, {false, 5200, 3}, {false, 5400, 3}};
    return record;
}

// The rows a person expects, cells as CSV text.
const QStringList ExpectedSquares[] = {
    {"1", "0", "", "251", "262", "0", "0", "1", "0"},         {"2", "3104", "3104", "", "270", "1", "0", "0", "0"},
    {"3", "6050", "2946", "243", "255", "0", "0", "0", "2"},  {"4", "9400", "3350", "", "", "1", "1", "0", "0"},
    {"5", "12480", "3080", "301", "290", "0", "0", "0", "0"},
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SquareExportTest : public GroupFixture {
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        TTestData test;
        test.User_ID = kuznetsov;
        test.DateTest = QDateTime(QDate(2026, 4, 2), QTime(11, 15, 30));
        test.Result_RightHand = QStringLiteral("251/243/301");
        test.Result_LeftHand = QStringLiteral("262/255/290");
        test.StimuliShown = 5;
        test.RunRecordText = fiveSquares().toText();
        recorded = Main_DataModule->UpdateTestData(TypeActionInsert, test);
        ASSERT_GT(recorded, 0);
        rows = computeSummary(loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(), TTestsChoice::All));
    }

    QTemporaryDir dir;
    int recorded = -1;
    QVector<TSummaryRow> rows;
};

} // namespace

TEST_F(SquareExportTest, OneRowPerSquareOfEachRecordedTestInCsvAndXlsx)
{
    const QVector<SquareRow> squares = squareRows(rows);
    ASSERT_EQ(squares.size(), 5); // the fixture's tests were stored without the record

    const QString csvPath = dir.filePath(QStringLiteral("квадраты.csv"));
    const QString xlsxPath = dir.filePath(QStringLiteral("квадраты.xlsx"));
    QString error;
    ASSERT_TRUE(writeSquareFile(csvPath, SquareFormat::Csv, squares, &error)) << qPrintable(error);
    ASSERT_TRUE(writeSquareFile(xlsxPath, SquareFormat::Xlsx, squares, &error)) << qPrintable(error);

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
    ASSERT_EQ(csv.size(), 6);
    EXPECT_EQ(csv[0], header);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        const QStringList expected = QStringList{QString::number(recorded), QString::number(kuznetsov),
                                                 QStringLiteral("Кузнецов Олег"), QStringLiteral("5Б"),
                                                 QStringLiteral("2026-04-02 11:15:30")}
            + ExpectedSquares[r - 1];
        EXPECT_EQ(csv[r], expected);
    }

    if (!haveUnzip())
        GTEST_SKIP() << "unzip is not installed";
    const XlsxSheet sheet = readXlsxSheet(xlsxPath);
    ASSERT_TRUE(sheet.read) << qPrintable(sheet.error);
    ASSERT_EQ(sheet.cells.size(), 6);
    EXPECT_EQ(sheet.cells[0], header);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        // Numbers as numbers, an empty cell where a hand missed; the date is a date serial.
        for (int c = 5; c < header.size(); ++c) {
            const QString want = ExpectedSquares[r - 1][c - 5];
            EXPECT_EQ(sheet.cells[r].value(c), want) << qPrintable(header[c]);
            if (!want.isEmpty()) {
                EXPECT_TRUE(sheet.isNumber[r][c]) << qPrintable(header[c]);
            }
        }
        EXPECT_EQ(sheet.cells[r][2], QStringLiteral("Кузнецов Олег"));
        EXPECT_TRUE(sheet.isNumber[r][4]);
    }
}

// PSPP (standing in for SPSS and R's row-by-row readers) sees one case per square with the
// numbers as numbers.
TEST_F(SquareExportTest, PsppReadsOneCasePerSquare)
{
    const QString pspp = QStandardPaths::findExecutable(QStringLiteral("pspp"));
    if (pspp.isEmpty())
        GTEST_SKIP() << "pspp is not installed";
    const QString path = dir.filePath(QStringLiteral("squares.csv"));
    QString error;
    ASSERT_TRUE(writeSquareFile(path, SquareFormat::Csv, squareRows(rows), &error)) << qPrintable(error);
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
    process.setWorkingDirectory(dir.path());
    process.start(pspp, {QStringLiteral("-b"), syntaxFile.fileName()});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().constData();
    const QList<QStringList> cases = parseCsv(contentsOf(dir.filePath(QStringLiteral("cases.csv"))), &error, false);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(cases.size(), 2);
    // Five squares, the right hand's mean over its three answers, its two misses, two early
    // left presses.
    EXPECT_EQ(cases[1].mid(1), (QStringList{"5", "265", "2", "2"})) << qPrintable(cases[1].join(u','));
}
