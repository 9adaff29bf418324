// The order of names as a Russian reader looks them up, and when two names count as the same.
// The expected orders are written out by hand from the Russian alphabet (Ё counted as Е), not
// taken from the program.
#include "platform/RussianCollation.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

QStringList sortedWithCompare(QStringList names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
    return names;
}

QStringList sortedWithKeys(const QStringList& names)
{
    std::vector<QCollatorSortKey> keys;
    for (const QString& name : names)
        keys.push_back(nameSortKey(name));
    std::vector<int> order(names.size());
    for (int i = 0; i < names.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    QStringList sorted;
    for (int i : order)
        sorted.append(names.at(i));
    return sorted;
}

TEST(RussianCollationTest, NamesSortAsARussianReaderLooksThemUp)
{
    struct Case {
        const char* what;
        QStringList given;
        QStringList expected;
    };
    const Case cases[] = {
        {"Ё with Е, never before А; case ignored",
         {"Ёлкин", "Елисеев", "Андреев", "ёжиков", "Яковлев", "Ежов", "Еремеев", "борисов"},
         {"Андреев", "борисов", "ёжиков", "Ежов", "Елисеев", "Ёлкин", "Еремеев", "Яковлев"}},
        {"a name that differs only in Ё/Е stands next to it, Е first",
         {"Ёлкин Пётр", "Елкин Пётр", "Елкина Анна"},
         {"Елкин Пётр", "Ёлкин Пётр", "Елкина Анна"}},
        {"the shorter name first; names and initials",
         {"Иванова А.", "Иванов И.", "Иванов", "иванова анна"},
         {"Иванов", "Иванов И.", "Иванова А.", "иванова анна"}},
        {"group names with numbers by value",
         {"10А", "5Б", "11", "5А", "1 класс"},
         {"1 класс", "5А", "5Б", "10А", "11"}},
        {"Latin names after Cyrillic ones, as in a Russian list",
         {"Smith", "Андреев", "Ёлкин"},
         {"Андреев", "Ёлкин", "Smith"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortedWithCompare(c.given), c.expected) << c.what;
        EXPECT_EQ(sortedWithKeys(c.given), c.expected) << c.what << " (sort keys)";
    }
    // Letter case alone makes no difference; Ё and Е do, so that a sort keeps one order.
    EXPECT_EQ(compareNames("иванов", "ИВАНОВ"), 0);
    EXPECT_LT(compareNames("Елкин", "Ёлкин"), 0);
    EXPECT_EQ(nameSortKey("иванов").compare(nameSortKey("Иванов")), 0);
}

TEST(RussianCollationTest, SameNameSetsBlanksCaseAndYoAside)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Белова Алёна Игоревна", "Белова Алена Игоревна", true},
        {"  белова   АЛЁНА\tигоревна ", "Белова Алена Игоревна", true},
        {"Белова Але\u0308на Игоревна", "белова алена игоревна", true}, // ё as е and a combining diaeresis
        {"Белова Алина Игоревна", "Белова Алена Игоревна", false},
        {"Белова Алена", "Белова Алена Игоревна", false},
        {"БеловаАлена Игоревна", "Белова Алена Игоревна", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameNameKey(QString::fromUtf8(c.a)) == sameNameKey(QString::fromUtf8(c.b)), c.same)
            << c.a << " / " << c.b;
}

} // namespace
