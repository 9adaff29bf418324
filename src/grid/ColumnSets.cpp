#include "grid/ColumnSets.h"

using enum TFieldType;
using enum TColumnAlignment;

const TDataColumn Users_PK_Def{QStringLiteral("USER_ID"), QString(), Integer, false, 0, Center, true};

// Default widths: with the captions on up to two lines every column shows its caption whole in the
// main window's first size (731 pixels wide); the last column takes the rest.
const std::array<TDataColumn, 6> Users_Columns_Def{{
    {QStringLiteral("FIO"), QStringLiteral("Ф.И.О."), String, true, 210, Left, false},
    {QStringLiteral("SEX"), QStringLiteral("Пол"), String, true, 50, Center, true},
    {QStringLiteral("AGE"), QStringLiteral("Возраст"), SmallInt, true, 70, Center, true},
    {QStringLiteral("GROUP_NAME"), QStringLiteral("Группа"), String, true, 100, Left, true},
    {QStringLiteral("Test_count"), QStringLiteral("Количество тестирований"), SmallInt, true, 110, Center, true},
    {QStringLiteral("Last_test"), QStringLiteral("Последнее тестирование"), DateTime, true, 50, Center, true},
}};

const TDataColumn Groups_PK_Def{QStringLiteral("GROUP_ID"), QString(), Integer, false, 0, Center, true};

const std::array<TDataColumn, 1> Groups_Columns_Def{{
    {QStringLiteral("GROUP_NAME"), QStringLiteral("Группа"), String, true, 80, Left, false},
}};
