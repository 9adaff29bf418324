/*
 * Turns an exception from a failed save into text for the user. An error that is not a
 * DatabaseError gets a generic prefix. A database error with gdscode 0 is shown as it is. Any
 * other database error gets advice chosen from its status codes, followed by the database's own
 * text.
 */
#include "data/UpdateErrorText.h"

#include "data/DatabaseError.h"

#include <ibase.h>

QString updateErrorText(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const DatabaseError*>(&error);
    if (!dbError)
        return QStringLiteral("Изменения не сохранены: %1").arg(QString::fromUtf8(error.what()));
    if (dbError->gdscode() == 0)
        return dbError->text(); // our own explanation, already in plain words

    QString advice;
    // The checks run in order and the first that holds wins. A lost connection is therefore
    // reported before any code-based cause, even when other codes are also present.
    if (dbError->isConnectionLost()) {
        advice = QStringLiteral("Нет соединения с базой данных (сервер недоступен или соединение разорвано). "
                                "Изменения не сохранены.");
    } else if (dbError->hasCode(isc_lock_conflict) || dbError->hasCode(isc_update_conflict)
               || dbError->hasCode(isc_deadlock) || dbError->sqlcode() == -913) {
        advice = QStringLiteral("Эта запись сейчас изменяется в другом месте (другим пользователем "
                                "или в другом окне программы). Изменения не сохранены. Повторите "
                                "попытку, когда та работа будет закончена.");
    } else if (dbError->hasCode(isc_foreign_key)) {
        advice = QStringLiteral("Связанная запись не найдена: возможно, её удалили в другом месте. "
                                "Изменения не сохранены. Обновите список и повторите попытку.");
    } else if (dbError->hasCode(isc_string_truncation) || dbError->hasCode(isc_arith_except)) {
        advice = QStringLiteral("Значение слишком длинное или выходит за допустимые пределы. "
                                "Изменения не сохранены.");
    } else if (dbError->hasCode(isc_not_valid)) {
        advice = QStringLiteral("Не заполнено обязательное поле. Изменения не сохранены.");
    } else if (dbError->hasCode(isc_unique_key_violation) || dbError->hasCode(isc_no_dup)) {
        advice = QStringLiteral("Такая запись уже существует. Изменения не сохранены.");
    } else {
        advice = QStringLiteral("Изменения не сохранены из-за ошибки базы данных.");
    }
    // The advice comes first, then a blank line, then the database text.
    return advice + QStringLiteral("\n\n") + dbError->text();
}
