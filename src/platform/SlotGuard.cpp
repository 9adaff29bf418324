#include "platform/SlotGuard.h"

#include "platform/MessageReporter.h"
#include "platform/TechnicalLog.h"

#include <QString>

void reportEscapedError(const std::exception* error) noexcept
{
    const QString text = error ? QString::fromUtf8(error->what())
                               : QStringLiteral("Непредвиденная ошибка программы. Действие не выполнено.");
    // A reporter that fails in turn must not take the program down either.
    try {
        logTechnicalFailure(QStringLiteral("Ошибка"), text);
        messageReporter().showMessage(text, QStringLiteral("Ошибка"), MessageIcon::Error);
    } catch (...) {
    }
}
