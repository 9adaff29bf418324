/*
 * Reads the run record stored with a test and turns it into what the documents show.
 * shownRunRecord accepts the record only when its squares answered by both hands reproduce the
 * test's reaction strings exactly. courseHalves averages each hand's answers over the first and
 * second half of the squares. courseHalvesText and missedSquaresText phrase those halves and the
 * numbers of the missed squares.
 */
#include "results/SquareRecord.h"

#include <QStringList>
#include <cmath>

std::optional<RunRecord> shownRunRecord(const TTestData& test)
{
    const std::optional<RunRecord> record = RunRecord::fromText(test.RunRecordText);
    if (!record)
        return std::nullopt;
    QStringList right, left;
    for (const RecordedSquare& square : record->Squares) {
        if (!square.answeredByBoth())
            continue;
        right.append(QString::number(*square.RightMs));
        left.append(QString::number(*square.LeftMs));
    }
    // The strings are rebuilt as slash-joined milliseconds in record order and compared as text. A
    // test whose values, order or count differ from the run therefore gets no record at all.
    if (right.join(u'/') != test.Result_RightHand || left.join(u'/') != test.Result_LeftHand)
        return std::nullopt;
    return record;
}

CourseHalves courseHalves(const RunRecord& record)
{
    CourseHalves halves;
    const int n = static_cast<int>(record.Squares.size());
    // With 21 squares the halves are 1–10 and 11–21. With 1 square FirstTo is 0, so the first half
    // is empty and courseHalvesText leaves it out; with none, both ranges are empty.
    halves.FirstTo = n / 2;
    halves.SecondFrom = n / 2 + 1;
    halves.SecondTo = n;
    for (int hand = 0; hand < 2; ++hand) {
        double sum[2] = {0, 0};
        int count[2] = {0, 0};
        for (const RecordedSquare& square : record.Squares) {
            const std::optional<int> ms = square.handMs(hand == 0);
            if (!ms)
                continue;
            // The half is chosen by the square's own Number against FirstTo, while FirstTo itself
            // comes from the number of squares in the record.
            const int half = square.Number <= halves.FirstTo ? 0 : 1;
            sum[half] += *ms;
            ++count[half];
        }
        // A half with no answer for this hand stays empty, prints as "нет ответов" and leaves
        // change() empty. Means are rounded half away from zero, so 284.5 gives 285.
        if (count[0] > 0)
            halves.First[hand] = static_cast<int>(std::lround(sum[0] / count[0]));
        if (count[1] > 0)
            halves.Second[hand] = static_cast<int>(std::lround(sum[1] / count[1]));
    }
    return halves;
}

namespace {

QString squaresRange(int from, int to)
{
    if (from == to)
        return QStringLiteral("квадрат %1").arg(from);
    return QStringLiteral("квадраты %1–%2").arg(from).arg(to);
}

QString meanText(const std::optional<int>& mean)
{
    return mean ? QStringLiteral("%1 мс").arg(*mean) : QStringLiteral("нет ответов");
}

} // namespace

QString courseHalvesText(const CourseHalves& halves, int hand)
{
    QString text = hand == 0 ? QStringLiteral("Правая рука: ") : QStringLiteral("Левая рука: ");
    QStringList parts;
    if (halves.FirstTo >= halves.FirstFrom)
        parts.append(squaresRange(halves.FirstFrom, halves.FirstTo) + QStringLiteral(" — ")
                     + meanText(halves.First[hand]));
    parts.append(squaresRange(halves.SecondFrom, halves.SecondTo) + QStringLiteral(" — ")
                 + meanText(halves.Second[hand]));
    // Only a positive change gets a "+": a negative one already carries its minus, and zero prints
    // as 0 without a sign.
    if (const std::optional<int> change = halves.change(hand))
        parts.append(
            QStringLiteral("изменение %1%2 мс").arg(*change > 0 ? QStringLiteral("+") : QString()).arg(*change));
    return text + parts.join(QStringLiteral(", ")) + u'.';
}

QString missedSquaresText(const RunRecord& record, bool rightHand)
{
    QStringList numbers;
    // A square counts as missed when it has no time for this hand, whatever the other hand did.
    for (const RecordedSquare& square : record.Squares)
        if (!square.handMs(rightHand))
            numbers.append(QString::number(square.Number));
    return numbers.join(QStringLiteral(", "));
}
