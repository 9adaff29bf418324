#include "reaction/gui/TestForm.h"

#include "data/OnsetMethods.h"
#include "program/SevrinApplication.h"
#include "platform/MessageReporter.h"
#include "platform/ThreadPriority.h"
#include "platform/gui/DisplaySync.h"
#include "platform/gui/InputEventTime.h"
#include "platform/gui/PhysicalKey.h"
#include "platform/gui/PresentedFrames.h"
#include "reaction/FastTimer.h"
#include "reaction/RunClock.h"
#include "reaction/StimulusSchedule.h"
#include "reaction/gui/TestRunHooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int64_t SettleGraceMs = 100;
// With frame reports the square (and its end) is asked for this many frames before it is due,
// for the frame nearest to its due time: the request is with the window system well before that
// frame, even when the program is kept waiting for a while by other work on the computer.
constexpr int64_t LeadFrames = 6;
// A frame not reported after this much of the program's running time (a stop of the program does
// not count) is taken as never to be reported: its square is taken back.
constexpr int64_t ReportGiveUpMs = 3000;
constexpr int64_t ReportPollMaxGapMs = 50;

const QString WrongPasswordText = QStringLiteral("Неверный пароль! Повторите ввод.");
const QString PasswordCaption = QStringLiteral("Ввод пароля");

bool isAbortCombination(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    return event.key() == Qt::Key_End && held == (Qt::ControlModifier | Qt::AltModifier);
}

QChar firstChar(const QString& text)
{
    return text.isEmpty() ? QChar() : text.at(0);
}

// The screen of the main window (hidden during the test), else the primary screen.
QScreen* screenOfMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Main_Form") && widget->screen())
            return widget->screen();
    }
    return QGuiApplication::primaryScreen();
}

// The onsets of the counted squares: all from frames, all by the round trip, or both.
QString onsetMethodOf(const RunRules& rules)
{
    const bool frames = rules.squaresTimed(SquareTiming::Frame) > 0;
    const bool roundTrip = rules.squaresTimed(SquareTiming::RoundTrip) > 0;
    if (frames && roundTrip)
        return OnsetMixed;
    return frames ? OnsetFromFrames : OnsetFromRoundTrip;
}

} // namespace

const QString TTest_Form::PracticeOverText = QStringLiteral(
    "Пробная серия окончена. Нажмите обе клавиши, чтобы начать тест.");

