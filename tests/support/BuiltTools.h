#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The built command-line tools (TELVA_BIN_DIR) as the tests run them, and whole-file reads and
// writes for tests that damage or compare files.

struct ToolRun {
    int exitCode = -1; // -1 when the tool crashed or did not end within two minutes
    QString output;    // standard output and standard error, merged
};

ToolRun runMkdb(const QStringList& arguments);

// The file's bytes, empty when it cannot be read.
QByteArray readWholeFile(const QString& path);
// Replaces the file's content; a failure fails the running test.
void writeWholeFile(const QString& path, const QByteArray& bytes);
