/*
 * Checks how a backup of the main database is planned and named. An embedded connection gives a
 * plan with the file's full path, no host and the stored credentials. A server connection gives a
 * refusal that names the server.
 */
#include "data/DataStartup.h"
#include "data/MainBackup.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(MainBackupTest, EmbeddedFilesAreBackedUpByPathAndServerOnesAreLeftToTheServer)
{
    ConnectionSettings embedded;
    embedded.userName = QStringLiteral("SYSDBA");
    embedded.password = QStringLiteral("secret");
    const MainBackupPlan local = planMainBackup(QStringLiteral("/data/Telva/DB/"), embedded);
    EXPECT_TRUE(local.refusal.isEmpty());
    EXPECT_EQ(local.databasePath, QStringLiteral("/data/Telva/DB/Telva.FDB"));
    EXPECT_TRUE(local.connection.host.isEmpty());
    EXPECT_EQ(local.connection.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(local.connection.password, QStringLiteral("secret"));

    ConnectionSettings server = embedded;
    server.server = QStringLiteral("dbhost/3051");
    server.serverFolder = QStringLiteral("/srv/telva");
    const MainBackupPlan remote = planMainBackup(QStringLiteral("/data/Telva/DB/"), server);
    EXPECT_TRUE(remote.refusal.contains(QStringLiteral("dbhost/3051")));
    // A refused plan fails when run and reports exactly its refusal as the message.
    const MainBackupOutcome outcome = runMainBackup(remote, QStringLiteral("/tmp/never.fbk"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, remote.refusal);

    // Nothing open, nothing to back up.
    DestroyDataModule();
    // With the data module destroyed there is no open database, so planning refuses.
    EXPECT_FALSE(planOpenedMainBackup().refusal.isEmpty());
}

TEST(MainBackupTest, OfferedAndChosenNames)
{
    EXPECT_EQ(defaultBackupFileName(QDate(2026, 3, 7)), QStringLiteral("Telva_2026-03-07.fbk"));
    const struct {
        const char* chosen;
        const char* used;
    } cases[] = {
        {"/home/u/копия", "/home/u/копия.fbk"},
        {"/home/u/копия.fbk", "/home/u/копия.fbk"},
        {"/home/u/copy.bak", "/home/u/copy.bak"},
        {"", ""},
    };
    // A name with no extension gets the suffix, any existing extension is kept, and an empty name
    // stays empty.
    for (const auto& item : cases)
        EXPECT_EQ(withBackupSuffix(QString::fromUtf8(item.chosen)), QString::fromUtf8(item.used)) << item.chosen;
}

} // namespace
