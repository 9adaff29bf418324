/*
 * Stores a RunRecord as compact JSON text, reads it back, and counts its squares, presses and
 * taken-back squares by kind. toText goes through toJson, which writes each square, premature
 * press and taken-back square as a positional array, alongside a version number. fromText parses
 * the text and hands the object to fromJson, which checks every field against the limits below.
 * fromJson refuses the whole record at the first bad field and names that part in the reason. An
 * empty record writes as empty text, and since fromJson refuses a record with no squares, empty
 * text never reads back as a record.
 */
#include "data/RunRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Written as "v"; fromJson refuses any other value, including an object with no "v" at all, since
// toInt then gives 0.
constexpr int FormatVersion = 1;
// The hand marks of a premature press in its JSON array; any other text in that place is refused
// when read.
const QString RightMark = QStringLiteral("R");
const QString LeftMark = QStringLiteral("L");

// A missing value becomes JSON null, which fromJson reads back as none; the qint64 goes through
// double, which is exact for the millisecond range allowed here.
QJsonValue optionalValue(const std::optional<qint64>& value)
{
    return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue();
}

// A whole number of the JSON value, within the limits; nothing otherwise.
std::optional<qint64> wholeOf(const QJsonValue& value, qint64 lowest, qint64 highest)
{
    // Strings, null, booleans and missing fields are not numbers and give nothing.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A fractional number fails here: 2.5 truncates to 2, and 2.0 differs from 2.5.
    if (number != static_cast<double>(static_cast<qint64>(number)))
        return std::nullopt;
    const auto whole = static_cast<qint64>(number);
    if (whole < lowest || whole > highest)
        return std::nullopt;
    return whole;
}

// One day, 24 × 3600 × 1000 = 86,400,000 ms, bounds every onset, interval and reaction time read;
// it also fits the int fields RightMs and LeftMs.
constexpr qint64 LongestRunMs = qint64(24) * 3600 * 1000;

// Sets the reason only when the caller passed somewhere to put it; always returns false.
bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

// Counts the presses of that hand whose BeforeSquare is the given square; with no presses, or a
// square number no press names, the count is 0.
int RunRecord::prematureBefore(int squareNumber, bool rightHand) const
{
    int count = 0;
    for (const PrematurePress& press : Premature)
        count += press.BeforeSquare == squareNumber && press.RightHand == rightHand ? 1 : 0;
    return count;
}

// Passing an empty timing counts the squares whose method was not kept.
int RunRecord::squaresTimed(const QString& timing) const
{
    return static_cast<int>(std::count_if(Squares.begin(), Squares.end(),
                                          [&timing](const RecordedSquare& square) { return square.Timing == timing; }));
}

int RunRecord::takenBack(const QString& why) const
{
    return static_cast<int>(std::count_if(TakenBack.begin(), TakenBack.end(),
                                          [&why](const TakenBackSquare& square) { return square.Why == why; }));
}

QJsonObject RunRecord::toJson() const
{
    // A square: [onset, interval, right, left] with null for none, then how its onset was timed
    // when that is known; a premature press: [hand, time, square that came next]; a square taken
    // back: [why, square that came next].
    QJsonArray squares;
    for (const RecordedSquare& square : Squares) {
        // RightMs and LeftMs are optional<int>, so they are widened to optional<qint64> for
        // optionalValue; a miss stays null.
        QJsonArray fields{static_cast<double>(square.OnsetMs), optionalValue(square.IntervalMs),
                          optionalValue(square.RightMs ? std::optional<qint64>(*square.RightMs) : std::nullopt),
                          optionalValue(square.LeftMs ? std::optional<qint64>(*square.LeftMs) : std::nullopt)};
        // The fifth field is left off when the timing was not kept, which is why fromJson accepts
        // either four or five fields.
        if (!square.Timing.isEmpty())
            fields.append(square.Timing);
        squares.append(fields);
    }
    QJsonArray premature;
    // BeforeSquare is written as a plain JSON number; it is read back only within 1 and the number
    // of squares.
    for (const PrematurePress& press : Premature)
        premature.append(
            QJsonArray{press.RightHand ? RightMark : LeftMark, static_cast<double>(press.TimeMs), press.BeforeSquare});
    QJsonObject object{{QStringLiteral("v"), FormatVersion},
                       {QStringLiteral("squares"), squares},
                       {QStringLiteral("premature"), premature}};
    // taken_back is written only when there is at least one; fromJson reads a missing key as an
    // empty array.
    if (!TakenBack.isEmpty()) {
        QJsonArray takenBack;
        for (const TakenBackSquare& square : TakenBack)
            takenBack.append(QJsonArray{square.Why, square.BeforeSquare});
        object.insert(QStringLiteral("taken_back"), takenBack);
    }
    return object;
}

