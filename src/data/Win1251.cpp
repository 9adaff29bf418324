/*
 * Converts between QString and Windows-1251 bytes using a table built once from Qt's decoder.
 * Decoding maps each byte through a 256-entry array, while encoding and the unencodable check look
 * characters up in the inverse hash. Encoding refuses instead of substituting, and its error names
 * the offending characters through unencodable.
 */
#include "data/Win1251.h"

#include "data/DatabaseError.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace {

// Built once from Qt's own codec: one table for decoding and its inverse for encoding.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;

    CodePage()
    {
        QStringDecoder decoder("windows-1251", QStringDecoder::Flag::Stateless);
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&c, 1))
                                                      : QString(QChar::ReplacementCharacter);
            // A byte that does not decode to exactly one UTF-16 unit becomes U+FFFD; so does every
            // byte when the codec is unavailable. U+FFFD is kept out of the inverse table, so it
            // can never be encoded.
            char16_t unit = decoded.size() == 1 ? decoded.at(0).unicode() : u'\uFFFD';
            // Bytes below 0x80 are forced to ASCII, so ASCII text still round-trips when the codec
            // is missing.
            if (byte < 0x80)
                unit = static_cast<char16_t>(byte); // ASCII whatever the codec says
            toUnicode[byte] = unit;
            // When two bytes decode to the same character, the lower byte wins, because it is
            // inserted first.
            if (unit != u'\uFFFD' && !fromUnicode.contains(unit))
                fromUnicode.insert(unit, static_cast<unsigned char>(byte));
        }
    }
};

const CodePage& codePage()
{
    // A function-local static is built on first use, and its initialisation is thread-safe in
    // C++11 and later.
    static const CodePage table;
    return table;
}

} // namespace

namespace win1251 {

QString decode(const char* data, qsizetype size)
{
    const CodePage& table = codePage();
    // Every byte yields one UTF-16 unit, so the text is exactly size characters long.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(table.toUnicode[static_cast<unsigned char>(data[i])]);
    return text;
}

QString unencodable(const QString& text)
{
    const CodePage& table = codePage();
    QString bad;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString character(c);
        // A valid surrogate pair is never in the single-unit table, so it is reported as one
        // unencodable two-unit character. A lone surrogate is reported unless the table holds it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            character.append(text.at(++i));
        else if (table.fromUnicode.contains(c.unicode()))
            continue;
        // A character that cannot be held and appears twice is listed only once.
        if (!bad.contains(character))
            bad.append(character);
    }
    return bad;
}

QByteArray encode(const QString& text)
{
    const CodePage& table = codePage();
    // Each UTF-16 unit becomes one byte, so the byte count equals the text length.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto found = table.fromUnicode.constFind(text.at(i).unicode());
        if (found == table.fromUnicode.constEnd()) {
            // The message comes from a scan of the whole text, so it lists every bad character,
            // not just the first. No partial bytes are returned.
            throw DatabaseError(
                QStringLiteral("Текст содержит знаки, которые нельзя сохранить в базе данных (кодировка "
                               "Windows-1251): %1\nЗамените или удалите их. Данные не сохранены.")
                    .arg(unencodable(text)));
        }
        bytes[i] = static_cast<char>(found.value());
    }
    return bytes;
}

} // namespace win1251
