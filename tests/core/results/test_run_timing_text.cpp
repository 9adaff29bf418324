// What the results window and the detailed conclusion say of how a run was timed and of answers
// too fast to be answers to the square.
#include "results/RunTimingText.h"

#include "data/OnsetMethods.h"

#include <gtest/gtest.h>

namespace {

// One case: the right and left reaction strings, the expected number of answers under 100 ms over
// both hands, and the expected text, which is empty when there are none.
struct FastCase {
    const char* right;
    const char* left;
    int count;
    const char* text;
};

// clang-format off
const FastCase FastCases[] = {
    {"250/300", "260/310", 0, ""},
    {"99/100/250", "260", 1, "1 ответ быстрее 100 мс: вероятно, нажатие до появления квадрата"},
    {"0/12/250", "67/97/300", 4, "4 ответа быстрее 100 мс: вероятно, нажатие до появления квадрата"},
    {"1/2/3/4/5", "6/7/8/9/10/11", 11, "11 ответов быстрее 100 мс: вероятно, нажатие до появления квадрата"},
    {"1/2/3/4/5/6/7/8/9/10/11", "12/13/14/15/16/17/18/19/20/21", 21, "21 ответ быстрее 100 мс: вероятно, нажатие до появления квадрата"},
    {"", "", 0, ""},
};
// clang-format on

} // namespace

TEST(RunTimingText, AnswersFasterThan100MsAreCountedAndNamed)
{
    // Only answers strictly below 100 ms count, so "99/100/250" counts just 99. The noun follows
    // Russian plural forms: 1 and 21 take "ответ", 4 takes "ответа", 11 takes "ответов".
    for (const FastCase& c : FastCases) {
        SCOPED_TRACE(c.right);
        TTestData test;
        test.Result_RightHand = QString::fromLatin1(c.right);
        test.Result_LeftHand = QString::fromLatin1(c.left);
        EXPECT_EQ(fastAnswers(test), c.count);
        EXPECT_EQ(fastAnswersText(test), QString::fromUtf8(c.text));
        // With only the reaction strings set, the timing lines are exactly the fast-answer text.
        EXPECT_EQ(runTimingLines(test), QString::fromUtf8(c.text));
        // The stored answers stay as they are.
        EXPECT_EQ(test.Result_RightHand, QString::fromLatin1(c.right));
    }
}

TEST(RunTimingText, OnsetMethodOfTheRun)
{
    TTestData test;
    test.OnsetMethod = OnsetFromFrames;
    // A frame interval of 16667 µs is shown as 60 Hz.
    test.FrameIntervalUs = 16667;
    EXPECT_EQ(onsetTimingText(test), QStringLiteral("Время предъявления стимулов: по кадру экрана (60 Гц)"));
    test.OnsetMethod = OnsetMixed;
    EXPECT_EQ(
        onsetTimingText(test),
        QStringLiteral("Время предъявления стимулов: часть стимулов по кадру экрана, часть по программному таймеру"));
    test.OnsetMethod = OnsetFromRoundTrip;
    EXPECT_EQ(onsetTimingText(test), QStringLiteral("Время предъявления стимулов: по программному таймеру"));
    // With no onset method recorded there is nothing to say.
    test.OnsetMethod.clear();
    EXPECT_EQ(onsetTimingText(test), QString());
}

// A run whose squares were not all timed by the frames, or some shown again, says how many of each.
TEST(RunTimingText, SquaresTimedEachWayAndShownAgainAreCounted)
{
    // A record whose squares all carry "F", or no mark at all, gives no text. One "F" and one "T"
    // count one square by frame and one by timer. Taken-back entries are totalled and grouped by
    // kind, here one "no_report" and two "overstayed".
    struct Case {
        const char* record;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {R"({"v":1,"squares":[[0,null,300,310,"F"],[1000,1000,250,260,"F"]],"premature":[]})", ""},
        {R"({"v":1,"squares":[[0,null,300,310],[1000,1000,250,260]],"premature":[]})", ""},
        {R"({"v":1,"squares":[[0,null,300,310,"F"],[1000,1000,250,260,"T"]],"premature":[]})",
         "Стимулов по кадру экрана: 1, по программному таймеру: 1"},
        {R"({"v":1,"squares":[[0,null,300,310,"F"],[1000,1000,250,260,"F"]],"premature":[],"taken_back":[["no_report",2],["overstayed",2],["overstayed",3]]})",
         "Стимулов по кадру экрана: 2, по программному таймеру: 0; показаны повторно: 3 (кадр не подтверждён экраном: 1; программа была задержана: 2)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        TTestData test;
        // The strings match the squares' values in each record (300 and 250 right, 310 and 260
        // left), so the record fits these answers.
        test.Result_RightHand = QStringLiteral("300/250");
        test.Result_LeftHand = QStringLiteral("310/260");
        test.RunRecordText = QString::fromLatin1(c.record);
        EXPECT_EQ(squareTimingText(test), QString::fromUtf8(c.text));
    }
}
