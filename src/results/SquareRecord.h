#pragma once

#include "data/Records.h"
#include "data/RunRecord.h"

#include <QLocale>
#include <QString>
#include <optional>

// The run's record of each square as the documents, the charts and the export use it.

// The record of a stored test: only when it is whole and its squares answered by both hands are
// the test's reaction strings, entry for entry (a test whose reactions were changed afterwards is
// shown as one without a record, so that nothing shown contradicts its measures).
std::optional<RunRecord> shownRunRecord(const TTestData& test);

// The course of the test: each hand's mean reaction time over its answers in the first and in
// the second half of the squares (first half 1 ... n/2, second half n/2 + 1 ... n), in whole
// milliseconds, and the change from the first to the second.
struct CourseHalves {
    int FirstFrom = 1, FirstTo = 0, SecondFrom = 1, SecondTo = 0;
    std::optional<int> First[2]; // [0] right hand, [1] left hand
    std::optional<int> Second[2];

    std::optional<int> change(int hand) const
    {
        if (!First[hand] || !Second[hand])
            return std::nullopt;
        return *Second[hand] - *First[hand];
    }
};
CourseHalves courseHalves(const RunRecord& record);

// "Правая рука: квадраты 1–10 — 285 мс, квадраты 11–20 — 301 мс, изменение +16 мс." and the same
// for the left hand, one sentence a hand; "нет ответов" for a half without an answer.
QString courseHalvesText(const CourseHalves& halves, int hand);

// The squares of the record a hand missed, as "7, 14"; empty when none.
QString missedSquaresText(const RunRecord& record, bool rightHand);
