#include "data/DatabaseBackup.h"

#include "data/DatabaseFileMode.h"
#include "data/FbService.h"
#include "platform/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <ibase.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The last step each action reports when it ran to its end (the engine's messages are English
// in every installation).
const QString BackupFinished = QStringLiteral("closing file, committing, and finishing");
const QString RestoreFinished = QStringLiteral("finishing, closing, and going home");

// Thrown out of runService when progress asked to stop.
struct Cancelled { };

// Runs one action to its end and returns the lines it reported. Throws DatabaseError, or
// Cancelled when progress returned false (the engine has given the action up by then).
QStringList runService(const ServiceConnection& connection, const fb::ServiceRequest& request,
                       const ServiceProgress& progress)
{
    fb::Service service = fb::Service::attach(connection.host, connection.user, connection.password);
    service.start(request);
    bool stopped = false;
    QStringList lines = service.drainLines([&](const QString& line) {
        stopped = progress && !progress(line);
        return !stopped;
    });
    service.detach();
    if (stopped)
        throw Cancelled{};
    return lines;
}

// "gbak: ERROR:..." and "ERROR: ..." lines; names of tables in the other lines may hold the word.
bool isErrorLine(QString line)
{
    line = line.trimmed();
    if (line.startsWith(QLatin1String("gbak:")))
        line = line.mid(5).trimmed();
    return line.startsWith(QLatin1String("ERROR"));
}

// An empty text when the report shows the action went to its end, else what went wrong.
QString checkReport(const QStringList& lines, const QString& finished, const QString& console = {})
{
    for (const QString& line : lines)
        if (isErrorLine(line))
            return line;
    for (const QString& line : lines)
        if (line.contains(finished))
            return {};
    // The engine's restore writes some failures (a backup that ends early) to the console
    // instead of its report.
    for (const QString& line : console.split(u'\n'))
        if (isErrorLine(line))
            return QStringLiteral("служба Firebird остановилась, не дойдя до конца (%1)").arg(line.trimmed());
    return QStringLiteral("служба Firebird остановилась, не дойдя до конца%1")
        .arg(lines.isEmpty() ? QString() : QStringLiteral(" (последний шаг: %1)").arg(lines.last()));
}

// The engine's reason, led by the Russian words for the one users meet most (the engine removes
// its cut-off file, so the disk no longer looks full afterwards).
QString engineReason(const DatabaseError& failure)
{
    QString text = failure.text();
    text.replace(u'\n', u' ');
    if (text.contains(QLatin1String("free disk space exhausted")))
        return systemErrorText(ENOSPC) + QStringLiteral(" (") + text + u')';
    return text;
}

QString backupInto(const ServiceConnection& connection, const QString& databasePath, const QString& backupFile,
                   const ServiceProgress& progress)
{
    try {
        return checkReport(
            runService(
                connection,
                {isc_action_svc_backup, {{isc_spb_dbname, databasePath}, {isc_spb_bkp_file, backupFile}}, 0, true},
                progress),
            BackupFinished);
    } catch (const DatabaseError& failure) {
        return engineReason(failure);
    } catch (const Cancelled&) {
        return cancelledText();
    }
}

// While the embedded engine restores in this process, a backup that ends early makes it ask on
// the console for the next volume and print its error there. It gets no answer (standard input
// reads nothing) and what it prints is kept for the error message instead of reaching the user's
// terminal.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        std::fflush(stdout);
        m_savedIn = ::dup(STDIN_FILENO);
        m_savedOut = ::dup(STDOUT_FILENO);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0) {
            ::dup2(nothing, STDIN_FILENO);
            ::close(nothing);
        }
        std::clearerr(stdin);
        if (m_output.open()) {
            ::dup2(m_output.handle(), STDOUT_FILENO);
        }
    }

    ~ConsoleCapture() { restore(); }

    QString text()
    {
        restore();
        m_output.seek(0);
        return QString::fromLocal8Bit(m_output.readAll());
    }

