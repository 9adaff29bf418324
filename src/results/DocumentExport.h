#pragma once

#include "results/PagedDocument.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QTextDocument;

// Saving the conclusion document to a file in one of the formats the results window offers.

enum class TExportFormat { Rtf, HtmlWithStyles, PlainHtml, Pdf };

struct TExportFilter {
    TExportFormat Format;
    QString Filter; // file dialog filter text, e.g. "Файл RTF (*.rtf)"
    QString Suffix; // without the dot
};

// In the order the file dialog offers them; RTF first.
const QVector<TExportFilter>& exportFilters();
// The tooltip of "Сохранить...": the formats a document can be saved in, as the filters offer them.
QString saveDocumentToolTip();
QStringList exportFilterTexts();

// The format to write: a suffix of ours typed in the file name chooses it ("x.htm" with PDF
// chosen is HTML; between the two HTML kinds the chosen one stays); otherwise the chosen filter;
// RTF when neither tells.
TExportFormat exportFormatFor(const QString& filterText, const QString& fileName);
// The filter text of a format (the first of the HTML ones for HTML with styles).
QString exportFilterOf(TExportFormat format);

// fileName ending in a suffix of the format: kept when it does ("a.html" for HTML), the suffix of
// another format replaced ("a.rtf" saved as PDF gives "a.pdf"), any other ending kept and the
// format's suffix added ("Иванов_05.03.2026" gives "Иванов_05.03.2026.rtf").
QString withExportSuffix(const QString& fileName, TExportFormat format);

// An empty text when the PDF file at path is complete (it ends with its trailer, which a writer
// that ran out of room leaves out), else the reason it is not.
QString checkPdfComplete(const QString& path);

// Writes the document: the one way the program saves a conclusion. An HTML export writes the
// document's pictures beside the file as PNG files whose names start with "img" and refers to
// them by file name; a PDF holds the pages exactly as print preview and printing lay them out
// (conclusionPageLayout(), with the footer of pages). Every file is checked to its end and
// private to the user (FileWriting.h); on failure nothing new is left and *error holds the
// Russian message with the system's reason.
bool exportDocument(const QTextDocument& document, const QString& fileName, TExportFormat format, QString* error,
                    const TPageOptions& pages = {});
