#include "results/ResultLabels.h"

#include <QLocale>

namespace {

constexpr int NoteShownLength = 12;

// The locale's long time format without its time-zone part ("t"), which the desktop's own
// long time format does not carry.
QString longTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

QString testDateTimeLabel(const QDateTime& dateTime)
{
    const QLocale locale;
    QString text = locale.toString(dateTime.date(), QLocale::ShortFormat);
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dateTime.time(), longTimeFormat(locale));
    return text;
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
