/*
 * Paints the result charts into white RGB images with QPainter: a histogram of reaction counts for
 * one hand, one bar of mean UR per stored test, and the course of a single run with each hand's
 * times, half means, misses and premature presses. writeChartFiles encodes both histograms and the
 * per-test chart as BMP in memory and writes each through writeFileChecked, stopping at the first
 * failure; writeCourseFile does the same for the course picture, or removes it when the test has
 * no shown run record. Every layout is derived from font metrics, so label columns and plot
 * rectangles follow the text they must hold.
 */
#include "results/ChartPainter.h"

#include "platform/FileWriting.h"
#include "results/SquareRecord.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString BottomAxisTitle = QStringLiteral("мс");
// Written upright in a refused test's empty slot in place of a value.
const QString RefusedMark = QStringLiteral("нет расчёта");
const QColor HistogramBarColor(32, 159, 223); // the charts' first series colour
const QColor SelectedBarColor(0, 0, 255);
const QColor OtherBarColor(255, 0, 0);
const QColor GridColor(224, 224, 224);
const QColor AxisColor(134, 134, 134);

// Sizes are set in pixels rather than points, so the text has the same size in the image whatever
// resolution the painter's device reports.
QFont pixelFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QImage whiteImage(int width, int height)
{
    // Format_RGB32 carries no alpha; the fill gives each chart its white background before
    // anything is drawn.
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
    // step is highest / 5 rounded up, at least 1: highest 12 gives 3, highest 3 gives 1, so there
    // are never more than five steps.
    const int step = std::max(1, (highest + 4) / 5);
    // top is the first multiple of step above 115 % of highest: highest 12, step 3 gives int(13.8)
    // = 13, 13 / 3 = 4, top 15. With every count zero, top is 1, so yOf never divides by zero.
    const int top = (int(highest * 1.15) / step + 1) * step;

    const double margin = 8;
    const double titleHeight = titleMetrics.height() + 6;
    // The widest count label is top's, so the plot starts to the right of it with 6 px to spare.
    const double countLabelWidth = labelMetrics.horizontalAdvance(QString::number(top)) + 6;
    // The height leaves the title band above the plot and, below it, one line of bin labels plus
    // one line for the axis title.
    const QRectF plot(margin + countLabelWidth, margin + titleHeight, width - 2 * margin - countLabelWidth,
                      height - 2 * margin - titleHeight - labelMetrics.height() - titleMetrics.height() - 8);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, margin, width, titleHeight), Qt::AlignHCenter | Qt::AlignTop, title);

    // Maps a count to a y coordinate: 0 falls on the plot's bottom edge and top on its top edge.
    const auto yOf = [&](double value) { return plot.bottom() - plot.height() * value / top; };
    painter.setFont(labelFont);
    // One grid line and label per step from 0 to top inclusive; top is a multiple of step, so the
    // last line lies on the plot's top edge.
    for (int value = 0; value <= top; value += step) {
        const double y = yOf(value);
        painter.setPen(QPen(GridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(margin, y - labelMetrics.height() / 2, countLabelWidth - 4, labelMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    // Drawn after the grid so the axis lines lie over the zero grid line.
    drawAxes(painter, plot);

    // Each of the 19 bins gets an equal slot, and its bar fills the middle half of it, from 25 %
    // to 75 % of the slot's width.
    const double slot = plot.width() / bars.size();
    for (int i = 0; i < bars.size(); ++i) {
        const THistogramBar& bar = bars[i];
        const double x = plot.left() + slot * i;
        // A zero count makes a bar of zero height, so an empty bin shows no body.
        const QRectF body(x + slot * 0.25, yOf(bar.Count), slot * 0.5, plot.bottom() - yOf(bar.Count));
        painter.fillRect(body, HistogramBarColor);
        painter.setPen(Qt::black);
        // Empty bins get no value mark, only their bin label below the axis.
        if (bar.Count > 0) {
            painter.setFont(countFont);
            // The mark's box is the slot widened 4 px on each side and bottom-aligned one pixel
            // above the bar's top.
            painter.drawText(QRectF(x - 4, body.top() - countMetrics.height() - 1, slot + 8, countMetrics.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, QString::number(bar.Count));
            // Puts the label font back, since each iteration draws its bin label with it after the
            // count.
            painter.setFont(labelFont);
        }
        painter.drawText(QRectF(x - 4, plot.bottom() + 2, slot + 8, labelMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, bar.Label);
    }
    painter.setFont(titleFont);
    // The unit title sits under the row of bin labels, centred on the plot's width.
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
    // The longest date's width decides how much room is left below the plot for the upright dates.
    double longestDate = 0;
    for (const TTestBar& bar : bars)
        longestDate = std::max(longestDate, dateMetrics.horizontalAdvance(bar.Label));
    const double margin = 5;
    const TAxisRange axis = allResAxisRange(bars);
    // The label column fits the wider of the axis's two end labels, e.g. "-4" and "5".
    const double valueLabelWidth = std::max(labelMetrics.horizontalAdvance(QString::number(axis.Min)),
                                            labelMetrics.horizontalAdvance(QString::number(axis.Max)))
        + 8;
    const QRectF plot(margin + valueLabelWidth, margin + 8, width - 2 * margin - valueLabelWidth - 4,
                      height - 2 * margin - 8 - longestDate - 8);
    // Min only falls from -1 and Max only rises from 4, so span is at least 5 and yOf never
    // divides by zero.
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
    // With no bars, slot is the whole width; the loops below then draw nothing but the axes.
    const double slot = bars.isEmpty() ? plot.width() : plot.width() / bars.size();
    painter.setPen(QPen(GridColor, 1));
    // Vertical grid lines at the right edge of each slot, one per bar.
    for (int i = 1; i <= bars.size(); ++i)
        painter.drawLine(QPointF(plot.left() + slot * i, plot.top()), QPointF(plot.left() + slot * i, plot.bottom()));
    // Drawn after both sets of grid lines so the axes lie on top of them.
    drawAxes(painter, plot);

    for (int i = 0; i < bars.size(); ++i) {
        const TTestBar& bar = bars[i];
        const double centre = plot.left() + slot * (i + 0.5);
        // A refused bar sits at Min and so has no height; other values are clamped to the axis so
        // no bar leaves the plot, while the printed value stays unclamped.
        const double value = bar.Refused ? axis.Min : std::clamp<double>(bar.Value, axis.Min, axis.Max);
        const double barTop = yOf(value);
        if (!bar.Refused) {
            // The bar is a quarter of the slot wide, centred on the slot.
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
        // Rotated by -90° about a point 4 px above the axis, the refused mark reads upward along
        // its slot; half the ascent as the y offset centres it across the slot.
        if (bar.Refused) {
            painter.save();
            painter.translate(centre, plot.bottom() - 4);
            painter.rotate(-90);
            painter.drawText(QPointF(0, labelMetrics.ascent() / 2 - 1), RefusedMark);
            painter.restore();
        } else {
            // The default QLocale writes the value with two decimals and its own decimal
            // separator.
            painter.drawText(
                QRectF(centre - slot / 2 - 10, barTop - labelMetrics.height() - 2, slot + 20, labelMetrics.height()),
                Qt::AlignHCenter | Qt::AlignBottom, locale.toString(bar.Value, 'f', 2));
        }
        // The date, written upwards below the axis.
        painter.setFont(dateFont);
        painter.setPen(Qt::black);
        painter.save();
        // After the rotation, the date box ends at the rotation point; right-aligned, each date
        // ends 4 px below the axis and runs downward as far as its length needs.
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
    // All three images are painted before any file is written; the histograms are titled with
    // their hand.
    const std::pair<QImage, QString> pictures[] = {
        {histogram(QStringLiteral("Левая рука"), left), LeftHandPictureName},
        {histogram(QStringLiteral("Правая рука"), right), RightHandPictureName},
        {allResults(bars), AllResPictureName},
    };
    // Each picture is encoded as BMP into a memory buffer and handed to writeFileChecked in one
    // call; on the first failure the function returns false at once, so the pictures before it
    // stay written and those after it are not written.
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

namespace {

// The marks of one hand: a filled dot or an open square, drawn in black.
void drawHandMark(QPainter& painter, const QPointF& at, bool rightHand)
{
    // The right hand's mark is a filled circle of radius 3.2, the left hand's a white-filled
    // square 6.4 px wide, so the hands differ without colour.
    painter.setPen(QPen(Qt::black, 1.2));
    if (rightHand) {
        painter.setBrush(Qt::black);
        painter.drawEllipse(at, 3.2, 3.2);
    } else {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(at.x() - 3.2, at.y() - 3.2, 6.4, 6.4));
    }
    // Clears the brush so later shapes drawn with this painter are not filled.
    painter.setBrush(Qt::NoBrush);
}

QPen handLine(bool rightHand)
{
    // The right hand's line is solid black, the left hand's dark grey, dashed 5 on and 3 off.
    QPen pen(rightHand ? QColor(Qt::black) : QColor(80, 80, 80), 1.4);
    if (!rightHand)
        pen.setDashPattern({5, 3});
    return pen;
}

QPen levelLine(bool rightHand)
{
    QPen pen(rightHand ? QColor(Qt::black) : QColor(80, 80, 80), 1);
    // Level lines are dotted for the right hand and dash-dot for the left, so they differ from the
    // hands' time lines in print.
    pen.setDashPattern(rightHand ? QVector<qreal>{1, 2} : QVector<qreal>{6, 2, 1, 2});
    return pen;
}

// A label step for n square numbers: every one up to 20, then 5, 10 or 20.
int numberStep(int n)
{
    // Takes the first step that leaves at most 20 labels: n = 20 gives 1, n = 60 gives 5 (60 / 5 =
    // 12), n = 150 gives 10, n = 1200 gives 100.
    for (const int step : {1, 5, 10, 20, 50})
        if (n / step <= 20)
            return step;
    return 100;
}

} // namespace

namespace ChartPainter {

QImage course(const RunRecord& record, int width, int height)
{
    QImage image = whiteImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Greys only, also at the letters' edges: the picture goes to black-and-white print.
    const auto greyFont = [](int pixelSize, bool bold = false) {
        QFont font = pixelFont(pixelSize, bold);
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
        return font;
    };
    const QFont titleFont = greyFont(12, true);
    const QFont labelFont = greyFont(10);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);
    const int n = static_cast<int>(record.Squares.size());
    const CourseHalves halves = courseHalves(record);

    // The time axis: whole hundreds around every time shown, in steps of 50 or 100 ms.
    int lowest = INT_MAX, highest = 0;
    for (const RecordedSquare& square : record.Squares)
        for (const bool right : {true, false})
            if (const std::optional<int> ms = square.handMs(right)) {
                lowest = std::min(lowest, *ms);
                highest = std::max(highest, *ms);
            }
    // With no answered time at all the axis falls back to 300 to 400 ms.
    if (lowest > highest)
        lowest = highest = 300;
    // Rounds down and up to whole hundreds, at least one hundred apart: times 187 to 362 give 100
    // to 400 in steps of 50; 150 to 620 give 100 to 700 in steps of 100.
    const int bottomValue = lowest / 100 * 100;
    const int topValue = std::max(bottomValue + 100, (highest + 99) / 100 * 100);
    const int valueStep = (topValue - bottomValue) <= 400 ? 50 : 100;

    const QString missRow = QStringLiteral("пропуски");
    const QString earlyRow = QStringLiteral("преждевр.");
    const double margin = 8;
    // The left column fits the wider row name and the top value's label, plus 6 px.
    const double left = margin
        + std::max({labelMetrics.horizontalAdvance(missRow), labelMetrics.horizontalAdvance(earlyRow),
                    labelMetrics.horizontalAdvance(QString::number(topValue))})
        + 6;
    const double rowHeight = labelMetrics.height() + 2;
    const double titleHeight = titleMetrics.height() + 4;
    const double legendHeight = labelMetrics.height() + 6;
    const double top = margin + titleHeight + legendHeight;
    // Below the plot: the miss row, the premature row, the square numbers and the axis title.
    const double bottomPart = 2 * rowHeight + labelMetrics.height() + 4 + titleMetrics.height() + 4;
    const QRectF plot(left, top, width - left - margin - 24, height - top - bottomPart - margin);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, margin, width, titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Ход теста"));

    // The legend: each hand's line and mark, the level lines of the halves.
    painter.setFont(labelFont);
    // The legend starts at the plot's left edge, and x moves right past each item drawn.
    double x = left;
    const double legendY = margin + titleHeight + legendHeight / 2;
    for (const bool right : {true, false}) {
        painter.setPen(handLine(right));
        painter.drawLine(QPointF(x, legendY), QPointF(x + 28, legendY));
        drawHandMark(painter, QPointF(x + 14, legendY), right);
        const QString text = right ? QStringLiteral("правая рука (П)") : QStringLiteral("левая рука (Л)");
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 32, legendY + labelMetrics.ascent() / 2 - 1), text);
        // x moves past the 28 px sample line, a 4 px gap, the text and 8 px more.
        x += 40 + labelMetrics.horizontalAdvance(text);
    }
    for (const bool right : {true, false}) {
        painter.setPen(levelLine(right));
        painter.drawLine(QPointF(x, legendY), QPointF(x + 22, legendY));
        x += 26;
    }
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, legendY + labelMetrics.ascent() / 2 - 1),
                     QStringLiteral("среднее за половину теста (П, Л)"));

    const auto yOf = [&](double value) {
        // topValue exceeds bottomValue by at least 100, so the division never meets zero.
        return plot.bottom() - plot.height() * (value - bottomValue) / (topValue - bottomValue);
    };
    // One slot per square; max(n, 1) keeps the width finite for a record with no squares.
    const double slot = plot.width() / std::max(n, 1);
    // Square k is centred in slot k: xOf(1) lies half a slot to the right of the plot's left edge.
    const auto xOf = [&](double number) { return plot.left() + slot * (number - 0.5); };

    for (int value = bottomValue; value <= topValue; value += valueStep) {
        const double y = yOf(value);
        painter.setPen(QPen(GridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(margin, y - labelMetrics.height() / 2, left - margin - 4, labelMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    // Where the second half begins.
    if (halves.FirstTo >= 1) {
        painter.setPen(QPen(AxisColor, 1, Qt::DashLine));
        const double divide = plot.left() + slot * halves.FirstTo;
        painter.drawLine(QPointF(divide, plot.top()), QPointF(divide, plot.bottom() + 2 * rowHeight));
    }
    drawAxes(painter, plot);

    // Each hand's times; the line breaks at a miss.
    for (const bool right : {true, false}) {
        painter.setPen(handLine(right));
        std::optional<QPointF> previous;
        for (const RecordedSquare& square : record.Squares) {
            const std::optional<int> ms = square.handMs(right);
            if (!ms) {
                previous.reset();
                continue;
            }
            // The point is placed by the square's Number, not by its position in the list.
            const QPointF point(xOf(square.Number), yOf(*ms));
            if (previous)
                painter.drawLine(*previous, point);
            previous = point;
        }
        for (const RecordedSquare& square : record.Squares)
            if (const std::optional<int> ms = square.handMs(right))
                drawHandMark(painter, QPointF(xOf(square.Number), yOf(*ms)), right);
    }

    // Each hand's mean over each half, with its value at the end of the line.
    for (const int hand : {0, 1}) {
        const std::pair<std::optional<int>, std::pair<int, int>> levels[2] = {
            {halves.First[hand], {halves.FirstFrom, halves.FirstTo}},
            {halves.Second[hand], {halves.SecondFrom, halves.SecondTo}},
        };
        for (const auto& [mean, range] : levels) {
            if (!mean || range.second < range.first)
                continue;
            const double y = yOf(*mean);
            painter.setPen(levelLine(hand == 0));
            // The line spans from the left edge of slot range.first to the right edge of slot
            // range.second: a half of squares 1 to 10 covers slots 1 to 10 whole.
            const double from = plot.left() + slot * (range.first - 1);
            const double to = plot.left() + slot * range.second;
            painter.drawLine(QPointF(from, y), QPointF(to, y));
            // The value at the line's start, on white so that the points behind it do not blur it.
            const QString text = (hand == 0 ? QStringLiteral("П ") : QStringLiteral("Л ")) + QString::number(*mean);
            // The right hand's value sits just above its line and the left hand's just below, so
            // the two stay apart when the means are close.
            const QRectF box(from + 2, hand == 0 ? y - labelMetrics.height() - 1 : y + 1,
                             labelMetrics.horizontalAdvance(text) + 4, labelMetrics.height());
            painter.fillRect(box, Qt::white);
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }

    // The rows of marks under the plot: misses under their squares, premature presses on the
    // border between the squares they came between.
    const double missY = plot.bottom() + 1;
    // The miss row sits directly under the plot and the premature row one row lower.
    const double earlyY = missY + rowHeight;
    painter.setPen(Qt::black);
    painter.drawText(QRectF(margin, missY, left - margin - 4, rowHeight), Qt::AlignRight | Qt::AlignVCenter, missRow);
    painter.drawText(QRectF(margin, earlyY, left - margin - 4, rowHeight), Qt::AlignRight | Qt::AlignVCenter, earlyRow);
    painter.setFont(greyFont(10, true));
    // A square's miss mark holds the right hand's letter when RightMs is empty and the left hand's
    // when LeftMs is empty, right first.
    for (const RecordedSquare& square : record.Squares) {
        QString marks;
        if (!square.RightMs)
            marks += QStringLiteral("П");
        if (!square.LeftMs)
            marks += QStringLiteral("Л");
        if (!marks.isEmpty())
            painter.drawText(QRectF(xOf(square.Number) - 12, missY, 24, rowHeight), Qt::AlignCenter, marks);
    }
    // prematureBefore(k, hand) is drawn on the border to the left of square k's slot, but at least
    // 8 px inside the plot, so presses before square 1 still show.
    for (int k = 1; k <= n; ++k) {
        const int right = record.prematureBefore(k, true);
        const int leftPresses = record.prematureBefore(k, false);
        if (right + leftPresses == 0)
            continue;
        // One letter per premature press, the right hand's before the left's.
        const QString marks = QString(right, QChar(0x041F)) + QString(leftPresses, QChar(0x041B));
        const double border = std::max(xOf(k) - slot / 2, plot.left() + 8);
        painter.drawText(QRectF(border - 20, earlyY, 40, rowHeight), Qt::AlignCenter,
                         marks.size() > 3 ? marks.left(2) + QStringLiteral("…") : marks);
    }

    // The square numbers and the axis title.
    painter.setFont(labelFont);
    const double numbersY = earlyY + rowHeight + 2;
    // Only square 1 and multiples of step are numbered: n = 60 with step 5 labels 1, 5, 10, … 60.
    const int step = numberStep(n);
    for (int k = 1; k <= n; ++k) {
        if (k != 1 && k % step != 0)
            continue;
        painter.drawText(QRectF(xOf(k) - 15, numbersY, 30, labelMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(k));
    }
    // The units label stands left of the plot, level with the square numbers.
    painter.drawText(QRectF(0, numbersY, plot.left() - 4, labelMetrics.height()), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("мс / №"));
    painter.setFont(titleFont);
    painter.drawText(QRectF(plot.left(), numbersY + labelMetrics.height() + 2, plot.width(), titleMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("номер квадрата"));
    return image;
}

bool writeCourseFile(const QString& dir, const TTestData& test, QString* error)
{
    // Without a shown run record any course picture left in dir is removed and the function
    // reports success, whatever the removal returns.
    const std::optional<RunRecord> record = shownRunRecord(test);
    if (!record) {
        QFile::remove(dir + CoursePictureName);
        return true;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The course picture is encoded as BMP in memory, then written in one call like the other
    // charts.
    course(*record).save(&buffer, "BMP");
    return writeFileChecked(dir + CoursePictureName, bytes, error);
}

} // namespace ChartPainter
