/*
 * Serves templates and conclusion texts from in-memory maps and logs each requested key.
 * loadScript finds each INSERT INTO … VALUES with a regular expression and hands the text after it
 * to readValues, which splits the bracketed list. A row must have exactly two values, and the
 * table name decides which map receives it. Template keys are lower-cased both on load and on
 * lookup, so lookups ignore case.
 */
#include "support/FakeReferenceData.h"

#include <QFile>
#include <QRegularExpression>

QString FakeReferenceData::GetHTMLTemplates(const QString& Key)
{
    // The key is logged as it was passed, before lowering; an unknown key returns an empty string.
    templateReads.append(Key);
    return templates.value(Key.toLower());
}

QString FakeReferenceData::GetConlText(int AKey)
{
    textReads.append(AKey);
    return texts.value(AKey);
}

QString FakeReferenceData::scriptPath()
{
    const QString dir = qEnvironmentVariable("TELVA_DB_SCRIPTS", QStringLiteral(TELVA_SOURCE_DIR "/db"));
    return dir + QStringLiteral("/reference_data.sql");
}

namespace {

// Reads the value list after VALUES: integers and quoted strings ('' inside stands for ').
bool readValues(const QString& sql, qsizetype& pos, QStringList& values)
{
    // Reading starts at the first '(' at or after pos; on success pos ends just past the matching
    // ')'.
    pos = sql.indexOf(u'(', pos);
    if (pos < 0)
        return false;
    ++pos;
    while (pos < sql.size()) {
        const QChar c = sql[pos];
        if (c.isSpace() || c == u',') {
            ++pos;
        } else if (c == u')') {
            ++pos;
            return true;
        } else if (c == u'\'') {
            QString value;
            for (++pos;; ++pos) {
                if (pos >= sql.size())
                    return false;
                if (sql[pos] == u'\'') {
                    // A doubled quote stays in the value as one quote, so 'it''s' reads as it's.
                    if (pos + 1 < sql.size() && sql[pos + 1] == u'\'') {
                        value += u'\'';
                        ++pos;
                    } else {
                        ++pos;
                        break;
                    }
                } else {
                    value += sql[pos];
                }
            }
            values.append(value);
        } else {
            const qsizetype start = pos;
            // An unquoted token is a run of letters, digits and '-', so -5 is one value; any other
            // character ends the parse with failure.
            while (pos < sql.size() && (sql[pos].isLetterOrNumber() || sql[pos] == u'-'))
                ++pos;
            if (pos == start)
                return false;
            values.append(sql.mid(start, pos - start));
        }
    }
    return false;
}

} // namespace

bool FakeReferenceData::loadScript(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString sql = QString::fromUtf8(file.readAll());
    static const QRegularExpression insert(QStringLiteral(R"(INSERT\s+INTO\s+(\w+)\s*\([^)]*\)\s*VALUES)"),
                                           QRegularExpression::CaseInsensitiveOption);
    qsizetype pos = 0;
    for (QRegularExpressionMatch match = insert.match(sql, pos); match.hasMatch(); match = insert.match(sql, pos)) {
        const QString table = match.captured(1).toUpper();
        pos = match.capturedEnd();
        QStringList values;
        // Rows for tables other than the two known ones are still parsed and checked, then
        // ignored.
        if (!readValues(sql, pos, values) || values.size() != 2) {
            if (error)
                *error = QStringLiteral("bad values at %1").arg(match.capturedStart());
            return false;
        }
        if (table == u"HTMLTEMPLATES")
            templates.insert(values[0].toLower(), values[1]);
        else if (table == u"CONCLUSIONTEXTS")
            texts.insert(values[0].toInt(), values[1]);
    }
    return true;
}