TTest_Form::TTest_Form(TSevrinApplication* app, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , App(app)
    , m_clock(TestRunHooks::clock())
    , m_probe(TestRunHooks::probe())
{
    setObjectName(QStringLiteral("Test_Form"));
    setWindowTitle(QStringLiteral("Тестирование"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);

    Interval_Timer = m_clock.createTimer(this);
    Interval_Timer->setObjectName(QStringLiteral("Interval_Timer"));
    connect(Interval_Timer, &TDeadlineTimer::timeout, this, &TTest_Form::Interval_TimerTimer);
    TimeStim_Timer = m_clock.createTimer(this);
    TimeStim_Timer->setObjectName(QStringLiteral("TimeStim_Timer"));
    connect(TimeStim_Timer, &TDeadlineTimer::timeout, this, &TTest_Form::TimeStim_TimerTimer);
    Settle_Timer = m_clock.createTimer(this);
    connect(Settle_Timer, &TDeadlineTimer::timeout, this, [this] { apply(m_rules->settle()); });
    m_reportPoll = new QTimer(this);
    m_reportPoll->setTimerType(Qt::PreciseTimer);
    m_reportPoll->setInterval(1);
    connect(m_reportPoll, &QTimer::timeout, this, &TTest_Form::pollReports);

    // Times from the window system only where the run clock is the real one (or a test says).
    m_eventClock = TestRunHooks::inputEventClock();
    if (!m_eventClock && &m_clock == &preciseRunClock() && InputEventClock::forThisDisplay().usable())
        m_eventClock = &InputEventClock::forThisDisplay();

    InitTest();
}

TTest_Form::~TTest_Form() = default;

void TTest_Form::InitTest()
{
    const TApplicationOptions& options = *App->Options;
    // The settings are brought into these limits when read; a run set up by other means
    // must still end and never show two squares at once.
    m_numStim = std::clamp(options.NumStim, 1, TTestRunProbe::Capacity - 1);
    m_beginInterval = std::max(options.BeginInterval, 1);
    m_endInterval = std::max(options.EndInterval, m_beginInterval);
    const int32_t timeStimMs = std::clamp(StimulusSchedule::TimeStimMs(options.TimeStim), 1,
                                          m_beginInterval * 1000 - 1);
    m_timeStimMs = timeStimMs;
    m_timeStimCounts = m_clock.countsOf(timeStimMs);
    m_practiceStim = std::clamp(options.PracticeStim, TApplicationOptions::MinPracticeStim,
                                TApplicationOptions::MaxPracticeStim);
    m_leftKey = firstChar(options.LeftKey);
    m_rigthKey = firstChar(options.RigthKey);

    RunRulesSettings rules;
    rules.numStim = m_numStim;
    rules.practiceStim = m_practiceStim;
    rules.displayLimit = m_timeStimCounts;
    rules.frequency = m_clock.frequency();
    m_rules = std::make_unique<RunRules>(rules);
    mirrorRules();
    TimeStim_Timer->stop();
    // The first key of the run should not be the one that sets up the key lookup.
    const QKeyEvent warmUp(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    (void)PhysicalKey::letterOf(warmUp);
}

void TTest_Form::mirrorRules()
{
    const RunRules& rules = *m_rules;
    CountStim = rules.countStim();
    StartTest = rules.squareOn();
    FirstBut = rules.pressed(RunHand::Left);
    SecondBut = rules.pressed(RunHand::Right);
    IsEnd = rules.isEnd();
    Misses_LeftHand = rules.misses(RunHand::Left);
    Misses_RightHand = rules.misses(RunHand::Right);
    Anticipations_LeftHand = rules.anticipations(RunHand::Left);
    Anticipations_RightHand = rules.anticipations(RunHand::Right);
}

int32_t TTest_Form::NextInterval()
{
    const auto seed = static_cast<uint32_t>(static_cast<uint64_t>(m_clock.now()) & 0xFFFFFFFFu);
    return StimulusSchedule::NextIntervalMs(m_beginInterval, m_endInterval, seed);
}

void TTest_Form::BeginTest()
{
    const int32_t interval = NextInterval();
    if (m_probe)
        m_probe->firstIntervalMs = interval;
    m_nextOnset = m_clock.now() + m_clock.countsOf(interval);
    Interval_Timer->startAt(m_nextOnset);
}

void TTest_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_frames && &m_clock == &preciseRunClock())
        m_frames = PresentedFrames::open(this, squareRect());
    m_rules->setOverstay(frameIntervalNs() * m_clock.frequency() / 1'000'000'000);
    activateWindow();
    setFocus();
}

void TTest_Form::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The frames hold the square at its place and size: made again for the new size.
    if (m_frames && !m_squareShown)
        m_frames = PresentedFrames::open(this, squareRect());
}

bool TTest_Form::onsetsFromFrames() const
{
    return m_rules->squaresTimed(SquareTiming::Frame) > 0;
}

bool TTest_Form::keyTimesFromEvents() const
{
    return m_eventClock && m_handlerStampedKeys == 0;
}

int64_t TTest_Form::frameIntervalNs() const
{
    if (m_frames && m_frames->frameIntervalNs() > 0)
        return m_frames->frameIntervalNs();
    const QScreen* shown = screen();
    const double hz = shown && shown->refreshRate() >= 20 ? shown->refreshRate() : 60.0;
    return static_cast<int64_t>(1e9 / hz);
}

// How much earlier than due the timers fire: with frame reports a few frames (the window system
// then puts the picture on the frame nearest to its due time), otherwise the time the window
// system took to draw lately.
int64_t TTest_Form::onsetLead() const
{
    return m_frames ? LeadFrames * frameIntervalNs() * m_clock.frequency() / 1'000'000'000 : m_drawCost.value;
}

int64_t TTest_Form::clearLead() const
{
    return m_frames ? onsetLead() : m_clearCost.value;
}

QRect TTest_Form::squareRect() const
{
    const int w = width();
    const int h = height();
    const int side = h / 10;
    return QRect(w / 2 - side / 2, h / 2 - side / 2, side, side);
}

void TTest_Form::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    if (m_squareShown) {
        // The square's rectangle with a one-pixel black outline: S - 2 white pixels across.
        const QRect square = squareRect();
        painter.fillRect(square.adjusted(1, 1, -1, -1), Qt::white);
    } else if (isShowingPracticeOver()) {
        QFont font = painter.font();
        font.setPixelSize(std::max(16, height() / 30));
        painter.setFont(font);
        painter.setPen(Qt::white);
        const int margin = width() / 8;
        // One sentence a line.
        painter.drawText(rect().adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         QString(PracticeOverText).replace(QStringLiteral(". "), QStringLiteral(".\n")));
    }
}

