// The detailed conclusion of a full test (100 answered stimuli, a long name) on A4 pages: the
// page layout itself, and the PDF it gives read back with poppler. Every table within the
// printable width with no number or word broken, headings and captions on the page of what
// they name, tables and charts not split, every word inside the printable area, the footer
// from page 2 on. No window is opened.
#include "results/ChartData.h"
#include "results/ConclusionDocument.h"
#include "results/DocumentExport.h"
#include "results/PagedDocument.h"
#include "results/PictureFolder.h"
#include "results/TestResult.h"
#include "results/gui/ResultCharts.h"
#include "support/FakeReferenceData.h"
#include "support/RecordingReporter.h"
#include "support/gui/ExportReadBack.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QWidget>
#include <QtTest>

namespace {

constexpr double PointsPerMm = 72 / 25.4;
const QString LongName = QStringLiteral("Константинопольская-Задунайская Александра-Виктория Феофилактовна");

// 100 reaction times of 3 digits, spread over the whole range.
QString reactions(int seed)
{
    QStringList values;
    for (int i = 0; i < 100; ++i)
        values << QString::number(180 + (i * 37 + seed * 11) % 300);
    return values.join(u'/');
}

struct Conclusion {
    TPictureFolder pictures;
    TTestResult result;
    QTextDocument document;
    TPageOptions pages;
};

// The real conclusion: the program's templates and texts, its calculator and its charts.
std::unique_ptr<Conclusion> makeConclusion(bool details)
{
    auto c = std::make_unique<Conclusion>();
    ScopedRecordingReporter reporter;
    FakeReferenceData data;
    if (!data.loadScript(FakeReferenceData::scriptPath()) || !c->result.DoCalculation(reactions(1), reactions(2)))
        return nullptr;
    QWidget chartPages;
    TResultCharts charts(&chartPages, &chartPages);
    THistogramCounts left{}, right{};
    std::copy(c->result.LeftHandDistribTime.begin(), c->result.LeftHandDistribTime.end(), left.begin());
    std::copy(c->result.RightHandDistribTime.begin(), c->result.RightHandDistribTime.end(), right.begin());
    charts.FillHistograms(left, right);
    QVector<TTestBar> bars;
    for (int i = 0; i < 6; ++i) {
        TTestBar bar;
        bar.Label = QStringLiteral("0%1.03.2026 10:00:00").arg(i + 1);
        bar.Value = 0.5 + 0.4 * i;
        bar.Selected = i == 0;
        bars << bar;
    }
    charts.FillAllResChart(bars);
    QString error;
    if (!charts.SaveChartFiles(c->pictures.path(), &error))
        return nullptr;

    TUser user;
    user.Name = LongName;
    user.Age = 41;
    user.Sex = SexFemale;
    user.Group_Name = QStringLiteral("Диспетчеры ночной смены");
    TTestData test;
    test.DateTest = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    test.Comments = QStringLiteral("Повторное тестирование после отдыха, жалоб нет.");
    TConclusionHead head;
    head.Institution = QStringLiteral("Центр психолого-педагогической, медицинской и социальной помощи «Ладога»");
    head.Psychologist = QStringLiteral("Иванова Ирина Игоревна");
    c->document.setHtml(c->result.CreateConcusionFile(user, test, c->pictures.path(), details, data, head));
    c->pages.FooterText = ConclusionDocument::FooterText(user.Name, test.DateTest);
    return c;
}

// The items of the root frame: paragraphs and tables, in order, with their rectangles.
struct Item {
    QTextBlock block;
    QTextTable* table = nullptr;
    QRectF rect;
    bool picture = false;
    QString text;
};

QList<Item> items(const QTextDocument& document)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    QList<Item> found;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        Item item;
        if (QTextFrame* frame = it.currentFrame()) {
            item.table = qobject_cast<QTextTable*>(frame);
            item.rect = layout->frameBoundingRect(frame);
        } else {
            item.block = it.currentBlock();
            item.text = item.block.text();
            item.picture = item.text.contains(QChar(0xFFFC));
            item.text.remove(QChar(0xFFFC));
            item.text = item.text.trimmed();
            const QTextLayout* lines = item.block.layout();
            const QRectF rect = layout->blockBoundingRect(item.block);
            // From the first line's top: a line moved to the next page leaves its block's top behind.
            item.rect = lines->lineCount() > 0
                ? QRectF(QPointF(rect.left(), rect.top() + lines->lineAt(0).y()), rect.bottomRight())
                : rect;
        }
        if (item.table || item.picture || !item.text.isEmpty())
            found << item;
    }
    return found;
}

// Lines in the table's cells that begin inside a word (the one before them has no space at its end).
QStringList brokenWords(QTextTable* table)
{
    QStringList broken;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                const QTextLayout* lines = block.layout();
                for (int i = 1; i < lines->lineCount(); ++i) {
                    const int start = lines->lineAt(i).textStart();
                    if (start > 0 && !block.text().at(start - 1).isSpace())
                        broken << block.text();
                }
            }
        }
    return broken;
}

QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().trimmed();
}

// Renders the PDF's pages to PNG files in the folder TELVA_PAGES_PICTURES names, for a look.
void keepPagePictures(const QString& pdf, const QString& name)
{
    const QString folder = qEnvironmentVariable("TELVA_PAGES_PICTURES");
    if (!folder.isEmpty())
        QProcess::execute(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("75"), QStringLiteral("-png"), pdf, folder + u'/' + name});
}

} // namespace

class TestConclusionPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void tablesFitAndStayWithTheirHeadings();
    void paragraphsStayWholeAndPrintOnce();
    void pdfWordsStayInsideThePrintableArea_data();
    void pdfWordsStayInsideThePrintableArea();
};

void TestConclusionPages::tablesFitAndStayWithTheirHeadings()
{
    const auto conclusion = makeConclusion(true);
    QVERIFY(conclusion);
    const TPagedDocument paged(conclusion->document, conclusionPageLayout(), conclusion->pages);
    // A4 less 20 mm on each side, at 96 pixels per inch.
    QVERIFY(qAbs(paged.printableSize().width() - 170 / 25.4 * 96) < 1);
    QVERIFY(qAbs(paged.printableSize().height() - 257 / 25.4 * 96) < 1);
    QVERIFY(paged.bodySize().height() < paged.printableSize().height());
    QVERIFY(paged.pageCount() >= 3);

    const QList<Item> all = items(paged.document());
    int tables = 0, pictures = 0;
    for (int i = 0; i < all.size(); ++i) {
        const Item& item = all[i];
        // Nothing split across pages: every item of this document fits on one.
        QVERIFY2(paged.pageAt(item.rect.top()) == paged.pageAt(item.rect.bottom() - 0.01),
                 qPrintable(item.table ? cellText(item.table, 0, 0) : item.text));
        if (!item.table && !item.picture)
            continue;
        const QString what = item.table ? cellText(item.table, 0, 0) : QStringLiteral("picture");
        // Never wider than the text area, never split, on the page of its caption.
        QVERIFY2(item.rect.width() <= paged.bodySize().width() + 0.5, qPrintable(what));
        if (i > 0 && !all[i - 1].table && !all[i - 1].picture)
            QVERIFY2(paged.pageAt(all[i - 1].rect.top()) == paged.pageAt(item.rect.top()),
                     qPrintable(all[i - 1].text + QStringLiteral(" / ") + what));
        if (item.table) {
            ++tables;
            QCOMPARE(brokenWords(item.table), QStringList());
        } else {
            ++pictures;
        }
    }
    QCOMPARE(tables, 6);
    QCOMPARE(pictures, 3);
    // Headings keep their first following line on their page.
    for (int i = 0; i + 1 < all.size(); ++i)
        if (!all[i].table && all[i].block.blockFormat().headingLevel() > 0)
            QVERIFY2(paged.pageAt(all[i].rect.top()) == paged.pageAt(all[i + 1].rect.top()), qPrintable(all[i].text));
}

