#pragma once

#include "data/Records.h"

class TDataset;

// The catalogue of logical databases. Passwords are stored as salted slow hashes; a
// TDatabase handed out carries the stored hash in DB_Password (empty: not protected), and a
// TDatabase handed in carries the password as typed (empty: none) unless keepStoredPassword
// says the stored one stays.
class TListDatabases {
public:
    TListDatabases();          // opens DB_IBQuery when it is not open
    virtual ~TListDatabases(); // closes DB_IBQuery

    TDataset& DBDataset();

    bool Refresh(int ADB_ID);
    TDatabase GetDatabase(int ADB_ID);
    TDatabase Active();

    // Inserts with DB_Password as typed (hashed here); the new DB_ID or NoKey.
    int Insert(const TDatabase& ADatabase);
    // Updates the name; the password is replaced by DB_Password as typed, or kept as stored
    // when keepStoredPassword is true. ADatabase.DB_ID or NoKey.
    int Update(const TDatabase& ADatabase, bool keepStoredPassword = false);
    int Delete(int ADB_ID);

    // True when the typed password opens the logical database (always for an unprotected one).
    static bool CheckPassword(const TDatabase& ADatabase, const QString& typed);
};
