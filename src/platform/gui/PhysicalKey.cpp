#include "platform/gui/PhysicalKey.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace PhysicalKey {

namespace {

// The letter keys' evdev scan codes plus 8 (the X keycode), by letter.
constexpr quint32 XkbCodeOfLetter[26] = {
    38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58, // A B C D E F G H I J K L M
    57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52, // N O P Q R S T U V W X Y Z
};

QChar letterOfXkbCode(quint32 code)
{
    for (int i = 0; i < 26; ++i) {
        if (XkbCodeOfLetter[i] == code)
            return QChar(u'A' + i);
    }
    return QChar();
}

QChar letterOfCode(quint32 code)
{
    return code >= 'A' && code <= 'Z' ? QChar(static_cast<char16_t>(code)) : QChar();
}

QChar letterOfQtKey(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(static_cast<char16_t>(key)) : QChar();
}

} // namespace

QChar letterOf(const QKeyEvent& event, QStringView platformName)
{
    if (platformName == u"xcb" || platformName == u"wayland") {
        if (event.nativeScanCode() != 0)
            return letterOfXkbCode(event.nativeScanCode());
    } else if (platformName == u"windows") {
        if (event.nativeVirtualKey() != 0)
            return letterOfCode(event.nativeVirtualKey());
    }
    return letterOfQtKey(event.key());
}

QChar letterOf(const QKeyEvent& event)
{
    static const QString platform = QGuiApplication::platformName();
    return letterOf(event, platform);
}

} // namespace PhysicalKey
