#include "data/StorableText.h"

#include "data/Win1251.h"

// Empty text back means storable. Otherwise the Russian refusal lists each character that cannot
// be held once, as win1251::unencodable finds them.
QString storableTextRefusal(const QString& text, const QString& fieldName)
{
    const QString bad = win1251::unencodable(text);
    if (bad.isEmpty())
        return QString();
    return QStringLiteral("Поле \"%1\" содержит символы, которые нельзя сохранить в базе данных: %2.")
        .arg(fieldName, bad);
}
