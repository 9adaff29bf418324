#pragma once

#include <QString>
#include <cstdint>

// The kind of a dataset field as far as the grids care: only the date kind changes behaviour
// (its values are cut to the date when a row is bound).
enum class TFieldType { String, SmallInt, Integer, Date, DateTime };

enum class TColumnAlignment { Left, Right, Center };

// One column definition of a data-bound grid: which dataset field it shows and how.
struct TDataColumn {
    QString FieldName;
    QString Caption;
    TFieldType FieldType = TFieldType::String;
    bool IsVisible = true;
    int32_t Width = 0;
    TColumnAlignment Alignment = TColumnAlignment::Left;
    bool IsCanHide = true;

    friend bool operator==(const TDataColumn&, const TDataColumn&) = default;
};
