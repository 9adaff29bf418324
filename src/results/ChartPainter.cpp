#include "results/ChartPainter.h"

#include "platform/FileWriting.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString BottomAxisTitle = QStringLiteral("мс");
const QString RefusedMark = QStringLiteral("нет расчёта");
const QColor HistogramBarColor(32, 159, 223); // the charts' first series colour
const QColor SelectedBarColor(0, 0, 255);
const QColor OtherBarColor(255, 0, 0);
const QColor GridColor(224, 224, 224);
const QColor AxisColor(134, 134, 134);

QFont pixelFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The plot area's frame: the axis lines at the left and the bottom.
void drawAxes(QPainter& painter, const QRectF& plot)
{
    painter.setPen(QPen(AxisColor, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
}

} // namespace

namespace ChartPainter {

QImage histogram(const QString& title, const THistogramCounts& counts, int width, int height)
{
    QImage image = whiteImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont titleFont = pixelFont(12, true);
    const QFont labelFont = pixelFont(10);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);
    const QFont countFont = pixelFont(12);
    const QFontMetricsF countMetrics(countFont);
    const QVector<THistogramBar> bars = histogramBars(counts);

    // Whole-number steps, at most five, with room above the tallest bar for its value mark.
    int highest = 0;
    for (const THistogramBar& bar : bars)
        highest = std::max(highest, bar.Count);
    const int step = std::max(1, (highest + 4) / 5);
    const int top = (int(highest * 1.15) / step + 1) * step;

    const double margin = 8;
    const double titleHeight = titleMetrics.height() + 6;
    const double countLabelWidth = labelMetrics.horizontalAdvance(QString::number(top)) + 6;
    const QRectF plot(margin + countLabelWidth, margin + titleHeight, width - 2 * margin - countLabelWidth,
                      height - 2 * margin - titleHeight - labelMetrics.height() - titleMetrics.height() - 8);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, margin, width, titleHeight), Qt::AlignHCenter | Qt::AlignTop, title);

    const auto yOf = [&](double value) { return plot.bottom() - plot.height() * value / top; };
    painter.setFont(labelFont);
    for (int value = 0; value <= top; value += step) {
        const double y = yOf(value);
        painter.setPen(QPen(GridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(margin, y - labelMetrics.height() / 2, countLabelWidth - 4, labelMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    drawAxes(painter, plot);

    const double slot = plot.width() / bars.size();
    for (int i = 0; i < bars.size(); ++i) {
        const THistogramBar& bar = bars[i];
        const double x = plot.left() + slot * i;
        const QRectF body(x + slot * 0.25, yOf(bar.Count), slot * 0.5, plot.bottom() - yOf(bar.Count));
        painter.fillRect(body, HistogramBarColor);
        painter.setPen(Qt::black);
        if (bar.Count > 0) {
            painter.setFont(countFont);
            painter.drawText(QRectF(x - 4, body.top() - countMetrics.height() - 1, slot + 8, countMetrics.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, QString::number(bar.Count));
            painter.setFont(labelFont);
        }
        painter.drawText(QRectF(x - 4, plot.bottom() + 2, slot + 8, labelMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, bar.Label);
    }
    painter.setFont(titleFont);
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + labelMetrics.height() + 4, plot.width(), titleMetrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, BottomAxisTitle);
    return image;
}

QImage allResults(const QVector<TTestBar>& bars, int width, int height)
{
    QImage image = whiteImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont labelFont = pixelFont(10);
    const QFontMetricsF labelMetrics(labelFont);
    const QFont dateFont = pixelFont(12);
    const QFontMetricsF dateMetrics(dateFont);
    double longestDate = 0;
    for (const TTestBar& bar : bars)
        longestDate = std::max(longestDate, dateMetrics.horizontalAdvance(bar.Label));
    const double margin = 5;
    const TAxisRange axis = allResAxisRange(bars);
    const double valueLabelWidth = std::max(labelMetrics.horizontalAdvance(QString::number(axis.Min)),
                                            labelMetrics.horizontalAdvance(QString::number(axis.Max)))
        + 8;
    const QRectF plot(margin + valueLabelWidth, margin + 8, width - 2 * margin - valueLabelWidth - 4,
                      height - 2 * margin - 8 - longestDate - 8);
    const double span = axis.Max - axis.Min;
    const auto yOf = [&](double value) { return plot.bottom() - plot.height() * (value - axis.Min) / span; };

    painter.setFont(labelFont);
    for (int label = axis.Min; label <= axis.Max; ++label) {
        const double y = yOf(label);
        painter.setPen(QPen(GridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(margin, y - labelMetrics.height() / 2, valueLabelWidth - 4, labelMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(label));
    }
    const QLocale locale;
    const double slot = bars.isEmpty() ? plot.width() : plot.width() / bars.size();
    painter.setPen(QPen(GridColor, 1));
    for (int i = 1; i <= bars.size(); ++i)
        painter.drawLine(QPointF(plot.left() + slot * i, plot.top()), QPointF(plot.left() + slot * i, plot.bottom()));
    drawAxes(painter, plot);

    for (int i = 0; i < bars.size(); ++i) {
        const TTestBar& bar = bars[i];
        const double centre = plot.left() + slot * (i + 0.5);
        const double value = bar.Refused ? axis.Min : std::clamp<double>(bar.Value, axis.Min, axis.Max);
        const double barTop = yOf(value);
        if (!bar.Refused) {
            const double barWidth = slot * 0.25;
            painter.fillRect(QRectF(centre - barWidth / 2, barTop, barWidth, plot.bottom() - barTop),
                             bar.Selected ? SelectedBarColor : OtherBarColor);
        }
        // The value above the bar; a refused test's mark upwards along its empty slot, so that it
        // cannot be read as a value.
        QFont markFont = labelFont;
        markFont.setBold(bar.Refused);
        painter.setFont(markFont);
        painter.setPen(bar.Refused ? QColor(Qt::darkGray) : QColor(Qt::black));
        if (bar.Refused) {
            painter.save();
            painter.translate(centre, plot.bottom() - 4);
            painter.rotate(-90);
            painter.drawText(QPointF(0, labelMetrics.ascent() / 2 - 1), RefusedMark);
            painter.restore();
        } else {
            painter.drawText(
                QRectF(centre - slot / 2 - 10, barTop - labelMetrics.height() - 2, slot + 20, labelMetrics.height()),
                Qt::AlignHCenter | Qt::AlignBottom, locale.toString(bar.Value, 'f', 2));
        }
        // The date, written upwards below the axis.
        painter.setFont(dateFont);
        painter.setPen(Qt::black);
        painter.save();
        painter.translate(centre, plot.bottom() + 4);
        painter.rotate(-90);
        painter.drawText(QRectF(-longestDate, -dateMetrics.height() / 2, longestDate, dateMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, bar.Label);
        painter.restore();
    }
    return image;
}

bool writeChartFiles(const QString& dir, const THistogramCounts& left, const THistogramCounts& right,
                     const QVector<TTestBar>& bars, QString* error)
{
    const std::pair<QImage, QString> pictures[] = {
        {histogram(QStringLiteral("Левая рука"), left), LeftHandPictureName},
        {histogram(QStringLiteral("Правая рука"), right), RightHandPictureName},
        {allResults(bars), AllResPictureName},
    };
    for (const auto& [image, name] : pictures) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        if (!writeFileChecked(dir + name, bytes, error))
            return false;
    }
    return true;
}

} // namespace ChartPainter
