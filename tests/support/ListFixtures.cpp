/*
 * Builds test spreadsheets as real zip files. workbookParts puts a minimal workbook's XML parts
 * around the given sheet rows, inlineRow writes one row of inline-string cells, and writeZip packs
 * the parts with deflate. writeZip writes each local header and its data in order, gathers the
 * matching central directory entries in a separate buffer, then appends that directory and the end
 * record that points to it.
 */
#include "support/ListFixtures.h"

#include <QFile>
#include <QtEndian>
#include <array>

namespace ListFixtures {

namespace {

quint32 crc32Of(const QByteArray& data)
{
    // The table is built once, on the first call, from the reflected polynomial 0xEDB88320 of the
    // standard CRC-32 that zip uses.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts as all ones and is inverted at the end, so empty data gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    // Every zip field is little-endian.
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Raw deflate data: qCompress's zlib stream without its length prefix, header and checksum.
QByteArray deflated(const QByteArray& data)
{
    const QByteArray zlib = qCompress(data, 9);
    // qCompress puts a 4-byte length and a 2-byte zlib header in front and a 4-byte Adler-32 at
    // the end; a 30-byte result therefore keeps bytes 6 to 25, which is 20 bytes of raw deflate.
    return zlib.mid(6, zlib.size() - 10);
}

} // namespace

bool writeZip(const QString& path, const QVector<QPair<QString, QByteArray>>& parts)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, content] : parts) {
        const QByteArray fileName = name.toUtf8();
        const QByteArray packed = deflated(content);
        const quint32 crc = crc32Of(content);
        // This is where the entry's local header starts; the central directory entry has to record
        // it.
        const quint32 offset = static_cast<quint32>(out.size());
        // One lambda writes both kinds of header because their shared fields come in the same
        // order; the central kind adds version-made-by after the signature, and comment length,
        // disk, attributes and local offset after the extra length.
        const auto header = [&](QByteArray& to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(to, 20); // made by
            put16(to, 20);     // needed
            put16(to, 0);      // flags
            put16(to, 8);      // deflate
            put16(to, 0);      // time
            put16(to, 0x21);   // date: 1980-01-01
            put32(to, crc);
            put32(to, static_cast<quint32>(packed.size()));
            put32(to, static_cast<quint32>(content.size()));
            put16(to, static_cast<quint16>(fileName.size()));
            put16(to, 0); // extra
            if (central) {
                put16(to, 0); // comment
                put16(to, 0); // disk
                put16(to, 0); // internal attributes
                put32(to, 0); // external attributes
                put32(to, offset);
            }
            to.append(fileName);
        };
        header(out, false);
        out.append(packed);
        // Central entries are kept apart because the whole directory must come after all the file
        // data.
        header(directory, true);
    }
    const quint32 directoryOffset = static_cast<quint32>(out.size());
    out.append(directory);
    // The end record holds disk numbers 0 and 0, the entry count on this disk and in total, the
    // directory's size and offset, and a comment length of 0.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint16>(parts.size()));
    put16(out, static_cast<quint16>(parts.size()));
    put32(out, static_cast<quint32>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    QFile file(path);
    // Returns true only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

QVector<QPair<QString, QByteArray>> workbookParts(const QByteArray& sheetData,
                                                  const QVector<QPair<QString, QByteArray>>& extra)
{
    // The four fixed parts are the content types, a workbook with one sheet, its relationship to
    // sheet1.xml, and the sheet wrapping the given rows; extra parts are appended after them.
    QVector<QPair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"),
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {QStringLiteral("xl/workbook.xml"),
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
             + sheetData + "</sheetData></worksheet>"},
    };
    parts += extra;
    return parts;
}

QByteArray inlineRow(int row, const QVector<QPair<QByteArray, QString>>& cells)
{
    // Each cell reference joins the column letters and the row number, so column "B" in row 3
    // gives B3; text is HTML-escaped so that <, > and & remain valid XML.
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (const auto& [column, text] : cells) {
        const QByteArray escaped = text.toHtmlEscaped().toUtf8();
        xml += "<c r=\"" + column + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" + escaped + "</t></is></c>";
    }
    return xml + "</row>";
}

} // namespace ListFixtures
