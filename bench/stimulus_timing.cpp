// Timing of the stimulus window under a real X server (run under Xvfb: scripts/bench-timing.sh).
//
// A presser thread with its own X connection watches the onsets the window records (through
// the test run's probe), and presses the hands' keys through the X test extension at known
// delays after each onset. The reaction times the window measures are compared with those
// delays; the same is done on a bare Qt window that only stops a stopwatch in its key handler,
// which gives the floor of this machine's input path. Also printed: onset-to-onset error
// against the whole seconds drawn, and display time error of unanswered stimuli.
//
// Floor and program are measured in alternating rounds, so that load from other programs on
// the machine falls on both alike.
//
// An outside observer checks what the program stored against the window system itself, not
// against the program's own records: a thread with X connections of its own selects the Present
// CompleteNotify reports of the stimulus window (the same frame reports the window gets) and
// the XInput2 raw key presses on the root window (each key's server time). For every square the
// observer sees answered by both hands it works out trunc(key time - frame time) per hand and
// compares it with the stored reaction time; stored values off by more than 1 ms are counted.
// Which picture a frame showed comes from the server too: its IdleNotify names the pixmap of
// each request, and the window's first picture of a run is its square.
//
// Load (TELVA_BENCH_LOAD): "none" (default); "cpu", two busy processes at the bench's own
// priority for the whole measurement; "mixed", the same plus a disk writer (dd with direct
// output, in a loop) in TELVA_BENCH_DISK (default: the current folder). The key sender asks for a
// raised priority; where it may not, it prints its thread id ("presser thread N") for a
// privileged caller to raise (scripts/bench-timing.sh --as-user does).
//
// Usage: bench_stimulus_timing [rounds (4)] [stimuli per run (12)] [floor trials per round (12)]

#include "program/SevrinApplication.h"
#include "platform/ThreadPriority.h"
#include "reaction/FastTimer.h"
#include "reaction/StimulusSchedule.h"
#include "reaction/gui/TestForm.h"
#include "reaction/gui/TestRunHooks.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int64_t NsPerMs = 1'000'000;
constexpr int TimeStimMs = 500;

// The monotonic clock the stopwatch counter reads too (steady_clock is CLOCK_MONOTONIC here).
int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepUntilNs(int64_t at)
{
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(at)));
}

// What the presser does after onset k: delays in ms, 0 for a hand that does not answer.
struct Plan {
    int left = 0;
    int right = 0;
};

Plan planFor(int k, bool alwaysBoth)
{
    Plan plan{150 + (k * 73) % 300, 150 + (k * 131 + 97) % 300};
    if (plan.right == plan.left)
        plan.right += 7;
    if (!alwaysBoth) {
        if (k % 4 == 2)
            plan.right = 0; // one hand only: unanswered, shown for the full display time
        else if (k % 4 == 3)
            plan = {}; // nobody answers
    }
    return plan;
}

// When each hand's key press was handed to the X server: the intended reaction time is the
// time from the onset to this moment.
struct Sent {
    int64_t leftAt = 0;
    int64_t rightAt = 0;
    int64_t leftLateNs = -1;
    int64_t rightLateNs = -1;
};

