/*
 * Renders the class glance as rich text for a QTextDocument. Tables come from classGlanceTables
 * and become HTML through tableHtml. The charts appear as img tags naming fixed resource names,
 * and addClassGlanceCharts draws the images and registers them under those same names. Both
 * setters call setHtml first and addClassGlanceCharts after it. setSummaryDocument splices the
 * glance into the summary's HTML before its closing body tag, starting it on a new page.
 */
#include "groupwork/ClassGlanceDocument.h"

#include "groupwork/ClassGlanceCharts.h"
#include "groupwork/ClassGlanceTables.h"
#include "groupwork/SummaryTable.h"

#include <QTextDocument>
#include <QUrl>

namespace {

// These names bind the img tags written by imageHtml to the resources added by
// addClassGlanceCharts; both sides use these constants and must keep doing so.
const QString LevelsChartName = QStringLiteral("glance-levels.png");
const QString MeanURChartName = QStringLiteral("glance-mean-ur.png");
const QString GlanceHeading = QStringLiteral("Итоги");

// Title, captions and cell text are HTML-escaped before markup is added. Text cells are
// left-aligned and may wrap; counts and numbers are right-aligned and kept on one line.
QString tableHtml(const TGlanceTable& table)
{
    QString html = QStringLiteral("<p><b>%1</b></p>").arg(table.Title.toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>");
    for (const QString& caption : table.Header)
        html += QStringLiteral("<th>%1</th>").arg(caption.toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (const QVector<TGlanceCell>& row : table.Rows) {
        html += QStringLiteral("<tr>");
        for (const TGlanceCell& cell : row) {
            const bool text = std::holds_alternative<QString>(cell);
            html += QStringLiteral("<td align=\"%1\"%2>%3</td>")
                        .arg(text ? QStringLiteral("left") : QStringLiteral("right"),
                             text ? QString() : QStringLiteral(" style=\"white-space: nowrap\""),
                             glanceCellText(cell).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    if (!table.Note.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(table.Note.toHtmlEscaped());
    return html;
}

QString imageHtml(const QString& name)
{
    // The shown size equals the default size drawBarChart paints, so each image appears at 1:1.
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
        .arg(name)
        .arg(GlanceChartWidth)
        .arg(GlanceChartHeight);
}

// The two charts side by side, without a frame.
QString chartsHtml()
{
    // A borderless two-cell table, the levels chart on the left and the mean UR chart on the
    // right.
    return QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"4\"><tr><td>%1</td><td>%2</td></tr>"
                          "</table>")
        .arg(imageHtml(LevelsChartName), imageHtml(MeanURChartName));
}

} // namespace

QString classGlanceHtml(const TClassGlance& glance, bool newPage)
{
    // With newPage the heading carries a page-break-before style, so a printed glance starts on a
    // fresh page.
    QString html = QStringLiteral("<h2 align=\"center\"%1>%2</h2>")
                       .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString(),
                            GlanceHeading.toHtmlEscaped());
    // The charts follow the table of the levels they show.
    for (const TGlanceTable& table : classGlanceTables(glance)) {
        html += tableHtml(table);
        // The charts are placed by title comparison. If no table carries levelsTableTitle(), the
        // charts are left out of the HTML even though their resources are still added.
        if (table.Title == levelsTableTitle())
            html += chartsHtml();
    }
    return html;
}

void addClassGlanceCharts(QTextDocument& document, const TClassGlance& glance)
{
    // Both charts are drawn at the default GlanceChartWidth by GlanceChartHeight, matching the
    // size written in imageHtml.
    document.addResource(QTextDocument::ImageResource, QUrl(LevelsChartName), drawBarChart(levelsChart(glance)));
    document.addResource(QTextDocument::ImageResource, QUrl(MeanURChartName), drawBarChart(meanURChart(glance)));
}

void setClassGlanceDocument(QTextDocument& document, const TClassGlance& glance)
{
    // The style sheet applies only to this standalone document; the summary variant keeps whatever
    // styles summaryDocumentHtml writes.
    document.setHtml(QStringLiteral("<html><head><style type=\"text/css\">"
                                    "body { font-family: Arial; font-size: 9pt }"
                                    "h2 { color: #000080; font-size: 12pt }"
                                    "th { background-color: #e6e6f0; font-weight: bold }"
                                    "</style></head><body>")
                     + classGlanceHtml(glance, false) + QStringLiteral("</body></html>"));
    addClassGlanceCharts(document, glance);
}

void setSummaryDocument(QTextDocument& document, const QVector<TSummaryRow>& rows, const QString& heading,
                        const QString& subheading, const TConclusionHead& head)
{
    // The glance is computed from the same rows the summary prints, so both parts describe the
    // same data.
    const TClassGlance glance = computeClassGlance(rows);
    QString html = summaryDocumentHtml(rows, heading, subheading, head);
    const qsizetype end = html.lastIndexOf(QStringLiteral("</body>"));
    // The fragment goes just before the last closing body tag; if there is none, it is appended at
    // the end.
    html.insert(end < 0 ? html.size() : end, classGlanceHtml(glance, true));
    document.setHtml(html);
    addClassGlanceCharts(document, glance);
}
