/*
 * Turns dataset records into grid rows, then formats and ranks their values. VTInitNode copies the
 * dataset's current record into a TRecord and advances the dataset, so a loop calls it once per
 * record after moving to the first. cellText formats one value, VTGetText picks the value under a
 * header column, and VTCompareNodes ranks two rows by one column.
 */
#include "grid/GridNodes.h"

#include "data/Dataset.h"
#include "platform/RussianCollation.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

bool isDateTimeValue(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

QDateTime toDateTime(const QVariant& value)
{
    // A bare date becomes the start of that day, so against a date-time on the same day it ranks
    // at or before it.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value.toDateTime();
}

bool isIntegerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

bool isFloatValue(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Uses only operator<, so it works for any ordered type; for two doubles where neither is less
// than the other, as with NaN, it gives 0.
template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The user's time format without a time-zone part.
QString timeFormat(const QLocale& locale)
{
    // Removes each run of t letters and the blanks around it, e.g. "HH:mm:ss t" becomes
    // "HH:mm:ss"; the pattern is static, so it is compiled once.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return format.trimmed();
}

} // namespace

bool VTInitNode(TDataset& Dataset, const TVTDBColumns& Columns, const QVariant& Key, TRecord& Node,
                const TDataColumn& KeyColumn)
{
    Node.Values.resize(Columns.Count());
    for (int i = 0; i < Columns.Count(); ++i) {
        const TDataColumn& column = Columns.FColumns.at(i);
        QVariant value = Dataset.FieldByName(column.FieldName);
        // A Date column drops any time part, so two rows of the same day compare equal in
        // VTCompareNodes.
        if (column.FieldType == TFieldType::Date && !value.isNull())
            value = toDateTime(value).date();
        Node.Values[i] = value;
    }
    Node.PK_Value = Dataset.FieldByName(KeyColumn.FieldName);
    // A null key never matches, even when Key is null as well.
    const bool isSought = !Node.PK_Value.isNull() && Node.PK_Value == Key;
    // Advancing here lets the caller's loop walk the records; at the end the dataset stays where
    // it is.
    if (!Dataset.Eof())
        Dataset.Next();
    return isSought;
}

QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::QDate: return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return locale.toString(dateTime.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(dateTime.time(), timeFormat(locale));
    }
    default: return value.toString();
    }
}

QString VTGetText(const TRecord& Node, int Column)
{
    // Column 0 is the indicator column and has no text; a column past the values also gives empty
    // text.
    if (Column <= 0 || Column > Node.Values.size())
        return QString();
    return cellText(Node.Values.at(Column - 1));
}

int VTCompareNodes(const TVTDBColumns& Columns, const TRecord& Node1, const TRecord& Node2, int Column)
{
    if (Column <= 0 || Column > Columns.Count() || Column > Node1.Values.size() || Column > Node2.Values.size())
        return 0;
    const QVariant& a = Node1.Values.at(Column - 1);
    const QVariant& b = Node2.Values.at(Column - 1);
    if (a.isNull() && b.isNull())
        return 0;
    if (a.isNull())
        return -1;
    if (b.isNull())
        return 1;
    if (isDateTimeValue(a)) {
        // Both carry milliseconds, so values less than 1 ms apart are the same value. The
        // dataset delivers local times: they compare by date, then time of day, without a
        // costly time-zone conversion per comparison.
        const QDateTime x = toDateTime(a);
        const QDateTime y = toDateTime(b);
        if (x.date() != y.date())
            return x.date() < y.date() ? -1 : 1;
        return threeWay(x.time().msecsSinceStartOfDay(), y.time().msecsSinceStartOfDay());
    }
    // Every integer width compares by value: the tests count arrives as a 64-bit number, and
    // compared as text it would put 10 before 9.
    if (isIntegerValue(a) && isIntegerValue(b)) {
        // An unsigned 64-bit value can exceed what toLongLong holds, so when either side has that
        // type both compare as unsigned.
        if (a.typeId() == QMetaType::ULongLong || b.typeId() == QMetaType::ULongLong)
            return threeWay(a.toULongLong(), b.toULongLong());
        return threeWay(a.toLongLong(), b.toLongLong());
    }
    // Mixed integer and floating values meet as doubles, e.g. 3 against 2.5 gives 1.
    if ((isIntegerValue(a) || isFloatValue(a)) && (isIntegerValue(b) || isFloatValue(b)))
        return threeWay(a.toDouble(), b.toDouble());
    // Strings, and any pairing not caught above, compare by their text forms.
    return compareNames(a.toString(), b.toString());
}

void VTAddHeaderPopupItem(int Column, const TVTDBColumns& Columns, TAddPopupItemKind& Kind)
{
    if (Column <= 0) {
        Kind = TAddPopupItemKind::Hidden;
        return;
    }
    TDataColumn definition;
    // For a column past the definitions, definition stays default-constructed and the test below
    // is skipped, so Kind keeps the caller's value.
    Columns.GetColumn(Column - 1, definition);
    // Kind is only ever narrowed to Hidden here; any other kind passes through unchanged.
    if (Column <= Columns.Count() && !definition.IsCanHide)
        Kind = TAddPopupItemKind::Hidden;
}
