#pragma once

#include <QString>

// When text holds characters the database's character set (WIN1251) cannot hold, tells the user
// (caption "Ошибка ввода данных") naming the field and those characters, and returns false.
bool checkStorableText(const QString& text, const QString& fieldName);

// The same check without a message box: the refusal's text, or empty text when text can be stored.
QString storableTextRefusal(const QString& text, const QString& fieldName);
