#pragma once

#include "data/Records.h"

// The logical database editor. A record with an empty DB_Name is created, one with a name is
// edited. Passwords are stored as hashes, so the editor never shows a password: when editing,
// the empty password field means "unchanged", and a protected logical database offers a check
// box that removes its password.
//
// On OK returns true with the typed name in DB_Name and:
//  - AKeepStoredPassword true: the password was left alone; DB_Password is as passed in (the
//    stored hash) and the caller stores with TListDatabases::Update(db, true);
//  - AKeepStoredPassword false: DB_Password holds the new password as typed and confirmed
//    (empty text: no password) for TListDatabases::Insert or Update(db, false).
// On cancel returns false and leaves ADatabase unchanged. The dialog itself stores nothing.
bool EditDatabase(TDatabase& ADatabase, bool& AKeepStoredPassword);
