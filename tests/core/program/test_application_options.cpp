/*
 * Tests the program's options against the settings store. It covers defaults on first start,
 * stored values replacing only their own defaults, a full write-read round trip, trimming of the
 * two head texts, one key per program name, and a table of bad stored values each brought back
 * into range. Each test runs inside a settings sandbox, so every TApplicationOptions starts from
 * an empty store unless the test first writes raw values through SettingsStore.
 */
#include "program/ApplicationOptions.h"
#include "platform/SettingsStore.h"
#include "support/SettingsSandbox.h"

#include <QFileInfo>
#include <QSettings>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The program name selects the settings key; a different name gives a different store file.
const QString Program = QStringLiteral("Telva");

// Builds the bytes TimeStim is expected to be stored as: the double's 64 bits copied unchanged and
// laid out little-endian whatever the host byte order.
QByteArray doubleBytes(double value)
{
    quint64 bits;
    // memcpy rather than a pointer cast keeps the bit copy well-defined in C++.
    std::memcpy(&bits, &value, 8);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

class ApplicationOptionsTest : public ::testing::Test {
protected:
    SettingsSandbox sandbox;
};

TEST_F(ApplicationOptionsTest, FirstStartGivesDefaultsAndCreatesAnEmptyKey)
{
    TApplicationOptions options(Program);
    options.Read();

    EXPECT_EQ(options.FirstLineColor, 0xFF000018u);
    EXPECT_EQ(options.SecondLineColor, 0x00FFFFFFu);
    EXPECT_EQ(options.NumStim, 50);
    EXPECT_EQ(options.BeginInterval, 3);
    EXPECT_EQ(options.EndInterval, 5);
    EXPECT_EQ(options.LeftKey, QStringLiteral("Q"));
    EXPECT_EQ(options.RigthKey, QStringLiteral("P"));
    EXPECT_EQ(options.TimeStim, 1.0);
    EXPECT_FALSE(options.IsShowDetailResult);
    EXPECT_EQ(options.PracticeStim, 0) << "no practice series unless one is set";
    EXPECT_EQ(options.MinPairs, 10) << "a conclusion from at least ten answered pairs";
    EXPECT_TRUE(options.Institution.isEmpty());
    EXPECT_TRUE(options.Psychologist.isEmpty());
    EXPECT_TRUE(options.IsPrintComments);

    // Reading alone creates the store file but writes no value, so defaults are never fixed on
    // disk by a first start.
    SettingsStore store(Program);
    EXPECT_TRUE(QFileInfo::exists(store.fileName())) << "reading creates the key";
    EXPECT_TRUE(store.valueNames().isEmpty()) << "reading writes no value";
}

// Only three values are stored raw; every other option must keep its default, so a partial store
// leaves the rest untouched.
TEST_F(ApplicationOptionsTest, OnlyStoredValuesReplaceDefaults)
{
    {
        SettingsStore store(Program);
        store.writeDword(QStringLiteral("NumStim"), 70);
        store.writeString(QStringLiteral("RigthKey"), QStringLiteral("L"));
        store.writeDword(QStringLiteral("IsShowDetailResult"), 7); // any non-zero is true
    }
    TApplicationOptions options(Program);
    options.Read();
    EXPECT_EQ(options.NumStim, 70);
    EXPECT_EQ(options.RigthKey, QStringLiteral("L"));
    EXPECT_TRUE(options.IsShowDetailResult);
    EXPECT_EQ(options.LeftKey, QStringLiteral("Q"));
    EXPECT_EQ(options.BeginInterval, 3);
    EXPECT_EQ(options.EndInterval, 5);
    EXPECT_EQ(options.TimeStim, 1.0);
}

TEST_F(ApplicationOptionsTest, WriteThenReadKeepsEveryValueAndTimeStimBitForBit)
{
    TApplicationOptions written(Program);
    // Top bytes of 00 here and FF on the second colour both read back unchanged. The hostile table
    // shows that a top byte of 0x12 falls back to the default instead.
    written.FirstLineColor = 0x00123456;
    written.SecondLineColor = 0xFF00000F;
    written.NumStim = 33;
    written.BeginInterval = 2;
    written.EndInterval = 9;
    written.LeftKey = QStringLiteral("A");
    written.RigthKey = QStringLiteral("Z");
    written.TimeStim = 0.7000000000000001; // not 0.7: every bit must survive
    written.IsShowDetailResult = true;
    written.PracticeStim = 10;
    written.MinPairs = 37;
    written.Institution = QStringLiteral("МБОУ «Школа № 5» г. Твери");
    written.Psychologist = QStringLiteral("Петрова А. В.");
    written.IsPrintComments = false;
    ASSERT_TRUE(written.Write());

    SettingsStore store(Program);
    // TimeStim must be stored as a binary value of exactly the 8 bytes doubleBytes builds, not as
    // text.
    const auto raw = store.readBinary(QStringLiteral("TimeStim"));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, doubleBytes(0.7000000000000001)) << "8 bytes, little-endian IEEE double";

    TApplicationOptions read(Program);
    read.Read();
    EXPECT_EQ(read.FirstLineColor, written.FirstLineColor);
    EXPECT_EQ(read.SecondLineColor, written.SecondLineColor);
    EXPECT_EQ(read.NumStim, 33);
    EXPECT_EQ(read.BeginInterval, 2);
    EXPECT_EQ(read.EndInterval, 9);
    EXPECT_EQ(read.LeftKey, QStringLiteral("A"));
    EXPECT_EQ(read.RigthKey, QStringLiteral("Z"));
    // memcmp compares bit patterns, so a value off by one unit in the last place, such as 0.7 in
    // place of 0.7000000000000001, fails here.
    EXPECT_EQ(std::memcmp(&read.TimeStim, &written.TimeStim, sizeof(double)), 0);
    EXPECT_TRUE(read.IsShowDetailResult);
    EXPECT_EQ(read.PracticeStim, 10);
    EXPECT_EQ(read.MinPairs, 37);
    EXPECT_EQ(read.Institution, written.Institution);
    EXPECT_EQ(read.Psychologist, written.Psychologist);
    EXPECT_FALSE(read.IsPrintComments);
}

