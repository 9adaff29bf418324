// Start-up: ConnectDatabases' order of checks and its messages, on real files.

#include "data/ConnectionSettings.h"
#include "data/DataDiskSpace.h"
#include "data/DataStartup.h"
#include "data/EmbeddedEngine.h"
#include "data/FinishedTests.h"
#include "data/MainBackup.h"
#include "data/PendingTests.h"
#include "data/LocalDrive.h"
#include "data/MainDataModule.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// The three refusals `ConnectDatabases` must report word for word; the first two name the main and
// the reference file in turn, and the tests compare them with `==`, so the wording must stay
// identical here and in the program.
const QString MissingMain = QStringLiteral("Не могу открыть базу данных! Не найден файл Telva.FDB!");
const QString MissingReference = QStringLiteral("Не могу открыть базу данных! Не найден файл Telva_Data.FDB!");
const QString NotLocal = QStringLiteral("База данных находится не на локальном диске! Работа программы невозможна!");

// Builds the expected open-failure text: the fixed opening, the given name in native separators,
// then an exclamation mark; callers pass either a local path or a server-qualified name, as
// `databaseName` would build it.
QString openFailure(const QString& path)
{
    return QStringLiteral("Невозможно открыть файл базы данных ") + QDir::toNativeSeparators(path)
        + QStringLiteral("!");
}

// Makes the file-system query report a network mount while alive.
struct SimulatedNetworkMount {
    // `setQuery` hands back the query it replaces, so the initialiser installs the fake at
    // construction and keeps the old one for the destructor to put back; the lambda ignores its
    // path, so every folder checked while this object lives is reported as on this mount.
    LocalDrive::Query previous = LocalDrive::setQuery([](const QString&) {
        LocalDrive::FileSystemType type;
        type.known = true;
        type.magic = 0x65735546; // FUSE
        // Together with `known` set, this magic and mount type form a combination
        // `LocalDrive::isNetwork` treats as network, as the `sshfs` case in `LocalDriveTest` below
        // shows.
        type.mountType = QStringLiteral("fuse.sshfs");
        return type;
    });
    ~SimulatedNetworkMount() { LocalDrive::setQuery(previous); }
};

// Each test here records messages through the scoped reporter and must leave the global
// `Main_DataModule` destroyed, so that no connection carries over into the next test.
class ConnectDatabasesTest : public ::testing::Test {
protected:
    // Tests also destroy the module inside their loops; doing it at teardown covers a test that
    // stops early on a failed `ASSERT`.
    void TearDown() override { DestroyDataModule(); }

    // Exactly one message, with the start-up caption and the error icon.
    void expectOnlyMessage(const QString& text)
    {
        // `ASSERT` rather than `EXPECT`: with no message, `first()` below would read an empty
        // list.
        ASSERT_EQ(reporter->messages.size(), 1);
        EXPECT_EQ(reporter->messages.first().text, text);
        EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(reporter->messages.first().icon, MessageIcon::Error);
    }

    // The same for a failure the engine reported: its reason follows under the message.
    void expectOnlyMessageWithReason(const QString& text)
    {
        ASSERT_EQ(reporter->messages.size(), 1);
        const QString shown = reporter->messages.first().text;
        // The engine's reason varies, so only the prefix is compared; the label after the blank
        // line is 11 characters, so a size greater than the text plus 12 demands at least two
        // characters of reason.
        EXPECT_TRUE(shown.startsWith(text + QStringLiteral("\n\nПричина: "))) << qPrintable(shown);
        EXPECT_GT(shown.size(), text.size() + 12) << qPrintable(shown);
        EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
    }

    // Collects every message shown while the fixture lives; tests clear it between loop passes so
    // each case is judged on its own messages.
    ScopedRecordingReporter reporter;
};

// The folder is given bare and with a trailing slash; `DatabaseFolder` must turn both into the
// data folder plus `DB/` with a single slash, e.g. `/tmp/x` and `/tmp/x/` both give `/tmp/x/DB/`.
TEST_F(ConnectDatabasesTest, opensBothFilesWithOrWithoutTrailingSeparator)
{
    TestDatabase db(TestDatabase::Connect::No);
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    for (const QString& folder : {db.dataFolder(), db.dataFolder() + QStringLiteral("/")}) {
        EXPECT_TRUE(ConnectDatabases(folder)) << qPrintable(folder);
        ASSERT_NE(Main_DataModule, nullptr);
        EXPECT_TRUE(Main_DataModule->IsConnected());
        EXPECT_EQ(DatabaseFolder(folder), db.dataFolder() + QStringLiteral("/DB/"));
        // Destroyed between passes so the second form of the folder connects from scratch, not
        // through the first pass's module.
        DestroyDataModule();
    }
    EXPECT_TRUE(reporter->messages.isEmpty());
    EXPECT_EQ(Main_DataModule, nullptr);
}

