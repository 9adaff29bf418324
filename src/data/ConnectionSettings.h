#pragma once

#include "data/FbClient.h"

#include <QString>

// The installation's database connection settings, kept in the small text file
// "connection.conf" in the database folder (beside Telva.FDB), which an administrator edits:
//
//   [connection]
//   user_name=SYSDBA
//   password=qz7Lrw2Xp
//   server=                 ; empty: the embedded engine opens the files by path
//   server_folder=          ; with a server: the folder of the two files on the server
//
// A missing file is written with these defaults and permissions for its owner only.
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
    // missing and the folder exists. Unreadable or missing values keep their defaults.
    static ConnectionSettings load(const QString& dbFolder);
    static QString filePath(const QString& dbFolder);
};
