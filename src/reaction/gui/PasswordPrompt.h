#pragma once

#include <QString>
#include <optional>

class QWidget;

// What the prompt asks.
extern const QString PsychologistAbortPromptText;

// A plain modal prompt for the psychologist's password; the typed text, or nothing when
// cancelled.
std::optional<QString> PromptPsychologistPassword(QWidget* parent);
