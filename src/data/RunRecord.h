#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

// What a run recorded for each counted square, kept with the test beside its reaction strings.
// Times are whole milliseconds (truncated) of the run's clock; onsets and the times of premature
// presses are counted from the onset of the first counted square. Tests stored before the
// record was kept have none (an empty text).
struct RecordedSquare {
    int Number = 0;                   // 1 ... the squares shown
    qint64 OnsetMs = 0;               // from the first counted square's onset (0 for square 1)
    std::optional<qint64> IntervalMs; // onset to onset since the square before; none for square 1
    std::optional<int> RightMs;       // from the onset to the hand's press; none: a miss
    std::optional<int> LeftMs;
    // How its onset was timed: SquareFromFrame, SquareFromRoundTrip; empty when not kept.
    QString Timing;

    // Both hands answered: the square's pair stands in the reaction strings.
    bool answeredByBoth() const { return RightMs.has_value() && LeftMs.has_value(); }
    std::optional<int> handMs(bool right) const { return right ? RightMs : LeftMs; }

    friend bool operator==(const RecordedSquare&, const RecordedSquare&) = default;
};

// A press on the black screen of the counted series (not a held key's repeat).
struct PrematurePress {
    bool RightHand = false;
    qint64 TimeMs = 0;    // from the first counted square's onset; below 0 before that square
    int BeforeSquare = 1; // the square that came next: between squares BeforeSquare - 1 and BeforeSquare

    friend bool operator==(const PrematurePress&, const PrematurePress&) = default;
};

inline const QString SquareFromFrame = QStringLiteral("F");     // the frame the display reported
inline const QString SquareFromRoundTrip = QStringLiteral("T"); // the window system's reply

// A square of the counted series that was shown and then taken back unrecorded (shown again).
struct TakenBackSquare {
    QString Why;          // TakenBackNoReport, TakenBackOverstayed, TakenBackInterrupted
    int BeforeSquare = 1; // the recorded square that came next

    friend bool operator==(const TakenBackSquare&, const TakenBackSquare&) = default;
};
inline const QString TakenBackNoReport = QStringLiteral("no_report");      // its frame was never reported
inline const QString TakenBackOverstayed = QStringLiteral("overstayed");   // the program was held up
inline const QString TakenBackInterrupted = QStringLiteral("interrupted"); // the stop prompt came

struct RunRecord {
    QVector<RecordedSquare> Squares;    // in the order shown, numbered from 1
    QVector<PrematurePress> Premature;  // in the order pressed
    QVector<TakenBackSquare> TakenBack; // in the order taken back

    bool isEmpty() const { return Squares.isEmpty(); }
    // The premature presses of one hand that came before the square (after the one before it).
    int prematureBefore(int squareNumber, bool rightHand) const;
    // The recorded squares whose onset was timed so (SquareFromFrame, SquareFromRoundTrip).
    int squaresTimed(const QString& timing) const;
    int takenBack(const QString& why) const;

    // The stored form: compact JSON text; empty for an empty record.
    QString toText() const;
    QJsonObject toJson() const;
    // The record of a stored text; nothing for an empty text, and nothing (with the reason in
    // Russian) for a text that is not a whole record, so that a damaged one is never shown.
    static std::optional<RunRecord> fromText(const QString& text, QString* reason = nullptr);
    static std::optional<RunRecord> fromJson(const QJsonObject& object, QString* reason = nullptr);

    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};
