#pragma once

#include "data/FbClient.h"

// The structure version of the main database (Telva.FDB) and the steps that bring an older file
// up to the version this program works with. db/main_schema.sql makes the newest version
// directly; the steps here must leave an older file with the same tables, columns and
// procedures.
//
// Firebird makes a new column or table usable only after the transaction that made it has
// committed: a procedure that stores into a new column cannot be compiled in the same
// transaction. Each step therefore runs in two transactions:
//   1. only additions (new nullable columns, new tables), skipping what is already there; a
//      file with these additions still works for the previous program, which does not use them;
//   2. the procedures that use them together with the new version number, so the version
//      changes exactly when the new procedures are in place.
// A step cut short between the two leaves a file of the old version that the next opening
// finishes upgrading.
namespace SchemaUpgrade {

// The version db/main_schema.sql makes and this program works with.
inline constexpr int CurrentVersion = 4;

// The version of the open main database: the row of SCHEMA_VERSION, 1 for a file without one.
// Reads in a transaction of its own. Throws DatabaseError.
int readVersion(fb::Attachment& attachment);

// Brings the main database from fromVersion up to CurrentVersion. Throws DatabaseError; what
// was committed before the failure is a consistent file of an older version.
void upgrade(fb::Attachment& attachment, int fromVersion);

} // namespace SchemaUpgrade
