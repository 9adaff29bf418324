#pragma once

#include "data/DataStartup.h"
#include "data/Records.h"
#include "ui/DBForm.h"
#include "ui/MainForm.h"

// The start-up steps that belong to other parts of the program, each defined where its part
// lives: ConnectDatabases and DestroyDataModule (data/DataStartup.h), SelectDatabase, the
// database chooser (ui/DBForm.h), and ShowMainForm, which creates the main window and runs the
// message loop until it closes (ui/MainForm.h). The entry sequence is the only user: nothing
// below it includes this file.
