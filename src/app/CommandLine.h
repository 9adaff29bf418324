#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// What the program answers on its command line without a window: "--help" and "--version" are
// answered before the application object is made, so they work without a display (and over ssh).
struct CommandLineAnswer {
    int ExitCode = 0;
    QByteArray Output; // for standard output, UTF-8
    QByteArray Error;  // for standard error, UTF-8 (an option the program does not know: exit code 2)
};

// The answer for these arguments (the program's name first, as in argv), or nothing when the
// program is to start as usual. The toolkit's own options (-platform xcb, -display :1, -style
// fusion...) are left to it; any other argument is refused before anything else is done.
std::optional<CommandLineAnswer> answerWithoutWindow(const QStringList& arguments);

// argv as text, the program's name first.
QStringList argumentsOf(int argc, char* argv[]);
