#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// What the program answers on its command line without a window: "--help" and "--version" are
// answered before the application object is made, so they work without a display (and over ssh).
struct CommandLineAnswer {
    int ExitCode = 0;
    QByteArray Output; // for standard output, UTF-8
};

// The answer for these arguments (the program's name first, as in argv), or nothing when the
// program is to start as usual. Every other argument is left to the toolkit.
std::optional<CommandLineAnswer> answerWithoutWindow(const QStringList& arguments);

// argv as text, the program's name first.
QStringList argumentsOf(int argc, char* argv[]);
