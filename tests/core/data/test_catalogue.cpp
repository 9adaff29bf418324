// The catalogue of logical databases, the groups list and the psychologist password.

#include "DataModuleFixture.h"

#include "data/AdminsSecurity.h"
#include "data/ListDatabases.h"
#include "data/ListGroups.h"
#include "data/PasswordHash.h"

namespace {

using CatalogueTest = DataModuleTest;

TEST_F(CatalogueTest, passwordsAreStoredAsHashesAndVerified)
{
    TListDatabases list;
    TDatabase open;
    open.DB_Name = QStringLiteral("Открытая");
    TDatabase locked;
    locked.DB_Name = QStringLiteral("Закрытая");
    locked.DB_Password = QStringLiteral("Пароль-1");
    // Insert returns the new key, and the key must be positive before it is used below.
    open.DB_ID = list.Insert(open);
    locked.DB_ID = list.Insert(locked);
    ASSERT_GT(open.DB_ID, 0);
    ASSERT_GT(locked.DB_ID, 0);

    // Unprotected: empty text stored and handed out; any typed text opens it.
    EXPECT_EQ(
        db.mainValue(QStringLiteral("select DB_PASSWORD from DATABASES where DB_ID = %1").arg(open.DB_ID)).toString(),
        QString());
    // Refresh reports whether the entry exists; after Delete in the next test it returns false.
    ASSERT_TRUE(list.Refresh(open.DB_ID));
    const TDatabase openRead = list.GetDatabase(open.DB_ID);
    EXPECT_FALSE(openRead.isProtected());
    EXPECT_TRUE(TListDatabases::CheckPassword(openRead, QString()));

    // Protected: the column never holds the password, only a salted Argon2id hash.
    const QString stored =
        db.mainValue(QStringLiteral("select DB_PASSWORD from DATABASES where DB_ID = %1").arg(locked.DB_ID)).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << qPrintable(stored);
    EXPECT_FALSE(stored.contains(QStringLiteral("Пароль")));
    // Hashing the same password again gives a different string, because each hash carries its own
    // salt.
    EXPECT_NE(stored, PasswordHash::hash(QStringLiteral("Пароль-1"))); // salted
    const TDatabase lockedRead = list.GetDatabase(locked.DB_ID);
    EXPECT_EQ(lockedRead.DB_Name, QStringLiteral("Закрытая"));
    EXPECT_TRUE(lockedRead.isProtected());
    EXPECT_TRUE(TListDatabases::CheckPassword(lockedRead, QStringLiteral("Пароль-1")));
    // Matching is case-sensitive: a lower-case first letter fails.
    EXPECT_FALSE(TListDatabases::CheckPassword(lockedRead, QStringLiteral("пароль-1")));
    EXPECT_FALSE(TListDatabases::CheckPassword(lockedRead, QString()));
    // After the locked entry is read, Active points at it, not at the entry refreshed earlier.
    EXPECT_EQ(list.Active().DB_ID, locked.DB_ID);

    // An unknown key gives back a record with that key and empty fields instead of failing.
    const TDatabase missing = list.GetDatabase(locked.DB_ID + 100);
    EXPECT_EQ(missing.DB_ID, locked.DB_ID + 100);
    EXPECT_TRUE(missing.DB_Name.isEmpty());
    EXPECT_TRUE(missing.DB_Password.isEmpty());
}

TEST_F(CatalogueTest, updateRenamesKeepsOrClearsThePassword)
{
    TListDatabases list;
    TDatabase database;
    database.DB_Name = QStringLiteral("Старое имя");
    database.DB_Password = QStringLiteral("секрет");
    database.DB_ID = list.Insert(database);

    list.Refresh(database.DB_ID);
    TDatabase renamed = list.GetDatabase(database.DB_ID);
    renamed.DB_Name = QStringLiteral("Новое имя");
    // With the second argument true, the stored password is kept: the name changes and the old
    // password still checks.
    EXPECT_EQ(list.Update(renamed, true), database.DB_ID);
    list.Refresh(database.DB_ID);
    const TDatabase kept = list.GetDatabase(database.DB_ID);
    EXPECT_EQ(kept.DB_Name, QStringLiteral("Новое имя"));
    EXPECT_TRUE(TListDatabases::CheckPassword(kept, QStringLiteral("секрет")));

    TDatabase cleared = kept;
    cleared.DB_Password.clear();
    // Without that argument the empty password is written, which removes protection and stores an
    // empty DB_PASSWORD.
    EXPECT_EQ(list.Update(cleared), database.DB_ID);
    list.Refresh(database.DB_ID);
    EXPECT_FALSE(list.GetDatabase(database.DB_ID).isProtected());
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from DATABASES where DB_PASSWORD = ''")).toLongLong(), 1);

    EXPECT_EQ(list.Delete(database.DB_ID), database.DB_ID);
    EXPECT_FALSE(list.Refresh(database.DB_ID));
}

TEST_F(CatalogueTest, listObjectsOpenAndCloseTheirQuery)
{
    db.addDatabase(QStringLiteral("Одна"));
    {
        TListDatabases list;
        EXPECT_TRUE(list.DBDataset().Active());
        EXPECT_EQ(list.DBDataset().RecordCount(), 1);
        TListGroups groups;
        EXPECT_TRUE(groups.DBDataset().Active());
    }
    // Destroying the lists closes the data module's queries that they opened.
    EXPECT_FALSE(dm().DB_IBQuery.Active());
    EXPECT_FALSE(dm().Groups_IBQuery.Active());
}

TEST_F(CatalogueTest, groupListCarriesNamesWithTheirKeys)
{
    TListGroups groups;
    QList<QPair<QString, int>> items{{QStringLiteral("мусор"), 7}};
    // GetListGroups replaces the list's contents, so the junk pair is gone when there are no
    // groups.
    groups.GetListGroups(items);
    EXPECT_TRUE(items.isEmpty());

    TGroup first;
    first.Group_Name = QStringLiteral("Первая");
    first.Group_ID = groups.Insert(first);
    TGroup second;
    second.Group_Name = QStringLiteral("Вторая");
    second.Group_ID = groups.Insert(second);
    groups.GetListGroups(items);
    // By name, as the lists of groups show them, not in the order they were made.
    const QList<QPair<QString, int>> expected{{QStringLiteral("Вторая"), second.Group_ID},
                                              {QStringLiteral("Первая"), first.Group_ID}};
    EXPECT_EQ(items, expected);

    TGroup read;
    EXPECT_TRUE(groups.GetGroup(second.Group_ID, read));
    EXPECT_EQ(read.Group_Name, QStringLiteral("Вторая"));
    second.Group_Name = QStringLiteral("Вторая, новая");
    // Update and Delete return the group's key on success.
    EXPECT_EQ(groups.Update(second), second.Group_ID);
    EXPECT_EQ(groups.Delete(first), first.Group_ID);
    groups.GetListGroups(items);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().first, QStringLiteral("Вторая, новая"));
    // A deleted group is not found, so GetGroup returns false.
    EXPECT_FALSE(groups.GetGroup(first.Group_ID, read));
}

