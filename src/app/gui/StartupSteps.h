#pragma once

#include "data/Records.h"

#include <QString>

class TSevrinApplication;

// The start-up steps that belong to other parts of the program. Each is defined where its
// part lives (data store, database chooser, main window).

// Creates the data module and opens both database files under <dataFolder>/DB; on failure it
// has shown its one message and returns false.
bool ConnectDatabases(const QString& dataFolder);
// Destroys the data module (closing its connections); harmless when none exists.
void DestroyDataModule();
// The database chooser; true and the record filled when the user confirmed a logical database.
bool SelectDatabase(TSevrinApplication* app, TDatabase& database);
// Creates the main window and runs the message loop until it closes.
void ShowMainForm(TSevrinApplication* app, const TDatabase& database);
