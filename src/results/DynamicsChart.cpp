/*
 * Builds line charts of a tester's test series and paints them into an image with QPainter.
 * meanReactionChart and stabilityChart both go through chartOf, which reads one field of each hand
 * by member pointer, adds one label per test from testLabels and leaves a gap for each refused
 * test. drawLineChart then lays out the title, the legend, the value axis from axisTicks, the
 * category labels and the lines. All layout is in units of the requested size and the painter is
 * scaled, so the scale factor changes only pixel density, not layout.
 */
#include "results/DynamicsChart.h"

#include "results/ReactionMeasures.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

const QColor RightColor(0, 60, 200);
const QColor LeftColor(200, 30, 30);
const QColor GridColor(215, 215, 215);
const QColor RefusedColor(Qt::darkGray);
const QString RefusedMark = QStringLiteral("нет расчёта");

// Two passes are needed: the first collects every day that occurs more than once, and the second
// writes the short date, adding the short time on a second line only for those days, so two tests
// on one day get two-line labels while other days keep one line.
QStringList testLabels(const QVector<TDynamicsRow>& rows)
{
    const QLocale locale;
    QSet<QDate> seen, repeated;
    for (const TDynamicsRow& row : rows) {
        const QDate day = row.Test.DateTest.date();
        if (seen.contains(day))
            repeated.insert(day);
        seen.insert(day);
    }
    QStringList labels;
    for (const TDynamicsRow& row : rows) {
        const QDateTime& date = row.Test.DateTest;
        QString label = locale.toString(date.date(), QLocale::ShortFormat);
        // Two tests of one day are told apart by their time.
        if (repeated.contains(date.date()))
            label += u'\n' + locale.toString(date.time(), QLocale::ShortFormat);
        labels.append(label);
    }
    return labels;
}

// field picks the same member from both hands. A refused row still takes a slot: both lines get
// NoValue() there and Refused marks it, so Labels, Refused and each line's Values all stay as long
// as rows. The left hand is the dashed line.
TLineChart chartOf(const QVector<TDynamicsRow>& rows, double TDynamicsHand::*field)
{
    TLineChart chart;
    chart.Labels = testLabels(rows);
    TChartLine right{QStringLiteral("Правая рука"), RightColor, false, {}};
    TChartLine left{QStringLiteral("Левая рука"), LeftColor, true, {}};
    for (const TDynamicsRow& row : rows) {
        chart.Refused.append(!row.Scored);
        right.Values.append(row.Scored ? row.Right.*field : NoValue());
        left.Values.append(row.Scored ? row.Left.*field : NoValue());
    }
    chart.Lines = {right, left};
    return chart;
}

QFont pixelFont(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// As many decimals as the axis step needs: 300, 0,5, 1,65.
QString tickText(double value, double step)
{
    // Decimals come from the step's order of magnitude: step 50 gives log10 ≈ 1.7 and floor 1, so
    // 0 decimals; 0.5 gives floor −1, so 1; 0.05 gives floor −2, so 2. The 1e-9 keeps an exact
    // power of ten such as 0.1 from falling one order low through rounding.
    const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    return QLocale().toString(value, 'f', decimals);
}

} // namespace

TLineChart meanReactionChart(const QVector<TDynamicsRow>& rows)
{
    TLineChart chart = chartOf(rows, &TDynamicsHand::Mean);
    chart.Title = QStringLiteral("Среднее время реакции");
    chart.AxisTitle = QStringLiteral("мс");
    return chart;
}

TLineChart stabilityChart(const QVector<TDynamicsRow>& rows)
{
    TLineChart chart = chartOf(rows, &TDynamicsHand::UR);
    chart.Title = QStringLiteral("Устойчивость реакции (УР)");
    return chart;
}