// Head texts lose leading and trailing white space, and runs of white space, including the line
// break, become one space. The result is cut to MaxHeadTextLength; the 300 extra letters make sure
// the cut happens.
TEST_F(ApplicationOptionsTest, HeadTextsAreReadAsOneLineOfSaneLength)
{
    {
        SettingsStore store(Program);
        store.writeString(QStringLiteral("Institution"), QStringLiteral("  Центр\nпомощи  ") + QString(300, u'я'));
        store.writeString(QStringLiteral("Psychologist"), QStringLiteral("\tИванова  И. И. "));
        // A stored 0 reads as false against the default of true.
        store.writeDword(QStringLiteral("IsPrintComments"), 0);
    }
    TApplicationOptions options(Program);
    options.Read();
    EXPECT_TRUE(options.Institution.startsWith(QStringLiteral("Центр помощи яяя")));
    EXPECT_EQ(options.Institution.size(), TApplicationOptions::MaxHeadTextLength);
    EXPECT_EQ(options.Psychologist, QStringLiteral("Иванова И. И."));
    EXPECT_FALSE(options.IsPrintComments);
}

// Options written under one program name stay invisible to another: Telva2 reads the default 50
// although Telva stored 99.
TEST_F(ApplicationOptionsTest, AnotherProgramNameUsesAnotherKey)
{
    TApplicationOptions telva(Program);
    telva.NumStim = 99;
    ASSERT_TRUE(telva.Write());

    TApplicationOptions other(QStringLiteral("Telva2"));
    other.Read();
    EXPECT_EQ(other.NumStim, 50);
    EXPECT_NE(SettingsStore(Program).fileName(), SettingsStore(QStringLiteral("Telva2")).fileName());
}

// Stored values are outside input: each row stores hostile values and states what the test
// run gets instead.
struct HostileCase {
    // Passed to SCOPED_TRACE, so a failing check names its row.
    const char* name;
    std::function<void(SettingsStore&)> store;
    std::function<void(const TApplicationOptions&)> check;
};

