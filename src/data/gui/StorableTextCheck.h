#pragma once

#include <QString>

// When text holds characters the database's character set (WIN1251) cannot hold, tells the user
// (caption "Ошибка ввода данных") naming the field and those characters, and returns false. For
// dialogs; the core asks storableTextRefusal (data/StorableText.h) and shows nothing.
bool checkStorableText(const QString& text, const QString& fieldName);