// Presses the keys for `count` onsets of `probe`, from its own X connection.
void pressKeys(TTestRunProbe* probe, int count, bool alwaysBoth, std::vector<Sent>* sent, std::atomic<bool>* stop)
{
    // The key sender stands for the kernel's input path, which outranks ordinary programs.
    const TRaisedPriority raised;
    if (!raised.raised()) {
        std::printf("presser thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
        std::fflush(stdout);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "presser: cannot open the X display\n");
        return;
    }
    const KeyCode q = XKeysymToKeycode(display, XK_q);
    const KeyCode p = XKeysymToKeycode(display, XK_p);
    for (int k = 0; k < count && !*stop; ++k) {
        while (probe->onsets.load(std::memory_order_acquire) <= k) {
            if (*stop)
                break;
            sleepUntilNs(monotonicNs() + 200'000);
        }
        if (*stop)
            break;
        const int64_t onset = probe->onset[k];
        const Plan plan = planFor(k, alwaysBoth);
        struct Event {
            int64_t at;
            KeyCode key;
            bool press;
            int64_t* sentAt;
            int64_t* late;
        };
        std::vector<Event> events;
        Sent& s = (*sent)[k];
        if (plan.left) {
            events.push_back({onset + plan.left * NsPerMs, q, true, &s.leftAt, &s.leftLateNs});
            events.push_back({onset + (plan.left + 30) * NsPerMs, q, false, nullptr, nullptr});
        }
        if (plan.right) {
            events.push_back({onset + plan.right * NsPerMs, p, true, &s.rightAt, &s.rightLateNs});
            events.push_back({onset + (plan.right + 30) * NsPerMs, p, false, nullptr, nullptr});
        }
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
        for (const Event& e : events) {
            sleepUntilNs(e.at);
            const int64_t now = monotonicNs();
            XTestFakeKeyEvent(display, e.key, e.press ? True : False, CurrentTime);
            XFlush(display);
            if (e.late) {
                *e.sentAt = now;
                *e.late = now - e.at;
            }
        }
    }
    XCloseDisplay(display);
}

// The observer: what the X server reported, seen from a client of its own.
class Observer {
public:
    struct Frame {
        uint32_t serial;
        int64_t ustUs;       // the frame's time, µs of CLOCK_MONOTONIC
        bool square = false; // the picture was the square (else black)
    };
    struct Key {
        int64_t timeMs; // the server's stamp
        int keycode;
    };

    Observer()
    {
        m_display = XOpenDisplay(nullptr);
        m_c = xcb_connect(nullptr, nullptr);
        int event = 0, error = 0;
        if (!m_display || xcb_connection_has_error(m_c)
            || !XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error))
            return;
        int major = 2, minor = 0;
        if (XIQueryVersion(m_display, &major, &minor) != Success)
            return;
        unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(mask, XI_RawKeyPress);
        XIEventMask eventMask{XIAllMasterDevices, sizeof(mask), mask};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &eventMask, 1);
        XFlush(m_display);
        m_left = XKeysymToKeycode(m_display, XK_q);
        m_right = XKeysymToKeycode(m_display, XK_p);
        m_ok = true;
        m_thread = std::thread([this] { loop(); });
    }
    ~Observer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_events)
            xcb_unregister_for_special_event(m_c, m_events);
        if (m_c)
            xcb_disconnect(m_c);
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_ok; }
    int leftKey() const { return m_left; }
    int rightKey() const { return m_right; }

    // From now on the frame reports of `window` (cleared, with the keys seen so far).
    void watch(uint32_t window)
    {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_keys.clear();
        m_pixmapOf.clear();
        m_window = window;
    }
    void take(std::vector<Frame>& frames, std::vector<Key>& keys)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the last reports come in
        std::lock_guard lock(m_mutex);
        frames = m_frames;
        keys = m_keys;
        m_window = 0;
        if (frames.empty())
            return;
        const auto first = m_pixmapOf.find(frames.front().serial);
        const uint32_t square = first == m_pixmapOf.end() ? 0 : first->second;
        for (Frame& frame : frames) {
            const auto pixmap = m_pixmapOf.find(frame.serial);
            frame.square = pixmap != m_pixmapOf.end() && pixmap->second == square;
        }
    }

