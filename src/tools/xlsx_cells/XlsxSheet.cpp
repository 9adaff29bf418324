/*
 * Reads the first worksheet of an XLSX package into rows of text, and refuses foreign or oversized
 * input by throwing std::runtime_error with a Russian message. readFirstSheet first makes sure the
 * ZIP holds xl/workbook.xml; if it does not, failNotWorkbook names what the file is instead. It
 * then loads the shared strings and follows the first sheet's relation id through
 * workbook.xml.rels to reach the sheet part. Every part goes through readPart, which caps the
 * unpacked bytes. Rows, columns and filled cells are checked against XlsxLimits as the sheet XML
 * streams past, missing row numbers become empty rows, and trailing empty cells and rows are
 * dropped.
 */
#include "XlsxSheet.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <algorithm>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Names what a ZIP package without a workbook is, for the refusal.
[[noreturn]] void failNotWorkbook(QuaZip& zip, const QString& path)
{
    // setCurrentFile serves only as a probe here: it moves the package's current file, and nothing
    // reads the package afterwards because the function always throws.
    const auto has = [&zip](const char* part) { return zip.setCurrentFile(QString::fromLatin1(part)); };
    QString kind;
    if (has("word/document.xml"))
        kind = QStringLiteral("документ Word (DOCX)");
    else if (has("ppt/presentation.xml"))
        kind = QStringLiteral("презентация PowerPoint (PPTX)");
    else if (has("mimetype") || has("content.xml"))
        kind = QStringLiteral("документ OpenDocument (ODS или ODT)");
    else
        kind = QStringLiteral("архив ZIP");
    fail(QStringLiteral("Файл «%1» — %2, а не книга Excel (XLSX). Сохраните список как книгу Excel (XLSX) "
                        "или как текст CSV и откройте снова.")
             .arg(fileName(path), kind));
}

// The part's unpacked bytes, at most PartBytes of them whatever its header says (a small file
// can unpack to gigabytes).
QByteArray readPart(QuaZip& zip, const QString& name, bool required)
{
    // A missing optional part gives an empty array, which sharedStrings takes as "no shared
    // strings".
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive)) {
        if (required)
            fail(QStringLiteral("В файле нет части «%1»: это не книга Excel (XLSX).").arg(name));
        return {};
    }
    const auto tooLarge = [&name] {
        fail(QStringLiteral("Часть «%1» файла XLSX распаковывается больше чем в %2 МБ: для списка тестируемых "
                            "это слишком много (файл повреждён или это не список).")
                 .arg(name)
                 .arg(XlsxLimits::PartBytes / (1024 * 1024)));
    };
    QuaZipFileInfo64 info;
    // The header's size is only a quick first refusal, since the header can understate it; the
    // read loop below counts the real bytes again.
    if (zip.getCurrentFileInfo(&info) && info.uncompressedSize > quint64(XlsxLimits::PartBytes))
        tooLarge();
    QuaZipFile part(&zip);
    if (!part.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удалось прочитать часть «%1» файла XLSX (код %2).").arg(name).arg(part.getZipError()));
    QByteArray data;
    // The size check comes before each append, so data never holds more than PartBytes.
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = part.read(chunk, sizeof chunk);
        // read returns a negative count on a decompression error and 0 at the end of the part.
        if (got < 0)
            fail(QStringLiteral("Не удалось прочитать часть «%1» файла XLSX: файл повреждён.").arg(name));
        if (got == 0)
            break;
        if (data.size() + got > XlsxLimits::PartBytes)
            tooLarge();
        data.append(chunk, got);
    }
    part.close();
    return data;
}

void checkXml(const QXmlStreamReader& xml, const QString& part)
{
    if (xml.hasError())
        fail(QStringLiteral("Часть «%1» файла XLSX повреждена: %2.").arg(part, xml.errorString()));
}

// The text of the current element's <t> descendants, phonetic runs left out; reads up to the
// element's end.
QString collectText(QXmlStreamReader& xml)
{
    QString text;
    // depth counts the element already open. A <t> is consumed whole by readElementText, so it
    // leaves depth unchanged. Example: <si><r><t>ab</t></r><rPh><t>x</t></rPh></si> yields "ab".
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t" && !phonetic) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                continue;
            }
            ++depth;
            if (xml.name() == u"rPh")
                phonetic = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == u"rPh")
                phonetic = false;
        }
    }
    return text;
}

// The workbook's shared strings; none when it has no such part (a workbook of inline strings and
// numbers only, as libxlsxwriter writes in its constant-memory mode).
QStringList sharedStrings(const QByteArray& data)
{
    QStringList strings;
    if (data.isEmpty())
        return strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            // The check comes before the append, so at most Cells strings are kept.
            if (strings.size() >= XlsxLimits::Cells)
                fail(QStringLiteral("В книге XLSX больше %1 строк текста: для списка тестируемых это слишком много.")
                         .arg(QLocale(QLocale::Russian).toString(XlsxLimits::Cells)));
            strings.append(collectText(xml));
        }
    }
    checkXml(xml, QStringLiteral("xl/sharedStrings.xml"));
    return strings;
}

// The path inside the package of the workbook's first sheet.
QString firstSheetPath(QuaZip& zip)
{
    QString relationId;
    {
        // Only the first <sheet> element's id is taken. The attribute name is compared without its
        // prefix, so r:id matches.
        QXmlStreamReader xml(readPart(zip, QStringLiteral("xl/workbook.xml"), true));
        while (!xml.atEnd() && relationId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    if (attribute.name() == u"id")
                        relationId = attribute.value().toString();
            }
        }
        checkXml(xml, QStringLiteral("xl/workbook.xml"));
    }
    if (relationId.isEmpty())
        fail(QStringLiteral("В книге XLSX нет ни одного листа."));
    QXmlStreamReader xml(readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), true));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
            && xml.attributes().value(QStringLiteral("Id")) == relationId) {
            const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
            // A Target is relative to xl/ unless it starts with '/'. For example,
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
            // "/xl/worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    checkXml(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
    // This is reached both when no Relationship carries the id and when the part ends early
    // without an XML error.
    fail(QStringLiteral("Не найден первый лист книги XLSX."));
}

