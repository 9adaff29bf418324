#pragma once

#include <QString>

// A one-line text prompt. True on OK with AText set to the edited text as typed (not trimmed);
// false on cancel with AText set to ADefault.
bool InputText(const QString& ACaption, const QString& APrompt, const QString& ADefault, QString& AText);
