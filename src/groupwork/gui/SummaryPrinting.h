#pragma once

#include "results/PagedDocument.h"

#include <QString>

class QTextDocument;
class QWidget;

// Printing a table document (the group summary) the way the conclusion is printed: a print
// preview with printing and page set-up, on the pages of summaryPageLayout() (landscape when
// the table needs it), laid out by printDocument() with the given footer.
void printPreview(const QTextDocument& document, QWidget* parent, const QString& objectName, const TPageOptions& pages);
