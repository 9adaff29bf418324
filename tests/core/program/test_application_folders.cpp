/*
 * Checks where the application object puts its data folder and ini file. A regular file named
 * portable beside the program makes it portable, with both in the program's folder. Otherwise data
 * goes to a fixed system folder and the ini to a per-user folder that is created. Each test builds
 * the object from a program path inside a temporary folder, with test-mode standard paths and a
 * settings sandbox. Portability is tested anew on each call, while the data folder is fixed when
 * the object is made.
 */
#include "program/SevrinApplication.h"
#include "support/SettingsSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ApplicationFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt's test mode points QStandardPaths at test locations, so the per-user folders created
        // here stay out of the real ones. TearDown turns it off again.
        QStandardPaths::setTestModeEnabled(true);
        // The program file itself is never created; only the path is handed to the object.
        program = programDir.path() + QStringLiteral("/telva");
    }
    void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

    SettingsSandbox sandbox;
    QTemporaryDir programDir;
    QString program;
};

TEST_F(ApplicationFoldersTest, PortableMarkerFilePutsDataAndIniBesideTheProgram)
{
    QFile marker(programDir.path() + QStringLiteral("/portable"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    TSevrinApplication app(program);
    const QString folder = programDir.path() + QStringLiteral("/");
    EXPECT_TRUE(app.IsPortable());
    EXPECT_EQ(app.AppFolder(), folder);
    EXPECT_EQ(app.AppDataFolder(), folder);
    EXPECT_EQ(app.IniFileName(), folder + QStringLiteral("telva2.ini"));
}

TEST_F(ApplicationFoldersTest, PortableFolderDoesNotSwitchTheMode)
{
    ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("portable")));

    TSevrinApplication app(program);
    EXPECT_FALSE(app.IsPortable());
    EXPECT_EQ(app.AppDataFolder(), QStringLiteral("/var/lib/sevrin/telva")) << "no trailing separator";

    const QString ini = app.IniFileName();
    EXPECT_TRUE(ini.endsWith(QStringLiteral("/Sevrin/Telva/telva2.ini"))) << ini.toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(ini).absolutePath()).isDir()) << "both per-user folders are created";
}

TEST_F(ApplicationFoldersTest, PortableIsCheckedOnEveryCallButDataFolderIsFixedAtCreation)
{
    TSevrinApplication app(program);
    EXPECT_FALSE(app.IsPortable());
    QFile marker(programDir.path() + QStringLiteral("/portable"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(app.IsPortable());
    EXPECT_EQ(app.AppDataFolder(), QStringLiteral("/var/lib/sevrin/telva"));
    // Once the marker exists, the ini moves beside the program even though the data folder stays
    // where it was set at creation.
    EXPECT_EQ(app.IniFileName(), programDir.path() + QStringLiteral("/telva2.ini"));
}

TEST_F(ApplicationFoldersTest, ConstructorSetsDefaultsAndSettingsKeyFollowsProgramName)
{
    TSevrinApplication app(programDir.path() + QStringLiteral("/Other.exe"));
    EXPECT_EQ(app.Options->programName(), QStringLiteral("Other"));
    EXPECT_EQ(app.Options->NumStim, 50);
    EXPECT_EQ(app.TypeAuthentication.Category, 0);
    EXPECT_TRUE(app.TypeAuthentication.Password.isEmpty());
    EXPECT_FALSE(app.AdminsPassword->hasPassword());
}

} // namespace
