/*
 * Logs one caption-and-text failure line to stderr, flushed at once.
 */
#include "platform/TechnicalLog.h"

#include <cstdio>

void logTechnicalFailure(const QString& caption, const QString& text)
{
    QString line = caption + QStringLiteral(": ") + text;
    // Newlines become spaces, so one failure stays on one journal line.
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
