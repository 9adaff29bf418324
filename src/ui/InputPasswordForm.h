#pragma once

#include <QString>
#include <functional>

class TSevrinApplication;

// The password prompt.
// Check mode (AConfirm false): APassword is the stored hash of the password to match (as
// TListDatabases hands it out in DB_Password); it is left as it is. Confirmation mode (AConfirm true): APassword is the
// newly typed password in clear and the typed text must equal it exactly. ANoCancel disables "Отмена" and refuses
// closing except through a successful OK. True when the user typed the matching password and pressed OK; false when
// cancelled.
bool InputPassword(const QString& ACaption, QString& APassword, bool AConfirm, bool ANoCancel);

// Check mode with a caller-given test of the typed text (for example the psychologist
// password holder's verify).
bool InputPasswordChecked(const QString& ACaption, const std::function<bool(const QString&)>& AVerify,
                          bool ANoCancel = false);

// Asks for the psychologist password when one is set ("Ввод пароля"); true when none is set or
// the right one was typed, false when the prompt was cancelled. The prompt reads "Введите пароль
// психолога, чтобы " followed by APurpose (e.g. "открыть настройку").
bool AskPsychologistPassword(TSevrinApplication* App, const QString& APurpose);
