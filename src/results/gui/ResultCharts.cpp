/*
 * Builds three Qt Charts views (a histogram for each hand's reaction times and a per-test bar
 * chart) and renders them offscreen into images and BMP files. The constructor creates each chart
 * once, with its axes. FillHistograms and FillAllResChart replace the bar data and rescale the
 * axes, and the render calls then lay a chart out and paint its scene into a QImage. The per-test
 * chart keeps its last bars and axis range so that placeAllResMarks, run only while rendering, can
 * write a value or refusal text over each slot once the layout has placed it. SaveChartFiles
 * renders all three pictures and writes them through writeFileChecked.
 */
#include "results/gui/ResultCharts.h"

#include "platform/FileWriting.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>

namespace {

const QString LeftHandTitle = QStringLiteral("Левая рука");
const QString RightHandTitle = QStringLiteral("Правая рука");
const QString BottomAxisTitle = QStringLiteral("мс");
const QString RefusedMark = QStringLiteral("нет расчёта");
const QColor SelectedBarColor(0, 0, 255);
const QColor OtherBarColor(255, 0, 0);

// Bold font sized in pixels, used for the chart and axis titles.
QFont boldFont(int pixelSize)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Settings shared by every chart: no legend, a white background and plot area, and no animation,
// so a chart rendered right after it is filled already shows its final bars.
QChart* newChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QChartView* newView(QChart* chart, QWidget* parent, const QString& name)
{
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// A histogram: 19 bars labelled by their bins' upper edges, value marks above the bars.
QChartView* newHistogram(QWidget* parent, const QString& name, const QString& title, QBarSet** set)
{
    QChart* chart = newChart();
    chart->setTitle(title);
    chart->setTitleFont(boldFont(12));
    chart->setTitleBrush(Qt::black);
    *set = new QBarSet(title);
    (*set)->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(*set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);

    auto* bins = new QBarCategoryAxis;
    // The bin labels are taken from histogramBars of an all-zero count set, so the axis gets the
    // same categories, in the same order, as the bars FillHistograms appends later.
    for (const THistogramBar& bar : histogramBars(THistogramCounts{}))
        bins->append(bar.Label);
    QFont labelFont;
    labelFont.setPixelSize(10);
    chart->addAxis(bins, Qt::AlignBottom);
    bins->setLabelsFont(labelFont); // after addAxis, which applies the theme's fonts
    bins->setTruncateLabels(false);
    bins->setTitleText(BottomAxisTitle);
    bins->setTitleFont(boldFont(12));
    series->attachAxis(bins);

    auto* counts = new QValueAxis;
    chart->addAxis(counts, Qt::AlignLeft);
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setLabelsFont(labelFont);
    counts->setMinorTickCount(0);
    // Dynamic ticks anchored at 0 fall on multiples of the interval that FillHistograms sets,
    // starting from zero.
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    series->attachAxis(counts);
    return newView(chart, parent, name);
}

} // namespace

TResultCharts::TResultCharts(QWidget* histogramPage, QWidget* allResPage)
{
    // Each call returns its bar set through the out-parameter, so Series1 and Series2 are the sets
    // that FillHistograms clears and refills.
    LeftHand_Chart = newHistogram(histogramPage, QStringLiteral("LeftHand_Chart"), LeftHandTitle, &Series1);
    RigthHand_Chart = newHistogram(histogramPage, QStringLiteral("RigthHand_Chart"), RightHandTitle, &Series2);

    QChart* chart = newChart();
    chart->setMargins(QMargins(5, 5, 5, 5));
    // Bars are red, and a selected bar is blue; FillAllResChart selects the bar of the shown test.
    HorizBarSeries1 = new QBarSet(QString());
    HorizBarSeries1->setColor(OtherBarColor);
    HorizBarSeries1->setPen(Qt::NoPen);
    HorizBarSeries1->setSelectedColor(SelectedBarColor);
    m_allResSeries = new QBarSeries;
    m_allResSeries->append(HorizBarSeries1);
    m_allResSeries->setBarWidth(0.25);
    chart->addSeries(m_allResSeries);

    auto* dates = new QBarCategoryAxis;
    dates->setLabelsAngle(-90);
    dates->setTitleFont(boldFont(12));
    dates->setTitleBrush(QColor(0, 0, 128));
    chart->addAxis(dates, Qt::AlignBottom);
    m_allResSeries->attachAxis(dates);

    // Bars rise from the bottom of the value axis (-1, or lower when a value needs it): they
    // are drawn from 0 on an axis shifted by its bottom, whose labels read -1 ... 4.
    m_values = new QCategoryAxis;
    m_values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values->setStartValue(0);
    m_values->setMinorTickCount(0);
    chart->addAxis(m_values, Qt::AlignLeft);
    m_allResSeries->attachAxis(m_values);
    // A default range gives the value axis labels before any data arrives.
    setValueAxis(TAxisRange{});
    AllRes_Chart = newView(chart, allResPage, QStringLiteral("AllRes_Chart"));
}

TResultCharts::~TResultCharts() = default; // the views belong to their pages

void TResultCharts::FillHistograms(const THistogramCounts& left, const THistogramCounts& right)
{
    for (auto [set, counts] : {std::pair{Series1, &left}, std::pair{Series2, &right}}) {
        // The previous counts are removed, so the set holds exactly the new bars.
        set->remove(0, set->count());
        int highest = 0;
        for (const THistogramBar& bar : histogramBars(*counts)) {
            set->append(bar.Count);
            highest = std::max(highest, bar.Count);
        }
        QChart* chart = set == Series1 ? LeftHand_Chart->chart() : RigthHand_Chart->chart();
        // The histogram's single vertical axis, which is the QValueAxis added in newHistogram.
        auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        // Whole-number steps, at most five of them, with room above the tallest bar for its
        // value mark.
        const int step = std::max(1, (highest + 4) / 5);
        // Example: with a tallest bar of 12, step = max(1, 16 / 5) = 3 and 12 × 1.15 = 13.8 → 13,
        // so 13 / 3 = 4 and top = (4 + 1) × 3 = 15. The axis then runs 0…15 in steps of 3. With no
        // bars at all, step is 1 and top is 1.
        const int top = (int(highest * 1.15) / step + 1) * step;
        axis->setTickInterval(step);
        axis->setRange(0, top);
    }
}

void TResultCharts::setValueAxis(const TAxisRange& range)
{
    m_axis = range;
    // Every earlier label is removed first, so a narrower range leaves none of the old labels
    // behind.
    for (const QString& label : m_values->categoriesLabels())
        m_values->remove(label);
    for (int label = range.Min; label <= range.Max; ++label)
        m_values->append(QString::number(label), label - range.Min);
    m_values->setRange(0, range.Max - range.Min);
}

void TResultCharts::FillAllResChart(const QVector<TTestBar>& bars)
{
    // The bars are kept because placeAllResMarks needs them again at each render.
    m_bars = bars;
    setValueAxis(allResAxisRange(bars));
    HorizBarSeries1->remove(0, HorizBarSeries1->count());
    HorizBarSeries1->deselectAllBars();
    QStringList labels;
    for (int i = 0; i < bars.size(); ++i) {
        const TTestBar& bar = bars[i];
        // A test that could not be calculated gets no bar, only its mark (see placeAllResMarks).
        HorizBarSeries1->append(bar.Refused ? 0.0 : std::max(0.0, bar.Value - m_axis.Min));
        // Equal labels would merge into one category: two tests at the same second stay apart.
        QString label = bar.Label;
        while (labels.contains(label))
            label += QLatin1Char(' ');
        labels.append(label);
        if (bar.Selected)
            HorizBarSeries1->selectBar(i);
    }
    auto* dates = qobject_cast<QBarCategoryAxis*>(AllRes_Chart->chart()->axes(Qt::Horizontal).value(0));
    dates->setCategories(labels);
    if (labels.isEmpty())
        dates->setRange(QString(), QString());
}

// The marks are graphics items parented to the chart and are recreated at every render, so the
// earlier marks are deleted first. Their positions come from mapToPosition, which is correct only
// after the chart has been laid out at its final size.
void TResultCharts::placeAllResMarks()
{
    qDeleteAll(m_marks);
    m_marks.clear();
    QChart* chart = AllRes_Chart->chart();
    const QLocale locale;
    for (int i = 0; i < m_bars.size(); ++i) {
        const TTestBar& bar = m_bars[i];
        const double top = bar.Refused ? 0.0 : std::max(0.0, bar.Value - m_axis.Min);
        const QString text = bar.Refused ? RefusedMark : locale.toString(bar.Value, 'f', 2);
        auto* mark = new QGraphicsSimpleTextItem(text, chart);
        QFont font;
        font.setPixelSize(10);
        font.setBold(bar.Refused);
        mark->setFont(font);
        mark->setBrush(bar.Refused ? QColor(Qt::darkGray) : QColor(Qt::black));
        // x is the category index i, and y is the bar top in shifted axis units, mapped to scene
        // coordinates through the series' axes.
        const QPointF point = chart->mapToPosition(QPointF(i, top), m_allResSeries);
        const QRectF box = mark->boundingRect();
        if (bar.Refused) {
            // Written upwards along the empty slot, so that it cannot be read as a value.
            mark->setRotation(-90);
            // After the −90° rotation the text's width runs upwards, so shifting left by half its
            // height centres it on the slot, and it starts 4 pixels above the slot's bottom.
            mark->setPos(point.x() - box.height() / 2, point.y() - 4);
        } else {
            // Centred over the bar, with a 2-pixel gap above its top.
            mark->setPos(point.x() - box.width() / 2, point.y() - box.height() - 2);
        }
        m_marks.append(mark);
    }
}

// Resizes the view and chart to the picture size. It then alternates delivering posted events and
// activating the layout twice, so that the axis and plot geometry settle before painting. The
// per-test marks are placed after that, because they depend on the final plot area. Source and
// target rectangles are equal, so scene coordinates map one to one onto the image.
QImage TResultCharts::render(QChartView* view, int width, int height)
{
    view->resize(width, height);
    view->chart()->resize(width, height);
    // The view is never shown: lay the chart out now, with the posted layout requests.
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents();
        view->chart()->layout()->activate();
    }
    if (view == AllRes_Chart)
        placeAllResMarks();
    QImage image(width, height, QImage::Format_RGB32);
    // The image starts white, so any area the scene does not paint is white instead of
    // uninitialised.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->scene()->render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
    return image;
}

QImage TResultCharts::renderLeftHand()
{
    return render(LeftHand_Chart, HistogramPictureWidth, HistogramPictureHeight);
}

QImage TResultCharts::renderRightHand()
{
    return render(RigthHand_Chart, HistogramPictureWidth, HistogramPictureHeight);
}

QImage TResultCharts::renderAllRes()
{
    return render(AllRes_Chart, AllResPictureWidth, AllResPictureHeight);
}

bool TResultCharts::SaveChartFiles(const QString& dir, QString* error)
{
    // All three pictures are rendered before any file is written.
    const std::pair<QImage, QString> pictures[] = {
        {renderLeftHand(), LeftHandPictureName},
        {renderRightHand(), RightHandPictureName},
        {renderAllRes(), AllResPictureName},
    };
    for (const auto& [image, name] : pictures) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Each image is encoded as BMP into memory, so writeFileChecked receives the whole file at
        // once. The first failure ends the loop, and the later pictures are then not written.
        image.save(&buffer, "BMP");
        if (!writeFileChecked(dir + name, bytes, error))
            return false;
    }
    return true;
}
