/*
 * Keeps what a test or measuring tool installs in place of the run clock, password prompt, probe
 * and key-event clock. The clock and prompt getters fall back to the precise run clock and the
 * built-in psychologist prompt when nothing is set; probe and event clock simply stay null.
 */
#include "reaction/gui/TestRunHooks.h"

#include "reaction/RunClock.h"
#include "reaction/gui/PasswordPrompt.h"

namespace TestRunHooks {

namespace {

TRunClock* g_clock = nullptr;
TTestRunProbe* g_probe = nullptr;
const InputEventClock* g_eventClock = nullptr;

// A function-local static, made on first use; an empty std::function in it means none is
// installed, and passwordPrompt() then hands out the built-in one.
TPasswordPrompt& promptSlot()
{
    static TPasswordPrompt prompt;
    return prompt;
}

const TPasswordPrompt& builtInPrompt()
{
    static const TPasswordPrompt prompt = &PromptPsychologistPassword;
    return prompt;
}

} // namespace

void setClock(TRunClock* clock)
{
    g_clock = clock;
}

void setPasswordPrompt(TPasswordPrompt prompt)
{
    promptSlot() = std::move(prompt);
}

void setProbe(TTestRunProbe* probe)
{
    g_probe = probe;
}

void setInputEventClock(const InputEventClock* eventClock)
{
    g_eventClock = eventClock;
}

const InputEventClock* inputEventClock()
{
    return g_eventClock;
}

TRunClock& clock()
{
    return g_clock ? *g_clock : preciseRunClock();
}

const TPasswordPrompt& passwordPrompt()
{
    return promptSlot() ? promptSlot() : builtInPrompt();
}

TTestRunProbe* probe()
{
    return g_probe;
}

} // namespace TestRunHooks
