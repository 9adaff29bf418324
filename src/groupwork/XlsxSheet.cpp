/*
 * Reads the first worksheet of an XLSX file by running a separate helper program and parsing what
 * it prints: one line per sheet row, cells split by tabs, with tab, newline, carriage return and
 * backslash escaped by a backslash. readerProgram finds the helper, and readXlsxFirstSheet starts
 * it without a shell, polls it every 50 ms while collecting its output, and stops it on too much
 * output, a cancel or the two-minute deadline. It then checks how the helper exited and splits the
 * text into rows, passing each cell through unescaped. Every failure leaves through fail as a
 * std::runtime_error.
 */
#include "groupwork/XlsxSheet.h"

#include "groupwork/ClassList.h"
#include "platform/JobContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

namespace {

const QString ProgramName = QStringLiteral("telva-xlsx-cells");

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Installed as an internal helper under libexec/telva; in the build tree beside the program or in
// its bin folder (tests).
QString readerProgram()
{
    // The candidates are tried in order and the first executable one wins; an empty result makes
    // the caller report that the helper was not found.
    const QDir folder(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {folder.filePath(QStringLiteral("../libexec/telva/") + ProgramName), folder.filePath(ProgramName),
          folder.filePath(QStringLiteral("../bin/") + ProgramName)})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    return QString();
}

// A backslash before t, n or r gives a tab, newline or carriage return; before any other character
// it keeps that character, so two backslashes give one. A lone backslash at the very end is kept.
// Example: the cell a\tb becomes a, a tab, then b.
QString unescaped(QStringView cell)
{
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] != u'\\' || i + 1 == cell.size()) {
            text += cell[i];
            continue;
        }
        const QChar next = cell[++i];
        text += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return text;
}

} // namespace

QVector<QStringList> readXlsxFirstSheet(const QString& path, JobContext* job)
{
    const QString program = readerProgram();
    if (program.isEmpty())
        fail(QStringLiteral("Не найдена программа чтения файлов XLSX (%1) рядом с программой.").arg(ProgramName));
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments({path}); // no shell: the file's name is only an argument
    reader.start(QIODevice::ReadOnly);
    // Kills the helper and waits up to a second for it, so the process is ended before an error
    // leaves this function.
    const auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished(1000);
    };
    if (!reader.waitForStarted(10000)) {
        stop();
        fail(QStringLiteral("Не удалось запустить программу чтения файлов XLSX (%1).").arg(ProgramName));
    }
    // Its output as it comes, at most a list's worth; a cancel ends it at once.
    QByteArray output;
    // One 120000 ms (two-minute) limit for the whole read, not for each wait.
    const QDeadlineTimer deadline(120000);
    while (reader.state() != QProcess::NotRunning) {
        // Returns after at most 50 ms, so the size, cancel and deadline checks below run at least
        // that often.
        reader.waitForFinished(50);
        output += reader.readAllStandardOutput();
        // Checked on everything gathered so far, so at most one read's worth past
        // ListLimits::FileBytes is held. The message gives the limit in whole megabytes.
        if (output.size() > ListLimits::FileBytes) {
            stop();
            fail(QStringLiteral("В книге XLSX больше %1 МБ текста: для списка тестируемых это слишком много.")
                     .arg(ListLimits::FileBytes / (1024 * 1024)));
        }
        if (job && job->isCancelled()) {
            // The helper is stopped before checkCancelled, so that no reader keeps running after
            // the cancel.
            stop();
            job->checkCancelled();
        }
        if (deadline.hasExpired()) {
            stop();
            fail(QStringLiteral("Не удалось прочитать файл XLSX: программа чтения (%1) не ответила.").arg(ProgramName));
        }
    }
    // Picks up output that arrived between the last poll and the exit.
    output += reader.readAllStandardOutput();
    // A crash or a non-zero exit: the helper's own error text becomes the message, else a generic
    // one naming the file.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        const QString reason = QString::fromUtf8(reader.readAllStandardError()).trimmed();
        fail(reason.isEmpty() ? QStringLiteral("Не удалось прочитать файл XLSX %1.").arg(path) : reason);
    }
    QVector<QStringList> rows;
    const QString text = QString::fromUtf8(output);
    output.clear();
    // An empty line gives an empty row, so row positions follow the sheet. Example: "a\tb\n\nc\n"
    // gives [a, b], [], [c] and a last [] that is dropped below.
    for (const QStringView line : QStringView(text).split(u'\n')) {
        QStringList row;
        if (!line.isEmpty())
            for (const QStringView cell : line.split(u'\t'))
                row << unescaped(cell);
        rows.append(row);
    }
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast(); // after the last line break
    return rows;
}
