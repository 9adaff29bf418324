/*
 * Tells which kind of span starts at one position of SQL text and where it ends. Callers walk the
 * text by jumping from each span's end to the next, so quoted texts and comments are passed over
 * whole.
 */
#include "data/SqlScanner.h"

#include <QtGlobal>

SqlSpan sqlSpanAt(QStringView sql, qsizetype at)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(at);
    const QChar next = at + 1 < n ? sql.at(at + 1) : QChar();
    // Inside a quote, a doubled quote character (as in 'it''s') is skipped as a pair and stays
    // inside. The first single closing quote ends the span. When the quote never closes, the end
    // is capped at n.
    if (c == u'\'' || c == u'"') {
        qsizetype j = at + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                if (j + 1 < n && sql.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        return {SqlSpanKind::Quoted, qMin(j + 1, n)};
    }
    if (c == u'-' && next == u'-') {
        const qsizetype end = sql.indexOf(u'\n', at);
        // The end is the line break's own position, so the break is left to the caller as plain
        // text.
        return {SqlSpanKind::Comment, end < 0 ? n : end};
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = sql.indexOf(u"*/", at + 2);
        return {SqlSpanKind::Comment, end < 0 ? n : end + 2};
    }
    return {SqlSpanKind::Plain, at + 1};
}
