#pragma once

#include "data/ConnectionSettings.h"

#include <QString>

// Creates the data module and opens both database files under <dataFolder>/DB; on failure it
// has shown its one message (caption "Ошибка", error icon) and returns false.
bool ConnectDatabases(const QString& dataFolder);
// The same for the database folder itself (the folder that holds Telva.FDB).
bool ConnectDatabaseFolder(const QString& dbFolder);
// Destroys the data module (closing its connections); harmless when none exists.
void DestroyDataModule();

// The database folder of a data folder: "<dataFolder>/DB/", with or without a trailing separator
// given.
QString DatabaseFolder(const QString& dataFolder);

// The database folder and connection settings of the databases ConnectDatabases opened; an empty
// folder when none is open.
struct OpenedDatabases {
    QString dbFolder;
    ConnectionSettings settings;
};
const OpenedDatabases& openedDatabases();
