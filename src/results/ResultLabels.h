#pragma once

#include "data/Records.h"

#include <QDateTime>
#include <QString>

// Texts the results window shows for a stored test.

// The date in the locale's short date format, a blank and the time in the locale's long time
// format (without a time-zone name); the blank and the time are left out at exactly midnight.
QString testDateTimeLabel(const QDateTime& dateTime);

// The item text of the test list: the short date and the short time, then, when the note is not
// empty, " (",
// its first 12 characters, "..." when it is longer, and ")".
QString testListItemText(const TTestData& test);