// Column number (0 for A) of a cell reference such as "C12"; -1 when there is none; Columns or
// more for a column beyond the limit, however far.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        // Capping at Columns + 1 keeps a long run of letters from overflowing. For example, "C12"
        // gives 3, so column 2; "AA1" gives 1*26+1 = 27, so column 26; "ZZZZZ" stops at Columns +
        // 1 and returns Columns, which the caller refuses.
        column = std::min(column * 26 + (c.unicode() - u'A' + 1), XlsxLimits::Columns + 1);
        ++letters;
    }
    // A reference that starts with a digit, a lowercase letter or nothing at all gives -1, and the
    // caller then places the cell after the previous one.
    return letters == 0 ? -1 : column - 1;
}

[[noreturn]] void failRows()
{
    fail(QStringLiteral("На листе книги XLSX больше %1 строк: для списка тестируемых это слишком много. "
                        "Разделите список на части.")
             .arg(QLocale(QLocale::Russian).toString(XlsxLimits::Rows)));
}

} // namespace

QVector<QStringList> readFirstSheet(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        fail(QStringLiteral("Не удалось открыть файл как книгу Excel (XLSX): %1.").arg(path));
    if (!zip.setCurrentFile(QStringLiteral("xl/workbook.xml"), QuaZip::csInsensitive))
        failNotWorkbook(zip, path);
    const QStringList strings = sharedStrings(readPart(zip, QStringLiteral("xl/sharedStrings.xml"), false));
    const QString sheetPath = firstSheetPath(zip);
    QXmlStreamReader xml(readPart(zip, sheetPath, true));

    QVector<QStringList> rows;
    QStringList row;
    int rowNumber = 0;
    int nextColumn = 0;
    qint64 cells = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"row") {
            // Rows left out of the file are empty rows.
            const int number = xml.attributes().value(QStringLiteral("r")).toInt();
            const int target = number > 0 ? number : rowNumber + 1;
            if (target > XlsxLimits::Rows)
                failRows();
            // For example, with rowNumber 2 and r="5", empty rows 3 and 4 are appended here, and
            // the row itself is appended as row 5 when it ends.
            while (rowNumber + 1 < target) {
                rows.append(QStringList());
                ++rowNumber;
            }
            row.clear();
            nextColumn = 0;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"row") {
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
            rows.append(row);
            ++rowNumber;
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"c") {
            const QString reference = xml.attributes().value(QStringLiteral("r")).toString();
            const int column = columnOf(reference);
            const QString type = xml.attributes().value(QStringLiteral("t")).toString();
            QString value;
            QString inlineText;
            // This inner loop consumes the cell up to its end tag. <v> and <is> are read whole, so
            // only other elements change depth.
            int depth = 1;
            while (depth > 0 && !xml.atEnd()) {
                const QXmlStreamReader::TokenType inner = xml.readNext();
                if (inner == QXmlStreamReader::StartElement) {
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                    } else if (xml.name() == u"is") {
                        inlineText = collectText(xml);
                    } else {
                        ++depth;
                    }
                } else if (inner == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // toInt failing, a negative index or one past the list all mean a broken
                // reference, never a silently empty cell.
                if (!ok || index < 0 || index >= strings.size())
                    fail(QStringLiteral("Лист XLSX ссылается на строку %1, которой нет в книге.").arg(value));
                text = strings.at(index);
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"b") {
                // Only the text "1" is true. Any other value, including an empty one, reads as
                // false.
                text = value == u"1" ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
            } else {
                text = value; // numbers, formula strings, error codes: as written
            }
            // nextColumn is capped at Columns, so a long run of cells without references cannot
            // grow it without bound; one past the limit is refused below once a cell has text.
            const int at = column >= 0 ? column : nextColumn;
            nextColumn = std::min(at + 1, XlsxLimits::Columns);
            // An empty cell only moves the column along. It neither counts toward Cells nor widens
            // the row, which is why a row always ends with a filled cell.
            if (text.isEmpty())
                continue;
            // left(20) keeps an overlong reference out of the message.
            if (at >= XlsxLimits::Columns)
                fail(QStringLiteral("Ячейка %1 книги XLSX лежит дальше %2-го столбца: такого широкого списка "
                                    "тестируемых не бывает (файл повреждён или это не список).")
                         .arg(reference.isEmpty() ? QStringLiteral("без адреса") : reference.left(20))
                         .arg(XlsxLimits::Columns));
            // The counter is qint64 and compared before the cell is stored, so the sheet can hold
            // at most Cells filled cells.
            if (++cells > XlsxLimits::Cells)
                fail(QStringLiteral("На листе книги XLSX больше %1 заполненных ячеек: для списка тестируемых это "
                                    "слишком много.")
                         .arg(QLocale(QLocale::Russian).toString(XlsxLimits::Cells)));
            // The padding between filled cells becomes empty text, so the row is exactly as wide
            // as column at + 1.
            while (row.size() <= at)
                row.append(QString());
            row[at] = text;
        }
    }
    checkXml(xml, sheetPath);
    // Only trailing empty rows are dropped. Empty rows in the middle stay, so row indexes keep
    // matching the sheet's row numbers minus one.
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}