QVector<double> axisTicks(double low, double high)
{
    // With no valued point at all, low stays +∞ and high −∞, which lands here and gives the plain
    // axis 0 to 1.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
        return {0, 1};
    // Only equal ends reach here. A single value of 300 gets room 15, so 285 to 315; a value of 0
    // gets the 0.05 minimum instead of no room.
    if (high - low <= 0) { // one value: room around it
        const double room = std::max(std::abs(low) * 0.05, 0.05);
        low -= room;
        high += room;
    }
    const double span = high - low;
    const double rough = span / 4;
    // For low 250 and high 410: span 160, rough 40, power 10; 40 exceeds 10 and 20 but not 50, so
    // the step is 50.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (rough <= factor * power) {
            step = factor * power;
            break;
        }
    // Continuing the example: first is 250 and last is ceil(8.2)·50 = 450, giving ticks 250, 300,
    // 350, 400 and 450. Since first ≤ low < high ≤ last, there are at least two ticks with
    // different ends.
    const double first = std::floor(low / step) * step;
    const double last = std::ceil(high / step) * step;
    QVector<double> ticks;
    // The step/1000 slack keeps the last tick when rounding puts first + i·step a hair above last.
    // Values within it of zero are stored as exactly 0, so the label shows no rounding residue.
    for (int i = 0; first + i * step <= last + step / 1000; ++i)
        ticks.append(std::abs(first + i * step) < step / 1000 ? 0.0 : first + i * step);
    return ticks;
}