// Puts the square on the screen for the onset due; its onset is known when the frame that showed
// it is reported (at once where the round trip times it).
void TTest_Form::DrawStimulus()
{
    m_squareShown = true;
    if (m_frames) {
        if (!m_showRequest && !m_hideRequest)
            m_reportWaited = 0;
        m_showRequest = m_frames->present(true, m_onsetDue);
        m_lastPoll = m_clock.now();
        m_reportPoll->start();
        return;
    }
    repaint(squareRect());
    DisplaySync::waitForDisplay(this);
    onsetKnown(m_clock.now(), SquareTiming::RoundTrip);
}

void TTest_Form::Interval_TimerTimer()
{
    if (!running())
        return;
    // The screen's last change must be reported first: the next onset waits for it.
    m_onsetDeferred = m_showRequest || m_hideRequest;
    if (m_onsetDeferred)
        return;
    if (StartTest) { // only with a display time beyond the shortest interval
        HideSquare();
        m_onsetDeferred = m_hideRequest != 0;
        if (m_onsetDeferred || !running())
            return;
    }
    apply(m_rules->squareRequested()); // a square still open for presses is closed first
    if (!m_rules->awaitingOnset())
        return; // the run is over or waits for both keys after the practice
    m_onsetCounted = m_rules->phase() == RunRules::Phase::Series;
    m_onsetDue = m_nextOnset;
    m_intervalAfter = NextInterval();
    m_drawStart = m_clock.now();
    DrawStimulus();
}

