/*
 * The first copy on a display binds a listening abstract Unix socket named after the display and
 * answers each connection with one byte. A later start connects, takes the owner's uid from the
 * kernel and waits briefly for that byte; knockAtSeatDoor collects the result into a SeatKnock.
 * SeatDoor::open binds the name, and a QSocketNotifier calls answerKnock whenever a connection is
 * pending. Both sides compare the peer's uid with their own effective uid, so a copy of another
 * account is never brought to the front.
 */
#include "platform/SeatDoor.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// These are the one-byte replies answerKnock writes; knockAtSeatDoor only tests for
// CameToFrontByte.
constexpr char CameToFrontByte = 'F';
constexpr char OtherAccountByte = 'O';

// An abstract socket address: a leading NUL, then the name (no file in the file system).
socklen_t abstractAddress(const QString& name, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The name is cut to the size of sun_path less the leading NUL, so a long name is shortened
    // rather than written past the buffer.
    const QByteArray bytes = name.toUtf8().left(static_cast<qsizetype>(sizeof address->sun_path) - 1);
    std::memcpy(address->sun_path + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
    // The length counts only the NUL and the name's bytes. In an abstract address every byte
    // passed belongs to the name, so trailing zeros would make a different name.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(bytes.size()));
}

bool peerUid(int socket, uid_t* uid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    *uid = credentials.uid;
    return true;
}

QString accountName(uid_t uid)
{
    // getpwuid gives null for a uid without an account entry, and the number then serves as the
    // name.
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

} // namespace

QString seatDoorName(const QString& display)
{
    QString name = display;
    // ":0.1" and ":0" are one display: the screen number does not make another seat.
    static const QRegularExpression screen(QStringLiteral("\\.\\d+$"));
    // Only names with a colon lose a trailing screen number: ":0.1" becomes ":0", while
    // "wayland-0" stays whole.
    if (name.contains(u':'))
        name.remove(screen);
    return QStringLiteral("ru.sevrin.telva/seat/") + name;
}

QString currentDisplayName()
{
    const QString x = qEnvironmentVariable("DISPLAY");
    if (!x.isEmpty())
        return x;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? QStringLiteral("none") : wayland;
}

SeatKnock knockAtSeatDoor(const QString& name, int timeoutMs)
{
    SeatKnock knock;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Any failure before the owner is known leaves the default result: Nobody, uid 0 and an empty
    // name.
    if (socket < 0)
        return knock;
    sockaddr_un address;
    const socklen_t length = abstractAddress(name, &address);
    // connect fails when no process listens on the name, and that failure is how Nobody is
    // reported.
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(socket);
        return knock;
    }
    uid_t owner = 0;
    const bool ownerKnown = peerUid(socket, &owner);
    char reply = 0;
    pollfd wait{socket, POLLIN, 0};
    // A timeout, a close without a byte or a read error all leave answered false.
    const bool answered = ::poll(&wait, 1, timeoutMs) == 1 && ::read(socket, &reply, 1) == 1;
    ::close(socket);
    // Without the owner's uid the answer stays Nobody, even when a reply byte arrived.
    if (!ownerKnown)
        return knock;
    knock.ownerUid = owner;
    knock.ownerName = accountName(owner);
    // The kernel's word on the owner decides, not the reply: only the same account can be brought
    // to the front, and a copy of another account is named as such whatever it says.
    if (owner != ::geteuid())
        knock.answer = SeatKnock::Answer::OtherAccount;
    else if (answered && reply == CameToFrontByte)
        knock.answer = SeatKnock::Answer::CameToFront;
    return knock;
}

SeatDoor::SeatDoor(QObject* parent)
    : QObject(parent)
{
}

SeatDoor::~SeatDoor()
{
    // m_socket is -1 until open succeeds, so only a bound socket is closed here; the notifier goes
    // with the object's children.
    if (m_socket >= 0)
        ::close(m_socket);
}

bool SeatDoor::open(const QString& name)
{
    // The socket is non-blocking, so accept4 in answerKnock returns at once when a notified
    // connection has already gone.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return false;
    sockaddr_un address;
    const socklen_t length = abstractAddress(name, &address);
    // bind fails when another process already holds the name, and open then returns false. The
    // backlog of 8 limits how many knocks can wait to be accepted.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket, 8) != 0) {
        ::close(socket);
        return false;
    }
    m_socket = socket;
    m_notifier = new QSocketNotifier(static_cast<qintptr>(socket), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SeatDoor::answerKnock);
    return true;
}

void SeatDoor::answerKnock()
{
    const int visitor = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (visitor < 0)
        return;
    uid_t uid = 0;
    // A visitor whose credentials cannot be read is treated as another account.
    const bool sameAccount = peerUid(visitor, &uid) && uid == ::geteuid();
    const char reply = sameAccount ? CameToFrontByte : OtherAccountByte;
    (void)!::write(visitor, &reply, 1);
    ::close(visitor);
    // frontRequested is emitted only after the visitor's socket is closed, so a slow receiver does
    // not keep the visitor waiting.
    if (sameAccount)
        Q_EMIT frontRequested();
}
