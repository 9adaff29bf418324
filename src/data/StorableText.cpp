#include "data/StorableText.h"

#include "data/Win1251.h"
#include "platform/MessageReporter.h"

bool checkStorableText(const QString& text, const QString& fieldName)
{
    const QString bad = win1251::unencodable(text);
    if (bad.isEmpty())
        return true;
    messageReporter().showMessage(
        QStringLiteral("Поле \"%1\" содержит символы, которые нельзя сохранить в базе данных: %2. "
                       "Повторите ввод.")
            .arg(fieldName, bad),
        InputErrorCaption, MessageIcon::Information);
    return false;
}
