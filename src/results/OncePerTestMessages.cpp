/*
 * Runs a piece of work with a filtering reporter in place of the current one, so that showMessage
 * calls reach the real reporter only for tests with no shown message yet. Questions and saved-file
 * notices always pass through. The previous reporter is put back afterwards, even if the work
 * throws.
 */
#include "results/OncePerTestMessages.h"

#include "platform/MessageReporter.h"

#include <memory>

namespace {

// Passes messages on to the reporter it replaced, or swallows them; notes whether any came.
class ForwardingReporter final : public MessageReporter {
public:
    ForwardingReporter(MessageReporter& next, bool pass)
        : m_next(next)
        , m_pass(pass)
    {
    }

    void showMessage(const QString& text, const QString& caption, MessageIcon icon) override
    {
        // Set even when the message is swallowed, so run can tell that the test had something to
        // say.
        shown = true;
        if (m_pass)
            m_next.showMessage(text, caption, icon);
    }

    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon icon) override
    {
        return m_next.askYesNo(text, caption, icon);
    }

    void showSavedFile(const QString& text, const QString& caption, const QString& filePath) override
    {
        m_next.showSavedFile(text, caption, filePath);
    }

    bool shown = false;

private:
    MessageReporter& m_next;
    bool m_pass;
};

} // namespace

void TOncePerTestMessages::run(int testId, const std::function<void()>& work)
{
    // setMessageReporter hands back the reporter it replaces; the filter forwards to it and
    // Restore reinstalls it.
    const std::shared_ptr<MessageReporter> previous = setMessageReporter(nullptr);
    auto filter = std::make_shared<ForwardingReporter>(*previous, !m_shown.contains(testId));
    setMessageReporter(filter);
    struct Restore {
        std::shared_ptr<MessageReporter> previous;
        ~Restore() { setMessageReporter(previous); }
    } restore{previous};
    work();
    // A test is marked only when a message actually came, so a quiet run leaves later runs free to
    // show one.
    if (filter->shown)
        m_shown.insert(testId);
}
