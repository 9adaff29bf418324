/*
 * Builds the texts shown for a stored test; the date label is the one
 * ConclusionDocument::FormatTestDate gives.
 */
#include "results/ResultLabels.h"

#include "results/ConclusionDocument.h"

#include <QLocale>

QString testDateTimeLabel(const QDateTime& dateTime)
{
    return ConclusionDocument::FormatTestDate(dateTime);
}

namespace {
// Longer notes are cut and marked: a 20-character note shows its first 12 characters followed by
// "...".
constexpr int NoteShownLength = 12;
}

QString testListItemText(const TTestData& test)
{
    // With the time: two tests of one day must not read alike.
    const QLocale locale;
    QString text = locale.toString(test.DateTest.date(), QLocale::ShortFormat) + u' '
        + locale.toString(test.DateTest.time(), QLocale::ShortFormat);
    if (!test.Comments.isEmpty()) {
        text += QStringLiteral(" (") + test.Comments.left(NoteShownLength);
        if (test.Comments.size() > NoteShownLength)
            text += QStringLiteral("...");
        text += QLatin1Char(')');
    }
    return text;
}
