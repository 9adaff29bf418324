#pragma once

#include "platform/MessageReporter.h"

#include <QStringList>
#include <memory>

// While it lives, messages the core would show (a calculation refused, a damaged test) are
// kept here instead of being shown one by one; questions are answered "No". Used where many
// tests are worked through at once and their problems are listed afterwards.
class TCapturedMessages {
public:
    TCapturedMessages();
    ~TCapturedMessages();

    TCapturedMessages(const TCapturedMessages&) = delete;
    TCapturedMessages& operator=(const TCapturedMessages&) = delete;

    // The texts shown since the last take, in order; clears them.
    QStringList take();

private:
    class Recorder;
    std::shared_ptr<Recorder> m_recorder;
    std::shared_ptr<MessageReporter> m_previous;
};