TEST_F(CatalogueTest, psychologistPasswordSurvivesSaveAndLoadAsAHashOnly)
{
    TAdminsSecurity security;
    // On fresh files loading succeeds with no password set, and an empty entry verifies.
    EXPECT_TRUE(security.GetFromDB());
    EXPECT_FALSE(security.hasPassword());
    EXPECT_TRUE(security.verify(QString()));

    security.setPsychologistPassword(QStringLiteral("Психолог 2024"));
    EXPECT_TRUE(security.verify(QStringLiteral("Психолог 2024")));
    ASSERT_TRUE(security.SaveInDB());
    const QString stored = db.mainValue(QStringLiteral("select PSY_PASSWORD from ADMINSPASSWORD where ID = 1"))
                               .toString();
    // Only the hash is stored, in the single row with ID 1.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Психолог")));

    TAdminsSecurity later;
    ASSERT_TRUE(later.GetFromDB());
    // A new object verifies against the hash it loaded, and case still matters.
    EXPECT_TRUE(later.verify(QStringLiteral("Психолог 2024")));
    EXPECT_FALSE(later.verify(QStringLiteral("психолог 2024")));

    // Saving an empty password removes protection for later loads.
    later.setPsychologistPassword(QString());
    ASSERT_TRUE(later.SaveInDB());
    TAdminsSecurity cleared;
    ASSERT_TRUE(cleared.GetFromDB());
    EXPECT_FALSE(cleared.hasPassword());

    db.executeOnMain(QStringLiteral("delete from ADMINSPASSWORD"));
    TAdminsSecurity keeps;
    keeps.setPsychologistPassword(QStringLiteral("x"));
    // With the row gone, loading fails and the password set in memory is kept.
    EXPECT_FALSE(keeps.GetFromDB());
    EXPECT_TRUE(keeps.verify(QStringLiteral("x")));
}

} // namespace
