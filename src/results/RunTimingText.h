#pragma once

#include "data/Records.h"

#include <QString>

// How a stored test's run was timed, as the psychologist reads it. Tests stored before this was
// kept give empty text.

// "Время предъявления стимулов: по кадру экрана (60 Гц)" when the onsets were the frames the
// display reported as shown, "... по программному таймеру" otherwise.
QString onsetTimingText(const TTestData& test);

// "Компьютер был занят во время тестирования: N стимулов показаны с задержкой" when more than
// a tenth of the counted squares came later than one frame after they were due; else empty.
QString lateStimuliText(const TTestData& test);

// Answers faster than a person can answer: below FastAnswerMs from the onset, both hands.
inline constexpr int FastAnswerMs = 100;
int fastAnswers(const TTestData& test);
// "N ответов быстрее 100 мс: вероятно, нажатие до появления квадрата" when there are any; else
// empty. The answers stay as they are, in the reaction strings and in every index.
QString fastAnswersText(const TTestData& test);

// For a test with the run's record, when its squares were not all timed by the display's frames
// or some were shown again: "Стимулов по кадру экрана: 29, по программному таймеру: 1; показаны
// повторно: 2 (кадр не подтверждён экраном: 1; программа была задержана: 1)". Else empty.
QString squareTimingText(const TTestData& test);

// All of these, one a line (for the results window).
QString runTimingLines(const TTestData& test);

// All of these as paragraphs of the conclusion document's details.
QString runTimingParagraphs(const TTestData& test);
