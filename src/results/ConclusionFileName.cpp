/*
 * Builds the names of conclusion files. safeFileNamePart replaces characters a file name cannot
 * hold, trims the ends and cuts the text to a UTF-8 byte limit. conclusionFileName then joins that
 * part with the date, an optional time and a repeat number.
 */
#include "results/ConclusionFileName.h"

#include <QList>

namespace {

bool isUnsafe(char32_t c)
{
    return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"'
        || c == u'<' || c == u'>' || c == u'|';
}

} // namespace

QString safeFileNamePart(const QString& text, int maxBytes)
{
    QList<uint> codes = text.toUcs4();
    for (uint& c : codes)
        if (isUnsafe(c))
            c = u'_';
    QString safe = QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
    const auto trimEnds = [](QString& s) {
        while (!s.isEmpty() && (s.front().isSpace() || s.front() == u'.'))
            s.remove(0, 1);
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
    };
    trimEnds(safe);
    // The text is cut one character at a time until its UTF-8 form fits. A low surrogate at the
    // end goes together with its high partner, so no half pair is left. Trimming again drops the
    // blanks the cut left at the end.
    while (safe.toUtf8().size() > maxBytes) {
        safe.chop(safe.size() >= 2 && safe.back().isLowSurrogate() ? 2 : 1);
        trimEnds(safe);
    }
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString conclusionFileName(const QString& fio, const QDate& date, const QString& suffix, int number, const QTime& time)
{
    // For example, "Иванов И.И." on 5 March 2026 at 14:30, with number 2 and suffix "rtf", gives
    // "Иванов И.И._05.03.2026_14-30 (2).rtf".
    QString name = safeFileNamePart(fio) + u'_' + date.toString(QStringLiteral("dd.MM.yyyy"));
    if (time.isValid())
        name += u'_' + time.toString(QStringLiteral("HH-mm"));
    if (number > 1)
        name += QStringLiteral(" (%1)").arg(number);
    return name + u'.' + suffix;
}
