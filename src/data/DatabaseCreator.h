#pragma once

#include "data/FbClient.h"

#include <QString>
#include <QStringList>

// Makes the program's database files from the SQL scripts (db/ in the sources, share/telva/db
// when installed), through the client library. An existing file is never overwritten or changed.
namespace DatabaseCreator {

inline const QString MainFileName = QStringLiteral("Telva.FDB");
inline const QString ReferenceFileName = QStringLiteral("Telva_Data.FDB");

// The scripts of each file, in the order they run; missing optional ones are skipped.
QStringList mainScripts(const QString& scriptsFolder);
QStringList referenceScripts(const QString& scriptsFolder);

// The scripts folder: $TELVA_DB_SCRIPTS when set, else share/telva/db beside the running
// program's bin folder (installedDataFolder()).
QString defaultScriptsFolder();

// Creates the database file at path from the scripts, in order. The file is built under a
// temporary name beside it and moved into place only when every statement succeeded, so a
// failure leaves nothing behind. Throws DatabaseError (also when the file already exists).
void createDatabaseFile(const QString& path, const QStringList& scripts, const fb::ConnectionParams& params = {});

// Creates Telva.FDB and Telva_Data.FDB in dbFolder when missing (the folder is made when
// needed). Returns the names of the files it created. Throws DatabaseError.
QStringList createMissingDatabases(const QString& dbFolder, const QString& scriptsFolder,
                                   const fb::ConnectionParams& params = {});

} // namespace DatabaseCreator