QString RunRecord::toText() const
{
    // An empty record gives empty text rather than JSON, matching tests stored with no record.
    if (isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

std::optional<RunRecord> RunRecord::fromText(const QString& text, QString* reason)
{
    // Blank text is no record and no damage: nothing is returned and the reason is left untouched.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that is not JSON, or JSON whose top level is not an object, is refused as a whole.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(reason, QStringLiteral("запись хода теста повреждена"));
        return std::nullopt;
    }
    return fromJson(document.object(), reason);
}

std::optional<RunRecord> RunRecord::fromJson(const QJsonObject& object, QString* reason)
{
    const auto refuse = [reason](const QString& what) -> std::optional<RunRecord> {
        fail(reason, QStringLiteral("запись хода теста повреждена (%1)").arg(what));
        return std::nullopt;
    };
    if (object.value(QStringLiteral("v")).toInt() != FormatVersion)
        return refuse(QStringLiteral("неизвестная версия записи"));
    RunRecord record;
    const QJsonArray squares = object.value(QStringLiteral("squares")).toArray();
    if (squares.isEmpty())
        return refuse(QStringLiteral("нет квадратов"));
    // Starts below 0 so that the first onset, 0 or more, passes; each later onset must be at least
    // the one before, so equal onsets are accepted but a decrease is refused.
    qint64 lastOnset = -1;
    for (const QJsonValue& item : squares) {
        const QJsonArray fields = item.toArray();
        if (fields.size() != 4 && fields.size() != 5)
            return refuse(QStringLiteral("квадрат %1").arg(record.Squares.size() + 1));
        RecordedSquare square;
        // Numbers are not stored but come from the position, so the third array element becomes
        // square 3.
        square.Number = static_cast<int>(record.Squares.size()) + 1;
        if (fields.size() == 5) {
            square.Timing = fields[4].toString();
            // Only the two known marks pass; any other string, or a non-string (which gives an
            // empty string), is refused.
            if (square.Timing != SquareFromFrame && square.Timing != SquareFromRoundTrip)
                return refuse(QStringLiteral("способ отсчёта квадрата %1").arg(square.Number));
        }
        const std::optional<qint64> onset = wholeOf(fields[0], 0, LongestRunMs);
        if (!onset || *onset < lastOnset)
            return refuse(QStringLiteral("начало квадрата %1").arg(square.Number));
        square.OnsetMs = lastOnset = *onset;
        // Null means no interval, as for square 1; any other value must be a whole number in
        // range.
        if (!fields[1].isNull()) {
            square.IntervalMs = wholeOf(fields[1], 0, LongestRunMs);
            if (!square.IntervalMs)
                return refuse(QStringLiteral("интервал перед квадратом %1").arg(square.Number));
        }
        // Field 2 is the right hand and field 3 the left, as toJson writes them; null is a miss.
        for (int hand = 0; hand < 2; ++hand) {
            const QJsonValue value = fields[2 + hand];
            if (value.isNull())
                continue;
            const std::optional<qint64> ms = wholeOf(value, 0, LongestRunMs);
            if (!ms)
                return refuse(QStringLiteral("время реакции на квадрат %1").arg(square.Number));
            (hand == 0 ? square.RightMs : square.LeftMs) = static_cast<int>(*ms);
        }
        record.Squares.append(square);
    }
    for (const QJsonValue& item : object.value(QStringLiteral("premature")).toArray()) {
        const QJsonArray fields = item.toArray();
        // A press with other than three fields gets an empty hand and no time, so the check below
        // refuses it.
        const QString hand = fields.size() == 3 ? fields[0].toString() : QString();
        const std::optional<qint64> time = fields.size() == 3 ? wholeOf(fields[1], -LongestRunMs, LongestRunMs)
                                                              : std::nullopt;
        // The next square must be one of the squares just read: with 10 squares, 1 to 10.
        const std::optional<qint64> before = fields.size() == 3 ? wholeOf(fields[2], 1, record.Squares.size())
                                                                : std::nullopt;
        if ((hand != RightMark && hand != LeftMark) || !time || !before)
            return refuse(QStringLiteral("преждевременное нажатие %1").arg(record.Premature.size() + 1));
        record.Premature.append({hand == RightMark, *time, static_cast<int>(*before)});
    }
    for (const QJsonValue& item : object.value(QStringLiteral("taken_back")).toArray()) {
        const QJsonArray fields = item.toArray();
        const QString why = fields.size() == 2 ? fields[0].toString() : QString();
        // Unlike a premature press, a taken-back square may name one past the last recorded
        // square: with 10 squares, 1 to 11.
        const std::optional<qint64> before = fields.size() == 2 ? wholeOf(fields[1], 1, record.Squares.size() + 1)
                                                                : std::nullopt;
        if ((why != TakenBackNoReport && why != TakenBackOverstayed && why != TakenBackInterrupted) || !before)
            return refuse(QStringLiteral("повторно показанный квадрат %1").arg(record.TakenBack.size() + 1));
        record.TakenBack.append({why, static_cast<int>(*before)});
    }
    return record;
}
