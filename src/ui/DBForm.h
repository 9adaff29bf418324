#pragma once

#include "data/Records.h"

class TSevrinApplication;

// The database chooser. Shows the logical databases with ADatabase (the one open in the main
// window, or an empty record at start-up) selected; it cannot be deleted here. On "&Открыть"
// returns true with ADatabase replaced by the chosen logical database (DB_Password carries the
// stored hash, empty when unprotected); on cancel returns false and ADatabase is unchanged.
bool SelectDatabase(TSevrinApplication* App, TDatabase& ADatabase);
// The same, with why the chooser is shown and what "Отмена" does written above the list (after a
// restore that took away the logical database that was open).
bool SelectDatabase(TSevrinApplication* App, TDatabase& ADatabase, const QString& why);
