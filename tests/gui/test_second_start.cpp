// A second start of the program on an X server with a real window manager (openbox, see
// tests/scripts/lib/under_window_manager.sh): the real program started again brings the running
// window out of the task bar, onto the desktop shown now, active, and ends; started by another
// account on the same display it says whose copy runs there and ends. Here the test program plays
// the running copy: its window and its door, wired as the program wires them. Elsewhere (offscreen)
// it skips itself.
#include "platform/SeatDoor.h"
#include "platform/gui/DialogFront.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// One property as xprop prints it ("_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400007").
QString xprop(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromLatin1(process.readAllStandardOutput());
}

WId activeWindow()
{
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    const auto match = hex.match(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return match.hasMatch() ? static_cast<WId>(match.captured().toULongLong(nullptr, 16)) : 0;
}

// WM_STATE as the window manager keeps it: 1 normal, 3 iconic (minimised); 0 when not known.
int wmState(WId window)
{
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    const auto match = state.match(xprop({QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")}));
    if (!match.hasMatch())
        return 0;
    return match.captured(1) == u"Normal" ? 1 : match.captured(1) == u"Iconic" ? 3 : 0;
}

int cardinal(const QStringList& arguments)
{
    static const QRegularExpression number(QStringLiteral("= (\\d+)"));
    const auto match = number.match(xprop(arguments));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int currentDesktop()
{
    return cardinal({QStringLiteral("-root"), QStringLiteral("_NET_CURRENT_DESKTOP")});
}

int desktopOf(WId window)
{
    return cardinal({QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_DESKTOP")});
}

bool windowManagerRunning()
{
    return xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains(u'#');
}

// Waits, events running (this process answers the knock), for the process to end.
bool finishServing(QProcess& process, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    return process.state() == QProcess::NotRunning;
}

} // namespace

class SecondStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<SeatDoor> m_door;
    std::unique_ptr<QMainWindow> m_window;

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    QString program() const { return QDir(qEnvironmentVariable("TELVA_BIN_DIR")).filePath(QStringLiteral("telva")); }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !windowManagerRunning())
            QSKIP("needs X with a window manager: run by gui_test_second_start_openbox");
        QVERIFY(QFile::setPermissions(m_home.path(), QFileDevice::Permissions(0x7777)));
        m_door = std::make_unique<SeatDoor>();
        QVERIFY(m_door->open(seatDoorName(currentDisplayName())));
        QObject::connect(m_door.get(), &SeatDoor::frontRequested, [] { bringProgramToFront(); });
        m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(QStringLiteral("Main_Form"));
        m_window->setWindowTitle(QStringLiteral("Методика Тельва - Школа"));
        m_window->resize(640, 480);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Minimised, and left on another desktop: the start that follows brings it back here.
    void aSecondStartBringsTheMinimisedWindowToTheFront()
    {
        const WId id = m_window->winId();
        const int here = currentDesktop();
        const bool desktops = here >= 0 && QStandardPaths::findExecutable(QStringLiteral("xdotool")).size() > 0;
        if (desktops)
            QProcess::execute(
                QStringLiteral("xdotool"),
                {QStringLiteral("set_desktop_for_window"), QString::number(id), QString::number(here + 1)});
        m_window->showMinimized();
        QTRY_COMPARE_WITH_TIMEOUT(wmState(id), 3, 5000);
        QVERIFY(activeWindow() != id);

        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        QElapsedTimer clock;
        clock.start();
        second.start(program(), {});
        QVERIFY(finishServing(second, 15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        qInfo("the second start ended after %lld ms", static_cast<long long>(clock.elapsed()));

        QTRY_COMPARE_WITH_TIMEOUT(wmState(id), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), id, 5000);
        QVERIFY(!m_window->isMinimized());
        if (desktops) {
            QCOMPARE(currentDesktop(), here);
            QTRY_COMPARE_WITH_TIMEOUT(desktopOf(id), here, 5000);
        }
    }

    // Another account of the same display: told whose copy runs, nothing else happens.
    void aStartByAnotherAccountIsToldWhoseCopyRuns()
    {
        if (::geteuid() != 0)
            QSKIP("another account needs root to become it");
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        QProcess other;
        other.setProcessEnvironment(programEnvironment());
        other.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                     QStringLiteral("--clear-groups"), program()});
        QVERIFY(other.waitForStarted());
        // Its message box, a window of that process, answered with Enter as a person would.
        QString box;
        QElapsedTimer clock;
        clock.start();
        while (box.isEmpty() && clock.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(other.processId())});
            search.waitForFinished(5000);
            box = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
        }
        QVERIFY2(!box.isEmpty(), "no message box of the other account's start");
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(finishServing(other, 15000));
        QCOMPARE(other.exitCode(), 0);
        const QString said = QString::fromUtf8(other.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("уже открыта на этом рабочем месте под учётной записью «%1»").arg(owner)),
                 qPrintable(said));
        QVERIFY(!m_window->isMinimized());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_door.reset();
    }
};

QTEST_MAIN(SecondStartTest)
#include "test_second_start.moc"
