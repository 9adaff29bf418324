#pragma once

#include <QStringView>

// The one reading of SQL text that both the script splitter and the parameter rewriter rely on:
// where a quoted text, a quoted name or a comment begins and ends, so that a ";" or a ":NAME"
// inside one is never taken for a terminator or a parameter.
enum class SqlSpanKind {
    Plain,   // one ordinary character
    Quoted,  // '...' or "..."; a doubled quote stays inside
    Comment, // "--" up to the end of its line (the line break not included), or "/* ... */"
};

struct SqlSpan {
    SqlSpanKind kind;
    qsizetype end; // one past the span's last character
};

// The span that starts at position `at` (which must lie inside the text). An unterminated quote or
// block comment runs to the end of the text.
SqlSpan sqlSpanAt(QStringView sql, qsizetype at);
