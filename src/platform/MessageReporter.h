#pragma once

#include <QString>
#include <memory>

// How the core library speaks to the user without depending on widgets. The program installs
// a message-box implementation; tests install a recorder and give the answers themselves.

// The caption of input error messages.
inline const QString InputErrorCaption = QStringLiteral("Ошибка ввода данных");

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageAnswer { Ok, Yes, No };

class MessageReporter {
public:
    virtual ~MessageReporter() = default;

    // A modal message with an OK button.
    virtual void showMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;

    // A modal Yes/No question; No is the default button.
    virtual MessageAnswer askYesNo(const QString& text, const QString& caption,
                                   MessageIcon icon = MessageIcon::Question) = 0;

    // Tells where a file the user asked for was written; the message box adds a button
    // "Открыть папку" that opens the file's folder. Without one it is a plain information message.
    virtual void showSavedFile(const QString& text, const QString& caption, const QString& filePath)
    {
        (void)filePath;
        showMessage(text, caption, MessageIcon::Information);
    }
};

// The reporter in force; never null (a silent one until the program installs its own).
MessageReporter& messageReporter();

// Installs a reporter and returns the one it replaces (tests restore it afterwards).
std::shared_ptr<MessageReporter> setMessageReporter(std::shared_ptr<MessageReporter> reporter);
