/*
 * Wraps the logical-database list that Main_DataModule keeps in DB_IBQuery. Constructing an
 * instance fills that dataset when it is closed, and destroying one closes it. The null check
 * guards against the data module being gone already. Typed passwords are hashed here before they
 * reach UpdateDatabase. Stored hashes only ever come back out of the list.
 */
#include "data/ListDatabases.h"

#include "data/MainDataModule.h"
#include "data/PasswordHash.h"

TListDatabases::TListDatabases()
{
    if (!Main_DataModule->DB_IBQuery.Active())
        Main_DataModule->RefreshDatabases(NoKey);
}

TListDatabases::~TListDatabases()
{
    if (Main_DataModule)
        Main_DataModule->DB_IBQuery.close();
}

TDataset& TListDatabases::DBDataset()
{
    return Main_DataModule->DB_IBQuery;
}

bool TListDatabases::Refresh(int ADB_ID)
{
    return Main_DataModule->RefreshDatabases(ADB_ID);
}

TDatabase TListDatabases::GetDatabase(int ADB_ID)
{
    TDatabase database;
    database.DB_ID = ADB_ID;
    // The bool from GetDatabase is not checked: DB_ID is ADB_ID whether or not the row was found.
    Main_DataModule->GetDatabase(ADB_ID, database.DB_Name, database.DB_Password);
    return database;
}

TDatabase TListDatabases::Active()
{
    TDatabase database;
    Main_DataModule->GetCurrentDatabase(database.DB_ID, database.DB_Name, database.DB_Password);
    return database;
}

int TListDatabases::Insert(const TDatabase& ADatabase)
{
    return Main_DataModule->UpdateDatabase(TypeActionInsert, NoKey, ADatabase.DB_Name,
                                           PasswordHash::hash(ADatabase.DB_Password));
}

int TListDatabases::Update(const TDatabase& ADatabase, bool keepStoredPassword)
{
    QString stored;
    if (keepStoredPassword) {
        QString name;
        // The list normally holds the row; when it does not, reload it once.
        if (!Main_DataModule->GetDatabase(ADatabase.DB_ID, name, stored)
            && Main_DataModule->RefreshDatabases(ADatabase.DB_ID)) {
            Main_DataModule->GetDatabase(ADatabase.DB_ID, name, stored);
        }
    } else {
        stored = PasswordHash::hash(ADatabase.DB_Password);
    }
    return Main_DataModule->UpdateDatabase(TypeActionUpdate, ADatabase.DB_ID, ADatabase.DB_Name, stored);
}

int TListDatabases::Delete(int ADB_ID)
{
    // Only the key matters for a delete, so the name and password go as empty strings.
    return Main_DataModule->UpdateDatabase(TypeActionDelete, ADB_ID, QString(), QString());
}

bool TListDatabases::CheckPassword(const TDatabase& ADatabase, const QString& typed)
{
    // ADatabase must carry the stored hash, as handed out by GetDatabase or Active, not a typed
    // password.
    return PasswordHash::verify(ADatabase.DB_Password, typed);
}
