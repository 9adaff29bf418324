#pragma once

#include <QString>

// The change-password dialog ("Смена пароля"): a new password typed twice. True with the new
// password in clear in APassword when both entries agree (and are not empty unless
// AEmptyAllowed); false on cancel with APassword unchanged.
bool ChangePassword(QString& APassword, bool AEmptyAllowed);
