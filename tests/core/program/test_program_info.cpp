// Program facts the windows show and use: the version, the help document and the web site
// address.
#include "program/ProgramInfo.h"
#include "platform/SettingsStore.h"
#include "support/SettingsSandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates an empty file, making its folders first. ASSERT_TRUE inside this void helper ends only
// the helper, not the calling test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ProgramInfoTest, VersionHasFourParts)
{
    EXPECT_EQ(fourPartVersion("2.5.0.94"), "2.5.0.94");
    EXPECT_EQ(fourPartVersion("1.2"), "1.2.0.0");
    EXPECT_EQ(fourPartVersion("1.0.0.0.7"), "1.0.0.0");
    EXPECT_EQ(programVersion(), fourPartVersion(TELVA_VERSION));
    EXPECT_EQ(programVersion().count('.'), 3);
}

// With no copy present the result is empty. The installed copy under share/telva/help is found
// from the sibling bin folder, and a copy beside the program wins once it exists.
TEST(ProgramInfoTest, HelpIsLookedForBesideTheProgramThenInTheInstalledPlace)
{
    QTemporaryDir root;
    const QString bin = root.filePath("bin");
    QDir().mkpath(bin);
    EXPECT_EQ(findHelpFile(bin), QString());

    touch(root.filePath("share/telva/help/telva.html"));
    EXPECT_EQ(findHelpFile(bin), QDir::cleanPath(root.filePath("share/telva/help/telva.html")));

    touch(helpFileBesideProgram(bin));
    EXPECT_EQ(findHelpFile(bin), QDir::cleanPath(helpFileBesideProgram(bin)));
}

TEST(ProgramInfoTest, WebSiteAddressHasNoBuiltInDefault)
{
    SettingsSandbox sandbox;
    // With nothing stored, no address comes back. A stored one is trimmed and is found only under
    // the program name it was stored for.
    EXPECT_EQ(makerWebSiteAddress("Telva"), QString());
    SettingsStore store("Telva");
    store.writeString(WebSiteValueName, "  https://example.org/  ");
    store.sync();
    EXPECT_EQ(makerWebSiteAddress("Telva"), "https://example.org/");
    EXPECT_EQ(makerWebSiteAddress("Other"), QString());
}

} // namespace
