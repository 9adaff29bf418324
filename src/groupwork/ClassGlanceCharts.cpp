/*
 * Builds the class glance's two bar charts and paints any TBarChart onto a white RGB32 QImage with
 * QPainter. levelsChart and meanURChart only gather titles, labels and counts from a TClassGlance.
 * drawBarChart does all the layout: title, plot area, count grid, bars with their counts, category
 * labels and axis title. Fonts have fixed pixel sizes, so the layout depends only on the width and
 * height passed in. Labels and Counts are paired by index; a count without a label gets an empty
 * caption.
 */
#include "groupwork/ClassGlanceCharts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// The first series colour of the charts' default (light) theme, as the conclusion's bars have.
const QColor BarColor(0x20, 0x9f, 0xdf);
// Horizontal grid lines behind the bars; the axes themselves use AxisColor.
const QColor GridColor(224, 224, 224);
const QColor AxisColor(134, 134, 134);

// Sizes are in pixels rather than points, so text keeps the same size relative to the image
// whatever resolution the image reports.
QFont pixelFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

// One bar per level key from 1 to LevelCount, in key order. Tests without a level (undetermined,
// too few pairs, refused) get no bar here.
TBarChart levelsChart(const TClassGlance& glance)
{
    TBarChart chart{QStringLiteral("Устойчивость реакции"), QStringLiteral("Уровень"), {}, {}};
    for (int key = 1; key <= LevelCount; ++key) {
        chart.Labels.append(conclusionLevelText(key));
        chart.Counts.append(glance.levelCount(key));
    }
    return chart;
}

TBarChart meanURChart(const TClassGlance& glance)
{
    // Labels come from meanURBinLabels and counts from meanURHistogram; drawBarChart pairs them by
    // index, so both must describe the same bins.
    TBarChart chart{QStringLiteral("Распределение среднего УР"),
                    QStringLiteral("УР ср. (верхняя граница интервала)"),
                    meanURBinLabels(),
                    {}};
    for (int count : meanURHistogram(glance.MeanURs))
        chart.Counts.append(count);
    return chart;
}

QImage drawBarChart(const TBarChart& chart, int width, int height)
{
    // A fresh image on every call; nothing is cached between charts.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont titleFont = pixelFont(12, true);
    const QFont labelFont = pixelFont(10, false);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics labelMetrics(labelFont);
    const QFont countFont = pixelFont(12, false);
    const QFontMetrics countMetrics(countFont);

    // An empty Counts gives highest 0, which still yields a scale from 0 to 1 below.
    const int highest = chart.Counts.isEmpty() ? 0 : *std::max_element(chart.Counts.begin(), chart.Counts.end());
    // Whole-number steps, at most five of them, with room above the tallest bar for its count.
    const int step = std::max(1, (highest + 4) / 5);
    // top is the next multiple of step above 115% of the tallest bar, which leaves room for its
    // count label. For example, highest 7 gives step (7+4)/5 = 2 and top (int(8.05)/2 + 1)*2 = 10.
    // Highest 0 gives step 1 and top 1, so yOf never divides by zero.
    const int top = (int(highest * 1.15) / step + 1) * step;

    const int margin = 10;
    // The widest count label is assumed to be that of top, the largest number drawn; 6 px is left
    // as a gap before the plot.
    const int valueLabelWidth = labelMetrics.horizontalAdvance(QString::number(top)) + 6;
    // Vertical budget: margin, title and an 8 px gap above; below, the category labels, the axis
    // title (in the title font), a 10 px gap and the margin.
    const QRect plot(margin + valueLabelWidth, margin + titleMetrics.height() + 8, width - 2 * margin - valueLabelWidth,
                     height - 2 * margin - titleMetrics.height() - 8 - labelMetrics.height() - titleMetrics.height()
                         - 10);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, margin, width, titleMetrics.height()), Qt::AlignCenter, chart.Title);

    // Grid lines and the count axis.
    painter.setFont(labelFont);
    // Maps a count to a y coordinate: 0 lands on plot.bottom() and top on plot.top().
    const auto yOf = [&](double value) { return plot.bottom() - value / top * plot.height(); };
    // One grid line and one right-aligned count per step, from 0 up to top inclusive, because top
    // is a multiple of step.
    for (int value = 0; value <= top; value += step) {
        const double y = yOf(value);
        painter.setPen(QPen(GridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(margin, y - labelMetrics.height() / 2.0, valueLabelWidth - 4, labelMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    // The axes are drawn after the grid so that they cover the grid line at 0.
    painter.setPen(QPen(AxisColor, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    const int bars = static_cast<int>(chart.Counts.size());
    // Each bar gets an equal slot of the plot's width. With no bars the value is never used.
    const double slot = bars > 0 ? double(plot.width()) / bars : plot.width();
    for (int i = 0; i < bars; ++i) {
        const double left = plot.left() + slot * i;
        // The bar fills half its slot and is centred in it.
        const double barWidth = slot * 0.5;
        const double barLeft = left + (slot - barWidth) / 2;
        const double y = yOf(chart.Counts[i]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(BarColor);
        // A zero count gives a rectangle of zero height, so only its label shows.
        painter.drawRect(QRectF(barLeft, y, barWidth, plot.bottom() - y));
        painter.setPen(Qt::black);
        // As on the conclusion's histograms, an empty bar has no count above it.
        if (chart.Counts[i] > 0) {
            // The count font is set for this one text and labelFont restored at once, because the
            // category label below uses it.
            painter.setFont(countFont);
            painter.drawText(QRectF(left, y - countMetrics.height() - 1, slot, countMetrics.height()), Qt::AlignCenter,
                             QString::number(chart.Counts[i]));
            painter.setFont(labelFont);
        }
        // QStringList::value returns an empty string when there are fewer labels than counts.
        painter.drawText(QRectF(left, plot.bottom() + 3, slot, labelMetrics.height()), Qt::AlignCenter,
                         chart.Labels.value(i));
    }
    // The axis title sits at the bottom margin, centred under the plot rather than under the whole
    // image.
    painter.setFont(titleFont);
    painter.drawText(QRect(plot.left(), height - margin - titleMetrics.height(), plot.width(), titleMetrics.height()),
                     Qt::AlignCenter, chart.AxisTitle);
    return image;
}
