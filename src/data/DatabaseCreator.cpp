/*
 * Builds the program's Firebird database files from SQL scripts through the embedded engine.
 * createMissingDatabases decides which of the two files are absent and calls createDatabaseFile
 * for each. createDatabaseFile reads every script, builds the file under a hidden temporary name,
 * and runs each statement through runStatement, which commits every statement on its own. Only a
 * fully built file is given its permissions and renamed into place. Script lists and the scripts
 * folder come from mainScripts, referenceScripts and defaultScriptsFolder.
 */
#include "data/DatabaseCreator.h"

#include "data/DatabaseFileMode.h"
#include "data/EmbeddedEngine.h"
#include "data/FbStatus.h"
#include "data/RestoreJournal.h"
#include "data/SqlScript.h"
#include "data/Win1251.h"
#include "platform/InstalledData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace DatabaseCreator {

namespace {

QString readScript(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Не удалось прочитать сценарий %1: %2").arg(fileName, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void runStatement(fb::Attachment& attachment, const QString& statement)
{
    // Script lines such as "COMMIT" or "rollback work" are skipped, because each statement already
    // runs in its own committed transaction.
    static const QRegularExpression transactionCommand(QStringLiteral(R"(^(COMMIT|ROLLBACK)(\s+WORK)?$)"),
                                                       QRegularExpression::CaseInsensitiveOption);
    // Every statement runs and commits on its own, as isql does with autoddl: later statements
    // see the tables and procedures the earlier ones made.
    if (transactionCommand.match(statement).hasMatch())
        return;
    // The statement is sent as Windows-1251 bytes, and the byte length, not the character count,
    // is passed to execute.
    const QByteArray text = win1251::encode(statement);
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    fb::Status status;
    try {
        status([&](Firebird::ThrowStatusWrapper* st) {
            // The 3 is the SQL dialect argument of IAttachment::execute; no input or output
            // messages are used.
            attachment.handle()->execute(st, transaction.handle(), static_cast<unsigned>(text.size()), text.constData(),
                                         3, nullptr, nullptr, nullptr, nullptr);
        });
    } catch (const DatabaseError& error) {
        // The error text gets the first 400 characters of the failing statement appended, and the
        // sqlcode is kept.
        throw DatabaseError(QStringLiteral("%1\nStatement:\n%2").arg(error.text(), statement.left(400)),
                            error.sqlcode());
    }
    transaction.commit();
}

} // namespace

QStringList mainScripts(const QString& scriptsFolder)
{
    return {QDir(scriptsFolder).filePath(QStringLiteral("main_schema.sql"))};
}

QStringList referenceScripts(const QString& scriptsFolder)
{
    QStringList scripts{QDir(scriptsFolder).filePath(QStringLiteral("reference_schema.sql"))};
    const QString data = QDir(scriptsFolder).filePath(QStringLiteral("reference_data.sql"));
    // reference_data.sql is optional; reference_schema.sql is always listed, so a missing schema
    // file fails later in readScript.
    if (QFileInfo::exists(data))
        scripts.append(data);
    return scripts;
}

QString defaultScriptsFolder()
{
    // A non-empty TELVA_DB_SCRIPTS wins; an empty value falls back to the installed folder.
    const QString fromEnvironment = qEnvironmentVariable("TELVA_DB_SCRIPTS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(installedDataFolder()).filePath(QStringLiteral("db"));
}

void createDatabaseFile(const QString& path, const QStringList& scripts, const fb::ConnectionParams& params)
{
    const QFileInfo target(path);
    // An existing target is refused before anything is read or created.
    if (target.exists())
        throw DatabaseError(QStringLiteral("Файл %1 уже существует; он оставлен как есть.").arg(path));
    QStringList texts;
    for (const QString& script : scripts)
        texts.append(readScript(script));

    // For example, /data/Telva.FDB built by process 1234 is named /data/.Telva.FDB.building-1234;
    // the leading dot hides it, and the pid keeps two processes from sharing a name.
    const QString building = target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".building-%1").arg(QCoreApplication::applicationPid());
    // Removes a leftover building file from an earlier run with the same pid before creating the
    // new one.
    QFile::remove(building);
    prepareEmbeddedEngine(target.absolutePath());
    // Built without waiting for the disk after every statement; forced writes are switched on
    // (the safe setting for the program's data) before the file is moved into place.
    fb::ConnectionParams buildingParams = params;
    buildingParams.forcedWrites = 0;
    fb::Attachment attachment = fb::Attachment::create(building, buildingParams);
    try {
        for (const QString& text : texts) {
            for (const QString& statement : splitSqlScript(text))
                runStatement(attachment, statement);
        }
        attachment.close();
        // Reopening with forcedWrites set to 1 switches the setting on, and the attachment is
        // closed again before the rename.
        buildingParams.forcedWrites = 1;
        attachment = fb::Attachment::open(building, buildingParams);
        attachment.close();
    } catch (...) {
        // Any failure drops the half-built database while it is still attached, then removes the
        // file whatever remains. The original exception is rethrown; an error from the drop itself
        // is swallowed so that it does not replace the original.
        try {
            if (attachment.isOpen())
                attachment.dropDatabase();
        } catch (const DatabaseError&) {
        }
        QFile::remove(building);
        throw;
    }
    // Permissions are set before the rename, so the file never appears under its real name with
    // the engine's own mode.
    applyDatabaseFileMode(building);
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DatabaseError(QStringLiteral("Не удалось дать новой базе данных имя %1 "
                                           "(файл с таким именем появился тем временем?).")
                                .arg(path));
    }
}

QStringList createMissingDatabases(const QString& dbFolder, const QString& scriptsFolder,
                                   const fb::ConnectionParams& params)
{
    // mkpath succeeds for a folder that already exists.
    if (!QDir().mkpath(dbFolder))
        throw DatabaseError(QStringLiteral("Не удалось создать папку %1.").arg(dbFolder));
    QStringList created;
    const QDir folder(dbFolder);
    // The leftover check runs only when the main file is missing; an existing main file is left
    // untouched whatever else is in the folder.
    if (!QFileInfo::exists(folder.filePath(MainFileName))) {
        // Beside the files of a restore an empty main database would hide the data they hold.
        const QStringList leftovers = RestoreJournal::restoreFilesIn(dbFolder);
        if (!leftovers.isEmpty())
            throw DatabaseError(
                QStringLiteral("Файла %1 нет, но в папке %2 есть файлы восстановления из копии (%3): "
                               "новая пустая база данных не создана. Переименуйте нужный из них в %1 "
                               "или уберите их из папки.")
                    .arg(MainFileName, QDir::toNativeSeparators(dbFolder), leftovers.join(QStringLiteral(", "))));
        // If the main file fails, the exception stops the call before the reference file is tried.
        createDatabaseFile(folder.filePath(MainFileName), mainScripts(scriptsFolder), params);
        created.append(MainFileName);
    }
    if (!QFileInfo::exists(folder.filePath(ReferenceFileName))) {
        // The reference file is created independently of the main file, so only Telva_Data.FDB may
        // appear in the returned list.
        createDatabaseFile(folder.filePath(ReferenceFileName), referenceScripts(scriptsFolder), params);
        created.append(ReferenceFileName);
    }
    return created;
}

} // namespace DatabaseCreator
