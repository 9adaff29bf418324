#pragma once

#include <QHash>
#include <QString>

class QTextDocument;

// Writes a rich-text document as HTML without style sheets: headings, paragraphs with their
// alignment, <b>, <i>, <u>, <s> and <font> for the text, tables with borders and spanned
// cells, and pictures. imageSources maps a picture's name in the document to the src written
// for it (names not in the map are written unchanged).
QString documentToPlainHtml(const QTextDocument& document, const QHash<QString, QString>& imageSources = {});
