// Start, open and exit times of the program beside a bare Qt dialog program, in one run.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_start_open_exit [rounds]
//
// Both programs walk the same road, watched from outside through the X server: started -> the
// database chooser is on screen (start); Return on the password prompt -> the main window is on
// screen (open); the main window asked to close as a window manager's close button does -> the
// process has ended (exit). The program runs from a fresh portable data folder with one
// password-protected logical database (Argon2id, libsodium's interactive limits) and 20 testers;
// the bare program (bench_bare_qt_dialog, Qt Widgets only) shows a list dialog, a password
// dialog and a main window with nothing behind them. Rounds alternate which program goes
// first. Prints each round, the medians and the program/bare ratios, and then the parts measured
// inside this process: attaching both files, verifying the password, detaching.

#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/MainDataModule.h"
#include "data/PasswordHash.h"
#include "platform/CNumericLocale.h"
#include "platform/MessageReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each title is matched as a prefix of a mapped window's _NET_WM_NAME in waitMapped, so both the
// program and the bare dialog must set these titles before their windows are mapped; a window
// titled only after mapping is skipped.
const char* const ChooserTitle = "Выбор базы данных";
const char* const PasswordTitle = "Ввод пароля";
const char* const MainTitle = "Методика Тельва";
// The same text is hashed into the prepared database and typed at the prompt, so it must be
// characters whose keysym names are the characters themselves, as type() looks each one up alone
// with no modifier keys.
const char* const Password = "bench7pw";

// Signed difference in milliseconds with the fraction kept, e.g. two points 1,500,000 ns apart
// give 1.5; it is negative if to comes before from.
double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Lets the data layer run without dialogs during preparation: each message goes to stderr, and
// each yes/no question is printed and answered No.
class PrintingReporter final : public MessageReporter {
public:
    void showMessage(const QString& text, const QString& caption, MessageIcon) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon icon) override
    {
        showMessage(text, caption, icon);
        return MessageAnswer::No;
    }
};

// Watches the X server for top-level windows being mapped, and sends keys and close requests.
class XWatcher {
public:
    // When XOpenDisplay fails the object stays with a null display and isOpen() is false; every
    // other method uses the display unchecked, so main checks isOpen() first. The final XSync
    // makes the root selection take effect before any program is started, so no map event can be
    // missed.
    XWatcher()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_root = DefaultRootWindow(m_display);
        // SubstructureNotifyMask on the root delivers MapNotify for the root's children, that is,
        // for top-level windows only.
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        m_netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XSync(m_display, False);
    }
    ~XWatcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    // Forgets the events so far (windows of an earlier run).
    void drain()
    {
        // The sync first pulls every event the server has already sent into the local queue, so
        // the loop discards those too.
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // The next window mapped whose title starts with prefix, and when it was mapped.
    std::optional<std::pair<Window, Clock::time_point>> waitMapped(const char* prefix, std::chrono::seconds limit)
    {
        // Events that are not MapNotify, or whose title does not match, are consumed and lost. The
        // time is taken when the event is read, so it includes the delay until this process wakes
        // from poll.
        const auto deadline = Clock::now() + limit;
        const std::string wanted(prefix);
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != MapNotify)
                    continue;
                const auto at = Clock::now();
                // rfind(wanted, 0) == 0 is a prefix test; an empty title, as titleOf returns for a
                // window without the property, never matches a non-empty prefix.
                if (titleOf(event.xmap.window).rfind(wanted, 0) == 0)
                    return std::make_pair(event.xmap.window, at);
            }
            // poll wakes as soon as the X connection has data, but waits at most 100 ms, so the
            // deadline is rechecked at least that often. For example, with 250 ms left it waits
            // 100 ms, and with 40 ms left it waits 40.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        }
    }

    void focus(Window window)
    {
        // The sync makes the server apply the focus before the next fake key, since XTest key
        // events go to the focused window.
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    void key(KeySym symbol)
    {
        // Press and release are sent back to back with no delay and flushed without waiting for
        // the server.
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XFlush(m_display);
    }

    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            // Builds a one-letter keysym name, e.g. "7" for the digit; the 20 ms pause between
            // letters gives the receiving dialog time to handle each key in turn.
            const char letter[2] = {*c, 0};
            key(XStringToKeysym(letter));
            std::this_thread::sleep_for(20ms);
        }
    }

    // What a window manager's close button sends.
    void requestClose(Window window)
    {
        // Value-initialising the event zeroes every field not set below. With format 32, data.l
        // holds longs; the event is sent to the window itself with an empty event mask, as a close
        // button's request would be.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    // Reads up to 256 32-bit units (1024 bytes) of _NET_WM_NAME as UTF8_STRING. Longer titles are
    // cut, and a window lacking the property yields an empty string.
    std::string titleOf(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(m_display, window, m_netWmName, 0, 256, False, m_utf8, &type, &format, &count, &after,
                               &data)
                == Success
            && data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return title;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_netWmName = 0, m_utf8 = 0, m_protocols = 0, m_deleteWindow = 0;
};

struct Times {
    double start = 0; // started -> chooser mapped
    double open = 0;  // Return on the password prompt -> main window mapped
    double exit = 0;  // close requested -> process ended
};

// Checks without blocking every 200 µs, so the end is seen within about that much plus sleep
// granularity. The returned status is the raw wait status; on timeout the child is left running
// for the caller to kill.
std::optional<int> waitEnd(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(200us);
    }
    return std::nullopt;
}

