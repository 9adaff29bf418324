/*
 * Splits a script by walking it span by span with sqlSpanAt, so a terminator inside a quote or
 * comment is never seen. Plain text collects into the current statement until the current
 * terminator appears. Each finished statement loses its leading comments and white space. A SET
 * TERM statement then replaces the terminator for the text after it, and isql session commands are
 * dropped.
 */
#include "data/SqlScript.h"

#include "data/SqlScanner.h"

#include <QRegularExpression>

namespace {

bool isSessionCommand(const QString& statement)
{
    // The pattern is anchored at the start of the already trimmed statement. The \b makes it match
    // only the whole command word, so "SET NAMESX" is kept as a statement.
    static const QRegularExpression command(
        QStringLiteral(R"(^SET\s+(SQL\s+DIALECT|NAMES|AUTODDL|ECHO|LIST|BAIL|STATS|COUNT|PLAN)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return command.match(statement).hasMatch();
}

// Strips leading comments and white space so that commands are recognised.
QString leadingTrimmed(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Alternates between skipping white space and skipping whole comments until some other
    // character is reached. Comments further inside the statement are kept.
    for (;;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i == n)
            break;
        const SqlSpan span = sqlSpanAt(text, i);
        if (span.kind != SqlSpanKind::Comment)
            break;
        i = span.end;
    }
    return text.mid(i).trimmed();
}

} // namespace

QStringList splitSqlScript(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;

    // Text made only of comments and white space yields nothing. Under ";", the text "SET TERM ^
    // ;" ends at the ";" as "SET TERM ^", which switches the terminator to "^". Later "SET TERM ;
    // ^" ends at "^" as "SET TERM ;" and switches it back.
    auto finish = [&]() {
        const QString statement = leadingTrimmed(current);
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch term = setTerm.match(statement);
        if (term.hasMatch()) {
            terminator = term.captured(1);
            return;
        }
        if (!isSessionCommand(statement))
            statements.append(statement);
    };

    while (i < n) {
        const SqlSpan span = sqlSpanAt(script, i);
        if (span.kind != SqlSpanKind::Plain) {
            current.append(QStringView(script).mid(i, span.end - i));
            i = span.end;
        } else if (QStringView(script).mid(i, terminator.size()) == terminator) {
            i += terminator.size();
            finish();
        } else {
            current.append(script.at(i));
            ++i;
        }
    }
    // Text after the last terminator still becomes a statement, so a script need not end with a
    // terminator.
    finish();
    return statements;
}
