#pragma once

#include <QVariant>
#include <QVector>

// The data of one grid row: its key and one value per column definition, in definition order.
// A null value is a null QVariant.
struct TRecord {
    QVariant PK_Value;
    QVector<QVariant> Values;
};
