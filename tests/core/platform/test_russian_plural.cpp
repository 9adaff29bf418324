// Russian number agreement, checked against the forms a Russian grammar gives for each count.
#include "platform/RussianPlural.h"

#include <gtest/gtest.h>

#include <limits>

// The counts cover endings in 1, endings in 2–4 and all others. The teens (11–14, 111, 112, 1011)
// take the many form whatever their last digit, and negatives follow their magnitude: -1 is
// singular and -13 is many.
TEST(RussianPlural, CountsTakeTheFormsOfRussianGrammar)
{
    struct Case {
        qint64 count;
        const char* stimulus;
        // The adjectival noun uses one form for both 2–4 and 5+, so for it only the singular
        // stands apart.
        const char* tester;
        const char* testing;
    };
    // clang-format off
    const Case cases[] = {
        {0,    "0 стимулов",    "0 тестируемых",    "0 тестирований"},
        {1,    "1 стимул",      "1 тестируемый",    "1 тестирование"},
        {2,    "2 стимула",     "2 тестируемых",    "2 тестирования"},
        {3,    "3 стимула",     "3 тестируемых",    "3 тестирования"},
        {4,    "4 стимула",     "4 тестируемых",    "4 тестирования"},
        {5,    "5 стимулов",    "5 тестируемых",    "5 тестирований"},
        {11,   "11 стимулов",   "11 тестируемых",   "11 тестирований"},
        {12,   "12 стимулов",   "12 тестируемых",   "12 тестирований"},
        {14,   "14 стимулов",   "14 тестируемых",   "14 тестирований"},
        {20,   "20 стимулов",   "20 тестируемых",   "20 тестирований"},
        {21,   "21 стимул",     "21 тестируемый",   "21 тестирование"},
        {22,   "22 стимула",    "22 тестируемых",   "22 тестирования"},
        {25,   "25 стимулов",   "25 тестируемых",   "25 тестирований"},
        {100,  "100 стимулов",  "100 тестируемых",  "100 тестирований"},
        {101,  "101 стимул",    "101 тестируемый",  "101 тестирование"},
        {111,  "111 стимулов",  "111 тестируемых",  "111 тестирований"},
        {112,  "112 стимулов",  "112 тестируемых",  "112 тестирований"},
        {122,  "122 стимула",   "122 тестируемых",  "122 тестирования"},
        {1011, "1011 стимулов", "1011 тестируемых", "1011 тестирований"},
        {-1,   "-1 стимул",     "-1 тестируемый",   "-1 тестирование"},
        {-13,  "-13 стимулов",  "-13 тестируемых",  "-13 тестирований"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Adds the count to every failure reported in this iteration.
        SCOPED_TRACE(c.count);
        EXPECT_EQ(countWithNoun(c.count, Nouns::stimulus), QString::fromUtf8(c.stimulus));
        EXPECT_EQ(countWithNoun(c.count, Nouns::tester), QString::fromUtf8(c.tester));
        EXPECT_EQ(countWithNoun(c.count, Nouns::testing), QString::fromUtf8(c.testing));
    }
    // The extremes of the count's type keep the rule (no overflow when the sign is dropped).
    EXPECT_EQ(russianPluralForm(std::numeric_limits<qint64>::min()), RussianPluralForm::Many); // ...808
    // The maximum ends in 07 and so takes Many as well.
    EXPECT_EQ(russianPluralForm(std::numeric_limits<qint64>::max()), RussianPluralForm::Many); // ...807
    // pluralWord gives the noun without the count. For this two-word noun and a count of 3, only
    // the first word changes form.
    EXPECT_EQ(pluralWord(3, Nouns::database), QStringLiteral("базы данных"));
}
