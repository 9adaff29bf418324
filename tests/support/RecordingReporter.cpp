/*
 * A MessageReporter for tests that appends each message, question and saved-file notice to
 * messages. A scoped holder installs one as the global reporter and reinstalls the previous one on
 * destruction.
 */
#include "support/RecordingReporter.h"

void RecordingReporter::showMessage(const QString& text, const QString& caption, MessageIcon icon)
{
    messages.append({text, caption, icon, false, {}});
}

MessageAnswer RecordingReporter::askYesNo(const QString& text, const QString& caption, MessageIcon icon)
{
    messages.append({text, caption, icon, true, {}});
    // Answers are used in queue order.
    return answers.isEmpty() ? MessageAnswer::No : answers.takeFirst();
}

void RecordingReporter::showSavedFile(const QString& text, const QString& caption, const QString& filePath)
{
    messages.append({text, caption, MessageIcon::Information, false, filePath});
}

ScopedRecordingReporter::ScopedRecordingReporter()
    : m_reporter(std::make_shared<RecordingReporter>())
    , m_previous(setMessageReporter(m_reporter))
{
}

ScopedRecordingReporter::~ScopedRecordingReporter()
{
    setMessageReporter(m_previous);
}
