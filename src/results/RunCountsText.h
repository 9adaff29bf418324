#pragma once

#include "data/Records.h"

#include <QString>

// What a stored test's run counted besides the answered pairs, as the psychologist reads it.
// Tests stored before the counts were kept give empty text everywhere (no data is not 0).

enum class THand { Right, Left };

// "Показано стимулов N, пропущено M, преждевременных нажатий K" for one hand.
QString handCountsText(const TTestData& test, THand hand);

// The same as a paragraph of the conclusion document, placed under that hand's reaction table.
QString handCountsParagraph(const TTestData& test, THand hand);

// The results window's two lines, "Правая рука. Показано стимулов ..." and "Левая рука. ...".
QString runCountsLines(const TTestData& test);