TEST_F(ApplicationOptionsTest, HostileStoredValuesNeverReachTheTestRun)
{
    // NumStim is clamped to 1..100 and a stored uint32(-5) gives 1. MinPairs, however, turns
    // uint32(-1) into 100, its upper limit. Text where a number belongs, a TimeStim that is not 8
    // bytes, or a NaN falls back to the default, while a zero TimeStim is raised to 0.1.
    // Lower-case keys are upper-cased, and a key of two letters or a Cyrillic letter falls back to
    // its default.
    const QList<HostileCase> cases = {
        {"zero stimuli", [](SettingsStore& s) { s.writeDword("NumStim", 0); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.NumStim, 1); }},
        {"negative stimuli", [](SettingsStore& s) { s.writeDword("NumStim", uint32_t(-5)); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.NumStim, 1); }},
        {"too many stimuli", [](SettingsStore& s) { s.writeDword("NumStim", 5000); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.NumStim, 100); }},
        {"stimuli as text", [](SettingsStore& s) { s.writeString("NumStim", "many"); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.NumStim, 50); }},
        {"zero interval",
         [](SettingsStore& s) {
             s.writeDword("BeginInterval", 0);
             s.writeDword("EndInterval", 0);
         },
         [](const TApplicationOptions& o) {
             EXPECT_EQ(o.BeginInterval, 1);
             EXPECT_EQ(o.EndInterval, 1);
         }},
        {"begin above end",
         [](SettingsStore& s) {
             // With begin 4 above end 2, the end is raised to 4 and begin stays.
             s.writeDword("BeginInterval", 4);
             s.writeDword("EndInterval", 2);
         },
         [](const TApplicationOptions& o) {
             EXPECT_EQ(o.BeginInterval, 4);
             EXPECT_EQ(o.EndInterval, 4);
         }},
        {"short run kept",
         [](SettingsStore& s) {
             // Three stimuli with the shortest intervals are kept as stored; only TimeStim ends
             // below its default of 1.0.
             s.writeDword("NumStim", 3);
             s.writeDword("BeginInterval", 1);
             s.writeDword("EndInterval", 1);
         },
         [](const TApplicationOptions& o) {
             EXPECT_EQ(o.NumStim, 3);
             EXPECT_EQ(o.BeginInterval, 1);
             EXPECT_EQ(o.EndInterval, 1);
             EXPECT_LT(o.TimeStim, 1.0);
         }},
        {"lower-case key", [](SettingsStore& s) { s.writeString("LeftKey", "q"); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.LeftKey, "Q"); }},
        {"two letters", [](SettingsStore& s) { s.writeString("RigthKey", "PP"); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.RigthKey, "P"); }},
        {"Cyrillic key", [](SettingsStore& s) { s.writeString("RigthKey", QStringLiteral("Й")); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.RigthKey, "P"); }},
        {"equal keys",
         [](SettingsStore& s) {
             // Equal keys reset both keys to Q and P, not only one of them.
             s.writeString("LeftKey", "K");
             s.writeString("RigthKey", "K");
         },
         [](const TApplicationOptions& o) {
             EXPECT_EQ(o.LeftKey, "Q");
             EXPECT_EQ(o.RigthKey, "P");
         }},
        {"time of 4 bytes", [](SettingsStore& s) { s.writeBinary("TimeStim", QByteArray(4, '\1')); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.TimeStim, 1.0); }},
        {"time as text", [](SettingsStore& s) { s.writeString("TimeStim", "0.5"); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.TimeStim, 1.0); }},
        {"time not a number", [](SettingsStore& s) { s.writeBinary("TimeStim", doubleBytes(std::nan(""))); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.TimeStim, 1.0); }},
        {"time of zero", [](SettingsStore& s) { s.writeBinary("TimeStim", doubleBytes(0.0)); },
         [](const TApplicationOptions& o) { EXPECT_DOUBLE_EQ(o.TimeStim, 0.1); }},
        {"negative practice", [](SettingsStore& s) { s.writeDword("PracticeStim", uint32_t(-1)); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.PracticeStim, 0); }},
        {"too much practice", [](SettingsStore& s) { s.writeDword("PracticeStim", 500); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.PracticeStim, 10); }},
        {"a conclusion from one pair", [](SettingsStore& s) { s.writeDword("MinPairsForConclusion", 1); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.MinPairs, 2); }},
        {"negative minimum", [](SettingsStore& s) { s.writeDword("MinPairsForConclusion", uint32_t(-1)); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.MinPairs, 100); }},
        {"minimum over a hundred", [](SettingsStore& s) { s.writeDword("MinPairsForConclusion", 500); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.MinPairs, 100); }},
        {"colour with junk top byte", [](SettingsStore& s) { s.writeDword("FirstGridRowColor", 0x12345678); },
         [](const TApplicationOptions& o) { EXPECT_EQ(o.FirstLineColor, 0xFF000018u); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsSandbox own; // a fresh store per case
        {
            // The block ends the store's life before the options read the same key.
            SettingsStore store(Program);
            c.store(store);
        }
        TApplicationOptions options(Program);
        options.Read();
        c.check(options);
    }
}

} // namespace
