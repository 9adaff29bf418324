#pragma once

#include "platform/MessageReporter.h"

// Message boxes owned by the application's active window.
class MessageBoxReporter final : public MessageReporter {
public:
    void showMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon icon) override;
    void showSavedFile(const QString& text, const QString& caption, const QString& filePath) override;
};

// Installs a MessageBoxReporter as the program's reporter.
void installMessageBoxReporter();