private:
    void restore()
    {
        std::fflush(stdout);
        if (m_savedOut >= 0) {
            ::dup2(m_savedOut, STDOUT_FILENO);
            ::close(m_savedOut);
            m_savedOut = -1;
        }
        if (m_savedIn >= 0) {
            ::dup2(m_savedIn, STDIN_FILENO);
            ::close(m_savedIn);
            m_savedIn = -1;
            std::clearerr(stdin);
        }
    }

    QTemporaryFile m_output;
    int m_savedIn = -1;
    int m_savedOut = -1;
};

// A name beside path that no file has yet.
QString freeNameBeside(const QString& path)
{
    const QFileInfo info(path);
    QTemporaryFile probe(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".restoring-XXXXXX")));
    probe.setAutoRemove(true);
    if (!probe.open())
        return {};
    return probe.fileName(); // removed when probe goes; the engine then creates it
}

} // namespace

QString cancelledText()
{
    return QStringLiteral("Действие прервано пользователем.");
}

QString serviceStepText(const QString& line)
{
    static const QString ForTable = QStringLiteral("for table ");
    const qsizetype at = line.indexOf(ForTable);
    if (at < 0)
        return {};
    return QStringLiteral("таблица ") + line.mid(at + ForTable.size()).trimmed();
}

bool backupDatabase(const ServiceConnection& connection, const QString& databasePath, const QString& backupFile,
                    QString* error, const ServiceProgress& progress)
{
    if (!connection.host.isEmpty()) {
        // The server writes the file on its own machine: only its report can be checked.
        const QString problem = backupInto(connection, databasePath, backupFile, progress);
        if (!problem.isEmpty() && error)
            *error = problem;
        return problem.isEmpty();
    }
    FileWriteBatch batch;
    if (batch.addThroughPath(
            backupFile,
            [&](const QString& temporary) { return backupInto(connection, databasePath, temporary, progress); })
        && batch.commit())
        return true;
    if (error)
        *error = batch.reason();
    return false;
}

bool restoreDatabase(const ServiceConnection& connection, const QString& backupFile, const QString& databasePath,
                     QString* error, const RestoredDatabaseCheck& check, const ServiceProgress& progress)
{
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const fb::ServiceRequest request{isc_action_svc_restore,
                                     {{isc_spb_bkp_file, backupFile}, {isc_spb_dbname, databasePath}},
                                     isc_spb_res_create,
                                     true};
    if (!connection.host.isEmpty()) {
        // On a server the file is the server's: its report is all that can be checked here.
        try {
            const QString problem = checkReport(runService(connection, request, progress), RestoreFinished);
            return problem.isEmpty() || failed(problem);
        } catch (const DatabaseError& failure) {
            return failed(failure.text());
        } catch (const Cancelled&) {
            return failed(cancelledText());
        }
    }

    if (QFileInfo::exists(databasePath))
        return failed(QStringLiteral("Файл %1 уже существует: восстановление не заменяет существующую базу данных.")
                          .arg(QDir::toNativeSeparators(databasePath)));
    const QString building = freeNameBeside(databasePath);
    if (building.isEmpty())
        return failed(QStringLiteral("Не удалось создать файл в папке %1.")
                          .arg(QDir::toNativeSeparators(QFileInfo(databasePath).absolutePath())));
    fb::ServiceRequest buildRequest = request;
    buildRequest.texts[1].second = building;
    QString problem;
    try {
        ConsoleCapture console;
        QStringList lines = runService(connection, buildRequest, progress);
        problem = checkReport(lines, RestoreFinished, console.text());
    } catch (const DatabaseError& failure) {
        problem = failure.text();
    } catch (const Cancelled&) {
        problem = cancelledText();
    }
    if (problem.isEmpty() && check)
        problem = check(building);
    if (problem.isEmpty())
        applyDatabaseFileMode(building);
    // QFile::rename never replaces an existing file.
    QFile restored(building);
    if (problem.isEmpty() && !restored.rename(databasePath))
        problem = QStringLiteral("Файл %1 не удалось переместить на место: %2")
                      .arg(QDir::toNativeSeparators(databasePath), restored.errorString());
    if (!problem.isEmpty()) {
        QFile::remove(building);
        return failed(problem);
    }
    return true;
}