// Each refusal made before any connection: exactly one message, and a data module that stays
// unconnected.
TEST_F(ConnectDatabasesTest, filesMissingOrNotLocalAreRefusedBeforeConnecting)
{
    if (TestDatabase::usesServer())
        GTEST_SKIP()
            << "local file checks are made only when the program opens the files itself; a server reports a missing file as an open failure";
    // Each case changes a fresh, unconnected test database and names the one refusal expected;
    // `networkMount` leaves both files in place, so that case can only be refused by the locality
    // check.
    const struct {
        const char* what;
        std::function<void(const TestDatabase&)> prepare;
        QString message;
        bool networkMount = false;
    } cases[] = {
        {"both files missing: only the main file is named",
         [](const TestDatabase& db) {
             // Both files are gone, yet only the main file's message is expected: the main file is
             // checked first and checking stops at the first refusal.
             QFile::remove(db.mainFile());
             QFile::remove(db.referenceFile());
         },
         MissingMain},
        {"reference file missing", [](const TestDatabase& db) { QFile::remove(db.referenceFile()); }, MissingReference},
        {"main file missing, reference present", [](const TestDatabase& db) { QFile::remove(db.mainFile()); },
         MissingMain},
        {"a folder named like the main file",
         [](const TestDatabase& db) {
             QFile::remove(db.mainFile());
             // A directory at the main file's path must count as missing, so the check has to look
             // for a regular file, not just for an existing path.
             QDir().mkpath(db.mainFile());
         },
         MissingMain},
        {"files on a network mount", [](const TestDatabase&) {}, NotLocal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reporter->messages.clear();
        // A fresh database each pass, so files removed by one case do not carry into the next.
        TestDatabase db(TestDatabase::Connect::No);
        c.prepare(db);
        // Held in an `optional` so the simulated mount lives only for this pass and only when the
        // case asks for it; it is restored at the end of the loop body.
        std::optional<SimulatedNetworkMount> network;
        if (c.networkMount)
            network.emplace();
        EXPECT_FALSE(ConnectDatabases(db.dataFolder()));
        expectOnlyMessage(c.message);
        // A module is created even on refusal; it must stay unconnected, showing the refusal came
        // before any attempt to connect.
        ASSERT_NE(Main_DataModule, nullptr);
        EXPECT_FALSE(Main_DataModule->IsConnected());
        DestroyDataModule();
    }
}

// 16384 bytes of filler under the right name pass every check made before connecting, so the
// failure has to come from the engine and carry its reason; each of the two files is broken in
// turn.
TEST_F(ConnectDatabasesTest, fileThatIsNotADatabaseGivesTheOpenFailureWithItsPath)
{
    for (const QString& broken : {QStringLiteral("Telva.FDB"), QStringLiteral("Telva_Data.FDB")}) {
        reporter->messages.clear();
        TestDatabase db(TestDatabase::Connect::No);
        const QString path = QDir(db.dbFolder()).filePath(broken);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(16384, 'x'));
        file.close();
        EXPECT_FALSE(ConnectDatabases(db.dataFolder()));
        // Named as it was opened: the path, or the server and its path; the engine's reason under it.
        expectOnlyMessageWithReason(
            openFailure(ConnectionSettings::load(db.dbFolder()).databaseName(db.dbFolder(), broken)));
        DestroyDataModule();
    }
}

