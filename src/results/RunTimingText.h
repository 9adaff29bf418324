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

// Both, one a line (for the results window).
QString runTimingLines(const TTestData& test);

// Both as paragraphs of the conclusion document's details.
QString runTimingParagraphs(const TTestData& test);