// Short paragraphs are not split between pages, and the PDF holds each word once: no line of
// one page left, clipped and unseen, at the top of the next.
void TestConclusionPages::paragraphsStayWholeAndPrintOnce()
{
    QTextDocument document;
    QString html;
    QStringList words;
    for (int p = 0; p < 40; ++p) {
        QStringList paragraph;
        for (int w = 0; w < 45; ++w)
            paragraph << QStringLiteral("слово%1x%2").arg(p).arg(w);
        words += paragraph;
        html += QStringLiteral("<p>") + paragraph.join(u' ') + QStringLiteral("</p>");
    }
    document.setHtml(html);
    const TPagedDocument paged(document, conclusionPageLayout());
    QVERIFY(paged.pageCount() >= 3);
    for (const Item& item : items(paged.document()))
        QVERIFY2(paged.pageAt(item.rect.top()) == paged.pageAt(item.rect.bottom() - 0.01),
                 qPrintable(item.text.left(20)));

    if (!havePdfTools())
        QSKIP("poppler-utils are not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    QString error;
    TPageOptions noFooter;
    noFooter.FirstFooterPage = 0;
    QVERIFY2(exportDocument(document, pdf, TExportFormat::Pdf, &error, noFooter), qPrintable(error));
    QStringList printed;
    for (const PdfWord& word : readPdfWords(pdf).words)
        printed << word.text;
    QCOMPARE(printed, words);
}

void TestConclusionPages::pdfWordsStayInsideThePrintableArea_data()
{
    QTest::addColumn<bool>("details");
    // clang-format off
    QTest::newRow("detailed") << true;
    QTest::newRow("short") << false;
    // clang-format on
}

void TestConclusionPages::pdfWordsStayInsideThePrintableArea()
{
    QFETCH(bool, details);
    if (!havePdfTools())
        QSKIP("poppler-utils are not installed");
    const auto conclusion = makeConclusion(details);
    QVERIFY(conclusion);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("заключение.pdf"));
    QString error;
    QVERIFY2(exportDocument(conclusion->document, pdf, TExportFormat::Pdf, &error, conclusion->pages),
             qPrintable(error));
    keepPagePictures(pdf, details ? QStringLiteral("detailed") : QStringLiteral("short"));
    const PdfWords read = readPdfWords(pdf);
    QVERIFY(read.read);
    QCOMPARE(read.pages, TPagedDocument(conclusion->document, conclusionPageLayout(), conclusion->pages).pageCount());
    QVERIFY(details ? read.pages >= 3 : read.pages == 1);
    QVERIFY(qAbs(read.pageSize.width() - 595.3) < 1 && qAbs(read.pageSize.height() - 841.9) < 1);

    // Every word inside the printable area: A4 (210 x 297 mm) less 20 mm on each side; half a
    // point for glyphs that reach a little beyond their advance.
    const QRectF printable(QPointF(20 * PointsPerMm - 0.5, 20 * PointsPerMm - 0.5),
                           QPointF(190 * PointsPerMm + 0.5, 277 * PointsPerMm + 0.5));
    QRectF used;
    for (const PdfWord& word : read.words) {
        QVERIFY2(printable.contains(word.box),
                 qPrintable(QStringLiteral("%1 on page %2 at %3,%4-%5,%6")
                                .arg(word.text)
                                .arg(word.page + 1)
                                .arg(word.box.left())
                                .arg(word.box.top())
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
        used |= word.box;
    }
    // The text uses the width: a table spans it, not a narrow column in the middle.
    if (details)
        QVERIFY2(used.width() > printable.width() * 0.9, qPrintable(QString::number(used.width())));

    QStringList words;
    for (const PdfWord& word : read.words)
        words << word.text;
    const QString text = words.join(u' ');
    for (const QString& expected : LongName.split(u' '))
        QVERIFY2(words.contains(expected), qPrintable(expected));
    QVERIFY(text.contains(QStringLiteral("Центр психолого-педагогической")));
    QVERIFY(text.contains(QStringLiteral("Иванова Ирина Игоревна")));
    QVERIFY(text.contains(QStringLiteral("женский")));

    // The footer: none on page 1, the name, date and page number from page 2 on.
    for (int page = 0; page < read.pages; ++page) {
        QStringList pageWords;
        for (const PdfWord& word : read.words)
            if (word.page == page)
                pageWords << word.text;
        const QString pageText = pageWords.join(u' ');
        const QString number = QStringLiteral("Страница %1 из %2").arg(page + 1).arg(read.pages);
        QCOMPARE(pageText.contains(number), page > 0);
        if (page > 0)
            QVERIFY(pageText.contains(QStringLiteral("05.03.2026 14:07:09")));
    }
    if (!details)
        return;

    // No number or word of a table split across lines: every cell's text comes out as whole
    // words, as often as the tables hold it.
    QMap<QString, int> pdfCount;
    for (const QString& word : words)
        ++pdfCount[word];
    QMap<QString, int> cellCount;
    for (const QString& cell : documentTableCells(conclusion->document))
        for (const QString& word : cell.split(u' ', Qt::SkipEmptyParts))
            ++cellCount[word];
    for (auto it = cellCount.cbegin(); it != cellCount.cend(); ++it)
        QVERIFY2(
            pdfCount.value(it.key()) >= it.value(),
            qPrintable(QStringLiteral("%1: %2 of %3").arg(it.key()).arg(pdfCount.value(it.key())).arg(it.value())));

    // Each table's caption, header row and first row on one page.
    const struct {
        const char* caption;
        const char* header;
        QString firstRow;
    } tables[] = {
        {"Время", "Стимулы", QStringLiteral("1–20")},
        {"Время", "Стимулы", QStringLiteral("1–20")},
        {"Распределение", "140", QString::number(conclusion->result.RightHandDistribTime[0])},
        {"Распределение", "140", QString::number(conclusion->result.LeftHandDistribTime[0])},
        {"Показатели", "Рука", QStringLiteral("Левая")},
    };
    qsizetype at = 0;
    const auto next = [&](const QString& word) {
        while (at < read.words.size() && read.words[at].text != word)
            ++at;
        return at < read.words.size() ? read.words[at].page : -1;
    };
    for (const auto& table : tables) {
        const int caption = next(QString::fromUtf8(table.caption));
        const int header = next(QString::fromUtf8(table.header));
        const int firstRow = next(table.firstRow);
        QVERIFY2(
            caption >= 0 && caption == header && header == firstRow,
            qPrintable(QStringLiteral("%1: pages %2 %3 %4").arg(table.header).arg(caption).arg(header).arg(firstRow)));
    }
}

QTEST_MAIN(TestConclusionPages)
#include "test_conclusion_pages.moc"
