#pragma once

#include "groupwork/ClassGlance.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <variant>

// The class at a glance as a few small tables, one source for the window, the printout and the
// "Итоги" sheet: each writes the same cells in its own way.

// A real number: its unrounded value and how it is shown (decimals; a share 0-1 as per cent).
// NoValue() shows as "—" and leaves a spreadsheet cell empty.
struct TGlanceNumber {
    double Value = NoValue();
    int Decimals = 2;
    bool Percent = false;
};

using TGlanceCell = std::variant<std::monostate, QString, int, TGlanceNumber>;

struct TGlanceTable {
    QString Title;
    QStringList Header;
    QVector<QVector<TGlanceCell>> Rows;
    QString Note; // under the table; empty for none
};

// Testers and tests; each hand's measures across the tests; the stability levels; misses and
// premature presses; then the tests refused, those without a level and the testers without tests
// (tables left out when empty).
QVector<TGlanceTable> classGlanceTables(const TClassGlance& glance);

// The title of the table of the stability levels.
QString levelsTableTitle();

// A number as the summary's documents show it: whole ms or hundredths with the locale's decimal
// sign, a share as per cent with one decimal; "—" for no value.
QString glanceCellText(const TGlanceCell& cell);
