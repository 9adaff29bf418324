#pragma once

#include "results/DocumentExport.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QTextDocument;

// Reads an exported conclusion back: RTF with the test RTF reader, HTML through Qt's own HTML
// reader (pictures looked up beside the file), PDF with poppler's pdftotext and pdfimages.
struct ExportedDocument {
    bool read = false; // false: the file could not be read (or the PDF tools are missing)
    QString error;
    QString text;      // all text; cells of a row separated by white space
    QStringList cells; // every table cell in document order (empty for PDF)
    int pictures = 0;  // pictures that load
};

ExportedDocument readExportedDocument(const QString& path, TExportFormat format);

// Every table cell of a rich-text document in document order (merged cells once).
QStringList documentTableCells(const QTextDocument& document);

// The values of the measures table (rows left, right, mean, difference; cells 1-9) found in a
// list of table cells: the table that starts with the cell "Рука". Empty when not found.
QList<QStringList> measuresRows(const QStringList& cells);

// True when the PDF tools of poppler are installed.
bool havePdfTools();

// The words of a PDF as poppler places them (pdftotext -bbox), in reading order, with their
// page (from 0) and box in points from the page's top left.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
struct PdfWords {
    bool read = false;
    QSizeF pageSize; // of the first page, points
    int pages = 0;
    QList<PdfWord> words;
};
PdfWords readPdfWords(const QString& path);

// The number of pages of a PDF (0 when it cannot be read).
int pdfPageCount(const QString& path);
