#include "reaction/gui/TestForm.h"

#include "app/SevrinApplication.h"
#include "platform/MessageReporter.h"
#include "platform/ThreadPriority.h"
#include "platform/gui/DisplaySync.h"
#include "platform/gui/PhysicalKey.h"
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
#include <algorithm>

namespace {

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

    CountStim = 0;
    m_practiceShown = 0;
    m_phase = m_practiceStim > 0 ? TPhase::Practice : TPhase::Series;
    TimeStim_Timer->stop();
    // The first key of the run should not be the one that sets up the key lookup.
    const QKeyEvent warmUp(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    (void)PhysicalKey::letterOf(warmUp);
    // Room for every entry up front: appending during the run never allocates.
    Res_LeftHand.reserve(StimulusSchedule::ReactionStringCapacity(m_numStim));
    Res_RigthHand.reserve(StimulusSchedule::ReactionStringCapacity(m_numStim));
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
    activateWindow();
    setFocus();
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
    } else if (m_phase == TPhase::PracticeOver) {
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

void TTest_Form::DrawStimulus()
{
    m_squareShown = true;
    repaint(squareRect());
    DisplaySync::waitForDisplay(this);
}

void TTest_Form::ClearScreen()
{
    // Everything but the square is black already: clearing its place clears the screen.
    m_squareShown = false;
    repaint(squareRect());
    DisplaySync::waitForDisplay(this);
}

void TTest_Form::Interval_TimerTimer()
{
    if (StartTest) // only with a display time beyond the shortest interval
        EndStimulus();
    if (IsEnd || m_phase == TPhase::PracticeOver)
        return;
    FirstBut = false;
    SecondBut = false;
    const int64_t onsetDue = m_nextOnset;
    const int32_t interval = NextInterval();
    const int64_t drawStart = m_clock.now();

    DrawStimulus();
    LeftHandTimer.Start();
    RightHandTimer.Start();
    StartTest = true;

    // Everything below comes after the stopwatches started.
    m_drawCost.add(LeftHandTimer.startCount() - drawStart, m_clock.countsOf(2));
    m_nextOnset = onsetDue + m_clock.countsOf(interval);
    Interval_Timer->startAt(m_nextOnset - m_drawCost.value);
    TimeStim_Timer->startAt(LeftHandTimer.startCount() + m_timeStimCounts - m_clearCost.value);
    if (m_probe && m_onsetIndex < TTestRunProbe::Capacity) {
        m_probe->fired[m_onsetIndex] = drawStart;
        m_probe->onset[m_onsetIndex] = LeftHandTimer.startCount();
        m_probe->intervalAfterMs[m_onsetIndex] = interval;
        m_probe->onsets.store(m_onsetIndex + 1, std::memory_order_release);
        m_probe->onsets.notify_all();
    }
    ++m_onsetIndex;
}

void TTest_Form::TDrawCost::add(int64_t measured, int64_t limit)
{
    recent[count++ % 4] = std::clamp<int64_t>(measured, 0, limit);
    value = *std::min_element(recent, recent + std::min(count, 4));
}

void TTest_Form::TimeStim_TimerTimer()
{
    EndStimulus();
}

void TTest_Form::EndStimulus()
{
    StartTest = false;
    const int64_t clearStart = m_clock.now();
    ClearScreen();
    const int64_t cleared = m_clock.now();
    TimeStim_Timer->stop();
    m_clearCost.add(cleared - clearStart, m_clock.countsOf(2));
    if (m_probe && m_onsetIndex >= 1 && m_onsetIndex <= TTestRunProbe::Capacity) {
        m_probe->end[m_onsetIndex - 1] = cleared;
        m_probe->ends.store(m_onsetIndex, std::memory_order_release);
        m_probe->ends.notify_all();
    }
    if (m_phase == TPhase::Practice) {
        if (++m_practiceShown >= m_practiceStim)
            BeginPracticeOver();
        return;
    }
    if (!FirstBut)
        ++Misses_LeftHand;
    if (!SecondBut)
        ++Misses_RightHand;
    ++CountStim;
    if (CountStim >= m_numStim) {
        IsEnd = true;
        finish();
    }
}

void TTest_Form::CountGapPress(const QKeyEvent& event)
{
    // A key held down repeats itself: only its first press is one.
    if (event.isAutoRepeat())
        return;
    const QChar letter = PhysicalKey::letterOf(event);
    if (letter.isNull())
        return;
    if (letter == m_leftKey)
        ++Anticipations_LeftHand;
    else if (letter == m_rigthKey)
        ++Anticipations_RightHand;
}

void TTest_Form::BeginPracticeOver()
{
    m_phase = TPhase::PracticeOver;
    Interval_Timer->stop();
    m_practiceOverLeft = false;
    m_practiceOverRight = false;
    update();
}

// Like the start prompt: both keys, in either order, not necessarily together. A key still held
// from the last practice square (its auto-repeat) does not count.
void TTest_Form::PracticeOverKeyDown(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    const QChar letter = PhysicalKey::letterOf(event);
    if (letter.isNull())
        return;
    if (letter == m_leftKey)
        m_practiceOverLeft = true;
    else if (letter == m_rigthKey)
        m_practiceOverRight = true;
    if (!(m_practiceOverLeft && m_practiceOverRight))
        return;
    m_phase = TPhase::Series;
    FirstBut = false;
    SecondBut = false;
    update();
    ArmOnsetFromNow();
}

// The next onset one random interval from now.
void TTest_Form::ArmOnsetFromNow()
{
    m_nextOnset = m_clock.now() + m_clock.countsOf(NextInterval());
    Interval_Timer->startAt(m_nextOnset - m_drawCost.value);
}

void TTest_Form::keyPressEvent(QKeyEvent* event)
{
    if (isAbortCombination(*event)) {
        event->accept();
        AbortRequested();
        return;
    }
    if (m_phase == TPhase::PracticeOver) {
        event->accept();
        PracticeOverKeyDown(*event);
        return;
    }
    if (!StartTest) {
        if (m_phase == TPhase::Series)
            CountGapPress(*event);
        event->ignore();
        return;
    }
    const QChar letter = PhysicalKey::letterOf(*event);
    if (!letter.isNull()) {
        if (letter == m_leftKey) {
            LeftHandTimer.Stop();
            FirstBut = true;
        } else if (letter == m_rigthKey) {
            RightHandTimer.Stop();
            SecondBut = true;
        }
    }
    if (FirstBut && SecondBut) {
        const bool counted = m_phase == TPhase::Series;
        EndStimulus();
        FirstBut = false;
        SecondBut = false;
        if (counted) {
            StimulusSchedule::AppendReaction(Res_LeftHand, LeftHandTimer.ElapsedMicroseconds());
            StimulusSchedule::AppendReaction(Res_RigthHand, RightHandTimer.ElapsedMicroseconds());
        }
        if (m_probe && m_onsetIndex >= 1 && m_onsetIndex <= TTestRunProbe::Capacity) {
            m_probe->leftStop[m_onsetIndex - 1] = LeftHandTimer.stopCount();
            m_probe->rightStop[m_onsetIndex - 1] = RightHandTimer.stopCount();
        }
    }
    event->accept();
}

void TTest_Form::AbortRequested()
{
    if (IsEnd || m_aborted)
        return;
    // Hold the run while the psychologist answers; a square on screen is taken back and
    // shown again later, so the run still shows NumStim squares when it goes on.
    Interval_Timer->stop();
    TimeStim_Timer->stop();
    if (StartTest) {
        StartTest = false;
        FirstBut = false;
        SecondBut = false;
        ClearScreen();
    }
    setCursor(Qt::ArrowCursor);
    const bool confirmed = confirmAbort();
    setCursor(Qt::BlankCursor);
    if (confirmed) {
        m_aborted = true;
        finish();
        return;
    }
    if (m_phase != TPhase::PracticeOver) // else the message waits for both keys as before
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
    Interval_Timer->stop();
    TimeStim_Timer->stop();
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
    const bool finished = form.IsEnd;
    form.App = nullptr;
    return finished;
}
