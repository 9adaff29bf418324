#include "results/PagedDocument.h"

#include "results/DocumentImages.h"
#include "results/DocumentItems.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double LayoutDpi = 96;
constexpr double MillimetresPerInch = 25.4;
constexpr double FooterPointSize = 8;
constexpr double FooterGapMm = 4; // between the body and the footer's rule
constexpr double MinTablePointSize = 6;
constexpr double TableStepPoints = 0.5;

double fromMillimetres(double mm)
{
    return mm / MillimetresPerInch * LayoutDpi;
}

// Every block of a table cell, nested frames left out.
QVector<QTextBlock> cellBlocks(const QTextTableCell& cell)
{
    QVector<QTextBlock> blocks;
    for (auto it = cell.begin(); !it.atEnd(); ++it)
        if (!it.currentFrame())
            blocks.append(it.currentBlock());
    return blocks;
}

// The largest font size in points used inside the table (the document's own for unsized text).
double tablePointSize(QTextTable* table, const QFont& defaultFont)
{
    double size = 0;
    for (int row = 0; row < table->rows(); ++row)
        for (int column = 0; column < table->columns(); ++column)
            for (const QTextBlock& block : cellBlocks(table->cellAt(row, column)))
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QFont font = it.fragment().charFormat().font().resolve(defaultFont);
                    size = std::max(size, font.pointSizeF());
                }
    return size > 0 ? size : defaultFont.pointSizeF();
}

void setTablePointSize(QTextTable* table, double points)
{
    QTextCursor cursor = table->firstCursorPosition();
    cursor.setPosition(table->lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontPointSize(points);
    cursor.mergeCharFormat(format);
}

} // namespace

QPageLayout conclusionPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

TPagedDocument::TPagedDocument(const QTextDocument& source, const QPageLayout& layout, const TPageOptions& options)
    : m_reference(1, 1, QImage::Format_RGB32)
    , m_options(options)
{
    const int dotsPerMetre = qRound(LayoutDpi / MillimetresPerInch * 1000);
    m_reference.setDotsPerMeterX(dotsPerMetre);
    m_reference.setDotsPerMeterY(dotsPerMetre);

    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    m_printable = QSizeF(fromMillimetres(printable.width()), fromMillimetres(printable.height()));
    double footer = 0;
    if (m_options.FirstFooterPage > 0) {
        QFont font = source.defaultFont();
        font.setPointSizeF(FooterPointSize);
        footer = fromMillimetres(FooterGapMm) + QFontMetricsF(font, &m_reference).height() * 1.5;
    }
    m_body = QSizeF(m_printable.width(), std::max(m_printable.height() - footer, m_printable.height() / 2));

    m_document.reset(source.clone());
    // Pictures loaded by the source (from files or given to it) go with the copy.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QImage image = documentImage(source, name);
            if (!image.isNull())
                m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
        }
    QFont font = source.defaultFont();
    font.setPointSizeF(PrintBodyPointSize);
    m_document->setDefaultFont(font);
    m_document->setUseDesignMetrics(true);
    m_document->setDocumentMargin(0);
    m_document->documentLayout()->setPaintDevice(&m_reference);
    m_document->setPageSize(m_body);

    fitTables();
    // A row moved down moves what follows it, which may then need keeping together again.
    for (int round = 0; round < 8; ++round) {
        keepTogether();
        if (!keepRowsWhole())
            break;
    }
}

TPagedDocument::~TPagedDocument() = default;

int TPagedDocument::pageCount() const
{
    const double height = m_document->documentLayout()->documentSize().height();
    return std::max(1, int(std::ceil(height / m_body.height() - 1e-6)));
}

int TPagedDocument::pageAt(double y) const
{
    return std::max(0, int(std::floor(y / m_body.height())));
}

QRectF TPagedDocument::itemRect(const TDocumentItem& item) const
{
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    layout->documentSize(); // finishes the layout
    if (item.Frame)
        return layout->frameBoundingRect(item.Frame);
    return layout->blockBoundingRect(item.Block);
}

