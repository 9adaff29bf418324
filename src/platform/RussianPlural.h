#pragma once

#include <QString>

// Russian agreement of a noun with the number before it: 1 стимул, 3 стимула, 5 стимулов,
// 21 стимул, 11 стимулов, 112 стимулов. Every count followed by a noun in a window, a document
// or a message goes through here, so the forms are chosen by one rule.

// The three forms a noun takes after a number: after 1 (21, 101...), after 2–4 (22–24...), after
// 0 and 5–20 (25–30, 111–114...). Texts are UTF-8.
struct RussianNoun {
    const char* one;
    const char* few;
    const char* many;
};

enum class RussianPluralForm { One, Few, Many };

// The form for the count (the sign is ignored).
RussianPluralForm russianPluralForm(qint64 count);

// The noun in the form the count asks for, without the number: "стимула" for 3.
QString pluralWord(qint64 count, const RussianNoun& noun);
// The number, a space and the noun in agreement: "3 стимула".
QString countWithNoun(qint64 count, const RussianNoun& noun);

// The nouns the program counts.
namespace Nouns {
inline constexpr RussianNoun stimulus{"стимул", "стимула", "стимулов"};
inline constexpr RussianNoun tester{"тестируемый", "тестируемых", "тестируемых"};
inline constexpr RussianNoun testing{"тестирование", "тестирования", "тестирований"};
inline constexpr RussianNoun test{"тест", "теста", "тестов"};
inline constexpr RussianNoun answer{"ответ", "ответа", "ответов"};
inline constexpr RussianNoun group{"группа", "группы", "групп"};
inline constexpr RussianNoun row{"строка", "строки", "строк"};
inline constexpr RussianNoun file{"файл", "файла", "файлов"};
inline constexpr RussianNoun conclusion{"заключение", "заключения", "заключений"};
inline constexpr RussianNoun database{"база данных", "базы данных", "баз данных"};
inline constexpr RussianNoun pair{"пара", "пары", "пар"};
inline constexpr RussianNoun press{"нажатие", "нажатия", "нажатий"};
inline constexpr RussianNoun miss{"пропуск", "пропуска", "пропусков"};
inline constexpr RussianNoun character{"символ", "символа", "символов"};
} // namespace Nouns
