/*
 * Works out a class's figures from group summary rows. computeClassGlance sorts each row by
 * outcome (no test, refused, too few pairs, with or without a level) and gathers the calculated
 * hands for handGlance and spreadOf. Mean UR values go to meanURHistogram, whose bins
 * meanURBinLabels names. glanceMeasures pairs captions with THandGlance fields for display.
 */
#include "groupwork/ClassGlance.h"

#include "results/ResultLabels.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

TMeasureSpread spreadOf(const QVector<double>& values)
{
    TMeasureSpread spread;
    spread.Count = static_cast<int>(values.size());
    if (values.isEmpty())
        return spread;
    // The sums run in long double, and SD divides by n - 1: for 1, 2 and 3 the mean is 2 and the
    // SD is sqrt(2 / 2) = 1.
    long double sum = 0;
    for (double v : values)
        sum += v;
    const long double mean = sum / values.size();
    spread.Mean = static_cast<double>(mean);
    if (values.size() < 2)
        return spread;
    long double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    spread.SD = static_cast<double>(std::sqrt(squares / (values.size() - 1)));
    return spread;
}

THandGlance handGlance(const QVector<const THandValues*>& hands)
{
    // Each measure filters its own missing values, so the six spreads of one hand can have
    // different counts.
    const auto spread = [&hands](double THandValues::*field) {
        QVector<double> values;
        for (const THandValues* hand : hands)
            if (HasValue(hand->*field))
                values.append(hand->*field);
        return spreadOf(values);
    };
    return {spread(&THandValues::Mean), spread(&THandValues::SD), spread(&THandValues::Mo),
            spread(&THandValues::FUS),  spread(&THandValues::UR), spread(&THandValues::UFV)};
}

void addCount(TRunCountGlance& glance, int32_t value)
{
    // NoData means the test kept no count, so it adds neither a test nor a total and perTest
    // averages only tests with counts.
    if (value == NoData)
        return;
    ++glance.Tests;
    glance.Total += value;
}

QString decimal(double value)
{
    // This gives three significant digits, the locale's decimal sign and a true minus: -0.5
    // becomes "−0,5" in a comma locale.
    return QString::number(value, 'g', 3).replace(u'.', QLocale().decimalPoint()).replace(u'-', QChar(0x2212));
}

} // namespace

const QVector<TGlanceMeasure>& glanceMeasures()
{
    static const QVector<TGlanceMeasure> measures = {
        {QStringLiteral("Среднее время реакции, мс"), &THandGlance::MeanRT, true},
        {QStringLiteral("Стандартное отклонение, мс"), &THandGlance::SD, true},
        {QStringLiteral("Мода (Мо), с"), &THandGlance::Mo, false},
        {QStringLiteral("ФУС"), &THandGlance::FUS, false},
        {QStringLiteral("УР"), &THandGlance::UR, false},
        {QStringLiteral("УФВ"), &THandGlance::UFV, false},
    };
    return measures;
}

TClassGlance computeClassGlance(const QVector<TSummaryRow>& rows)
{
    TClassGlance glance;
    QSet<int> testers, tested;
    QVector<const THandValues*> right, left;
    for (const TSummaryRow& row : rows) {
        // Testers are counted by id, so a tester listed with several tests counts once in Testers
        // and Tested.
        testers.insert(row.User.User_ID);
        if (!row.Test) {
            // NotTested is the number of such rows, not of distinct ids.
            glance.NotTestedNames.append({row.User.Name, QString(), row.Reason});
            continue;
        }
        tested.insert(row.User.User_ID);
        ++glance.Tests;
        const TTestData& test = *row.Test;
        // Run counts are added before the refusal and pair checks, so refused and too-few-pairs
        // tests contribute too.
        addCount(glance.MissesRight, test.Misses_RightHand);
        addCount(glance.MissesLeft, test.Misses_LeftHand);
        addCount(glance.PrematureRight, test.Anticipations_RightHand);
        addCount(glance.PrematureLeft, test.Anticipations_LeftHand);
        const TGlanceName named{row.User.Name, testDateTimeLabel(test.DateTest), row.Reason};
        if (!row.hasValues()) {
            ++glance.Refused;
            glance.RefusedTests.append(named);
            continue;
        }
        if (row.TooFewPairs) {
            ++glance.TooFewPairs;
            glance.TooFewPairsTests.append(named);
            continue;
        }
        ++glance.Calculated;
        // The stored pointers point into rows, which outlives this call, and they are used before
        // it returns.
        right.append(&row.Right);
        left.append(&row.Left);
        // Only keys 1 to LevelCount give a level and a mean UR, and any other key counts as
        // calculated without a level.
        if (row.ConclusionKey >= 1 && row.ConclusionKey <= LevelCount) {
            ++glance.Levels[row.ConclusionKey - 1];
            glance.MeanURs.append(row.MeanUR);
        } else {
            ++glance.NoConclusion;
            glance.UndeterminedTests.append(named);
        }
    }
    glance.Testers = static_cast<int>(testers.size());
    glance.Tested = static_cast<int>(tested.size());
    glance.NotTested = static_cast<int>(glance.NotTestedNames.size());
    glance.Right = handGlance(right);
    glance.Left = handGlance(left);
    return glance;
}

std::array<int, MeanURBinCount> meanURHistogram(const QVector<double>& meanURs)
{
    std::array<int, MeanURBinCount> counts{};
    for (double value : meanURs) {
        if (!HasValue(value))
            continue;
        // Bin i holds (start + w·i, start + w·(i + 1)]; the outer bins are open-ended. A mean
        // of two values in hundredths is a multiple of 0.005: counted in those steps, a mean
        // on an edge (1.61 + 1.39) / 2 falls in the bin below it whatever its last bit.
        const long long steps = std::llround(value * 200) - std::llround(MeanURBinStart * 200);
        const long long width = std::llround(MeanURBinWidth * 200);
        // This is the ceiling of steps over width, minus one. For 1.5, steps = 300 + 200 = 500 and
        // width = 100, giving bin 4, (1.0, 1.5]. For 1.505, steps = 501 gives bin 5, and values at
        // or below -1 give bin 0.
        const long long position = steps <= 0 ? 0 : (steps + width - 1) / width - 1;
        // Values above the last edge are clamped into the last bin.
        const int bin = static_cast<int>(std::clamp<long long>(position, 0, MeanURBinCount - 1));
        ++counts[bin];
    }
    return counts;
}

QStringList meanURBinLabels()
{
    // As the reaction-time histograms do, each bin is named by its upper edge.
    QStringList labels;
    for (int i = 0; i < MeanURBinCount; ++i) {
        const double high = MeanURBinStart + MeanURBinWidth * (i + 1);
        if (i == 0)
            labels.append(QStringLiteral("≤ ") + decimal(high));
        else if (i == MeanURBinCount - 1)
            labels.append(QStringLiteral("> ") + decimal(high - MeanURBinWidth));
        else
            labels.append(decimal(high));
    }
    return labels;
}
