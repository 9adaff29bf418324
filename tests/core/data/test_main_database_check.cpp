// A main database file without the program's tables, procedures or password row is refused at
// start with a message that says so, instead of failing later with a bare "Table unknown".
#include "data/ConnectionSettings.h"
#include "data/DataStartup.h"
#include "data/MainDataModule.h"
#include "data/MainDatabaseCheck.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds the path of the main file from the connection settings saved in the test's database
// folder, the same path the refusal message is expected to name.
QString mainName(const TestDatabase& db)
{
    return ConnectionSettings::load(db.dbFolder()).databaseName(db.dbFolder(), QStringLiteral("Telva.FDB"));
}

} // namespace

TEST(MainDatabaseCheckTest, aFreshMainFileIsComplete)
{
    // Connect::No leaves the data module unconnected, so the main file is attached directly and
    // only its shape is inspected.
    TestDatabase db(TestDatabase::Connect::No);
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    fb::Attachment attachment = db.openMain();
    const MainDatabaseShape shape = inspectMainDatabase(attachment);
    EXPECT_TRUE(shape.isComplete()) << shape.describeMissing().toStdString();
}

TEST(MainDatabaseCheckTest, anIncompleteMainFileIsRefusedAtStartWithWhatItLacks)
{
    // Each case damages a fresh database in its own way and lists, in order, what the check must
    // say is missing. The reference file lacks every table and procedure, a deleted row lacks only
    // the password row with ID 1, and a dropped procedure lacks only that procedure.
    const struct {
        const char* name;
        std::function<void(TestDatabase&)> damage;
        QString missing;
    } cases[] = {
        {"the reference file under the main name",
         [](TestDatabase& db) {
             QFile::remove(db.mainFile());
             QFile::copy(db.referenceFile(), db.mainFile());
         },
         QStringLiteral("нет таблиц DATABASES, GROUPS, USERS, TESTEDUSERS, ADMINSPASSWORD; нет процедур "
                        "DATABASES_INSERT, DATABASES_UPDATE, DATABASES_DELETE, USERS_INSERT, USERS_UPDATE, "
                        "USERS_DELETE, GROUPS_INSERT, GROUPS_UPDATE, GROUPS_DELETE, TESTEDUSERS_INSERT, "
                        "TESTEDUSERS_UPDATE, TESTEDUSERS_DELETE")},
        {"no psychologist password row",
         [](TestDatabase& db) { db.executeOnMain(QStringLiteral("delete from adminspassword")); },
         QStringLiteral("нет строки ADMINSPASSWORD с ID = 1")},
        {"a procedure dropped",
         [](TestDatabase& db) { db.executeOnMain(QStringLiteral("drop procedure users_delete")); },
         QStringLiteral("нет процедуры USERS_DELETE")},
    };
    for (const auto& c : cases) {
        // A new recording reporter per case keeps messages from earlier cases out of the expected
        // count of one.
        ScopedRecordingReporter reporter;
        TestDatabase db(TestDatabase::Connect::No);
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        c.damage(db);
        // Startup must fail on the damaged file and report exactly one error, built from the file
        // path and the list of what is missing.
        EXPECT_FALSE(ConnectDatabases(db.dataFolder())) << c.name;
        ASSERT_EQ(reporter->messages.size(), 1) << c.name;
        EXPECT_EQ(
            reporter->messages.first().text,
            QStringLiteral("Файл %1 не является основной базой данных программы (%2).").arg(mainName(db), c.missing))
            << c.name;
        EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(reporter->messages.first().icon, MessageIcon::Error);
        // Destroying the module after each case lets the next connect attempt start without a
        // leftover module.
        DestroyDataModule();
    }
}
