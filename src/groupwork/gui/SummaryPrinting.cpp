#include "groupwork/gui/SummaryPrinting.h"

#include "groupwork/SummaryPages.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

void printPreview(const QTextDocument& document, QWidget* parent, const QString& objectName, const TPageOptions& pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(summaryPageLayout(document));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document, &pages](QPrinter* target) { printDocument(document, *target, pages); });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
