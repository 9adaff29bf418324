#pragma once

#include <QString>
#include <memory>

// How the core library speaks to the user without depending on widgets. The program installs
// a message-box implementation; tests install a recorder and give the answers themselves.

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
};

// The reporter in force; never null (a silent one until the program installs its own).
MessageReporter& messageReporter();

// Installs a reporter and returns the one it replaces (tests restore it afterwards).
std::shared_ptr<MessageReporter> setMessageReporter(std::shared_ptr<MessageReporter> reporter);
