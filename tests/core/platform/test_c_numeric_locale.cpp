// The C library's number formatting under a Russian process locale: the scope used around C
// code that prints numbers gives a dot on this thread and leaves the rest as it was.
#include "platform/CNumericLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

std::string printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.16G", value);
    return text;
}

// Sets the whole process locale for the test's lifetime; the one before comes back after.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name)
        : m_before(std::setlocale(LC_ALL, nullptr))
    {
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    bool set() const { return m_set; }

private:
    std::string m_before;
    bool m_set = false;
};

} // namespace

TEST(CNumericLocale, ScopeAndRestoreGiveADotUnderARussianLocale)
{
    const ProcessLocale russian("ru_RU.UTF-8");
    if (!russian.set())
        GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated (scripts/install-deps.sh test does it)";
    // The fault itself: the C library follows LC_NUMERIC.
    ASSERT_EQ(printed(305.2), "305,2");
    EXPECT_FALSE(cNumericFormattingHolds());
    {
        const CNumericScope numeric;
        EXPECT_TRUE(numeric.holds());
        EXPECT_EQ(printed(305.2), "305.2");
        EXPECT_EQ(printed(46371.69798083333), "46371.69798083333");
        {
            const CNumericScope nested;
            EXPECT_EQ(printed(2.22), "2.22");
        }
        EXPECT_EQ(printed(2.22), "2.22");
    }
    // Left as it was: the rest of the program is not touched by a scope.
    EXPECT_EQ(printed(305.2), "305,2");

    restoreCNumericLocale();
    EXPECT_TRUE(cNumericFormattingHolds());
    EXPECT_EQ(printed(0.27), "0.27");
    // Only the numbers: character classes and messages stay the user's.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)).rfind("ru_RU", 0), 0u);
}
