#pragma once

#include <QString>

// Whether text can be stored in the database's character set (WIN1251): empty text when it can,
// else the refusal naming the field and the characters that cannot (dialogs show it through
// data/gui/StorableTextCheck.h).
QString storableTextRefusal(const QString& text, const QString& fieldName);
