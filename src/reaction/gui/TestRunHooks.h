#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class InputEventClock;
class QWidget;
class TRunClock;

// What a test or a measuring tool may put into the stimulus window in place of the real thing.
// Nothing here is set by the program itself.

// The psychologist's password prompt: the typed text, or nothing when cancelled.
using TPasswordPrompt = std::function<std::optional<QString>(QWidget* parent)>;

// Times the stimulus window records while it runs, for a measuring tool that watches the run
// from another thread. Counter values of TFastTimer::counter(). Entry k belongs to the k-th
// onset of the run; `onsets` (and `ends`) are raised after the entry is written.
struct TTestRunProbe {
    static constexpr int Capacity = 128;
    int64_t fired[Capacity]{};           // the onset timer fired (drawing begins)
    int64_t onset[Capacity]{};           // both stopwatches started (the square was drawn)
    int64_t end[Capacity]{};             // the square was cleared away
    int32_t intervalAfterMs[Capacity]{}; // the interval drawn for the next onset
    int64_t leftStop[Capacity]{};        // the stopwatches' stop values of an answered stimulus
    int64_t rightStop[Capacity]{};
    int32_t firstIntervalMs = 0;
    std::atomic<int> onsets{0};
    std::atomic<int> ends{0};
};

namespace TestRunHooks {

// nullptr puts the real ones back.
void setClock(TRunClock* clock);
void setPasswordPrompt(TPasswordPrompt prompt);
void setProbe(TTestRunProbe* probe);
// Key events' own times read with this clock (the run clock a test drives has no window system
// behind it); nullptr: the display's clock where the real run clock runs, else the handler's time.
void setInputEventClock(const InputEventClock* eventClock);

TRunClock& clock();
const TPasswordPrompt& passwordPrompt();
TTestRunProbe* probe();
const InputEventClock* inputEventClock();

} // namespace TestRunHooks
