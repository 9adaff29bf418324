#include "groupwork/SummaryPages.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLocale>
#include <QTextDocument>
#include <memory>

namespace {

constexpr double LayoutDpi = 96; // the resolution TPagedDocument lays pages out at
constexpr double MillimetresPerInch = 25.4;

} // namespace

QPageLayout summaryPageLayout(const QTextDocument& document)
{
    QPageLayout layout = conclusionPageLayout();
    const double portraitWidth = layout.paintRect(QPageLayout::Millimeter).width() / MillimetresPerInch * LayoutDpi;

    // The width the table takes unbroken, measured on a device of the layout's resolution
    // whatever the screen is.
    QImage reference(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(LayoutDpi / MillimetresPerInch * 1000);
    reference.setDotsPerMeterX(dotsPerMetre);
    reference.setDotsPerMeterY(dotsPerMetre);
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDocumentMargin(0);
    copy->documentLayout()->setPaintDevice(&reference);
    copy->setTextWidth(-1);
    if (copy->idealWidth() > portraitWidth)
        layout.setOrientation(QPageLayout::Landscape);
    return layout;
}

TPageOptions summaryPageOptions(const QString& heading, const QDate& date)
{
    TPageOptions options;
    options.FooterText = QStringLiteral("%1, %2").arg(heading, QLocale().toString(date, QLocale::ShortFormat));
    return options;
}