// The top of the item's first line (a line moved to the next page leaves its block's top behind).
double TPagedDocument::itemTop(const TDocumentItem& item) const
{
    const QRectF rect = itemRect(item);
    if (item.Frame || item.Block.layout()->lineCount() == 0)
        return rect.top();
    return rect.top() + item.Block.layout()->lineAt(0).rect().top();
}

// A table fits when it is no wider than the body and no line in it starts inside a word.
bool TPagedDocument::tableFits(QTextTable* table) const
{
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    layout->documentSize();
    if (layout->frameBoundingRect(table).width() > m_body.width() + 0.5)
        return false;
    for (int row = 0; row < table->rows(); ++row)
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            for (const QTextBlock& block : cellBlocks(cell)) {
                const QTextLayout* lines = block.layout();
                const QString text = block.text();
                for (int i = 1; i < lines->lineCount(); ++i) {
                    const int start = lines->lineAt(i).textStart();
                    if (start > 0 && start <= text.size() && !text.at(start - 1).isSpace())
                        return false;
                }
            }
        }
    return true;
}

void TPagedDocument::fitTables()
{
    for (const TDocumentItem& item : documentItems(*m_document)) {
        QTextTable* table = item.table();
        if (!table)
            continue;
        double size = tablePointSize(table, m_document->defaultFont());
        while (!tableFits(table) && size - TableStepPoints >= MinTablePointSize) {
            size -= TableStepPoints;
            setTablePointSize(table, size);
        }
    }
}

// The lowest point of the item that has to share the page with its top: a table that fits on
// a page is kept whole, a longer one down to its second row; a paragraph of up to a third of a
// page is kept whole, a longer one down to its first line.
double TPagedDocument::keepBottom(const TDocumentItem& item) const
{
    const QRectF rect = itemRect(item);
    if (QTextTable* table = item.table()) {
        if (rect.height() <= m_body.height() || table->rows() < 2)
            return rect.bottom();
        double bottom = rect.top();
        for (int column = 0; column < table->columns(); ++column)
            for (const QTextBlock& block : cellBlocks(table->cellAt(1, column)))
                bottom = std::max(bottom, m_document->documentLayout()->blockBoundingRect(block).bottom());
        return bottom;
    }
    if (item.Frame || item.Block.layout()->lineCount() == 0 || rect.height() <= m_body.height() / 3)
        return rect.bottom();
    return rect.top() + item.Block.layout()->lineAt(0).rect().bottom();
}

void TPagedDocument::breakBefore(const TDocumentItem& item)
{
    if (item.Frame) {
        QTextFrameFormat format = item.Frame->frameFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        item.Frame->setFrameFormat(format);
    } else {
        QTextBlockFormat format = item.Block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(item.Block).setBlockFormat(format);
    }
}

// Goes down the document once: each run of items that belong together (a heading or caption
// with what follows it, a table, a short paragraph) that would cross a page boundary although
// it fits on one page starts a new page; later positions are read after the change. Keeping
// paragraphs whole also keeps Qt from drawing, clipped and unseen, the last line of a page again
// at the top of the next, where a PDF reader's search would still find it.
void TPagedDocument::keepTogether()
{
    const QVector<TDocumentItem> items = documentItems(*m_document);
    for (int start = 0; start < items.size();) {
        if (items[start].isEmpty()) {
            ++start;
            continue;
        }
        int end = start;
        while (keepsWithNext(items, end))
            end = nextVisibleItem(items, end);
        const double top = itemTop(items[start]);
        const double bottom = keepBottom(items[end]);
        const bool atPageTop = top - pageAt(top) * m_body.height() < 0.5;
        if (pageAt(top) != pageAt(bottom - 0.01) && bottom - top <= m_body.height() && !atPageTop)
            breakBefore(items[start]);
        start = end + 1;
    }
}

