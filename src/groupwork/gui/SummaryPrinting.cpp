/*
 * Passes the document to the shared preview-and-print routine, with a page layout worked out from
 * the document itself.
 */
#include "groupwork/gui/SummaryPrinting.h"

#include "groupwork/SummaryPages.h"
#include "results/gui/DocumentSaving.h"

void printPreview(const QTextDocument& document, QWidget* parent, const QString& objectName, const TPageOptions& pages)
{
    previewAndPrint(parent, document, pages, objectName, summaryPageLayout(document));
}
