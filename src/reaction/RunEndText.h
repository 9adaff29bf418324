#pragma once

#include "data/Records.h"

#include <QString>

// What the psychologist is told when a test run is over.

// Stimuli each hand answered: the squares shown less that hand's misses; for a run that kept no
// counts, the answered pairs of its reaction strings.
int answeredStimuli(const TTestData& test, bool rightHand);

// A finished and stored run: "Тестирование завершено." with the answered stimuli per hand, then
// the question whether to open the results.
QString finishedRunText(const TTestData& test);

// A run that was stopped before its end: nothing was stored.
QString abortedRunText(const TTestData& test);

inline const QString FinishedRunCaption = QStringLiteral("Тестирование завершено");
inline const QString AbortedRunCaption = QStringLiteral("Тестирование прервано");
