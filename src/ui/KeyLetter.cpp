/*
 * Gives the Latin letter of the physical key from a key event's parts. On xcb the native scan code
 * is looked up in the table. On windows the virtual-key code must lie in 'A'..'Z'. Otherwise Qt's
 * key code must lie in Key_A..Key_Z. For example, on xcb scan code 38 gives "A" under any layout.
 */
#include "ui/KeyLetter.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// X11 key codes of the letter keys (evdev code + 8), in the order of the US layout rows.
struct LetterCode {
    quint32 code;
    char letter;
};
constexpr LetterCode X11Letters[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'},
    {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
};

QString letter(int code)
{
    // Qt's letter key codes, like Windows virtual-key codes for letters, equal the ASCII capitals,
    // so one QChar conversion serves every branch.
    return QString(QChar(code));
}

} // namespace

QString keyLetter(int qtKey, quint32 nativeScanCode, quint32 nativeVirtualKey, const QString& platformName)
{
    // A zero scan code falls through to the other tests. A nonzero code missing from the table
    // gives an empty result without consulting Qt's key.
    if (platformName == QLatin1String("xcb") && nativeScanCode != 0) {
        for (const LetterCode& entry : X11Letters)
            if (entry.code == nativeScanCode)
                return letter(entry.letter);
        return QString();
    }
    if (platformName == QLatin1String("windows") && nativeVirtualKey != 0)
        return nativeVirtualKey >= 'A' && nativeVirtualKey <= 'Z' ? letter(int(nativeVirtualKey)) : QString();
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return letter(qtKey);
    return QString();
}

QString keyLetter(const QKeyEvent& event)
{
    return keyLetter(event.key(), event.nativeScanCode(), event.nativeVirtualKey(), QGuiApplication::platformName());
}