private:
    void loop()
    {
        uint32_t watched = 0;
        uint32_t eventId = 0;
        while (!m_stop) {
            uint32_t window = 0;
            {
                std::lock_guard lock(m_mutex);
                window = m_window;
            }
            if (window && window != watched) {
                if (m_events)
                    xcb_unregister_for_special_event(m_c, m_events);
                eventId = xcb_generate_id(m_c);
                xcb_present_select_input(m_c, eventId, window,
                                         XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY | XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY);
                m_events = xcb_register_for_special_xge(m_c, &xcb_present_id, eventId, nullptr);
                xcb_flush(m_c);
                watched = window;
            }
            while (m_events) {
                xcb_generic_event_t* event = xcb_poll_for_special_event(m_c, m_events);
                if (!event)
                    break;
                auto* generic = reinterpret_cast<xcb_present_generic_event_t*>(event);
                if (generic->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
                    auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
                    if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP) {
                        std::lock_guard lock(m_mutex);
                        if (complete->ust != 0) // 0: replaced before its frame, never shown
                            m_frames.push_back({complete->serial, int64_t(complete->ust)});
                    }
                } else if (generic->evtype == XCB_PRESENT_EVENT_IDLE_NOTIFY) {
                    auto* idle = reinterpret_cast<xcb_present_idle_notify_event_t*>(event);
                    std::lock_guard lock(m_mutex);
                    m_pixmapOf[idle->serial] = idle->pixmap;
                }
                std::free(event);
            }
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                XGenericEventCookie* cookie = &event.xcookie;
                if (cookie->type == GenericEvent && cookie->extension == m_xiOpcode
                    && XGetEventData(m_display, cookie)) {
                    if (cookie->evtype == XI_RawKeyPress) {
                        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                        std::lock_guard lock(m_mutex);
                        m_keys.push_back({int64_t(raw->time), raw->detail});
                    }
                    XFreeEventData(m_display, cookie);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    Display* m_display = nullptr;
    xcb_connection_t* m_c = nullptr;
    xcb_special_event_t* m_events = nullptr;
    int m_xiOpcode = 0;
    int m_left = 0;
    int m_right = 0;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    uint32_t m_window = 0;
    std::vector<Frame> m_frames;
    std::vector<Key> m_keys;
    std::map<uint32_t, uint32_t> m_pixmapOf; // request serial -> its pixmap
};

// The observer's reaction times of the squares answered by both hands, in order: per hand
// trunc(key time - frame time) of its first press from the onset frame on, both before the frame
// that took the square away and within the display time.
struct ObservedPair {
    int left;
    int right;
};
std::vector<ObservedPair> observedPairs(const std::vector<Observer::Frame>& frames,
                                        const std::vector<Observer::Key>& keys, int leftKey, int rightKey,
                                        int displayMs)
{
    std::vector<ObservedPair> pairs;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].square)
            continue;
        // The square left with the first black frame after it.
        size_t next = i + 1;
        while (next < frames.size() && frames[next].square)
            ++next;
        if (next == frames.size())
            break;
        const int64_t onsetUs = frames[i].ustUs;
        const int64_t endUs = std::min(frames[next].ustUs, onsetUs + int64_t(displayMs) * 1000);
        int64_t left = -1, right = -1;
        for (const Observer::Key& key : keys) {
            const int64_t atUs = key.timeMs * 1000;
            // A stamp is a whole millisecond: taken as its middle against the frame's time.
            if (atUs + 500 < onsetUs || atUs >= endUs)
                continue;
            if (key.keycode == leftKey && left < 0)
                left = atUs;
            else if (key.keycode == rightKey && right < 0)
                right = atUs;
        }
        if (left >= 0 && right >= 0)
            pairs.push_back({int(std::trunc((left - onsetUs) / 1000.0)), int(std::trunc((right - onsetUs) / 1000.0))});
    }
    return pairs;
}

// The floor: a black full-screen window whose "onsets" only start two stopwatches; the key
// handler stops them, as the stimulus window does.
class BareWindow final : public QWidget {
public:
    BareWindow(TTestRunProbe* probe, int trials)
        : m_probe(probe)
        , m_trials(trials)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onset(); });
    }
    void begin() { arm(); }
    // How late each onset came on its plain Qt::PreciseTimer, ms.
    const std::vector<double>& timerLateness() const { return m_lateness; }
    bool done() const { return m_done; }

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), Qt::black); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_live)
            return;
        if (event->nativeScanCode() == 24) {
            m_left.Stop();
            m_gotLeft = true;
        } else if (event->nativeScanCode() == 33) {
            m_right.Stop();
            m_gotRight = true;
        }
        if (m_gotLeft && m_gotRight) {
            m_live = false;
            m_probe->leftStop[m_index] = m_left.stopCount();
            m_probe->rightStop[m_index] = m_right.stopCount();
            ++m_index;
            if (m_index >= m_trials)
                m_done = true;
            else
                arm();
        }
    }

