#pragma once

#include "data/FbClient.h"

#include <QString>
#include <stdexcept>

// The installation's database connection settings, kept in the small text file
// "connection.conf" in the database folder (beside Telva.FDB), which an administrator edits:
//
//   [connection]
//   user_name=SYSDBA
//   password=qz7Lrw2Xp
//   server=                 ; empty: the embedded engine opens the files by path
//   server_folder=          ; with a server: the folder of the two files on the server
//
// A missing file is written with these defaults and permissions for its owner only. A file that is
// there but cannot be read or understood is refused (ConnectionSettingsError): falling back to
// the local files would put tests into a database nobody else sees.
struct ConnectionSettings {
    static inline const QString FileName = QStringLiteral("connection.conf");
    static inline const QString DefaultUserName = QStringLiteral("SYSDBA");
    static inline const QString DefaultPassword = QStringLiteral("qz7Lrw2Xp");

    QString userName = DefaultUserName;
    QString password = DefaultPassword;
    QString server;       // "host" or "host/port"; empty for the embedded engine
    QString serverFolder; // empty: the same path as the local database folder

    bool usesServer() const { return !server.isEmpty(); }
    fb::ConnectionParams params() const { return {userName, password}; }

    // What to attach for a file of the database folder: its path, or "server:path" on a server.
    QString databaseName(const QString& dbFolder, const QString& fileName) const;

    // Reads <dbFolder>/connection.conf; writes it with the defaults (mode 0600) when it is
    // missing and the folder exists. Values not given keep their defaults. Throws
    // ConnectionSettingsError when the file exists but cannot be read or understood.
    static ConnectionSettings load(const QString& dbFolder);
    static QString filePath(const QString& dbFolder);
};

// connection.conf exists but cannot be read (no permission, not a file) or understood (not UTF-8
// text, a line that is no setting, an unknown name). what() is the message for the user.
class ConnectionSettingsError : public std::runtime_error {
public:
    ConnectionSettingsError(const QString& path, const QString& reason);
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    // "Не удалось прочитать настройки соединения из файла <path>: <reason>. ..."
    QString text() const;

private:
    QString m_path;
    QString m_reason;
};
