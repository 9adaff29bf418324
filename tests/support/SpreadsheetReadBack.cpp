/*
 * Reads exported files back without the exporter's code. It offers a strict CSV parser and an XLSX
 * sheet reader that takes parts out with the unzip program and walks them with QXmlStreamReader. A
 * PSPP run reads a .sav and turns its CSV output into a dictionary, value labels, valid counts and
 * cases. A relative comparison of two numbers completes the set. readWithPspp parses both PSPP's
 * tables and its cases file with parseCsv, so a CSV error there becomes its failure.
 */
#include "support/SpreadsheetReadBack.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>

// One pass over the text. quoted is set inside quotes, where everything but a quote is field text;
// fieldStarted is set once the field has a character. Example with crlf: a,"b""c" then CRLF gives
// one record [a, b"c].
QList<QStringList> parseCsv(const QByteArray& utf8, QString* error, bool crlf, QChar separator)
{
    const QString text = QString::fromUtf8(utf8);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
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
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            // A quote after unquoted characters fails: ab"c stops here with field holding ab.
            if (fieldStarted && !field.isEmpty()) {
                if (error)
                    *error = QStringLiteral("quote inside an unquoted field at %1").arg(i);
                return {};
            }
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            record.append(field);
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r') {
            // A CR must be followed by LF in either mode; CRLF always ends a record, and a lone CR
            // never does.
            if (i + 1 >= text.size() || text[i + 1] != u'\n') {
                if (error)
                    *error = QStringLiteral("CR without LF at %1").arg(i);
                return {};
            }
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == u'\n' && !crlf) {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            fieldStarted = false;
        } else if (c == u'\n') {
            // In CRLF mode, a line feed outside quotes without its CR is rejected.
            if (error)
                *error = QStringLiteral("bare LF outside quotes at %1").arg(i);
            return {};
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // An unterminated quote sets error, but the records read so far are still returned, the
    // unfinished field included.
    if (quoted && error)
        *error = QStringLiteral("unterminated quote");
    // The last record needs no line end, and input ending in a line end adds no empty record after
    // it.
    if (!field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

bool haveUnzip()
{
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

namespace {

// unzip -p writes the member's bytes to standard output. A missing member, unzip failing, or 30 s
// passing gives an empty result, with unzip's message in error when error is given.
QByteArray unzipMember(const QString& path, const QString& member, QString* error)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("unzip %1 %2: %3")
                         .arg(path, member, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// "B12" -> column 1 (0-based), row 11.
void cellPosition(const QString& reference, int& row, int& column)
{
    // Letters are base-26 digits with A as 1, then shifted to 0-based: B12 gives column 2-1 = 1
    // and row 11; AA1 gives column 27-1 = 26 and row 0.
    column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
    column -= 1;
    row = reference.mid(i).toInt() - 1;
}

// A character XML cannot carry (a carriage return, a control character) is written "_x000D_".
QString decodedEscapes(const QString& text)
{
    // Example: a_x000D_b becomes a, a carriage return, b; the four hex digits are one UTF-16 unit.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        decoded += text.mid(last, match.capturedStart() - last);
        decoded += QChar(static_cast<char16_t>(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    return decoded + text.mid(last);
}

// The text of a string item (<si> or <is>): its <t> elements joined.
QString itemText(QXmlStreamReader& xml, const QString& end)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        // Every <t> in the item counts, so rich-text runs join in order.
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return decodedEscapes(text);
}

// A number as the file format writes it (xsd:double): a dot, never a comma or a blank.
bool isXlsxNumber(const QString& text)
{
    // Accepts 305.2, -1e5, .5 and 5.; rejects 305,2, a leading plus, blanks and an empty string.
    static const QRegularExpression number(QStringLiteral(R"(^-?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$)"));
    return number.match(text).hasMatch();
}

} // namespace

XlsxSheet readXlsxSheet(const QString& path, int number)
{
    XlsxSheet sheet;
    QString error;
    // Shared strings and styles are optional, so their failures are not reported; a workbook of
    // inline strings has no sharedStrings.xml.
    const QByteArray shared = unzipMember(path, QStringLiteral("xl/sharedStrings.xml"), nullptr);
    const QByteArray data = unzipMember(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(number), &error);
    sheet.stylesXml = QString::fromUtf8(unzipMember(path, QStringLiteral("xl/styles.xml"), nullptr));
    // Only the worksheet part is required; a missing or empty one fails with unzip's message.
    if (data.isEmpty()) {
        sheet.error = error;
        return sheet;
    }
    sheet.sheetXml = QString::fromUtf8(data);

    // Listed in <si> order, which is the index an s-typed cell's value refers to.
    QStringList strings;
    if (!shared.isEmpty()) {
        QXmlStreamReader xml(shared);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                strings.append(itemText(xml, QStringLiteral("si")));
        }
    }

    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        // Widths are checked in the same pass as cells; a <col> without a width passes.
        if (xml.isStartElement() && xml.name() == u"col") {
            // Column widths are numbers too; a spreadsheet program refuses the file for "8,43".
            const QString width = xml.attributes().value(QStringLiteral("width")).toString();
            if (!width.isEmpty() && !isXlsxNumber(width)) {
                sheet.error = QStringLiteral("malformed column width \"%1\"").arg(width);
                return sheet;
            }
        }
        if (!xml.isStartElement() || xml.name() != u"c")
            continue;
        const auto attributes = xml.attributes();
        int row = 0, column = 0;
        // Cells are placed by their r attribute, not their order in the file, so cells left out
        // stay empty strings in the grid.
        cellPosition(attributes.value(QStringLiteral("r")).toString(), row, column);
        const QString type = attributes.value(QStringLiteral("t")).toString();
        const int style = attributes.value(QStringLiteral("s")).toInt();
        QString value;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"is")
                value = itemText(xml, QStringLiteral("is"));
            else if (xml.isEndElement() && xml.name() == u"c")
                break;
        }
        // For s cells, the value is an index into strings; an index out of range gives an empty
        // string.
        if (type == u"s")
            value = strings.value(value.toInt());
        // The three grids grow together, so cells, isNumber and style always have the same shape.
        // Each row is only as long as its last written column.
        while (sheet.cells.size() <= row) {
            sheet.cells.append(QStringList());
            sheet.isNumber.append(QList<bool>());
            sheet.style.append(QList<int>());
        }
        while (sheet.cells[row].size() <= column) {
            sheet.cells[row].append(QString());
            sheet.isNumber[row].append(false);
            sheet.style[row].append(0);
        }
        // A cell with no t or with t="n" is a number. An empty number cell, such as one holding
        // only a style, is allowed.
        const bool isNumber = type.isEmpty() || type == u"n";
        if (isNumber && !value.isEmpty() && !isXlsxNumber(value)) {
            sheet.error = QStringLiteral("malformed number \"%1\" in cell %2")
                              .arg(value, attributes.value(QStringLiteral("r")).toString());
            return sheet;
        }
        sheet.cells[row][column] = value;
        sheet.isNumber[row][column] = isNumber;
        sheet.style[row][column] = style;
    }
    // XML that is not well formed fails the read here, even though the cells before the error were
    // already placed.
    if (xml.hasError()) {
        sheet.error = xml.errorString();
        return sheet;
    }
    sheet.read = true;
    return sheet;
}

namespace {

PsppRead failedRead(const QString& why)
{
    PsppRead read;
    read.failure = why;
    return read;
}

} // namespace

PsppRead readWithPspp(const QTemporaryDir& dir, const QString& sav, const QStringList& described)
{
    PsppRead read;
    // SAVE TRANSLATE writes the cases as plain values with dot decimals and a header of variable
    // names, the form read.cases takes.
    const QString syntax = QStringLiteral("GET FILE='%1'.\n"
                                          "DISPLAY DICTIONARY.\n"
                                          "DESCRIPTIVES /VARIABLES=%2.\n"
                                          "SAVE TRANSLATE /OUTFILE='%3' /TYPE=CSV /FIELDNAMES /REPLACE /CELLS=VALUES\n"
                                          "  /TEXTOPTIONS DELIMITER=',' DECIMAL=DOT FORMAT=PLAIN.\n")
                               .arg(sav, described.join(u' '), dir.filePath(QStringLiteral("sav-cases.csv")));
    QFile syntaxFile(dir.filePath(QStringLiteral("read-sav.sps")));
    if (!syntaxFile.open(QIODevice::WriteOnly))
        return failedRead(QStringLiteral("no syntax file"));
    syntaxFile.write(syntax.toUtf8());
    syntaxFile.close();
    const QString output = dir.filePath(QStringLiteral("sav-output.csv"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStandardPaths::findExecutable(QStringLiteral("pspp")),
                  {QStringLiteral("-o"), output, syntaxFile.fileName()});
    // After a failed run or 120 s, the failure is PSPP's own output and error text.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return failedRead(QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()));
    QFile out(output);
    if (!out.open(QIODevice::ReadOnly))
        return failedRead(QStringLiteral("no output"));
    const QString text = QString::fromUtf8(out.readAll());
    QString error;
    int table = 0;
    // Output tables are blocks separated by a blank line, each starting with a Table: title line;
    // other blocks are ignored.
    for (const QString& block : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        if (!block.startsWith(QStringLiteral("Table:")))
            continue;
        // section drops the title line, and the appended LF closes the last row.
        const QList<QStringList> rows = parseCsv(block.section(u'\n', 1).toUtf8() + '\n', &error, false);
        ++table;
        QString variable;
        // Row 0 is each table's header. Tables count in output order: 1 is the dictionary, keyed
        // by its first column; 2 is the value labels; 3 is the descriptives.
        for (int r = 1; r < rows.size(); ++r) {
            const QStringList& row = rows[r];
            if (table == 1)
                read.variables.insert(row.value(0), row);
            else if (table == 2) {
                // A label row with an empty first cell belongs to the variable named above it.
                if (!row.value(0).isEmpty())
                    variable = row.value(0);
                read.valueLabels.append({variable, row.value(1), row.value(2)});
            } else if (table == 3 && row.size() > 1 && !row.value(1).isEmpty())
                read.validN.insert(row.value(0), row.value(1).toInt());
        }
    }
    // The cases file is read even after a table failed to parse, and a missing file parses as no
    // records. error keeps the last error of any parse, since a clean parse leaves it unchanged.
    read.cases = parseCsv(
        [&] {
            QFile cases(dir.filePath(QStringLiteral("sav-cases.csv")));
            return cases.open(QIODevice::ReadOnly) ? cases.readAll() : QByteArray();
        }(),
        &error, false);
    if (!error.isEmpty())
        read.failure = error;
    return read;
}

// The number a cell holds, for comparing two files' values.
bool sameNumber(const QString& mine, const QString& theirs)
{
    bool a = false, b = false;
    const double x = mine.toDouble(&a);
    const double y = theirs.toDouble(&b);
    // Tolerance is four machine epsilons relative to theirs: "0.30000000000000004" equals "0.3".
    // Text that is not a number never matches, and with theirs 0 only an exact 0 does.
    return a && b && std::abs(x - y) <= 4 * std::numeric_limits<double>::epsilon() * std::abs(y);
}
