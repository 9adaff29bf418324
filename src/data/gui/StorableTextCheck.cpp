#include "data/gui/StorableTextCheck.h"

#include "data/StorableText.h"
#include "platform/MessageReporter.h"

// When the text is storable, returns true and shows nothing. Otherwise shows the core's refusal,
// with a request to re-enter, as an information message and returns false.
bool checkStorableText(const QString& text, const QString& fieldName)
{
    const QString refusal = storableTextRefusal(text, fieldName);
    if (refusal.isEmpty())
        return true;
    messageReporter().showMessage(refusal + QStringLiteral(" Повторите ввод."), InputErrorCaption,
                                  MessageIcon::Information);
    return false;
}