TEST_F(ConnectDatabasesTest, connectionSettingsFileIsWrittenPrivateWithDefaults)
{
    if (TestDatabase::usesServer())
        GTEST_SKIP() << "the test database folders carry the server's connection settings, not the defaults";
    TestDatabase db;
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    const QString path = ConnectionSettings::filePath(db.dbFolder());
    ASSERT_TRUE(QFileInfo::exists(path));
    // `QFileInfo` reports the current user's bits as well, which duplicate the owner's here; with
    // them masked out, exactly owner read and write must remain, nothing for group or others.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ConnectionSettings settings = ConnectionSettings::load(db.dbFolder());
    // The defaults name the user and a fixed password, and no server, so the files are opened
    // directly.
    EXPECT_EQ(settings.userName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(settings.password, QStringLiteral("qz7Lrw2Xp"));
    EXPECT_FALSE(settings.usesServer());
}

// A connection.conf that is there but cannot be read or understood stops the start with its name
// and the reason: falling back to the local files would put tests where nobody else looks.
TEST_F(ConnectDatabasesTest, connectionSettingsThatCannotBeReadOrUnderstoodStopTheStart)
{
    // A complete, valid file: written as-is for the permission case and used as the source of the
    // UTF-16 form.
    const QByteArray validText =
        "[connection]\nuser_name=SYSDBA\npassword=x\nserver=db.local\nserver_folder=/srv/telva\n";
    // UTF-16 little-endian by hand: the two-byte byte order mark, then each character as its low
    // byte and a zero byte, which is enough because the text is ASCII only.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : QString::fromLatin1(validText))
        utf16.append(char(c.unicode() & 0xFF)).append('\0');
    // `bytes` are written only when not empty, then `prepare`, if set, runs on the path; `reason`
    // is a fragment the message must contain besides the file's cleaned native path.
    const struct {
        const char* what;
        QByteArray bytes;
        std::function<void(const QString& path)> prepare;
        QString reason;
    } cases[] = {
        {"no read permission", validText, [](const QString& path) { QFile::setPermissions(path, {}); },
         QStringLiteral("нет прав на чтение")},
        {"a folder of that name", {}, [](const QString& path) { QDir().mkpath(path); }, QStringLiteral("это папка")},
        {"UTF-16 text", utf16, {}, QStringLiteral("не в кодировке UTF-8")},
        {"binary garbage",
         QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x80", 20),
         {},
         QStringLiteral("не в кодировке UTF-8")},
        {"a line that is no setting",
         "[connection]\nserver db.local\n",
         {},
         QStringLiteral("строка 2 непонятна: «server db.local»")},
        {"a misspelt setting",
         "[connection]\nservr=db.local\n",
         {},
         QStringLiteral("неизвестный параметр «servr» в строке 2")},
        {"another section",
         "[server]\nserver=db.local\n",
         {},
         QStringLiteral("неизвестный раздел «[server]» в строке 1")},
        // Cut off before the line that says where the files are: never the local files instead.
        {"empty",
         {},
         [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); },
         QStringLiteral("нет строки «server=»")},
        {"only the section", "[connection]\n", {}, QStringLiteral("нет строки «server=»")},
        {"only comments", "; nothing set\n# still nothing\n", {}, QStringLiteral("нет строки «server=»")},
        {"cut off after the password",
         "[connection]\nuser_name=SYSDBA\npassword=x\n",
         {},
         QStringLiteral("нет строки «server=»")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reporter->messages.clear();
        TestDatabase db(TestDatabase::Connect::No);
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        // The data and DB folders are opened up so that the ordinary user the call runs as can
        // reach the settings file; the file's own state is then the only cause of refusal.
        ASSERT_TRUE(QFile::setPermissions(db.dataFolder(), QFileDevice::Permissions(0x7755)));
        ASSERT_TRUE(QFile::setPermissions(db.dbFolder(), QFileDevice::Permissions(0x7755)));
        const QString path = ConnectionSettings::filePath(db.dbFolder());
        // Any settings file already there is removed, so each case starts from nothing but its own
        // bytes or preparation.
        QFile::remove(path);
        // Empty bytes write nothing: the empty case makes its zero-length file in `prepare` by
        // opening it for writing, and the folder case makes a directory at the path instead.
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        if (c.prepare)
            c.prepare(path);
        {
            ScopedOrdinaryUser user; // root would read a file of mode 000
            // The ordinary user lasts only for this call, so the checks and clean-up below run
            // with the test's own rights.
            EXPECT_FALSE(ConnectDatabases(db.dataFolder()));
        }
        ASSERT_EQ(reporter->messages.size(), 1);
        const QString text = reporter->messages.first().text;
        // `cleanPath` and native separators make the comparison hold however the folder path was
        // joined.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::cleanPath(path)))) << qPrintable(text);
        EXPECT_TRUE(text.contains(c.reason)) << qPrintable(text);
        EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
        ASSERT_NE(Main_DataModule, nullptr);
        EXPECT_FALSE(Main_DataModule->IsConnected());
        DestroyDataModule();
        // Gives the owner back read and write, which the no-permission case took away.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// `load` on a missing file returns the local defaults and writes them out; each case then
// overwrites that file and checks only the server value read back.
TEST(ConnectionSettingsTest, missingOrWindowsWrittenFilesAreUnderstood)
{
    QTemporaryDir dir;
    const QString path = ConnectionSettings::filePath(dir.path());
    // Missing: the local defaults, and the file is written with them.
    EXPECT_FALSE(ConnectionSettings::load(dir.path()).usesServer());
    EXPECT_TRUE(QFileInfo(path).isFile());

    const struct {
        const char* what;
        QByteArray bytes;
        QString server;
    } cases[] = {
        {"the local files said plainly", "[connection]\nserver=\n", QString()},
        {"byte order mark and CRLF", "\xEF\xBB\xBF[connection]\r\nserver=db.local\r\n\r\n", QStringLiteral("db.local")},
        {"no section header", "server=db.local/3051\n", QStringLiteral("db.local/3051")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        // An empty `server=` gives an empty server, meaning local files; a byte order mark and
        // CRLF line ends are dropped; a `server` line with no section above it is read, port
        // suffix included.
        EXPECT_EQ(ConnectionSettings::load(dir.path()).server, c.server);
    }
}

TEST_F(ConnectDatabasesTest, withAServerTheFilesAreOpenedThroughItWithoutLocalChecks)
{
    TestDatabase db(TestDatabase::Connect::No);
    // With the main file removed and a network mount simulated, either local check would refuse;
    // the expected open failure shows neither runs once a server is set.
    QFile::remove(db.mainFile()); // the files lie on the server, not here
    QFile settings(ConnectionSettings::filePath(db.dbFolder()));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // No server listens on port 9 of the loopback address, so the open fails and the engine's
    // reason follows the message.
    settings.write("[connection]\nserver=127.0.0.1/9\nserver_folder=/srv/telva\n");
    settings.close();
    SimulatedNetworkMount network;
    EXPECT_FALSE(ConnectDatabases(db.dataFolder()));
    // The name shown is server, colon, server folder and file name.
    expectOnlyMessageWithReason(openFailure(QStringLiteral("127.0.0.1/9:/srv/telva/Telva.FDB")));
}

TEST_F(ConnectDatabasesTest, fullDataDiskIsNamedInsteadOfLettingTheEngineDie)
{
    if (TestDatabase::usesServer())
        GTEST_SKIP() << "the free-space check concerns files the program opens itself";
    TestDatabase db(TestDatabase::Connect::No);
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    const qint64 files = QFileInfo(db.mainFile()).size() + QFileInfo(db.referenceFile()).size();
    // The file system is sized from the two files plus a margin, so the copies fit; it is then
    // filled to leave nothing free.
    TinyFilesystem disk(static_cast<int>(files / 1024) + 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    const QString dbFolder = disk.filePath(QStringLiteral("DB"));
    ASSERT_TRUE(QDir().mkpath(dbFolder));
    ASSERT_TRUE(QFile::copy(db.mainFile(), dbFolder + QStringLiteral("/Telva.FDB")));
    ASSERT_TRUE(QFile::copy(db.referenceFile(), dbFolder + QStringLiteral("/Telva_Data.FDB")));
    // A lock folder is made beside the files while there is still room.
    ASSERT_TRUE(QDir().mkpath(dbFolder + QStringLiteral("/lock")));
    disk.fillLeaving(0);

    EXPECT_FALSE(ConnectDatabases(disk.path()));
    ASSERT_EQ(reporter->messages.size(), 1);
    const QString text = reporter->messages.first().text;
    // Compared only up to the path, without the closing exclamation mark, since the text continues
    // with the shortage; that wording is checked on its own line.
    EXPECT_TRUE(text.startsWith(openFailure(dbFolder + QStringLiteral("/Telva.FDB")).chopped(1))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("На диске нет свободного места"))) << qPrintable(text);
    EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
    ASSERT_NE(Main_DataModule, nullptr);
    EXPECT_FALSE(Main_DataModule->IsConnected());

    // The lock folder is checked the same way, even where the database folder has room; one that
    // is not made yet is judged by the folder it would be made in.
    const auto shortage = DataDiskSpace::check({QDir::tempPath(), disk.filePath(QStringLiteral("DB/lock/new"))});
    ASSERT_TRUE(shortage.has_value());
    EXPECT_EQ(shortage->folder, disk.filePath(QStringLiteral("DB/lock/new")));
    EXPECT_LT(shortage->available, DataDiskSpace::MinimumFreeBytes);
    // The temporary folder alone gives no shortage, which shows it was not the cause above.
    EXPECT_FALSE(DataDiskSpace::check({QDir::tempPath()}).has_value());
}

// The disk fills while the program runs (the engine died by SIGBUS on it): every change is
// refused with the start-up message's reason while too little is free, a backup is not started,
// and a finished run is kept in its waiting file.
TEST_F(ConnectDatabasesTest, diskThatFillsAfterTheStartRefusesChangesAndKeepsTheFinishedRun)
{
    if (TestDatabase::usesServer())
        GTEST_SKIP() << "the free-space check concerns files the program opens itself";
    TestDatabase db(TestDatabase::Connect::No);
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    const qint64 files = QFileInfo(db.mainFile()).size() + QFileInfo(db.referenceFile()).size();
    // A larger margin than in the full-disk test, so the start and the two inserts succeed before
    // the disk is filled.
    TinyFilesystem disk(static_cast<int>(files / 1024) + 16 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    const QString dbFolder = disk.filePath(QStringLiteral("DB"));
    ASSERT_TRUE(QDir().mkpath(dbFolder));
    ASSERT_TRUE(QFile::copy(db.mainFile(), dbFolder + QStringLiteral("/Telva.FDB")));
    ASSERT_TRUE(QFile::copy(db.referenceFile(), dbFolder + QStringLiteral("/Telva_Data.FDB")));
    ASSERT_TRUE(ConnectDatabases(disk.path()));
    TMain_DataModule& dm = *Main_DataModule;
    // A database entry and a user are made while there is room; the finished run below needs a
    // real user id.
    const int dbId = dm.UpdateDatabase(TypeActionInsert, NoKey, QStringLiteral("Школа"), QString());
    TUser user;
    user.DB_ID = dbId;
    user.Name = QStringLiteral("Петров Пётр");
    user.User_ID = dm.UpdateUser(TypeActionInsert, user);
    ASSERT_GT(user.User_ID, 0);
    ASSERT_TRUE(reporter->messages.isEmpty());

    // About 2 MB is left, below the 8 MB minimum the messages name, so each change is refused
    // while reads still work.
    disk.fillLeaving(2 * 1024 * 1024);
    const auto expectRefused = [this](const QString& text) {
        EXPECT_TRUE(text.contains(QStringLiteral("на диске нет свободного места: для папки"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("нужно не меньше 8 МБ"))) << qPrintable(text);
    };
    // An edit.
    EXPECT_EQ(dm.UpdateGroup(TypeActionInsert, TGroup{NoKey, QStringLiteral("5А")}), -1);
    ASSERT_EQ(reporter->messages.size(), 1);
    expectRefused(reporter->messages.first().text);
    // A finished run: kept in its waiting file, the reason told.
    reporter->messages.clear();
    TTestData run;
    run.User_ID = user.User_ID;
    run.DateTest = QDateTime(QDate(2026, 12, 15), QTime(16, 30));
    run.Result_RightHand = QStringLiteral("250/260");
    run.Result_LeftHand = QStringLiteral("255/265");
    const QString pendingFolder = FinishedTests::openedPendingFolder();
    // `store` reports through its `outcome`, not the reporter; `Kept` means the run went to the
    // waiting folder instead of the database, and the notice carries the reason.
    const FinishedTests::Outcome outcome = FinishedTests::store(dm, run, user.Name, pendingFolder, 0);
    EXPECT_EQ(outcome.kind, FinishedTests::Outcome::Kind::Kept);
    EXPECT_TRUE(reporter->messages.isEmpty()) << "the store shows nothing itself";
    expectRefused(outcome.notice.text);
    // Reading the waiting folder back shows that exactly this run was kept and nothing of it was
    // lost.
    const PendingTests::Folder waiting = PendingTests::read(pendingFolder);
    ASSERT_EQ(waiting.entries.size(), 1);
    EXPECT_EQ(waiting.entries.first().test, run);
    // A backup.
    QTemporaryDir elsewhere;
    // The target folder lies on another disk with room, yet the backup is refused: the shortage on
    // the data disk decides, and no copy may be left behind.
    const MainBackupOutcome backup = runMainBackup(planOpenedMainBackup(),
                                                   elsewhere.filePath(QStringLiteral("copy.fbk")));
    EXPECT_FALSE(backup.ok);
    expectRefused(backup.message);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("copy.fbk"))));
    // Reading goes on.
    EXPECT_TRUE(dm.RefreshUsers(user.User_ID, dbId, QString()));
}

TEST(ConnectionSettingsTest, editedValuesAreReadAndServerNamesBuilt)
{
    QTemporaryDir dir;
    QFile file(ConnectionSettings::filePath(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Spaces around `=` are trimmed, a line starting with a semicolon is a comment, and a quoted
    // password keeps its semicolon, commas and trailing space.
    file.write("[connection]\n; a comment\nuser_name = TELVA\npassword=\"a;b,c \"\nserver=db.local/3051\n"
               "server_folder=/srv/telva\n");
    file.close();
    const ConnectionSettings settings = ConnectionSettings::load(dir.path());
    EXPECT_EQ(settings.userName, QStringLiteral("TELVA"));
    EXPECT_EQ(settings.password, QStringLiteral("a;b,c "));
    EXPECT_EQ(settings.databaseName(dir.path(), QStringLiteral("Telva.FDB")),
              QStringLiteral("db.local/3051:/srv/telva/Telva.FDB"));

    // A default-made setting has no server, so `databaseName` just appends the file name to the
    // given folder, which already ends in a slash.
    ConnectionSettings embedded;
    EXPECT_EQ(embedded.databaseName(QStringLiteral("/data/DB/"), QStringLiteral("Telva.FDB")),
              QStringLiteral("/data/DB/Telva.FDB"));
}

TEST(LocalDriveTest, networkFileSystemsAreRecognised)
{
    struct Case {
        qint64 magic;
        const char* mount;
        bool network;
    };
    // Each case builds a file-system type by hand and checks only the classification; the three
    // entries sharing one magic show that for them the mount type decides, and only `sshfs` counts
    // as network.
    const Case cases[] = {
        {0xEF53, "ext4", false},
        {0x6969, "nfs4", true},
        {0xFF534D42, "cifs", true},
        {0xFE534D42, "smb3", true},
        {0x65735546, "fuse.sshfs", true},
        {0x65735546, "fuseblk", false},
        {0x65735546, "fuse.gocryptfs", false},
        {0x01021997, "9p", true},
        {0x01021994, "tmpfs", false},
    };
    for (const Case& c : cases) {
        LocalDrive::FileSystemType type;
        type.known = true;
        type.magic = c.magic;
        type.mountType = QString::fromLatin1(c.mount);
        EXPECT_EQ(LocalDrive::isNetwork(type), c.network) << c.mount;
    }
    // The temporary folder is expected to be on a local disk wherever the tests run.
    EXPECT_TRUE(LocalDrive::isLocal(QDir::tempPath()));
}

} // namespace

// The engine's lock files are sparse: a page first touched on a full disk kills the process. After
// the start their space is reserved, without changing what they hold.
TEST(EmbeddedEngineTest, lockFilesAreReservedOnTheDiskUpToTheirSize)
{
    QTemporaryDir lock;
    const QString path = lock.filePath(QStringLiteral("fb_lock_test"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("header");
    // Six bytes are written, then the file is extended to 1 MiB; the extension is a hole, which
    // makes the file sparse.
    ASSERT_TRUE(file.resize(1024 * 1024));
    file.close();
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // `st_blocks` counts 512-byte units; if they already cover the size, the file system allocated
    // everything and the reservation cannot be seen.
    if (before.st_blocks * 512 >= before.st_size)
        GTEST_SKIP() << "this file system keeps no sparse files";

    // Returns the number of files it reserved; the folder holds only this one.
    EXPECT_EQ(reserveEngineFiles(lock.path()), 1);
    struct stat after { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // After the call the allocated space covers the whole size, the size is unchanged and the
    // first bytes still read back as written.
    EXPECT_GE(after.st_blocks * 512, after.st_size);
    EXPECT_EQ(after.st_size, 1024 * 1024);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(6), QByteArray("header"));
}