// The frame that showed the square is known: the presses held meanwhile are sorted in by their
// times, and the display time and the next onset are counted from it.
void TTest_Form::onsetKnown(int64_t onset, SquareTiming timing)
{
    m_showRequest = 0;
    if (m_probe && m_onsetIndex < TTestRunProbe::Capacity) {
        m_probe->fired[m_onsetIndex] = m_drawStart;
        m_probe->onset[m_onsetIndex] = onset;
        m_probe->intervalAfterMs[m_onsetIndex] = m_intervalAfter;
        m_probe->onsets.store(m_onsetIndex + 1, std::memory_order_release);
        m_probe->onsets.notify_all();
    }
    ++m_onsetIndex;
    apply(m_rules->onsetShown(onset, timing));
    StartTest = m_rules->squareOn();
    if (!running())
        return;

    if (timing == SquareTiming::RoundTrip)
        m_drawCost.add(onset - m_drawStart, m_clock.countsOf(2));
    if (m_onsetCounted && onset - m_onsetDue > frameIntervalNs() * m_clock.frequency() / 1'000'000'000)
        ++m_lateSquares;
    m_nextOnset = m_onsetDue + m_clock.countsOf(m_intervalAfter);
    if (!isShowingPracticeOver())
        Interval_Timer->startAt(m_nextOnset - onsetLead());
    if (StartTest && !m_hideRequest)
        TimeStim_Timer->startAt(onset + m_timeStimCounts - clearLead());
}

void TTest_Form::TDrawCost::add(int64_t measured, int64_t limit)
{
    recent[count++ % 4] = std::clamp<int64_t>(measured, 0, limit);
    value = *std::min_element(recent, recent + std::min(count, 4));
}

// The display time is over: the square leaves the screen on the frame nearest to its end.
void TTest_Form::TimeStim_TimerTimer()
{
    HideSquare(m_rules->onsetTime() + m_timeStimCounts);
}

// Takes the square off the screen (on the frame nearest to `due`, or the next one); when it left
// is known from the frame's report (at once where the round trip times it).
void TTest_Form::HideSquare(int64_t due)
{
    TimeStim_Timer->stop();
    if (!m_squareShown) {
        // The end asked for a later frame, and the square was answered: it goes at the next frame
        // (the earlier request then shows black on black).
        if (due == 0 && m_hideRequest && m_hideScheduled && m_frames) {
            m_hideRequest = m_frames->present(false, 0);
            m_hideScheduled = false;
        }
        return;
    }
    m_squareShown = false;
    m_clearStart = m_clock.now();
    if (m_frames) {
        if (!m_showRequest && !m_hideRequest)
            m_reportWaited = 0;
        m_hideRequest = m_frames->present(false, due);
        m_hideScheduled = due != 0;
        m_lastPoll = m_clock.now();
        m_reportPoll->start();
        return;
    }
    repaint(squareRect());
    DisplaySync::waitForDisplay(this);
    hiddenKnown(m_clock.now());
}

// The square left the screen at `hidden`; what it got by then is all it gets.
void TTest_Form::hiddenKnown(int64_t hidden)
{
    m_hideRequest = 0;
    if (!m_frames)
        m_clearCost.add(hidden - m_clearStart, m_clock.countsOf(2));
    if (m_probe && m_onsetIndex >= 1 && m_onsetIndex <= TTestRunProbe::Capacity) {
        m_probe->end[m_onsetIndex - 1] = hidden;
        m_probe->ends.store(m_onsetIndex, std::memory_order_release);
        m_probe->ends.notify_all();
    }
    apply(m_rules->squareHidden(hidden));
    StartTest = m_rules->squareOn();
    if (!running())
        return;
    if (m_eventClock && m_rules->unsettled())
        Settle_Timer->startAt(m_clock.now() + m_clock.countsOf(SettleGraceMs));
    else
        apply(m_rules->settle());
    if (m_onsetDeferred && running())
        Interval_TimerTimer();
}

// Picks up the frame reports that came in. A report read late still holds its frame's time.
void TTest_Form::pollReports()
{
    if (!m_frames) {
        m_reportPoll->stop();
        return;
    }
    const int64_t now = m_clock.now();
    m_reportWaited += std::min(now - m_lastPoll, m_clock.countsOf(ReportPollMaxGapMs));
    m_lastPoll = now;
    while (m_frames && running() && (m_showRequest || m_hideRequest)) {
        const std::optional<PresentedFrames::Report> report = m_frames->takeReport();
        if (!report)
            break;
        m_reportWaited = 0;
        if (report->request == m_showRequest)
            onsetKnown(report->shownAt, SquareTiming::Frame);
        else if (report->request == m_hideRequest)
            hiddenKnown(report->shownAt);
        // else: a picture whose report is not waited for any more
    }
    if (!running() || !m_frames || (!m_showRequest && !m_hideRequest)) {
        m_reportPoll->stop();
        return;
    }
    if (m_frames->broken() || m_reportWaited > m_clock.countsOf(ReportGiveUpMs))
        giveUpReports();
}

// The window system does not report the frames asked for: the square on its way (or not known
// to have left) is taken back unrecorded and shown again; with the window system gone, the rest
// of the run is timed by the round trip.
void TTest_Form::giveUpReports()
{
    m_reportPoll->stop();
    const int64_t now = m_clock.now();
    m_showRequest = m_hideRequest = 0;
    m_onsetDeferred = false;
    TimeStim_Timer->stop();
    Interval_Timer->stop();
    if (m_rules->squareOn())
        m_rules->takeBack(SquareTiming::NoReport, now);
    if (m_frames && m_frames->broken())
        m_frames.reset();
    clearUnreported();
    mirrorRules();
    if (!isShowingPracticeOver())
        ArmOnsetFromNow();
}

// Black in the square's place, no report awaited.
void TTest_Form::clearUnreported()
{
    m_squareShown = false;
    if (m_frames)
        (void)m_frames->present(false, 0);
    else
        repaint(squareRect());
}

void TTest_Form::apply(RunRules::Actions actions)
{
    if (actions & RunRules::HideSquare)
        HideSquare();
    if (m_probe && m_rules->pairsEnded() != m_pairsProbed && m_onsetIndex >= 1
        && m_onsetIndex <= TTestRunProbe::Capacity) {
        m_pairsProbed = m_rules->pairsEnded();
        m_probe->leftStop[m_onsetIndex - 1] = m_rules->pressTime(RunHand::Left);
        m_probe->rightStop[m_onsetIndex - 1] = m_rules->pressTime(RunHand::Right);
    }
    mirrorRules();
    if (actions & RunRules::ShowPracticeOver)
        BeginPracticeOver();
    if (actions & RunRules::ArmFirstOnset) {
        update();
        ArmOnsetFromNow();
    }
    if (actions & RunRules::Finish)
        finish();
}

void TTest_Form::BeginPracticeOver()
{
    Interval_Timer->stop();
    TimeStim_Timer->stop();
    update();
}

// The next onset one random interval from now.
void TTest_Form::ArmOnsetFromNow()
{
    m_nextOnset = m_clock.now() + m_clock.countsOf(NextInterval());
    Interval_Timer->startAt(m_nextOnset - onsetLead());
}

void TTest_Form::keyPressEvent(QKeyEvent* event)
{
    const int64_t handled = m_clock.now(); // first thing: the press's time as the handler sees it
    if (isAbortCombination(*event)) {
        event->accept();
        AbortRequested();
        return;
    }
    const QChar letter = PhysicalKey::letterOf(*event);
    const bool left = !letter.isNull() && letter == m_leftKey;
    const bool right = !left && !letter.isNull() && letter == m_rigthKey;
    // On the black screen of the series the key goes on to other handlers, as it always did.
    const bool consumed = StartTest || m_rules->unsettled() || isShowingPracticeOver();
    if (left || right) {
        // The press's own time where the window system gives one; else the handler's.
        int64_t pressed = handled;
        if (const std::optional<int64_t> stamped = m_eventClock ? m_eventClock->counterOf(event->timestamp(), handled)
                                                                : std::nullopt)
            pressed = *stamped;
        else
            ++m_handlerStampedKeys;
        apply(m_rules->keyPressed(left ? RunHand::Left : RunHand::Right, pressed, event->isAutoRepeat()));
    }
    if (consumed)
        event->accept();
    else
        event->ignore();
}

void TTest_Form::AbortRequested()
{
    if (IsEnd || m_aborted)
        return;
    // Hold the run while the psychologist answers; a square on screen is taken back and
    // shown again later, so the run still shows NumStim squares when it goes on.
    Interval_Timer->stop();
    TimeStim_Timer->stop();
    Settle_Timer->stop();
    apply(m_rules->settle());
    if (IsEnd)
        return;
    // Reports still awaited are not waited for any more.
    m_reportPoll->stop();
    m_showRequest = m_hideRequest = 0;
    m_onsetDeferred = false;
    if (m_rules->squareOn())
        m_rules->takeBack(SquareTiming::Interrupted, m_clock.now());
    if (m_squareShown)
        clearUnreported();
    mirrorRules();
    setCursor(Qt::ArrowCursor);
    const bool confirmed = confirmAbort();
    setCursor(Qt::BlankCursor);
    if (confirmed) {
        m_rules->abort();
        m_aborted = true;
        finish();
        return;
    }
    if (!isShowingPracticeOver()) // else the message waits for both keys as before
        ArmOnsetFromNow();
    activateWindow();
    setFocus();
}

bool TTest_Form::confirmAbort()
{
    const TAdminsSecurity* security = App->AdminsPassword.get();
    if (!security || !security->hasPassword())
        return true;
    for (;;) {
        const std::optional<QString> typed = TestRunHooks::passwordPrompt()(this);
        if (!typed)
            return false;
        if (security->verify(*typed))
            return true;
        messageReporter().showMessage(WrongPasswordText, PasswordCaption, MessageIcon::Warning);
    }
}

void TTest_Form::finish()
{
    m_reportPoll->stop();
    Interval_Timer->stop();
    TimeStim_Timer->stop();
    Settle_Timer->stop();
    mirrorRules();
    Res_LeftHand = m_rules->reactions(RunHand::Left);
    Res_RigthHand = m_rules->reactions(RunHand::Right);
    done(IsEnd ? QDialog::Accepted : QDialog::Rejected);
}

void TTest_Form::closeEvent(QCloseEvent* event)
{
    // Close requests (Alt+F4, the window manager) are refused until the run is over.
    if (!IsEnd && !m_aborted) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TTest_Form::reject()
{
    if (IsEnd || m_aborted)
        QDialog::reject();
}

bool RunTest(TSevrinApplication* app, TTestData& testData)
{
    TTest_Form form(app);
    QScreen* screen = screenOfMainWindow();
    if (screen) {
        form.setScreen(screen);
        form.setGeometry(screen->geometry());
    }
    form.setWindowState(Qt::WindowFullScreen);
    {
        const TRaisedPriority priority; // while the run lasts, other programs wait first
        form.BeginTest();
        form.exec();
    }

    testData.DateTest = QDateTime::currentDateTime();
    testData.Result_RightHand = form.Res_RigthHand;
    testData.Result_LeftHand = form.Res_LeftHand;
    testData.StimuliShown = form.CountStim;
    testData.Misses_RightHand = form.Misses_RightHand;
    testData.Misses_LeftHand = form.Misses_LeftHand;
    testData.Anticipations_RightHand = form.Anticipations_RightHand;
    testData.Anticipations_LeftHand = form.Anticipations_LeftHand;
    testData.BeginInterval = form.beginInterval();
    testData.EndInterval = form.endInterval();
    testData.TimeStimMs = form.timeStimMs();
    testData.OnsetMethod = onsetMethodOf(form.rules());
    testData.KeyTimeMethod = form.keyTimesFromEvents() ? KeyTimeFromEvents : KeyTimeFromHandler;
    testData.FrameIntervalUs = form.onsetsFromFrames() ? static_cast<int32_t>(form.frameIntervalNs() / 1000) : NoData;
    testData.LateStimuli = form.lateSquares();
    testData.RunRecordText = form.IsEnd ? form.rules().runRecord().toText() : QString();
    const bool finished = form.IsEnd;
    form.App = nullptr;
    return finished;
}
