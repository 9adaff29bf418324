// Making the database files from scripts: never overwriting, nothing left after a failure, and
// the reference data loaded when its script is there.

#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// SHA-256 of the whole file, or an empty array if it cannot be opened, so two digests show whether
// a file changed byte for byte.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Opens its own read-only connection for each call and returns the first column of the first row,
// or an invalid `QVariant` when no row comes back.
QVariant firstValue(const QString& database, const QString& sql)
{
    fb::Attachment attachment = fb::Attachment::open(database, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    fb::Statement statement(transaction, sql);
    const auto rows = statement.fetchAll();
    return rows.isEmpty() ? QVariant() : rows.first().first();
}

class CreatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Makes sure the process uses its shared lock folder before the first file is made here.
        TestDatabase prepared(TestDatabase::Connect::No);
        ASSERT_TRUE(prepared.isValid()) << qPrintable(prepared.errorString());
        dbFolder = dir.filePath(QStringLiteral("DB"));
        scripts = dir.filePath(QStringLiteral("scripts"));
        QDir().mkpath(scripts);
        // Only the two schema scripts are copied; `reference_data.sql` exists only when a test
        // writes it, and that decides whether reference data is loaded.
        const QString source = DatabaseCreator::defaultScriptsFolder();
        for (const QString& name : {QStringLiteral("main_schema.sql"), QStringLiteral("reference_schema.sql")})
            ASSERT_TRUE(QFile::copy(QDir(source).filePath(name), QDir(scripts).filePath(name)));
    }

    QTemporaryDir dir;
    QString dbFolder;
    QString scripts;
};

TEST_F(CreatorTest, createsMissingFilesOnlyAndLeavesExistingOnesUntouched)
{
    // The first value holds a semicolon inside quotes, so the script must not be split into
    // statements there.
    writeFile(QDir(scripts).filePath(QStringLiteral("reference_data.sql")),
              "insert into HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) values ('concl', 'Заключение; <b>итог</b>');\n"
              "insert into CONCLUSIONTEXTS (\"KEY\", TEXT) values (1, 'Первый');\ncommit;\n");
    EXPECT_EQ(DatabaseCreator::createMissingDatabases(dbFolder, scripts),
              QStringList({DatabaseCreator::MainFileName, DatabaseCreator::ReferenceFileName}));
    const QString main = QDir(dbFolder).filePath(DatabaseCreator::MainFileName);
    const QString reference = QDir(dbFolder).filePath(DatabaseCreator::ReferenceFileName);
    EXPECT_EQ(firstValue(reference, QStringLiteral("select TEMPLATE from HTMLTEMPLATES")).toString(),
              QStringLiteral("Заключение; <b>итог</b>"));
    // Twelve procedures with system flag 0, the ones the main schema script defines.
    EXPECT_EQ(firstValue(main, QStringLiteral("select count(*) from RDB$PROCEDURES where RDB$SYSTEM_FLAG = 0")).toInt(),
              12);
    EXPECT_EQ(firstValue(main, QStringLiteral("select ID from ADMINSPASSWORD")).toInt(), 1);
    EXPECT_EQ(firstValue(main, QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE")).toString().trimmed(),
              QStringLiteral("WIN1251"));
    // No hidden file matching the in-progress pattern may remain after a successful creation.
    EXPECT_TRUE(QDir(dbFolder).entryList({QStringLiteral(".*building*")}, QDir::Files | QDir::Hidden).isEmpty());

    // A second run changes nothing, and neither does a direct request for an existing file.
    const QByteArray before = digest(main);
    EXPECT_TRUE(DatabaseCreator::createMissingDatabases(dbFolder, scripts).isEmpty());
    // A direct request for an existing file throws rather than overwriting it; the unchanged
    // digest confirms it.
    EXPECT_THROW(DatabaseCreator::createDatabaseFile(main, DatabaseCreator::mainScripts(scripts)), DatabaseError);
    EXPECT_EQ(digest(main), before);

    // Only the missing one is made again.
    QFile::remove(reference);
    EXPECT_EQ(DatabaseCreator::createMissingDatabases(dbFolder, scripts),
              QStringList{DatabaseCreator::ReferenceFileName});
    EXPECT_EQ(digest(main), before);
}

// The engine makes its files 0660 whatever the umask: a new file follows the umask instead (never
// more than 0660), and in a shared (setgid) data folder stays 0660 for the folder's group.
TEST_F(CreatorTest, newFilesFollowTheUmaskExceptInASharedFolder)
{
    // The expected mode is 0660 less the umask: 077 gives 0600, 022 gives 0640, 002 gives 0660;
    // the setgid folder gives 0660 whatever the umask.
    struct Case {
        const char* name;
        mode_t umask;
        bool shared;
        mode_t mode;
    };
    const Case cases[] = {
        {"private umask", 077, false, 0600},
        {"usual umask", 022, false, 0640},
        {"group umask", 002, false, 0660},
        {"shared folder, usual umask", 022, true, 0660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.shared) {
            // 02770 sets the setgid bit, which makes the folder count as shared.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
        }
        // The umask is process-wide, so it is put back straight after the creation.
        const mode_t previous = ::umask(c.umask);
        DatabaseCreator::createDatabaseFile(QDir(folder).filePath(DatabaseCreator::ReferenceFileName),
                                            {QDir(scripts).filePath(QStringLiteral("reference_schema.sql"))});
        ::umask(previous);
        struct stat info { };
        ASSERT_EQ(
            ::stat(QFile::encodeName(QDir(folder).filePath(DatabaseCreator::ReferenceFileName)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
    }
}

TEST_F(CreatorTest, aFailingScriptLeavesNoFileBehind)
{
    writeFile(QDir(scripts).filePath(QStringLiteral("reference_data.sql")),
              "insert into HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) values ('ok', 'x');\n"
              "insert into NO_SUCH_TABLE values (1);\n");
    try {
        // The main file is made first and stays; the reference file, whose data script names an
        // unknown table, must leave neither itself nor any file with its name.
        DatabaseCreator::createMissingDatabases(dbFolder, scripts);
        FAIL() << "the broken script was accepted";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("NO_SUCH_TABLE"))) << qPrintable(error.text());
    }
    EXPECT_TRUE(QFile::exists(QDir(dbFolder).filePath(DatabaseCreator::MainFileName)));
    EXPECT_FALSE(QFile::exists(QDir(dbFolder).filePath(DatabaseCreator::ReferenceFileName)));
    EXPECT_EQ(QDir(dbFolder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Telva_Data")), QStringList());
}

} // namespace
