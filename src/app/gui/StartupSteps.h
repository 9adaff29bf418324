#pragma once

#include "data/DataStartup.h"
#include "data/Records.h"
#include "ui/DBForm.h"

#include <QString>

class TSevrinApplication;

// The start-up steps that belong to other parts of the program. Each is defined where its
// part lives (data store, database chooser, main window).

// ConnectDatabases and DestroyDataModule: data/DataStartup.h.
// SelectDatabase, the database chooser: ui/DBForm.h.
// Creates the main window and runs the message loop until it closes.
void ShowMainForm(TSevrinApplication* app, const TDatabase& database);
