#pragma once

#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
struct TDocumentItem;

// What goes around the text of the printed pages.
struct TPageOptions {
    // Left part of the footer (e.g. the tester's name and the test date); the page number
    // ("Страница 2 из 3") goes on the right.
    QString FooterText;
    // The first page, counted from 1, that carries the footer; 0 for no footer at all.
    int FirstFooterPage = 2;
};

// The size of the text that has none of its own, on paper and in files for word processors.
inline constexpr double PrintBodyPointSize = 10.5;

// A4 portrait with 20 mm margins: the page of the conclusion on paper and in PDF files.
QPageLayout conclusionPageLayout();

// A rich-text document laid out on pages, the one layout behind print preview, printing and
// PDF files. Works on a copy of the source, set in PrintBodyPointSize whatever the screen's
// font, and:
//  - tables that would be wider than the printable width, or would break a word or number
//    across lines, are set in a smaller font (down to 6 pt) until they fit;
//  - a heading, or a paragraph directly followed by a table or picture (its caption), is kept
//    on one page with what follows it; a table that fits on a page is not split, a longer one
//    keeps its first row with the row after it, and none of its rows is split between pages (a
//    row whose lines would cross the page's end starts the next page, the row above reaching down
//    to the page's end); a picture is never split, nor a paragraph of up to a third of a page;
//  - the bottom of every page holds the footer from FirstFooterPage on.
// Positions are in layout units: pixels at 96 per inch, each page body bodySize() high, page n
// (from 0) taking document heights [n * height, (n + 1) * height).
class TPagedDocument {
public:
    TPagedDocument(const QTextDocument& source, const QPageLayout& layout, const TPageOptions& options = {});
    ~TPagedDocument();

    TPagedDocument(const TPagedDocument&) = delete;
    TPagedDocument& operator=(const TPagedDocument&) = delete;

    int pageCount() const;
    // The laid-out copy.
    const QTextDocument& document() const { return *m_document; }
    // The text area of one page (the printable area less the footer), in layout units.
    QSizeF bodySize() const { return m_body; }
    // The printable area of one page (margins taken off), in layout units.
    QSizeF printableSize() const { return m_printable; }
    // The page (from 0) a document height falls on.
    int pageAt(double y) const;

    // Paints one page (from 0) on a painter whose origin is the top left of the printable area,
    // in the painter device's own resolution.
    void paintPage(QPainter& painter, int page) const;
    // Paints every page on the device (a printer or a PDF writer); false when it cannot be
    // painted on.
    bool print(QPagedPaintDevice& device) const;

private:
    void fitTables();
    bool tableFits(class QTextTable* table) const;
    void keepTogether();
    bool keepRowsWhole();
    std::pair<double, double> rowExtent(class QTextTable* table, int row) const;
    QRectF itemRect(const TDocumentItem& item) const;
    double itemTop(const TDocumentItem& item) const;
    double keepBottom(const TDocumentItem& item) const;
    void breakBefore(const TDocumentItem& item);
    void paintFooter(QPainter& painter, int page, double scale) const;

    // A device of fixed resolution the copy is laid out for, so the layout depends on the page
    // alone, not on the screen or the printer.
    QImage m_reference;
    std::unique_ptr<QTextDocument> m_document;
    TPageOptions m_options;
    QSizeF m_printable;
    QSizeF m_body;
};

// Lays the document out for the device's page layout and paints every page on it.
bool printDocument(const QTextDocument& document, QPagedPaintDevice& device, const TPageOptions& options = {});
