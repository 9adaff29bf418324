#include "results/ResultLabels.h"

#include "results/ConclusionDocument.h"

#include <QLocale>

QString testDateTimeLabel(const QDateTime& dateTime)
{
    return ConclusionDocument::FormatTestDate(dateTime);
}

namespace {
constexpr int NoteShownLength = 12;
}

QString testListItemText(const TTestData& test)
{
    QString text = QLocale().toString(test.DateTest.date(), QLocale::ShortFormat);
    if (!test.Comments.isEmpty()) {
        text += QStringLiteral(" (") + test.Comments.left(NoteShownLength);
        if (test.Comments.size() > NoteShownLength)
            text += QStringLiteral("...");
        text += QLatin1Char(')');
    }
    return text;
}
