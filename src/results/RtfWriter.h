#pragma once

#include "results/PagedDocument.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writes a rich-text document as RTF (version 1, Windows Cyrillic as the ANSI code page):
// heading paragraph styles, alignment, indents and spacing; font, size, bold, italic,
// underline, strike-out and colour of the text; every character outside ASCII as a Unicode
// escape with a code-page 1251 fallback; tables with spanned cells, cell colours and borders;
// pictures embedded as PNG. On A4 with 20 mm margins, as the printed pages: a table's text set
// smaller where its words would not fit the width otherwise, headings and captions kept with
// what follows them, short tables not split, the footer of the pages (text and page number).
class TRtfWriter {
public:
    static QByteArray toRtf(const QTextDocument& document, const TPageOptions& pages = {});
};
