#include "groupwork/gui/SummaryPrinting.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

bool needsLandscape(const QTextDocument& document, const QPrinter& printer)
{
    QPageLayout portrait = printer.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    // The document is laid out in screen pixels; the page in points (1/72 in).
    const double pageWidth = portrait.paintRect(QPageLayout::Point).width() * 96.0 / 72.0;
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setTextWidth(-1);
    return copy->idealWidth() > pageWidth;
}

void printPreview(const QTextDocument& document, QWidget* parent, const QString& objectName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (needsLandscape(document, printer))
        printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { document.print(target); });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