QImage drawLineChart(const TLineChart& chart, QSize size, int scale)
{
    // The image is size·scale pixels; painter.scale below lets every later coordinate be in units
    // of size.
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    const QFont titleFont = pixelFont(12, true);
    const QFont labelFont = pixelFont(10);
    const QFontMetricsF labelMetrics(labelFont);
    const int count = int(chart.Labels.size());

    // Title, legend.
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    const QRectF titleBox(0, 4, size.width(), 18);
    painter.drawText(titleBox, Qt::AlignCenter, chart.Title);
    painter.setFont(labelFont);
    double legendX = size.width() - 8;
    // Entries are placed right to left from the right edge, visiting the lines in reverse so they
    // read in their own order left to right. Each entry is its name, a sample stroke ending 6
    // units before the name, and 46 units reserved before the next name.
    for (auto it = chart.Lines.crbegin(); it != chart.Lines.crend(); ++it) {
        const double textWidth = labelMetrics.horizontalAdvance(it->Name);
        legendX -= textWidth;
        painter.setPen(Qt::black);
        painter.drawText(QPointF(legendX, 38), it->Name);
        QPen pen(it->Color, 2, it->Dashed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(legendX - 30, 34.5), QPointF(legendX - 6, 34.5));
        legendX -= 46;
    }

    // The value range over every line.
    double low = INFINITY, high = -INFINITY;
    for (const TChartLine& line : chart.Lines)
        for (double v : line.Values)
            if (HasValue(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    const QVector<double> ticks = axisTicks(low, high);
    const double axisLow = ticks.first();
    const double axisHigh = ticks.last();
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;

    // Category labels: across while they fit their slots, else turned upright.
    double labelWidth = 0;
    int labelLines = 1;
    for (const QString& label : chart.Labels) {
        for (const QString& part : label.split(u'\n'))
            labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(part));
        labelLines = std::max<int>(labelLines, int(label.count(u'\n')) + 1);
    }
    double tickWidth = 0;
    for (double t : ticks)
        tickWidth = std::max(tickWidth, labelMetrics.horizontalAdvance(tickText(t, step)));
    const double left = 14 + tickWidth + 8;
    const double right = size.width() - 14.0;
    // Each test gets an equal slot, and xOf puts its point in the slot's middle. With width 620
    // and tick text 20 wide, left is 42 and right 606, so 10 tests give slots of 56.4.
    const double slot = count > 0 ? (right - left) / count : right - left;
    // Labels turn upright when the widest label line plus 6 exceeds a slot. labelsHeight then
    // becomes that width, because the turned labels hang down; otherwise it is the height of the
    // tallest label's lines.
    const bool upright = labelWidth + 6 > slot;
    const double labelsHeight = upright ? labelWidth + 6 : labelLines * labelMetrics.height() + 6;
    const QRectF plot(left, 50, right - left, size.height() - 50 - labelsHeight - 6);
    // This maps axisLow to the plot's bottom and axisHigh to its top; the ticks ensure axisHigh >
    // axisLow, so there is no division by zero.
    const auto yOf = [&](double v) { return plot.bottom() - (v - axisLow) / (axisHigh - axisLow) * plot.height(); };
    const auto xOf = [&](int i) { return plot.left() + slot * (i + 0.5); };

    // Grid, value axis and its labels.
    painter.setFont(labelFont);
    for (double t : ticks) {
        const double y = yOf(t);
        painter.setPen(QPen(GridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter, tickText(t, step));
    }
    if (!chart.AxisTitle.isEmpty())
        painter.drawText(QRectF(2, 28, plot.left(), 14), Qt::AlignLeft | Qt::AlignVCenter, chart.AxisTitle);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // Category labels and the marks of refused tests.
    for (int i = 0; i < count; ++i) {
        const double x = xOf(i);
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        // The label is turned a quarter turn anticlockwise at a point just under the tick mark.
        // Its box runs from −labelWidth to 0 in the turned frame, which is downward on the page,
        // and right alignment puts the text's end at the axis. A two-line label is joined with a
        // space.
        if (upright) {
            painter.save();
            painter.translate(x, plot.bottom() + 5);
            painter.rotate(-90);
            painter.drawText(QRectF(-labelWidth, -slot / 2, labelWidth, slot), Qt::AlignRight | Qt::AlignVCenter,
                             QString(chart.Labels[i]).replace(u'\n', u' '));
            painter.restore();
        } else {
            painter.drawText(QRectF(x - slot / 2, plot.bottom() + 5, slot, labelsHeight),
                             Qt::AlignHCenter | Qt::AlignTop, chart.Labels[i]);
        }
        // value(i) gives false past the end of Refused, so such slots get no mark.
        if (chart.Refused.value(i)) {
            // Written upwards along the empty slot, so that it cannot be read as a value.
            painter.save();
            painter.setPen(RefusedColor);
            painter.setFont(pixelFont(10, true));
            painter.translate(x, plot.bottom() - 4);
            painter.rotate(-90);
            // The box starts at the axis and runs up the plot height less 8, so the mark reads
            // bottom to top inside the slot.
            painter.drawText(QRectF(0, -8, plot.height() - 8, 16), Qt::AlignLeft | Qt::AlignVCenter, RefusedMark);
            painter.restore();
        }
    }

    // The lines: a thin dotted stretch across a test without a value, a marker at every point.
    for (const TChartLine& line : chart.Lines) {
        QPainterPath path, bridges;
        int previous = -1;
        // The loop is bounded by both the label count and this line's values, so a line of a
        // different length never reads past its end. previous holds the last valued index: a point
        // right after it extends path, while a point after a gap starts a new piece and adds a
        // dotted bridge back to previous.
        for (int i = 0; i < count && i < line.Values.size(); ++i) {
            const double v = line.Values[i];
            if (!HasValue(v))
                continue;
            const QPointF point(xOf(i), yOf(v));
            if (previous < 0) {
                path.moveTo(point);
            } else if (previous == i - 1) {
                path.lineTo(point);
            } else {
                bridges.moveTo(xOf(previous), yOf(line.Values[previous]));
                bridges.lineTo(point);
                path.moveTo(point);
            }
            previous = i;
        }
        painter.setBrush(Qt::NoBrush);
        // The bridges are drawn first, so the main line lies over them.
        painter.setPen(QPen(line.Color, 1, Qt::DotLine));
        painter.drawPath(bridges);
        painter.setPen(QPen(line.Color, 2, line.Dashed ? Qt::DashLine : Qt::SolidLine));
        painter.drawPath(path);
        painter.setPen(QPen(line.Color, 1.5));
        // Dashed lines get white-filled squares and solid lines filled circles, so the two can be
        // told apart without colour.
        painter.setBrush(line.Dashed ? QBrush(Qt::white) : QBrush(line.Color));
        for (int i = 0; i < count && i < line.Values.size(); ++i)
            if (HasValue(line.Values[i])) {
                const QPointF point(xOf(i), yOf(line.Values[i]));
                if (line.Dashed)
                    painter.drawRect(QRectF(point.x() - 3.5, point.y() - 3.5, 7, 7));
                else
                    painter.drawEllipse(point, 3.5, 3.5);
            }
    }
    painter.end();
    return image;
}