std::optional<Times> walk(XWatcher& screen, const QString& program, const QString& folder,
                          const std::vector<std::string>& environment)
{
    // Draining first means a window left over from the previous program's run cannot satisfy this
    // run's waits.
    screen.drain();
    std::vector<char*> env;
    // These strings are the child's whole environment; nothing from this process is inherited
    // besides what main copied in.
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    const QByteArray path = program.toLocal8Bit();
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray errors = QDir(folder).filePath(QStringLiteral("stderr.txt")).toLocal8Bit();
    // The child's fd 2 is opened in append mode, so every run adds to one stderr.txt, which main
    // prints when a walk fails.
    posix_spawn_file_actions_addopen(&actions, 2, errors.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    // Taken just before posix_spawn, so start includes process creation, loading and the chooser's
    // first map.
    const auto started = Clock::now();
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", path.constData());
        return std::nullopt;
    }
    // Kills and reaps the child, so no zombie or stray window remains for the next walk.
    auto give_up = [&](const char* what) -> std::optional<Times> {
        std::fprintf(stderr, "%s: no %s\n", path.constData(), what);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    };

    Times times;
    const auto chooser = screen.waitMapped(ChooserTitle, 30s);
    if (!chooser)
        return give_up("database chooser");
    times.start = msBetween(started, chooser->second);
    // The pauses after each map give the dialog time to accept focus and input; they lie outside
    // every measured interval. Return on the chooser accepts its current choice, the only
    // database.
    std::this_thread::sleep_for(300ms);
    screen.focus(chooser->first);
    screen.key(XK_Return);
    const auto prompt = screen.waitMapped(PasswordTitle, 10s);
    if (!prompt)
        return give_up("password prompt");
    std::this_thread::sleep_for(300ms);
    screen.focus(prompt->first);
    screen.type(Password);
    std::this_thread::sleep_for(200ms);
    // Taken after the typing and a 200 ms pause, so open covers only what follows Return: checking
    // the password, opening the database and showing the main window.
    const auto confirmed = Clock::now();
    screen.key(XK_Return);
    const auto main = screen.waitMapped(MainTitle, 30s);
    if (!main)
        return give_up("main window");
    times.open = msBetween(confirmed, main->second);
    // The main window is left up for 700 ms before the close request; exit then runs from just
    // before the request until waitpid reaps the process.
    std::this_thread::sleep_for(700ms);
    const auto closing = Clock::now();
    screen.requestClose(main->first);
    const auto status = waitEnd(pid, 30s);
    if (!status)
        return give_up("end after the close request");
    times.exit = msBetween(closing, Clock::now());
    return times;
}

