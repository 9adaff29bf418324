#pragma once

#include <QCollator>
#include <QString>

// Names and captions in the order a Russian reader looks them up: by the Russian alphabet with Ё
// beside Е (never before А, as a comparison of character codes puts it), small and capital
// letters together, and numbers inside a text by value ("5А" before "10А"). Every list and sort
// of testers' names, group names and logical databases goes through here, so they all agree.

// A collator set up for that order. Each thread gets its own (a collator is not shared between
// threads); copying one is cheap.
const QCollator& russianCollator();

// Negative, 0 or positive, as the collator orders a and b. Texts that differ only in letter case
// are equal (a stable sort keeps their order); Е comes before Ё where the texts differ in nothing
// else (Елкин, then Ёлкин).
int compareNames(const QString& a, const QString& b);

// A sort key of the text: comparing keys gives the order of compareNames, much faster when one
// text takes part in many comparisons (sorting a long list).
QCollatorSortKey nameSortKey(const QString& text);

// The form in which two testers' names count as the same name: blanks trimmed and collapsed,
// letter case ignored, Ё as Е ("Белова  Алена" and "белова Алёна").
QString sameNameKey(const QString& name);
