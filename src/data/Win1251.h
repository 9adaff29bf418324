#pragma once

#include <QByteArray>
#include <QString>

// Text travels to and from the databases in the Windows-1251 character set. Decoding never fails;
// encoding refuses any character the code page cannot hold instead of replacing it.
namespace win1251 {

QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

// The characters of text that Windows-1251 cannot hold, each once, in order of appearance.
QString unencodable(const QString& text);

// Encodes text; throws DatabaseError with a Russian explanation when a character cannot be held.
QByteArray encode(const QString& text);

} // namespace win1251
