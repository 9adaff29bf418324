#include "data/SqlScript.h"

#include <QRegularExpression>

namespace {

bool isSessionCommand(const QString& statement)
{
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
    for (;;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i + 1 < n && text.at(i) == u'-' && text.at(i + 1) == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (i + 1 < n && text.at(i) == u'/' && text.at(i + 1) == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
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
        const QChar c = script.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = qMin(j + 1, n);
            current.append(script.mid(i, end - i));
            i = end;
        } else if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            current.append(script.mid(i, stop - i));
            i = stop;
        } else if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current.append(script.mid(i, stop - i));
            i = stop;
        } else if (QStringView(script).mid(i, terminator.size()) == terminator) {
            i += terminator.size();
            finish();
        } else {
            current.append(c);
            ++i;
        }
    }
    finish();
    return statements;
}
