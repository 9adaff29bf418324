#include "data/StorableText.h"

#include "data/Win1251.h"
#include "platform/MessageReporter.h"

QString storableTextRefusal(const QString& text, const QString& fieldName)
{
    const QString bad = win1251::unencodable(text);
    if (bad.isEmpty())
        return QString();
    return QStringLiteral("Поле \"%1\" содержит символы, которые нельзя сохранить в базе данных: %2.")
        .arg(fieldName, bad);
}

bool checkStorableText(const QString& text, const QString& fieldName)
{
    const QString refusal = storableTextRefusal(text, fieldName);
    if (refusal.isEmpty())
        return true;
    messageReporter().showMessage(refusal + QStringLiteral(" Повторите ввод."), InputErrorCaption,
                                  MessageIcon::Information);
    return false;
}
