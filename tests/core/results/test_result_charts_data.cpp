// What the results window's charts and test list show, worked out without a window.
#include "results/ChartData.h"
#include "results/PictureFolder.h"
#include "results/ResultLabels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Fixture that sets the default locale to Russian for each test and restores the previous one
// afterwards, so the date texts expected below come out the same on any machine.
class RussianLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Builds a record with only id, date and note set; all other fields keep their defaults.
TTestData test(int id, const QDateTime& date, const QString& note = {})
{
    TTestData data;
    data.Test_ID = id;
    data.DateTest = date;
    data.Comments = note;
    return data;
}

} // namespace

using TestListText = RussianLocale;

TEST_F(TestListText, noteShortenedToTwelveCharacters)
{
    const QDateTime date(QDate(2026, 3, 5), QTime(14, 7, 9));
    struct Case {
        QString note, expected;
    };
    // The first note is cut to its first 12 characters ("Повторный те") plus "..."; a note of
    // exactly 12 characters is kept whole; an empty note drops the brackets. The list text shows
    // minutes but no seconds.
    const QList<Case> cases = {
        {QStringLiteral("Повторный тест после отдыха"), QStringLiteral("05.03.2026 14:07 (Повторный те...)")},
        {QStringLiteral("ровно12симв."), QStringLiteral("05.03.2026 14:07 (ровно12симв.)")},
        {QString(), QStringLiteral("05.03.2026 14:07")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testListItemText(test(1, date, c.note)), c.expected) << c.note.toStdString();
}

// Only exactly 00:00:00 drops the time; one second past midnight keeps it, with seconds.
TEST_F(TestListText, dateTimeLabelLeavesOutMidnight)
{
    EXPECT_EQ(testDateTimeLabel(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), QStringLiteral("05.03.2026 14:07:09"));
    EXPECT_EQ(testDateTimeLabel(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), QStringLiteral("05.03.2026"));
    EXPECT_EQ(testDateTimeLabel(QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1))), QStringLiteral("05.03.2026 00:00:01"));
}

TEST(ChartData, histogramBarsAreLabelledByUpperEdge)
{
    THistogramCounts counts{};
    counts[0] = 2;
    counts[18] = 7;
    // One bar per bin, 19 in all, each labelled with its upper edge 140 + 20i, so bin 18 reads
    // 500.
    const QVector<THistogramBar> bars = histogramBars(counts);
    ASSERT_EQ(bars.size(), 19);
    EXPECT_EQ(bars[0].Label, "140");
    EXPECT_EQ(bars[0].Count, 2);
    EXPECT_EQ(bars[1].Label, "160");
    EXPECT_EQ(bars[18].Label, "500");
    EXPECT_EQ(bars[18].Count, 7);
}

TEST(ChartData, allResultBarsKeepOrderSelectionAndRefusals)
{
    QVector<TTestData> tests;
    for (int id = 20; id >= 1; --id) // newest (highest Test_ID) first, as the list holds them
        tests.append(test(id, QDateTime(QDate(2026, 1, id), QTime(10, 0))));
    const auto meanUR = [](const TTestData& t) -> std::optional<double> {
        if (t.Test_ID == 18)
            return std::nullopt; // refused
        if (t.Test_ID == 17)
            return -std::numeric_limits<double>::infinity(); // no finite value
        return t.Test_ID / 10.0;
    };
    // Test 19 is selected. The list runs 20, 19, 18, … so bar i is test 20 − i, and only the first
    // AllResMaxBars (15) tests get bars, ending at test 6.
    const QVector<TTestBar> bars = allResultBars(tests, 19, meanUR);
    ASSERT_EQ(bars.size(), AllResMaxBars);
    EXPECT_EQ(bars[0].Test_ID, 20);
    // The bar's value is meanUR's: 20 / 10 = 2.0.
    EXPECT_DOUBLE_EQ(bars[0].Value, 2.0);
    EXPECT_FALSE(bars[0].Selected);
    EXPECT_TRUE(bars[1].Selected);
    // Both a refused test (nullopt) and one with an infinite mean are marked Refused.
    EXPECT_TRUE(bars[2].Refused);
    EXPECT_TRUE(bars[3].Refused);
    EXPECT_FALSE(bars[4].Refused);
    EXPECT_EQ(bars[14].Test_ID, 6);

    // A selected test beyond the first 15 has no bar: none is blue.
    const QVector<TTestBar> later = allResultBars(tests, 3, meanUR);
    EXPECT_TRUE(std::none_of(later.begin(), later.end(), [](const TTestBar& b) { return b.Selected; }));
}

TEST(PictureFolder, privateFolderRemovedWithItsPictures)
{
    QString path;
    {
        TPictureFolder folder;
        ASSERT_TRUE(folder.isValid());
        path = folder.path();
        EXPECT_TRUE(path.endsWith(QDir::separator()));
        EXPECT_TRUE(path.startsWith(QDir::tempPath()));
        // The folder must exist, be owned by the current user and give access only to its owner
        // (mode 0700).
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());

        TPictureFolder other;
        EXPECT_NE(other.path(), path) << "every window gets a folder of its own";

        for (const QString& name : {LeftHandPictureName, RightHandPictureName, AllResPictureName}) {
            QFile file(path + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Clears the three picture files but leaves the folder itself in place.
        DeleteChartFiles(path);
        EXPECT_TRUE(QDir(path).isEmpty());
        // A file left in the folder when it goes out of scope must not keep the folder from being
        // removed.
        QFile(path + AllResPictureName).open(QIODevice::WriteOnly);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}
