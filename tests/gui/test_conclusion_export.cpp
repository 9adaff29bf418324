// The real conclusion document (program templates, calculator, chart pictures) exported in
// every offered format and read back: tester, conclusion text, every measure and the pictures.
#include "results/ChartData.h"
#include "results/ConclusionDocument.h"
#include "results/DocumentExport.h"
#include "results/PictureFolder.h"
#include "results/TestResult.h"
#include "results/gui/ResultCharts.h"
#include "support/FakeReferenceData.h"
#include "support/RecordingReporter.h"
#include "support/gui/ExportReadBack.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QWidget>
#include <QtTest>

namespace {

// Reaction times for the second argument of DoCalculation, one per stimulus and split by slashes;
// the check on the first measures row expects the UR these give.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
// The first argument of DoCalculation, the other hand's times in the same slash-separated form.
const QString OtherHand = QStringLiteral(
    "236/241/250/256/261/262/266/270/271/276/280/284/288/292/299/308/320/337/356/405");

// The first words of a conclusion text, as plain text.
QString conclusionStart(const QString& html)
{
    // Parsing the HTML and keeping 40 characters of its whitespace-simplified plain text gives a
    // short fragment that can be searched for in the exported text, which is simplified the same
    // way before the search; an empty conclusion gives an empty string, which the test rejects.
    QTextDocument text;
    text.setHtml(html);
    return text.toPlainText().simplified().left(40);
}

} // namespace

class TestConclusionExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Russian locale makes numbers print with a decimal comma, which is why the expected UR is
    // written "1,61".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void everyFormatHoldsTheConclusion_data()
    {
        // The format travels as an int and is cast back to TExportFormat in the test.
        QTest::addColumn<int>("format");
        // clang-format off
        QTest::newRow("rtf") << int(TExportFormat::Rtf);
        QTest::newRow("html with styles") << int(TExportFormat::HtmlWithStyles);
        QTest::newRow("plain html") << int(TExportFormat::PlainHtml);
        QTest::newRow("pdf") << int(TExportFormat::Pdf);
        // clang-format on
    }

    // Builds the conclusion from calculator results and saved chart pictures, exports it in one
    // format, then reads the file back and compares it with the document.
    void everyFormatHoldsTheConclusion()
    {
        QFETCH(int, format);
        ScopedRecordingReporter reporter;
        FakeReferenceData data;
        QString error;
        QVERIFY2(data.loadScript(FakeReferenceData::scriptPath(), &error), qPrintable(error));

        TTestResult result;
        QVERIFY(result.DoCalculation(OtherHand, WorkedExample));
        TPictureFolder pictures;
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        // The histogram arrays start zeroed and take the calculator's distributions through
        // std::copy, which relies on those distributions being no longer than THistogramCounts.
        THistogramCounts left{}, right{};
        std::copy(result.LeftHandDistribTime.begin(), result.LeftHandDistribTime.end(), left.begin());
        std::copy(result.RightHandDistribTime.begin(), result.RightHandDistribTime.end(), right.begin());
        charts.FillHistograms(left, right);
        TTestBar bar;
        bar.Label = QStringLiteral("05.03.2026 14:07:09");
        // The single selected bar shows the mean of the two hands' UR values.
        bar.Value = (result.URRight + result.URLeft) / 2;
        bar.Selected = true;
        charts.FillAllResChart({bar});
        // The conclusion HTML refers to the pictures in this folder, so they must be saved before
        // the document is built.
        QVERIFY(charts.SaveChartFiles(pictures.path(), &error));

        TUser user;
        user.Name = QStringLiteral("Смирнова Ольга Петровна");
        user.Age = 34;
        user.Sex = QStringLiteral("Ж");
        TTestData test;
        test.DateTest = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        TConclusionHead head;
        head.Institution = QStringLiteral("Центр психолого-педагогической помощи «Ладога»");
        head.Psychologist = QStringLiteral("Иванова Ирина Игоревна");
        QTextDocument document;
        document.setHtml(result.CreateConcusionFile(user, test, pictures.path(), true, data, head));
        TPageOptions pageOptions;
        pageOptions.FooterText = ConclusionDocument::FooterText(user.Name, test.DateTest);
        // The measures are taken from the document's own table cells, so the exported copy is
        // compared with the document itself.
        const QList<QStringList> measures = measuresRows(documentTableCells(document));
        QCOMPARE(measures.size(), 4);
        QCOMPARE(measures[0].value(7), QStringLiteral("1,61")); // UR of the worked example (left)
        // The conclusion text is looked up in the reference texts under the key the result
        // chooses.
        const QString conclusion = conclusionStart(data.texts.value(result.conclusionKey()));
        QVERIFY(!conclusion.isEmpty());

        QTemporaryDir dir;
        const auto exportFormat = TExportFormat(format);
        const QString path = withExportSuffix(dir.filePath(QStringLiteral("заключение")), exportFormat);
        QVERIFY2(exportDocument(document, path, exportFormat, &error, pageOptions), qPrintable(error));
        // For a look in a word processor or browser: TELVA_EXPORT_SAMPLES=<folder> keeps a copy,
        // and conclusion-expected.txt what it must show: the name, the start of the conclusion
        // and every word of every table cell, one a line.
        const QString samples = qEnvironmentVariable("TELVA_EXPORT_SAMPLES");
        // Samples are written before the PDF skip, so a PDF sample is still kept on machines
        // without poppler.
        if (!samples.isEmpty()) {
            const QString sample = withExportSuffix(samples + "/conclusion-" + QTest::currentDataTag(), exportFormat);
            QVERIFY(exportDocument(document, sample, exportFormat, &error, pageOptions));
            QFile expected(samples + "/conclusion-expected.txt");
            QVERIFY(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QStringList lines{user.Name, conclusion};
            for (const QString& cell : documentTableCells(document))
                lines += cell.split(u' ', Qt::SkipEmptyParts);
            expected.write((lines.join(u'\n') + u'\n').toUtf8());
        }
        // Reading a PDF back needs the poppler tools, so without them only the export itself is
        // tested.
        if (exportFormat == TExportFormat::Pdf && !havePdfTools())
            QSKIP("poppler-utils are not installed");
        const ExportedDocument exported = readExportedDocument(path, exportFormat);
        QVERIFY2(exported.read, qPrintable(exported.error));
        const QString text = exported.text.simplified();
        QVERIFY(text.contains(user.Name));
        QVERIFY2(text.contains(conclusion), qPrintable(conclusion));
        QCOMPARE(exported.pictures, 3);
        // The PDF is read back as plain words without table cells, so each measure value is only
        // searched for in its text; the other formats give their cells back, and the rows must
        // match exactly.
        if (exportFormat == TExportFormat::Pdf) {
            for (const QStringList& row : measures)
                for (const QString& value : row)
                    QVERIFY2(text.contains(value), qPrintable(value));
        } else {
            QCOMPARE(measuresRows(exported.cells), measures);
        }
    }
};

// QTEST_MAIN supplies main(), which creates the application object that the widgets and charts
// need.
QTEST_MAIN(TestConclusionExport)
#include "test_conclusion_export.moc"
