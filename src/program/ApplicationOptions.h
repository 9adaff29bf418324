#pragma once

#include "platform/StoredColor.h"

#include <QString>
#include <cstdint>

// The settings of the reaction test and of the interface, kept under the program's
// settings key. Read once at start-up; written only when the options dialog is confirmed.
class TApplicationOptions {
public:
    // Ranges the options dialog offers.
    static constexpr int32_t MinNumStim = 20, MaxNumStim = 100;
    static constexpr int32_t MinBeginInterval = 2, MaxBeginInterval = 4;
    static constexpr int32_t MinEndInterval = 4, MaxEndInterval = 10;
    static constexpr double MinTimeStim = 0.2, MaxTimeStim = 1.0;
    static constexpr int32_t MinPracticeStim = 0, MaxPracticeStim = 10;
    static constexpr int32_t MinMinPairs = 2, MaxMinPairs = 100;

    // Limits a stored value is brought into on read, so that the test run never meets a value
    // that would hang it or never count a pair. Wider than the dialog's ranges: a short run
    // (few stimuli, 1-second intervals) may be set in the stored settings on purpose.
    static constexpr int32_t SafeMinNumStim = 1, SafeMaxNumStim = 100;
    static constexpr int32_t SafeMinInterval = 1, SafeMaxInterval = 10;
    static constexpr double SafeMinTimeStim = 0.1, SafeMaxTimeStim = 1.0;

    static constexpr TColor DefaultFirstLineColor = clInfoBk;
    static constexpr TColor DefaultSecondLineColor = clWhite;
    static constexpr int32_t DefaultNumStim = 50;
    static constexpr int32_t DefaultBeginInterval = 3;
    static constexpr int32_t DefaultEndInterval = 5;
    static constexpr double DefaultTimeStim = 1.0;
    static inline const QString DefaultLeftKey = QStringLiteral("Q");
    static inline const QString DefaultRigthKey = QStringLiteral("P");
    static constexpr int32_t DefaultPracticeStim = 0;
    static constexpr int32_t DefaultMinPairs = 10;

    // Sets the defaults. programName selects the settings key "Software\Sevrin\<programName>";
    // empty means the running program's file base name.
    explicit TApplicationOptions(const QString& programName = QString());
    virtual ~TApplicationOptions() = default;

    // Loads the stored values over the current ones (see the .cpp for what is accepted).
    void Read();
    // Stores every value; true when they reached permanent storage.
    bool Write();

    const QString& programName() const { return m_programName; }

    // True for exactly one capital Latin letter A-Z.
    static bool isValidKey(const QString& key);

    TColor FirstLineColor = DefaultFirstLineColor;
    TColor SecondLineColor = DefaultSecondLineColor;
    int32_t NumStim = DefaultNumStim;
    int32_t BeginInterval = DefaultBeginInterval;
    int32_t EndInterval = DefaultEndInterval;
    QString LeftKey = DefaultLeftKey;
    QString RigthKey = DefaultRigthKey;
    double TimeStim = DefaultTimeStim;
    bool IsShowDetailResult = false;
    // Practice squares shown after the start prompt, before the test itself; nothing of them
    // is stored. 0: the test starts at once.
    int32_t PracticeStim = DefaultPracticeStim;
    // The fewest answered pairs a conclusion (a level of stability) is drawn from; a test with
    // fewer shows its values without a level everywhere.
    int32_t MinPairs = DefaultMinPairs;

    // The conclusion document's head (options dialog, page "Результаты"): the institution and
    // the psychologist shown when not empty, and whether the test's note is printed.
    static constexpr int MaxHeadTextLength = 200;
    QString Institution;
    QString Psychologist;
    bool IsPrintComments = true;

private:
    QString m_programName;
};