private:
    // Next onset in 1 or 2 s (as the test's intervals) on a plain precise Qt timer.
    void arm()
    {
        m_intervalMs = 1000 + 1000 * (m_index % 2);
        m_armedAt = TFastTimer::counter();
        m_timer.start(m_intervalMs);
    }

    void onset()
    {
        m_lateness.push_back((TFastTimer::counter() - m_armedAt) * 1000.0 / TFastTimer::frequency() - m_intervalMs);
        m_gotLeft = m_gotRight = false;
        m_left.Start();
        m_right.Start();
        m_live = true;
        m_probe->onset[m_index] = m_left.startCount();
        m_probe->onsets.store(m_index + 1, std::memory_order_release);
    }

    TTestRunProbe* m_probe;
    int m_trials;
    QTimer m_timer;
    TFastTimer m_left;
    TFastTimer m_right;
    int m_index = 0;
    int m_intervalMs = 0;
    int64_t m_armedAt = 0;
    std::vector<double> m_lateness;
    bool m_live = false;
    bool m_gotLeft = false;
    bool m_gotRight = false;
    bool m_done = false;
};

// Processes that load the machine while the benchmark runs, each in its own process group.
class Load {
public:
    explicit Load(const QString& mode)
    {
        if (mode == QLatin1String("cpu") || mode == QLatin1String("mixed")) {
            for (int k = 0; k < 2; ++k)
                start("while :; do :; done");
        }
        if (mode == QLatin1String("mixed")) {
            const QString folder = qEnvironmentVariable("TELVA_BENCH_DISK", QStringLiteral("."));
            m_file = folder + QStringLiteral("/telva-bench-load.%1").arg(getpid());
            start(QStringLiteral("while :; do dd if=/dev/zero of='%1' bs=1M count=512 oflag=direct status=none; done")
                      .arg(m_file)
                      .toUtf8()
                      .constData());
        }
    }
    ~Load()
    {
        for (pid_t pid : m_pids) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!m_file.isEmpty())
            QFile::remove(m_file);
    }
    int processes() const { return int(m_pids.size()); }

private:
    void start(const char* script)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0) {
            setpgid(pid, pid);
            m_pids.push_back(pid);
        }
    }
    std::vector<pid_t> m_pids;
    QString m_file;
};

struct Stats {
    int n = 0;
    double mean = 0;
    double sd = 0;
    double maxAbs = 0;
    double median = 0;
    double min = 0;
    double max = 0;
};

Stats statsOf(const std::vector<double>& values)
{
    Stats s;
    s.n = static_cast<int>(values.size());
    if (s.n == 0)
        return s;
    for (double v : values) {
        s.mean += v;
        s.maxAbs = std::max(s.maxAbs, std::fabs(v));
    }
    s.mean /= s.n;
    double squares = 0;
    for (double v : values)
        squares += (v - s.mean) * (v - s.mean);
    s.sd = s.n > 1 ? std::sqrt(squares / (s.n - 1)) : 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    s.min = sorted.front();
    s.max = sorted.back();
    s.median = s.n % 2 ? sorted[s.n / 2] : (sorted[s.n / 2 - 1] + sorted[s.n / 2]) / 2;
    return s;
}

void printRow(const char* label, const Stats& program, const Stats& floor)
{
    std::printf("  %-34s %4d %7.2f %6.2f %7.2f %7.2f  | %4d %7.2f %6.2f %7.2f %7.2f\n", label, program.n,
                program.median, program.sd, program.min, program.max, floor.n, floor.median, floor.sd, floor.min,
                floor.max);
}

// Schedule rows also show the median and 95th percentile of |error| and the share within 2 ms.
void printScheduleRow(const char* label, const std::vector<double>& values)
{
    const Stats s = statsOf(values);
    std::vector<double> magnitudes;
    for (double v : values)
        magnitudes.push_back(std::fabs(v));
    std::sort(magnitudes.begin(), magnitudes.end());
    const auto at = [&](double q) {
        return magnitudes.empty() ? 0.0 : magnitudes[size_t(q * (magnitudes.size() - 1))];
    };
    const double within = magnitudes.empty()
        ? 0.0
        : 100.0 * double(std::upper_bound(magnitudes.begin(), magnitudes.end(), 2.0) - magnitudes.begin())
            / magnitudes.size();
    std::printf("  %-36s %4d %8.3f %8.3f %8.3f %8.3f %8.3f %6.1f%%\n", label, s.n, s.mean, s.sd, s.maxAbs, at(0.5),
                at(0.95), within);
}