// Takes a copy, so sorting leaves the caller's order alone. For example, {3, 1, 4, 2} sorts to 1,
// 2, 3, 4, and the median is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A portable copy of the program with one password-protected logical database and 20 testers.
bool prepareProgram(const QString& folder, const QString& bin)
{
    QDir().mkpath(folder);
    // QFile::copy refuses to overwrite, so the folder must not already hold these files.
    for (const QString& name : {QStringLiteral("telva"), QStringLiteral("Instruct.html")}) {
        if (!QFile::copy(QDir(bin).filePath(name), QDir(folder).filePath(name)))
            return false;
    }
    // Owner read, write and execute, so the copied executable can be started by posix_spawn.
    QFile::setPermissions(QDir(folder).filePath(QStringLiteral("telva")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile marker(QDir(folder).filePath(QStringLiteral("portable")));
    if (!marker.open(QIODevice::WriteOnly))
        return false;
    marker.close();
    // Creates the database files that are missing in the folder, then attaches them through the
    // data module that Main_DataModule points to until DestroyDataModule.
    DatabaseCreator::createMissingDatabases(DatabaseFolder(folder), DatabaseCreator::defaultScriptsFolder());
    if (!ConnectDatabases(folder))
        return false;
    const int dbId = Main_DataModule->UpdateDatabase(TypeActionInsert, -1, QStringLiteral("Кабинет"),
                                                     PasswordHash::hash(QString::fromLatin1(Password)));
    // The testers are inserted whatever id came back; only the return value reports whether the
    // database insert gave a positive id.
    for (int i = 1; i <= 20; ++i) {
        TUser user;
        user.DB_ID = dbId;
        user.Name = QStringLiteral("Тестируемый %1").arg(i);
        Main_DataModule->UpdateUser(TypeActionInsert, user);
    }
    // Detaches both files before the spawned program opens them.
    DestroyDataModule();
    return dbId > 0;
}

// What the program spends inside: attaching both files, one password verification, detaching.
void printParts(const QString& folder)
{
    std::vector<double> connect, verify, detach;
    // The hash is made once outside the loop, so only verification is timed. If attaching fails,
    // the function returns after that cycle and prints nothing.
    const QString stored = PasswordHash::hash(QString::fromLatin1(Password));
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const bool connected = ConnectDatabases(folder);
        connect.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        PasswordHash::verify(stored, QString::fromLatin1(Password));
        verify.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        DestroyDataModule();
        detach.push_back(clock.nsecsElapsed() / 1e6);
        if (!connected)
            return;
    }
    std::printf("\nparts, measured in this process (median of 5):\n");
    std::printf("  attach both files            %7.1f ms\n", median(connect));
    std::printf("  Argon2id password check      %7.1f ms  (libsodium interactive limits)\n", median(verify));
    std::printf("  detach both files            %7.1f ms\n", median(detach));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    restoreCNumericLocale();
    setMessageReporter(std::make_shared<PrintingReporter>());
    // atoi gives 0 for text that is not a number, and max lifts it to 1. For example, "abc" gives
    // 1 round, and no argument gives 5.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString benchFolder = QCoreApplication::applicationDirPath();
    const QString bin = QDir(benchFolder).filePath(QStringLiteral("../bin"));
    const QString bare = QDir(benchFolder).filePath(QStringLiteral("bench_bare_qt_dialog"));

    XWatcher screen;
    if (!screen.isOpen()) {
        std::fprintf(stderr, "no X display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"\n");
        return 2;
    }
    // The temporary folder and everything the children wrote there are removed when main returns.
    QTemporaryDir work;
    const QString programFolder = work.filePath(QStringLiteral("app"));
    if (!prepareProgram(programFolder, bin)) {
        std::fprintf(stderr, "cannot prepare the program's folder from %s\n", qPrintable(bin));
        return 2;
    }
    // HOME, the config folder and an owner-only runtime folder point the children at the temporary
    // folder rather than the caller's own.
    QDir().mkpath(work.filePath(QStringLiteral("home/.config")));
    QDir().mkpath(work.filePath(QStringLiteral("run")));
    QFile::setPermissions(work.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string home = work.filePath(QStringLiteral("home")).toStdString();
    // DISPLAY and XAUTHORITY are copied from this process, so the children use the same X server
    // the watcher observes; QT_QPA_PLATFORM forces Qt's X11 backend.
    const std::vector<std::string> environment{
        "DISPLAY=" + qEnvironmentVariable("DISPLAY").toStdString(),
        "XAUTHORITY=" + qEnvironmentVariable("XAUTHORITY").toStdString(),
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/.config",
        "XDG_RUNTIME_DIR=" + work.filePath(QStringLiteral("run")).toStdString(),
        "PATH=/usr/bin:/bin",
        "LANG=C.UTF-8",
        "QT_QPA_PLATFORM=xcb",
    };

    std::vector<Times> program, floor;
    std::printf("%-6s %-8s %10s %10s %10s\n", "round", "", "start ms", "open ms", "exit ms");
    for (int round = 1; round <= rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Round 1 runs the bare program first and round 2 the program first, alternating after
            // that, so drift over the run falls on both alike.
            const bool real = (round + turn) % 2 == 0;
            const auto times = walk(screen, real ? QDir(programFolder).filePath(QStringLiteral("telva")) : bare,
                                    work.path(), environment);
            // A single failed walk ends the bench with status 1, after printing what the children
            // wrote to stderr, and no medians are printed.
            if (!times) {
                QFile errors(work.filePath(QStringLiteral("stderr.txt")));
                if (errors.open(QIODevice::ReadOnly))
                    std::fprintf(stderr, "%s", errors.readAll().constData());
                return 1;
            }
            (real ? program : floor).push_back(*times);
            std::printf("%-6d %-8s %10.1f %10.1f %10.1f\n", round, real ? "telva" : "bare Qt", times->start,
                        times->open, times->exit);
            std::fflush(stdout);
        }
    }

    // The member pointer chooses which of the three times to take the median of.
    auto column = [](const std::vector<Times>& all, double Times::*field) {
        std::vector<double> values;
        for (const Times& t : all)
            values.push_back(t.*field);
        return median(values);
    };
    std::printf("\nmedians of %d rounds      telva ms   bare Qt ms   ratio\n", rounds);
    for (const auto& [name, field] :
         {std::pair{"start -> chooser    ", &Times::start}, std::pair{"open  -> main window", &Times::open},
          std::pair{"exit  -> process end", &Times::exit}}) {
        const double mine = column(program, field);
        const double bareMs = column(floor, field);
        std::printf("%s  %10.1f %12.1f   %5.2f\n", name, mine, bareMs, mine / bareMs);
    }
    // Run after all rounds, in this process, against the database prepared in the program's
    // folder.
    printParts(programFolder);
    return 0;
}
