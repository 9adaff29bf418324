/*
 * Keeps the process-wide reporter in a function-local shared pointer that starts as a silent
 * reporter, which shows nothing and answers every question with No. Installing a null reporter
 * puts a silent one back, so messageReporter() always has an object to return.
 */
#include "platform/MessageReporter.h"

namespace {

class SilentReporter final : public MessageReporter {
public:
    void showMessage(const QString&, const QString&, MessageIcon) override { }
    // No matches the default button of a real question.
    MessageAnswer askYesNo(const QString&, const QString&, MessageIcon) override { return MessageAnswer::No; }
};

std::shared_ptr<MessageReporter>& currentReporter()
{
    static std::shared_ptr<MessageReporter> reporter = std::make_shared<SilentReporter>();
    return reporter;
}

} // namespace

MessageReporter& messageReporter()
{
    return *currentReporter();
}

std::shared_ptr<MessageReporter> setMessageReporter(std::shared_ptr<MessageReporter> reporter)
{
    auto previous = currentReporter();
    // The previous reporter is returned, so a caller can later restore it.
    currentReporter() = reporter ? std::move(reporter) : std::make_shared<SilentReporter>();
    return previous;
}