// The top of the first line and the bottom of the last line of a table row, over its cells.
std::pair<double, double> TPagedDocument::rowExtent(QTextTable* table, int row) const
{
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    layout->documentSize(); // finishes the layout
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column || cell.rowSpan() > 1)
            continue;
        for (const QTextBlock& block : cellBlocks(cell)) {
            const QTextLayout* lines = block.layout();
            const double blockTop = layout->blockBoundingRect(block).top();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QRectF line = lines->lineAt(i).rect();
                top = std::min(top, blockTop + line.top());
                bottom = std::max(bottom, blockTop + line.bottom());
            }
        }
    }
    return {top, bottom};
}

// Qt's layout moves a table row to the next page only when no cell's first line fits on the
// page; a row of two-line cells whose second line does not fit is split, its lines on two pages
// (and its first part drawn again, clipped, in the next page's margin). Such a row is moved down
// by deepening the row above it until its first lines fall past the page's end: Qt then starts
// the row on the next page and lets the row above reach the page's end. True when a row moved.
bool TPagedDocument::keepRowsWhole()
{
    bool moved = false;
    for (const TDocumentItem& item : documentItems(*m_document)) {
        QTextTable* table = item.table();
        if (!table)
            continue;
        // A row next to the header goes with the table (keepTogether); the header is repeated.
        const int first = std::max(1, table->format().headerRowCount() + 1);
        for (int row = first; row < table->rows(); ++row) {
            const auto [top, bottom] = rowExtent(table, row);
            if (top > bottom || bottom - top > m_body.height() * 0.9 || pageAt(top) == pageAt(bottom - 0.01))
                continue;
            const double push = (pageAt(top) + 1) * m_body.height() - top - 1;
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell above = table->cellAt(row - 1, column);
                if (above.row() != row - 1 || above.column() != column)
                    continue;
                QTextTableCellFormat format = above.format().toTableCellFormat();
                const double padding = format.hasProperty(QTextFormat::TableCellBottomPadding)
                    ? format.bottomPadding()
                    : table->format().cellPadding();
                format.setBottomPadding(padding + push);
                above.setFormat(format);
            }
            moved = true;
        }
    }
    return moved;
}

void TPagedDocument::paintPage(QPainter& painter, int page) const
{
    const double scale = painter.device()->logicalDpiY() / LayoutDpi;
    const double scaleX = painter.device()->logicalDpiX() / LayoutDpi;
    painter.save();
    painter.scale(scaleX, scale);
    const QRectF body(0, page * m_body.height(), m_body.width(), m_body.height());
    painter.translate(0, -body.top());
    painter.setClipRect(body);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = body;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.palette.setColor(QPalette::Link, Qt::blue);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
    paintFooter(painter, page, scale);
}

// The footer is drawn in the device's own units, so its point size is the printed one.
void TPagedDocument::paintFooter(QPainter& painter, int page, double scale) const
{
    if (m_options.FirstFooterPage <= 0 || page + 1 < m_options.FirstFooterPage)
        return;
    const double scaleX = painter.device()->logicalDpiX() / LayoutDpi;
    QFont font = m_document->defaultFont();
    font.setPointSizeF(FooterPointSize);
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(Qt::darkGray, 0));
    const double width = m_body.width() * scaleX;
    const double ruleY = (m_body.height() + fromMillimetres(FooterGapMm) / 2) * scale;
    painter.drawLine(QPointF(0, ruleY), QPointF(width, ruleY));
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    const QRectF line(0, ruleY + metrics.height() * 0.25, width, metrics.height());
    const QString number = QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pageCount());
    const double numberWidth = metrics.horizontalAdvance(number);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
    // Shortened in the middle, so that the date at its end stays.
    const QString text = metrics.elidedText(m_options.FooterText, Qt::ElideMiddle,
                                            width - numberWidth - metrics.averageCharWidth() * 4);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

bool TPagedDocument::print(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage())
            return false;
        paintPage(painter, page);
    }
    return painter.end();
}

bool printDocument(const QTextDocument& document, QPagedPaintDevice& device, const TPageOptions& options)
{
    return TPagedDocument(document, device.pageLayout(), options).print(device);
}
