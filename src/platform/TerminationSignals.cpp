/*
 * Uses a self-pipe. The C handler writes each signal number as one byte into a non-blocking pipe
 * whose write end is published in an atomic. A QSocketNotifier on the read end calls readPipe from
 * the event loop, and readPipe emits terminationRequested. The constructor claims the single
 * global slot before installing the handlers. The destructor restores the default action only
 * where this handler is still in place, and clears the slot before closing the pipe.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> HandledSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe of the one live object; -1 when none.
std::atomic<int> g_writeFd{-1};
// The handler touches only this atomic, and a lock-free one needs no lock that the interrupted
// code might already hold.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signalNumber)
{
    // write may change errno, so errno is restored for the interrupted code.
    const int savedErrno = errno;
    const int fd = g_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // Because the pipe is non-blocking, a full pipe drops the byte instead of blocking inside
        // the handler.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool isOurs(int signalNumber)
{
    struct sigaction current { };
    // A handler installed with SA_SIGINFO lives in sa_sigaction, so sa_handler is compared only
    // when that flag is clear.
    return ::sigaction(signalNumber, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
        && current.sa_handler == &onTerminationSignal;
}

void install(int signalNumber)
{
    struct sigaction action { };
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes interrupted system calls resume instead of failing with EINTR; the empty
    // mask blocks no extra signals while the handler runs.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent)
    : QObject(parent)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("Cannot create the pipe for termination signals: %s", strerror(errno));
    m_readFd = fds[0];
    m_writeFd = fds[1];
    int expected = -1;
    // The exchange fails when another object has already published its pipe, and that is fatal.
    if (!g_writeFd.compare_exchange_strong(expected, m_writeFd))
        qFatal("Only one TTerminationSignals may exist at a time");
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationSignals::readPipe);
    for (const int signalNumber : HandledSignals)
        install(signalNumber);
}

TTerminationSignals::~TTerminationSignals()
{
    for (const int signalNumber : HandledSignals) {
        if (isOurs(signalNumber))
            ::signal(signalNumber, SIG_DFL);
    }
    // The slot is cleared before the pipe is closed, so a late signal finds -1 and writes nothing
    // instead of writing to a closed descriptor.
    g_writeFd.store(-1);
    delete m_notifier;
    ::close(m_readFd);
    ::close(m_writeFd);
}

bool TTerminationSignals::reassert()
{
    bool installedAgain = false;
    for (const int signalNumber : HandledSignals) {
        if (!isOurs(signalNumber)) {
            install(signalNumber);
            installedAgain = true;
        }
    }
    return installedAgain;
}

bool TTerminationSignals::handlersInstalled()
{
    for (const int signalNumber : HandledSignals) {
        if (!isOurs(signalNumber))
            return false;
    }
    return true;
}

void TTerminationSignals::readPipe()
{
    unsigned char buffer[16];
    ssize_t count;
    // Reads until the non-blocking pipe is empty, so several signals that arrive before one
    // notification are all delivered.
    while ((count = ::read(m_readFd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            // Only the first byte ever read sets m_received; later signals still emit.
            if (m_received == 0)
                m_received = buffer[i];
            Q_EMIT terminationRequested(buffer[i]);
        }
    }
}
