/*
 * Scans the text one character at a time, tracking whether it is inside quotes and whether the
 * current field has begun. Fields close at separators and rows close at newlines outside quotes.
 */
#include "CsvReader.h"

QList<CsvRow> ReadCsv(const QString& text)
{
    const QString firstLine = text.section(u'\n', 0, 0);
    // A first line of "a;b,c" gives a comma, since the semicolon is chosen only when there are no
    // commas.
    const QChar separator = firstLine.contains(u';') && !firstLine.contains(u',') ? QChar(u';') : QChar(u',');

    QList<CsvRow> rows;
    CsvRow row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    row.line = line;
    auto endField = [&] {
        row.fields << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // A whitespace-only line is one field and is dropped, while a line of "," gives two empty
        // fields and is kept.
        const bool blank = row.fields.size() == 1 && row.fields[0].trimmed().isEmpty();
        if (!blank)
            rows << row;
        row = CsvRow{};
        row.line = line + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            // A quote opens quoting only at a field's start; later in a field it is kept as text.
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n') {
            endRow();
            ++line;
        } else if (c != u'\r') {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.fields.isEmpty())
        endRow();
    return rows;
}