QList<int> entriesOf(const QString& reactions)
{
    QList<int> values;
    if (reactions.isEmpty())
        return values;
    for (const QString& part : reactions.split(QLatin1Char('/')))
        values << part.toInt();
    return values;
}

const char* verdict(bool ok)
{
    return ok ? "met" : "NOT met";
}

// The system's load averages (Linux), for the record: other programs' work shows in the figures.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Figures {
    std::vector<double> left, right, wholeLeft, wholeRight, lateness, intervals, displays;
    std::vector<double> timerIntervals, drawTimes;
    int answered = 0;
    int missed = 0;
    int stored = 0;
    int runs = 0;
    int unfinished = 0;
    int lateSquares = 0;
    int squares = 0;
    int pairsOffScreen = 0; // stored pairs with a key sent after the square had left the screen
    QStringList methods;
    // The outside observer's comparison.
    int observedCompared = 0; // stored values compared with the observer's
    int observedOff = 0;      // of them off by more than 1 ms
    int observedOneLow = 0;   // exactly 1 ms lower than the observer's
    int observedMissing = 0;  // pairs the observer saw and the program did not store, or back
    double observedWorst = 0; // the largest difference, ms
    int frameCountOdd = 0;    // runs where the observer saw fewer squares than were counted
};

// One block of trials on the bare window.
void measureFloor(int trials, Figures& figures, double toMs)
{
    TTestRunProbe probe;
    std::vector<Sent> sent(trials);
    {
        const TRaisedPriority priority; // as the stimulus window has while a test runs
        BareWindow bare(&probe, trials);
        bare.setGeometry(QGuiApplication::primaryScreen()->geometry());
        bare.showFullScreen();
        bare.activateWindow();
        std::atomic<bool> stop{false};
        std::thread presser(pressKeys, &probe, trials, true, &sent, &stop);
        bare.begin();
        const int64_t giveUp = monotonicNs() + int64_t(trials) * 3'000 * NsPerMs;
        while (!bare.done() && monotonicNs() < giveUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        stop = true;
        presser.join();
        bare.hide();
        figures.intervals.insert(figures.intervals.end(), bare.timerLateness().begin(), bare.timerLateness().end());
    }
    for (int k = 0; k < probe.onsets.load(); ++k) {
        if (probe.leftStop[k] == 0 || probe.rightStop[k] == 0)
            continue;
        const double left = (probe.leftStop[k] - probe.onset[k]) * toMs;
        const double right = (probe.rightStop[k] - probe.onset[k]) * toMs;
        const double intendedLeft = (sent[k].leftAt - probe.onset[k]) * toMs;
        const double intendedRight = (sent[k].rightAt - probe.onset[k]) * toMs;
        figures.left.push_back(left - intendedLeft);
        figures.right.push_back(right - intendedRight);
        figures.wholeLeft.push_back(std::trunc(left) - intendedLeft);
        figures.wholeRight.push_back(std::trunc(right) - intendedRight);
        figures.lateness.push_back(sent[k].leftLateNs / 1e6);
        figures.lateness.push_back(sent[k].rightLateNs / 1e6);
        ++figures.answered;
    }
}

// One run of the real stimulus window through RunTest.
void measureProgram(TSevrinApplication& app, Figures& figures, double toMs, Observer& observer)
{
    const int numStim = app.Options->NumStim;
    TTestRunProbe probe;
    std::vector<Sent> sent(numStim);
    TestRunHooks::setProbe(&probe);
    std::atomic<bool> stop{false};
    std::thread presser(pressKeys, &probe, numStim, false, &sent, &stop);
    QTimer::singleShot(0, [&observer] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TTest_Form*>(widget) && widget->isVisible())
                observer.watch(static_cast<uint32_t>(widget->winId()));
    });
    TTestData data;
    const bool finished = RunTest(&app, data);
    stop = true;
    presser.join();
    TestRunHooks::setProbe(nullptr);
    if (observer.ok()) {
        std::vector<Observer::Frame> frames;
        std::vector<Observer::Key> keys;
        observer.take(frames, keys);
        if (frames.empty() || !frames.front().square
            || std::count_if(frames.begin(), frames.end(), [](const Observer::Frame& f) { return f.square; })
                < data.StimuliShown)
            ++figures.frameCountOdd;
        const std::vector<ObservedPair> seen = observedPairs(frames, keys, observer.leftKey(), observer.rightKey(),
                                                             data.TimeStimMs);
        const QList<int> left = entriesOf(data.Result_LeftHand);
        const QList<int> right = entriesOf(data.Result_RightHand);
        const size_t common = std::min<size_t>(seen.size(), std::min(left.size(), right.size()));
        figures.observedMissing += int(std::max<size_t>(seen.size(), left.size()) - common);
        for (size_t i = 0; i < common; ++i) {
            for (const auto& [stored, outside] :
                 {std::pair{left[int(i)], seen[i].left}, std::pair{right[int(i)], seen[i].right}}) {
                ++figures.observedCompared;
                const int d = stored - outside;
                figures.observedWorst = std::max(figures.observedWorst, double(std::abs(d)));
                if (std::abs(d) > 1)
                    ++figures.observedOff;
                else if (d == -1)
                    ++figures.observedOneLow;
                if (std::abs(d) > 1 && qEnvironmentVariableIsSet("TELVA_BENCH_VERBOSE"))
                    std::printf("    observer: pair %zu stored %d, seen %d\n", i, stored, outside);
            }
        }
    }
    ++figures.runs;
    if (!finished)
        ++figures.unfinished;
    figures.lateSquares += std::max(data.LateStimuli, 0);
    figures.squares += std::max(data.StimuliShown, 0);
    const QString method = data.OnsetMethod + QLatin1Char('/') + data.KeyTimeMethod;
    if (!figures.methods.contains(method))
        figures.methods << method;

    const QList<int> storedLeft = entriesOf(data.Result_LeftHand);
    const QList<int> storedRight = entriesOf(data.Result_RightHand);
    figures.stored += std::min(storedLeft.size(), storedRight.size());
    int answered = 0;
    for (int k = 0; k < numStim; ++k) {
        const Plan plan = planFor(k, false);
        if (sent[k].leftLateNs >= 0)
            figures.lateness.push_back(sent[k].leftLateNs / 1e6);
        if (sent[k].rightLateNs >= 0)
            figures.lateness.push_back(sent[k].rightLateNs / 1e6);
        if (probe.leftStop[k] != 0 && probe.rightStop[k] != 0) { // answered by both hands
            const double intendedLeft = (sent[k].leftAt - probe.onset[k]) * toMs;
            const double intendedRight = (sent[k].rightAt - probe.onset[k]) * toMs;
            figures.left.push_back((probe.leftStop[k] - probe.onset[k]) * toMs - intendedLeft);
            figures.right.push_back((probe.rightStop[k] - probe.onset[k]) * toMs - intendedRight);
            if (answered < storedLeft.size() && answered < storedRight.size()) {
                figures.wholeLeft.push_back(storedLeft[answered] - intendedLeft);
                figures.wholeRight.push_back(storedRight[answered] - intendedRight);
                if (probe.end[k] != 0 && std::max(sent[k].leftAt, sent[k].rightAt) >= probe.end[k])
                    ++figures.pairsOffScreen;
            }
            ++answered;
        } else if (plan.left && plan.right) {
            ++figures.missed; // the presser came too late for the display time (machine busy)
        } else {
            figures.displays.push_back((probe.end[k] - probe.onset[k]) * toMs - TimeStimMs);
        }
        figures.drawTimes.push_back((probe.onset[k] - probe.fired[k]) * toMs);
        if (k + 1 < numStim) {
            figures.intervals.push_back((probe.onset[k + 1] - probe.onset[k]) * toMs - probe.intervalAfterMs[k]);
            figures.timerIntervals.push_back((probe.fired[k + 1] - probe.fired[k]) * toMs - probe.intervalAfterMs[k]);
        }
        if (qEnvironmentVariableIsSet("TELVA_BENCH_VERBOSE"))
            std::printf("    stimulus %2d: plan %3d/%3d, shown %8.3f ms, next onset after %8.3f ms (drawn %d)\n", k,
                        plan.left, plan.right, (probe.end[k] - probe.onset[k]) * toMs,
                        k + 1 < numStim ? (probe.onset[k + 1] - probe.onset[k]) * toMs : 0.0, probe.intervalAfterMs[k]);
    }
    figures.answered += answered;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "This benchmark needs an X server (run it under xvfb-run); platform is %s\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 4;
    const int numStim = argc > 2 ? std::clamp(std::atoi(argv[2]), 4, TTestRunProbe::Capacity - 1) : 12;
    const int floorTrials = argc > 3 ? std::clamp(std::atoi(argv[3]), 4, TTestRunProbe::Capacity - 1) : 12;

    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QFile marker(folder.path() + QStringLiteral("/portable"));
    marker.open(QIODevice::WriteOnly);
    marker.close();
    TSevrinApplication app(folder.path() + QStringLiteral("/Telva"));
    app.Options->NumStim = numStim;
    app.Options->BeginInterval = 1;
    app.Options->EndInterval = 2;
    app.Options->TimeStim = TimeStimMs / 1000.0;
    app.Options->LeftKey = QStringLiteral("Q");
    app.Options->RigthKey = QStringLiteral("P");
    const double toMs = 1000.0 / TFastTimer::frequency();

    std::printf("Stimulus timing under X (%s), screen %dx%d, keyboard map as set on the server.\n"
                "%d rounds, each: %d trials on a bare Qt window (the floor), then one test run of %d stimuli\n"
                "at 1-2 s, display %d ms (every 4th stimulus answered by one hand, every 4th by none).\n",
                qPrintable(QGuiApplication::platformName()), QGuiApplication::primaryScreen()->size().width(),
                QGuiApplication::primaryScreen()->size().height(), rounds, floorTrials, numStim, TimeStimMs);
    const QString loadMode = qEnvironmentVariable("TELVA_BENCH_LOAD", QStringLiteral("none"));
    const Load load(loadMode);
    std::printf("Load: %s (%d processes started at the bench's priority, nice %d)\n", qPrintable(loadMode),
                load.processes(), nice(0));
    std::printf("Load average at start: %s (on %d processors)\n", qPrintable(loadAverage()),
                QThread::idealThreadCount());
    {
        const TRaisedPriority probePriority;
        std::printf("Raised thread priority during runs: %s\n", probePriority.raised() ? "yes" : "not permitted");
    }
    std::fflush(stdout);

    Observer observer;
    std::printf("Outside observer (Present frame reports and XInput2 raw key times): %s\n",
                observer.ok() ? "on" : "not available on this server");
    Figures program;
    Figures floor;
    for (int round = 0; round < rounds; ++round) {
        measureFloor(floorTrials, floor, toMs);
        measureProgram(app, program, toMs, observer);
        std::printf("  round %d of %d done\n", round + 1, rounds);
        std::fflush(stdout);
    }

    std::printf("Load average at end: %s\n", qPrintable(loadAverage()));
    std::printf("\nRuns finished: %d of %d; stimuli answered by both hands %d, entries stored %d;\n"
                "planned answers that came after the display time (presser delayed) %d\n",
                program.runs - program.unfinished, program.runs, program.answered, program.stored, program.missed);
    std::printf("Timed by (onset/keys): %s; squares shown late (over a frame after due): %d of %d;\n"
                "stored pairs with a key sent after the square had left the screen: %d\n",
                qPrintable(program.methods.join(QStringLiteral(", "))), program.lateSquares, program.squares,
                program.pairsOffScreen);
    if (observer.ok())
        std::printf("\nOutside observer: stored values compared with trunc(key server time - frame time): %d;\n"
                    "  off by more than 1 ms: %d (target 0: %s); exactly 1 ms lower: %d; largest difference %.0f ms;\n"
                    "  pairs seen by one side only: %d; runs with fewer squares seen than counted: %d\n",
                    program.observedCompared, program.observedOff, verdict(program.observedOff == 0),
                    program.observedOneLow, program.observedWorst, program.observedMissing, program.frameCountOdd);
    std::printf("\nReaction time error, recorded - intended (ms); intended: onset to the moment the key\n"
                "press was handed to the X server (planned 150-450 ms, different per hand)\n");
    std::printf("  %-34s %4s %7s %6s %7s %7s  | %4s %7s %6s %7s %7s\n", "", "n", "median", "SD", "min", "max", "n",
                "median", "SD", "min", "max");
    std::printf("  %-34s %35s  | %35s\n", "", "stimulus window", "floor: bare Qt window");
    const Stats pl = statsOf(program.left), pr = statsOf(program.right);
    const Stats fl = statsOf(floor.left), fr = statsOf(floor.right);
    printRow("left hand, exact", pl, fl);
    printRow("right hand, exact", pr, fr);
    printRow("left hand, whole ms as stored", statsOf(program.wholeLeft), statsOf(floor.wholeLeft));
    printRow("right hand, whole ms as stored", statsOf(program.wholeRight), statsOf(floor.wholeRight));
    printRow("(presser late on its plan; not used)", statsOf(program.lateness), statsOf(floor.lateness));
    {
        std::vector<double> both = program.wholeLeft, bothFloor = floor.wholeLeft;
        both.insert(both.end(), program.wholeRight.begin(), program.wholeRight.end());
        bothFloor.insert(bothFloor.end(), floor.wholeRight.begin(), floor.wholeRight.end());
        printRow("both hands, whole ms as stored", statsOf(both), statsOf(bothFloor));
        const Stats all = statsOf(both);
        std::printf("  targets on the stored times: median within +-0.5: %s; SD <= 0.7: %s; min >= -1.5: %s; "
                    "max <= +2: %s; no pair off the screen: %s\n",
                    verdict(std::fabs(all.median) <= 0.5), verdict(all.sd <= 0.7), verdict(all.min >= -1.5),
                    verdict(all.max <= 2.0), verdict(program.pairsOffScreen == 0));
    }

    std::printf("\nSchedule error (ms)\n");
    std::printf("  %-36s %4s %8s %8s %8s %8s %8s %7s\n", "", "n", "mean", "SD", "max|e|", "med|e|", "p95|e|", "<=2ms");
    const Stats si = statsOf(program.intervals), sd = statsOf(program.displays);
    printScheduleRow("onset to onset - drawn seconds", program.intervals);
    printScheduleRow("display time - TimeStim (unanswered)", program.displays);
    printScheduleRow("  of which: onset timer alone", program.timerIntervals);
    printScheduleRow("  drawing until X confirms (absolute)", program.drawTimes);
    printScheduleRow("for comparison: plain precise QTimer", floor.intervals);
    std::printf("  (a Qt::PreciseTimer of 1 or 2 s on the bare window: time it fired - time due)\n");

    std::printf("\nTargets\n");
    for (const auto& [name, p, f] : {std::tuple{"left", pl, fl}, std::tuple{"right", pr, fr}}) {
        const bool meanOk = std::fabs(p.mean) <= 1.2 * std::fabs(f.mean);
        const bool sdOk = p.sd <= 1.2 * f.sd;
        const bool maxOk = p.maxAbs <= f.maxAbs + 1.0;
        std::printf(
            "  %-5s hand: mean within 1.2x floor: %s; SD within 1.2x floor: %s; max within floor max + 1 ms: %s\n",
            name, verdict(meanOk), verdict(sdOk), verdict(maxOk));
    }
    std::printf("  onset-to-onset intervals within +-2 ms: %s; display times within +-2 ms: %s\n",
                verdict(si.maxAbs <= 2.0), verdict(sd.maxAbs <= 2.0));
    return program.unfinished == 0 ? 0 : 2;
}
