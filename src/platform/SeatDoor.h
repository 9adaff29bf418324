#pragma once

#include <QObject>
#include <QString>
#include <sys/types.h>

class QSocketNotifier;

// The running copy of the program keeps a door open for later starts on the same display (the
// seat): a local socket in the abstract namespace named after the display, which any account on
// the machine can reach and no file of which is left behind. A later start knocks first: a start
// by the same account asks the running copy to come to the front and ends; a start by another
// account learns which account holds the seat, from the kernel's word on the socket's owner.

// The socket's name for a display (":0", ":1.0", "wayland-0"): one per display, whatever the screen.
QString seatDoorName(const QString& display);

// The display this process shows its windows on (DISPLAY, else WAYLAND_DISPLAY, else "none").
QString currentDisplayName();

struct SeatKnock {
    enum class Answer {
        Nobody,       // no copy listens on this display
        CameToFront,  // a copy of the same account came to the front
        OtherAccount, // a copy of another account holds the display
    };
    Answer answer = Answer::Nobody;
    uid_t ownerUid = 0;
    QString ownerName; // the account's login name (its number when it has none)
};

// Knocks at the door of the display; waits at most timeoutMs for the answer.
SeatKnock knockAtSeatDoor(const QString& name, int timeoutMs = 3000);

// The door of the running copy: frontRequested() when the same account starts the program
// again; a knock from another account is answered (it learns the owner) and otherwise ignored.
class SeatDoor final : public QObject {
    Q_OBJECT

public:
    explicit SeatDoor(QObject* parent = nullptr);
    ~SeatDoor() override;

    // False when the name is taken (another process listens on it) or cannot be used.
    bool open(const QString& name);

Q_SIGNALS:
    void frontRequested();

private:
    void answerKnock();

    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
};
