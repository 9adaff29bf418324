/*
 * Builds the dynamics report as an HTML string and turns it into a QTextDocument.
 * dynamicsDocumentHtml strings together the head, the tester table, the per-test table, the chart
 * paragraphs and, when the comparison indices pass its checks, a comparison section.
 * dynamicsDocument registers the two chart images as resources under the names the img tags use,
 * and dynamicsDocumentWithCharts draws those images first. Text from records is escaped by
 * whichever helper places it, through cell, toHtmlEscaped or EscapeText; headRow inserts its
 * arguments as given, so its callers escape.
 */
#include "results/DynamicsDocument.h"

#include "results/ConclusionDocument.h"
#include "results/DynamicsChart.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

using namespace ConclusionDocument;

namespace {

const QString Style = QStringLiteral("<style type=\"text/css\">\n"
                                     "body { font-family: Arial }\n"
                                     "h1 { color: #000080 }\n"
                                     "h2 { color: #000080 }\n"
                                     "h3 { color: #000080 }\n"
                                     "th { background-color: #e6e6f0 }\n"
                                     "</style>\n");

// The date and time of a test in a table: the short date, and the short time unless midnight.
QString shortTestDate(const QDateTime& date)
{
    // Midnight is left out so that tests stored with a date only do not show 00:00; a test taken
    // at exactly midnight also loses its time.
    const QLocale locale;
    QString text = locale.toString(date.date(), QLocale::ShortFormat);
    if (date.time() != QTime(0, 0))
        text += u' ' + locale.toString(date.time(), QLocale::ShortFormat);
    return text;
}

QString cell(const QString& text)
{
    // Escapes here, so callers pass plain text, not HTML.
    return QStringLiteral("<td align=\"center\">") + text.toHtmlEscaped() + QStringLiteral("</td>");
}

QString headRow(const QString& label, const QString& value)
{
    // Neither argument is escaped; each caller passes escaped or generated text.
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>\n").arg(label, value);
}

QString testerTable(const TUser& user, const QVector<TDynamicsRow>& rows, const TConclusionHead& head)
{
    QString html = QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n");
    html += headRow(QStringLiteral("Ф. И. О.:"), EscapeText(user.Name));
    // Rows whose value is unknown or blank are left out rather than shown empty; only the name and
    // the test count are always present.
    if (user.Age != NoAge)
        html += headRow(QStringLiteral("Возраст:"), QString::number(user.Age));
    if (!user.Sex.trimmed().isEmpty())
        html += headRow(QStringLiteral("Пол:"), EscapeText(SexText(user.Sex)));
    if (!user.Group_Name.trimmed().isEmpty())
        html += headRow(QStringLiteral("Группа:"), EscapeText(user.Group_Name));
    if (!head.Psychologist.trimmed().isEmpty())
        html += headRow(QStringLiteral("Психолог:"), EscapeText(head.Psychologist.trimmed()));
    // The count is followed by the dates of the first and last rows, read as the span of the
    // series, and by the number of refused tests when there is at least one: three tests with one
    // refused read "3 (first — last), без расчёта: 1".
    QString count = QString::number(rows.size());
    if (!rows.isEmpty()) {
        const QLocale locale;
        count += QStringLiteral(" (%1 — %2)")
                     .arg(locale.toString(rows.first().Test.DateTest.date(), QLocale::ShortFormat),
                          locale.toString(rows.last().Test.DateTest.date(), QLocale::ShortFormat));
    }
    const auto refused = std::count_if(rows.begin(), rows.end(), [](const TDynamicsRow& r) { return !r.Scored; });
    if (refused > 0)
        count += QStringLiteral(", без расчёта: %1").arg(refused);
    html += headRow(QStringLiteral("Тестирований:"), count);
    return html + QStringLiteral("</table>\n");
}

QString handCells(const TDynamicsHand& hand)
{
    // Five cells per hand in the header's column order: mean and SD as whole numbers, the other
    // three to hundredths.
    return cell(FormatWhole(hand.Mean)) + cell(FormatWhole(hand.SD)) + cell(FormatHundredths(hand.FUS))
        + cell(FormatHundredths(hand.UR)) + cell(FormatHundredths(hand.UFV));
}

QString testsTable(const QVector<TDynamicsRow>& rows)
{
    // The header spans two rows: date, N and level span both, while each hand spans five, so the
    // table has 1 + 1 + 5 + 5 + 1 = 13 columns.
    QString html = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n"
        "<tr><th rowspan=\"2\">Дата</th><th rowspan=\"2\">N</th><th colspan=\"5\">Правая рука</th>"
        "<th colspan=\"5\">Левая рука</th><th rowspan=\"2\">Уровень</th></tr>\n<tr>");
    for (int hand = 0; hand < 2; ++hand)
        html += QStringLiteral("<th>Среднее, мс</th><th>СО, мс</th><th>ФУС</th><th>УР</th><th>УФВ</th>");
    html += QStringLiteral("</tr>\n");
    for (const TDynamicsRow& row : rows) {
        html += QStringLiteral("<tr>") + cell(shortTestDate(row.Test.DateTest));
        // A refused row is the date cell plus one cell spanning the other 12 columns, so the grid
        // stays aligned.
        if (!row.Scored) {
            // A refused test keeps its place in the series, with the reason and no numbers.
            html += QStringLiteral("<td colspan=\"12\"><font color=\"#800000\">Нет расчёта: ")
                + row.Refusal.toHtmlEscaped() + QStringLiteral("</font></td></tr>\n");
            continue;
        }
        html += cell(QString::number(row.N)) + handCells(row.Right) + handCells(row.Left) + cell(dynamicsLevelText(row))
            + QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString valueText(const TComparedMeasure& m, double value, const TDynamicsRow& row)
{
    // A Level measure shows the row's level text instead of the number passed in, whatever value
    // holds.
    if (m.Level)
        return dynamicsLevelText(row);
    return m.Whole ? FormatWhole(value) : FormatHundredths(value);
}

QString comparisonTable(const QVector<TDynamicsRow>& rows, const TDynamicsComparison& comparison)
{
    // Earlier and Later are used directly as indices into rows.
    const TDynamicsRow& earlier = rows[comparison.Earlier];
    const TDynamicsRow& later = rows[comparison.Later];
    QString html = QStringLiteral(
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n<tr>"
                       "<th>Показатель</th><th>%1</th><th>%2</th><th>Разность (позднее − раннее)</th></tr>\n")
                       .arg(shortTestDate(earlier.Test.DateTest).toHtmlEscaped(),
                            shortTestDate(later.Test.DateTest).toHtmlEscaped());
    // Each measure row shows the earlier value first, then the later one, then the signed
    // difference later minus earlier.
    for (const TComparedMeasure& m : comparison.Measures) {
        html += QStringLiteral("<tr><th align=\"left\">") + m.Name.toHtmlEscaped() + QStringLiteral("</th>")
            + cell(valueText(m, m.Earlier, earlier)) + cell(valueText(m, m.Later, later))
            + cell(signedDifferenceText(m.Difference, m.Whole)) + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    // For each compared test that was not scored, a note with its refusal reason follows the
    // table, stating that the differences are undefined.
    for (const TDynamicsRow* row : {&earlier, &later})
        if (!row->Scored)
            html += QStringLiteral("<p><font color=\"#800000\">Тестирование %1 не рассчитано (%2): разности не "
                                   "определены.</font></p>\n")
                        .arg(shortTestDate(row->Test.DateTest).toHtmlEscaped(), row->Refusal.toHtmlEscaped());
    return html;
}

QString picture(const QString& name, const QString& alt)
{
    // width and height fix the shown size to the chart's layout size, while the drawn image holds
    // scale times as many pixels, so it prints sharper. dynamicsDocument deletes this line by
    // pattern when its image is null, so the markup must stay on one line that starts this way and
    // ends in a newline.
    return QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\"/></p>\n")
        .arg(name)
        .arg(DynamicsChartWidth)
        .arg(DynamicsChartHeight)
        .arg(alt.toHtmlEscaped());
}

} // namespace

QString dynamicsDocumentHtml(const TUser& user, const QVector<TDynamicsRow>& rows,
                             const TDynamicsComparison& comparison, const TConclusionHead& head)
{
    QString html = QStringLiteral("<html>\n<head>\n<title>") + DynamicsTitle + QStringLiteral("</title>\n") + Style
        + QStringLiteral("</head>\n<body>\n");
    if (!head.Institution.trimmed().isEmpty())
        html += QStringLiteral("<p align=\"center\"><b>") + EscapeText(head.Institution.trimmed())
            + QStringLiteral("</b></p>\n");
    html += QStringLiteral("<h1 align=\"center\">Методика «Тельва»</h1>\n<h2 align=\"center\">") + DynamicsTitle
        + QStringLiteral("</h2>\n");
    html += testerTable(user, rows, head);

    html += QStringLiteral("<h3>Показатели по тестированиям</h3>\n"
                           "<p><b>Показатели каждого тестирования</b> (в порядке дат)</p>\n");
    html += testsTable(rows);
    html += QStringLiteral(
        "<p><i>Среднее — среднее время реакции, СО — стандартное отклонение, ФУС — функциональный уровень "
        "системы, УР — устойчивость реакции, УФВ — уровень функциональных возможностей; уровень — "
        "устойчивость реакции по заключению (1 — очень низкая, 2 — низкая, 3 — средняя, 4 — высокая, "
        "5 — очень высокая).</i></p>\n");

    html += QStringLiteral("<h3>Графики</h3>\n");
    html += QStringLiteral("<p><b>Среднее время реакции правой и левой руки</b> (мс)</p>\n")
        + picture(MeanReactionPictureName, QStringLiteral("Среднее время реакции"));
    html += QStringLiteral("<p><b>Устойчивость реакции (УР) правой и левой руки</b></p>\n")
        + picture(StabilityPictureName, QStringLiteral("Устойчивость реакции"));

    // When both sides are the same test, a prompt to choose two different tests replaces the
    // table. Otherwise the section appears only when both indices are non-negative and Later lies
    // inside rows, so an Earlier of -1 leaves it out.
    if (comparison.Earlier >= 0 && comparison.Earlier == comparison.Later && comparison.Later < rows.size()) {
        // A table of zeros would read as "nothing changed".
        html += QStringLiteral("<h3>Сравнение двух тестирований</h3>\n");
        html += QStringLiteral("<p>Для сравнения выбрано одно и то же тестирование (%1): выберите два разных "
                               "тестирования.</p>\n")
                    .arg(shortTestDate(rows[comparison.Earlier].Test.DateTest).toHtmlEscaped());
    } else if (comparison.Earlier >= 0 && comparison.Later >= 0 && comparison.Later < rows.size()) {
        html += QStringLiteral("<h3>Сравнение двух тестирований</h3>\n");
        html += QStringLiteral("<p><b>Показатели тестирований %1 и %2</b> (разность — более позднее минус более "
                               "раннее)</p>\n")
                    .arg(shortTestDate(rows[comparison.Earlier].Test.DateTest).toHtmlEscaped(),
                         shortTestDate(rows[comparison.Later].Test.DateTest).toHtmlEscaped());
        html += comparisonTable(rows, comparison);
    }
    html += QStringLiteral("<p>Психолог ______________________</p>\n</body>\n</html>\n");
    return html;
}

std::unique_ptr<QTextDocument> dynamicsDocument(const TUser& user, const QVector<TDynamicsRow>& rows,
                                                const TDynamicsComparison& comparison, const QImage& meanReaction,
                                                const QImage& stability, const TConclusionHead& head)
{
    auto document = std::make_unique<QTextDocument>();
    QString html = dynamicsDocumentHtml(user, rows, comparison, head);
    // Each image is added under the name its img tag uses. For a null image the whole picture line
    // is cut from the HTML before setHtml, so no empty picture frame remains; the caption
    // paragraph above it stays.
    for (const auto& [name, image] :
         {std::pair{MeanReactionPictureName, meanReaction}, std::pair{StabilityPictureName, stability}}) {
        if (!image.isNull())
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
        else // no picture: no empty frame where it would be
            html.remove(QRegularExpression(
                QStringLiteral("<p align=\"center\"><img src=\"%1\"[^\\n]*\\n").arg(QRegularExpression::escape(name))));
    }
    document->setHtml(html);
    document->setMetaInformation(QTextDocument::DocumentTitle, DynamicsTitle);
    return document;
}

std::unique_ptr<QTextDocument> dynamicsDocumentWithCharts(const TUser& user, const QVector<TDynamicsRow>& rows,
                                                          const TDynamicsComparison& comparison,
                                                          const TConclusionHead& head)
{
    // Both charts are drawn at the default size and scale, which match the width and height that
    // picture writes into the img tags.
    return dynamicsDocument(user, rows, comparison, drawLineChart(meanReactionChart(rows)),
                            drawLineChart(stabilityChart(rows)), head);
}

TPageOptions dynamicsPageOptions(const TUser& user)
{
    TPageOptions options;
    // simplified() collapses runs of whitespace and line breaks in the name, so the footer stays
    // on one line.
    options.FooterText = QStringLiteral("%1: %2").arg(DynamicsTitle, user.Name.simplified());
    return options;
}
