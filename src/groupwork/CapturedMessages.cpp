/*
 * Installs a recording reporter as the process-wide message reporter for the object's lifetime and
 * restores the previous reporter on destruction, so nested instances must be destroyed in reverse
 * order of creation.
 */
#include "groupwork/CapturedMessages.h"

class TCapturedMessages::Recorder final : public MessageReporter {
public:
    void showMessage(const QString& text, const QString&, MessageIcon) override { texts.append(text); }
    // Questions are not recorded and each is answered No.
    MessageAnswer askYesNo(const QString&, const QString&, MessageIcon) override { return MessageAnswer::No; }

    QStringList texts;
};

TCapturedMessages::TCapturedMessages()
    : m_recorder(std::make_shared<Recorder>())
{
    m_previous = setMessageReporter(m_recorder);
}

TCapturedMessages::~TCapturedMessages()
{
    setMessageReporter(m_previous);
}

QStringList TCapturedMessages::take()
{
    QStringList texts;
    texts.swap(m_recorder->texts);
    return texts;
}
