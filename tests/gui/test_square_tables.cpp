// A test with the run's record of each square, rendered into the conclusion and exported: every
// answer stands under its square's number and a miss is "—" there, read back from the PDF by
// position and from RTF and HTML by cell; the course of the test follows the reaction tables. A
// test stored without the record is laid out as it always was.
#include "data/RunRecord.h"
#include "results/ChartData.h"
#include "results/ChartPainter.h"
#include "results/ConclusionDocument.h"
#include "results/DocumentExport.h"
#include "results/PictureFolder.h"
#include "results/TestResult.h"
#include "support/FakeReferenceData.h"
#include "support/RecordingReporter.h"
#include "support/gui/ExportReadBack.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

namespace {

constexpr int Squares = 20;
const int Missed[] = {7, 14}; // by both hands

bool missed(int k)
{
    return k == Missed[0] || k == Missed[1];
}

// Right hand 230 + 3k ms, left 240 + 3k ms, squares 7 and 14 without an answer; one press on the
// black screen before square 10.
TTestData recordedTest()
{
    RunRecord record;
    QStringList right, left;
    for (int k = 1; k <= Squares; ++k) {
        RecordedSquare square{k,
                              (k - 1) * 3000LL,
                              k == 1 ? std::nullopt : std::optional<qint64>(3000),
                              std::nullopt,
                              std::nullopt,
                              SquareFromFrame};
        if (!missed(k)) {
            square.RightMs = 230 + 3 * k;
            square.LeftMs = 240 + 3 * k;
            right << QString::number(*square.RightMs);
            left << QString::number(*square.LeftMs);
        }
        record.Squares.append(square);
    }
    record.Premature.append({true, 26000, 10});
    TTestData test;
    test.Test_ID = 7;
    test.DateTest = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    test.Result_RightHand = right.join(u'/');
    test.Result_LeftHand = left.join(u'/');
    test.StimuliShown = Squares;
    test.Misses_RightHand = test.Misses_LeftHand = 2;
    test.Anticipations_RightHand = 1;
    test.Anticipations_LeftHand = 0;
    test.RunRecordText = record.toText();
    return test;
}

struct Rendered {
    QTemporaryDir dir;
    TPictureFolder pictures;
    QTextDocument document;
    QString html;
};

void render(Rendered& r, const TTestData& test)
{
    FakeReferenceData data;
    QString error;
    QVERIFY2(data.loadScript(FakeReferenceData::scriptPath(), &error), qPrintable(error));
    TTestResult result;
    QVERIFY(result.DoCalculation(test.Result_RightHand, test.Result_LeftHand));
    THistogramCounts left{}, right{};
    std::copy(result.LeftHandDistribTime.begin(), result.LeftHandDistribTime.end(), left.begin());
    std::copy(result.RightHandDistribTime.begin(), result.RightHandDistribTime.end(), right.begin());
    TTestBar bar;
    bar.Test_ID = test.Test_ID;
    bar.Label = QStringLiteral("05.03.2026 14:07:09");
    bar.Selected = true;
    QVERIFY(ChartPainter::writeChartFiles(r.pictures.path(), left, right, {bar}, &error));
    QVERIFY2(ChartPainter::writeCourseFile(r.pictures.path(), test, &error), qPrintable(error));
    TUser user;
    user.Name = QStringLiteral("Смирнов Олег");
    r.html = result.CreateConcusionFile(user, test, r.pictures.path(), true, data, {});
    r.document.setHtml(r.html);
}

// The rendered page with its own picture folder named by a mark: each rendering writes its pictures
// into a private folder named at random, so two renderings of one test differ only there.
QString pageWithoutFolder(const Rendered& r)
{
    QString html = r.html;
    return html.replace(QUrl::fromLocalFile(r.pictures.path()).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                        QStringLiteral("pictures/"));
}

// The cells of the reaction table that follows the n-th "Стимулы" header cell (0: right hand):
// the 20 value cells of its first row.
QStringList firstReactRow(const QStringList& cells, int n)
{
    int seen = -1;
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i] == QStringLiteral("Стимулы") && ++seen == n)
            return cells.mid(i + 22, 20); // the header row (21 cells), the row's label, its cells
    return {};
}

} // namespace

class TestSquareTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void missesStandUnderTheirSquares_data()
    {
        QTest::addColumn<int>("format");
        // clang-format off
        QTest::newRow("rtf") << int(TExportFormat::Rtf);
        QTest::newRow("html") << int(TExportFormat::HtmlWithStyles);
        QTest::newRow("pdf") << int(TExportFormat::Pdf);
        // clang-format on
    }

    void missesStandUnderTheirSquares()
    {
        QFETCH(int, format);
        ScopedRecordingReporter reporter;
        Rendered r;
        render(r, recordedTest());
        QVERIFY(r.document.toPlainText().contains(QStringLiteral("Ход теста")));
        QVERIFY(r.document.toPlainText().contains(
            QStringLiteral("«—» — пропуск, ответа этой рукой не было (квадраты: 7, 14).")));
        // The tables come before the course, the course before the distributions.
        const QString plain = r.document.toPlainText();
        QVERIFY(plain.indexOf(QStringLiteral("Время реакции левой руки")) < plain.indexOf(QStringLiteral("Ход теста")));
        QVERIFY(plain.indexOf(QStringLiteral("Ход теста")) < plain.indexOf(QStringLiteral("Распределение")));

        const auto exportFormat = TExportFormat(format);
        const QString path = withExportSuffix(r.dir.filePath(QStringLiteral("заключение")), exportFormat);
        QString error;
        QVERIFY2(exportDocument(r.document, path, exportFormat, &error, {}), qPrintable(error));
        const QString samples = qEnvironmentVariable("TELVA_EXPORT_SAMPLES");
        if (!samples.isEmpty())
            QVERIFY(exportDocument(r.document,
                                   withExportSuffix(samples + "/course-" + QTest::currentDataTag(), exportFormat),
                                   exportFormat, &error, {}));
        if (exportFormat != TExportFormat::Pdf) {
            const ExportedDocument exported = readExportedDocument(path, exportFormat);
            QVERIFY2(exported.read, qPrintable(exported.error));
            QCOMPARE(exported.pictures, 4);
            for (int hand = 0; hand < 2; ++hand) {
                const QStringList row = firstReactRow(exported.cells, hand);
                QCOMPARE(row.size(), Squares);
                for (int k = 1; k <= Squares; ++k)
                    QCOMPARE(row[k - 1], missed(k) ? QStringLiteral("—") : QString::number((hand ? 240 : 230) + 3 * k));
            }
            return;
        }
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        // In the PDF: each value's centre lies in the column of its square's number.
        const PdfWords pdf = readPdfWords(path);
        QVERIFY(pdf.read);
        for (int hand = 0; hand < 2; ++hand) {
            // The header row of the hand's table: the "Стимулы" word and the numbers to its right.
            int seen = -1;
            qsizetype at = -1;
            for (qsizetype i = 0; i < pdf.words.size(); ++i)
                if (pdf.words[i].text == QStringLiteral("Стимулы") && ++seen == hand) {
                    at = i;
                    break;
                }
            QVERIFY(at >= 0);
            const PdfWord& label = pdf.words[at];
            QMap<int, double> columnX;
            for (qsizetype i = at + 1; i <= at + Squares; ++i)
                columnX[pdf.words[i].text.toInt()] = pdf.words[i].box.center().x();
            QCOMPARE(columnX.size(), Squares);
            const double cell = (columnX[Squares] - columnX[1]) / (Squares - 1);
            // The first row of values: the words right below the header row on the same page.
            QMap<int, QString> byColumn;
            for (const PdfWord& word : pdf.words) {
                const double below = word.box.center().y() - label.box.center().y();
                if (word.page != label.page || below < 6 || below > 24 || word.box.left() < label.box.right())
                    continue;
                for (int k = 1; k <= Squares; ++k)
                    if (std::abs(word.box.center().x() - columnX[k]) < cell / 2)
                        byColumn[k] += word.text;
            }
            for (int k = 1; k <= Squares; ++k)
                QCOMPARE(byColumn.value(k),
                         missed(k) ? QStringLiteral("—") : QString::number((hand ? 240 : 230) + 3 * k));
        }
    }

    // The course picture reads in black and white: nothing but greys on it.
    void courseChartIsDrawnInGreysOnly()
    {
        const std::optional<RunRecord> record = RunRecord::fromText(recordedTest().RunRecordText);
        QVERIFY(record);
        const QImage image = ChartPainter::course(*record);
        QCOMPARE(image.size(), QSize(CoursePictureWidth, CoursePictureHeight));
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
                dark += qGray(pixel) < 128 ? 1 : 0;
            }
        QVERIFY(dark > 2000);
    }

    // Without the record (an earlier version's test, or one whose reactions were changed since),
    // the tables are filled with the answered pairs one after another, as they always were, and
    // there is no course.
    void withoutTheRecordAsBefore_data()
    {
        QTest::addColumn<QString>("recordText");
        // clang-format off
        QTest::newRow("stored before the record") << QString();
        QTest::newRow("reactions changed since") << QStringLiteral(R"({"v":1,"squares":[[0,null,300,310]]})");
        QTest::newRow("damaged record") << QStringLiteral("{\"v\":1,");
        // clang-format on
    }

    void withoutTheRecordAsBefore()
    {
        QFETCH(QString, recordText);
        ScopedRecordingReporter reporter;
        TTestData test = recordedTest();
        test.RunRecordText = recordText;
        Rendered r;
        render(r, test);
        Rendered without;
        TTestData plain = test;
        plain.RunRecordText.clear();
        render(without, plain);
        QVERIFY(r.html.contains(QUrl::fromLocalFile(r.pictures.path()).toString(QUrl::FullyEncoded)));
        QCOMPARE(pageWithoutFolder(r), pageWithoutFolder(without));
        QVERIFY(!r.html.contains(QStringLiteral("Ход теста")));
        QVERIFY(!QFileInfo::exists(r.pictures.path() + CoursePictureName));
        const QStringList row = firstReactRow(documentTableCells(r.document), 0);
        QCOMPARE(row.mid(0, 18), test.Result_RightHand.split(u'/'));
        QCOMPARE(row.mid(18), (QStringList{QString(), QString()}));
    }
};

QTEST_MAIN(TestSquareTables)
#include "test_square_tables.moc"
