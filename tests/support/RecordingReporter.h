#pragma once

#include "platform/MessageReporter.h"

#include <QList>
#include <QString>
#include <memory>

// Records every message the core shows and answers questions from a queue (No when empty).
class RecordingReporter final : public MessageReporter {
public:
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon;
        bool question;
        QString savedFile; // the file a "saved" message points at (its "Открыть папку")
    };

    void showMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon icon) override;
    void showSavedFile(const QString& text, const QString& caption, const QString& filePath) override;

    QList<Message> messages;
    QList<MessageAnswer> answers;
};

// Installs a RecordingReporter for the lifetime of the object and restores the previous one.
class ScopedRecordingReporter {
public:
    ScopedRecordingReporter();
    ~ScopedRecordingReporter();
    RecordingReporter& operator*() { return *m_reporter; }
    RecordingReporter* operator->() { return m_reporter.get(); }

private:
    std::shared_ptr<RecordingReporter> m_reporter;
    std::shared_ptr<MessageReporter> m_previous;
};
