#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C, a closed terminal) into a Qt
// signal delivered on the thread that created the object, through its event loop.
//
// The signal handler only writes the signal's number into a pipe; everything else happens in
// terminationRequested's receivers. One object at a time may exist.
//
// The Firebird client library puts its own handlers on SIGTERM and SIGINT at the first
// attachment of the process (they shut every attachment down and leave the process running).
// Call reassert() after the first attachment: it puts this object's handlers back. Later
// attachments leave them alone.
class TTerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    // Puts the default actions back.
    ~TTerminationSignals() override;

    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Installs the handlers again on each of the signals whose handler someone replaced.
    // Returns true when it had to install one.
    bool reassert();
    // True when every one of the three signals is handled here.
    static bool handlersInstalled();

    // The first signal received, 0 when none came.
    int received() const { return m_received; }

Q_SIGNALS:
    // Emitted once for every signal that arrives (the first one sets received()).
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    int m_readFd = -1;
    int m_writeFd = -1;
    int m_received = 0;
    QSocketNotifier* m_notifier = nullptr;
};
