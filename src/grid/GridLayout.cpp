/*
 * Saves and restores a grid's sort state and, per header column, its width, position and
 * visibility, all as 32-bit DWORD values through SettingsStore. The sort values live in the grid's
 * group, and each column has a group named by columnKey. An empty optional is not written, and a
 * value missing from the store reads back empty.
 */
#include "grid/GridLayout.h"

#include "platform/SettingsStore.h"

namespace {

const QString SortColumnName = QStringLiteral("SortColumn");
const QString SortDirectionName = QStringLiteral("SortDirection");
const QString WidthName = QStringLiteral("Width");
const QString PositionName = QStringLiteral("Position");
const QString IsVisibleName = QStringLiteral("IsVisible");

std::optional<int> readInt(const SettingsStore& store, const QString& name)
{
    // The value is stored as unsigned 32 bits and read back as signed, so negative numbers
    // round-trip: -1 is written as 0xFFFFFFFF and read as -1.
    const std::optional<uint32_t> value = store.readDword(name);
    if (!value)
        return std::nullopt;
    return static_cast<int>(static_cast<int32_t>(*value));
}

void writeInt(SettingsStore& store, const QString& name, const std::optional<int>& value)
{
    if (value)
        store.writeDword(name, static_cast<uint32_t>(static_cast<int32_t>(*value)));
}

} // namespace

QString columnKey(const QString& gridName, int column)
{
    // For example, "Users" and column 3 give "Users\Col3".
    return gridName + QStringLiteral("\\Col") + QString::number(column);
}

void writeGridLayout(const QString& programName, const QString& gridName, const TGridLayout& Layout)
{
    SettingsStore store(programName);
    store.beginGroup(gridName);
    writeInt(store, SortColumnName, Layout.SortColumn);
    // The direction is written as 1 for descending and 0 for ascending, and only when it is known.
    if (Layout.SortDescending)
        store.writeDword(SortDirectionName, *Layout.SortDescending ? 1 : 0);
    store.endGroup();
    // Only Layout.Columns.size() column groups are written. Groups of higher column numbers
    // already in the store are left as they are.
    for (int i = 0; i < Layout.Columns.size(); ++i) {
        const TColumnLayout& column = Layout.Columns.at(i);
        store.beginGroup(columnKey(gridName, i));
        writeInt(store, WidthName, column.Width);
        writeInt(store, PositionName, column.Position);
        if (column.IsVisible)
            store.writeDword(IsVisibleName, *column.IsVisible ? 1 : 0);
        store.endGroup();
    }
    store.sync();
}

TGridLayout readGridLayout(const QString& programName, const QString& gridName, int columnCount)
{
    TGridLayout layout;
    SettingsStore store(programName);
    store.beginGroup(gridName);
    layout.SortColumn = readInt(store, SortColumnName);
    // Any nonzero stored direction reads as descending.
    if (const std::optional<int> direction = readInt(store, SortDirectionName))
        layout.SortDescending = *direction != 0;
    store.endGroup();
    // The list always has columnCount entries, and an entry stays empty where nothing is stored.
    layout.Columns.resize(columnCount);
    for (int i = 0; i < columnCount; ++i) {
        TColumnLayout& column = layout.Columns[i];
        store.beginGroup(columnKey(gridName, i));
        column.Width = readInt(store, WidthName);
        column.Position = readInt(store, PositionName);
        if (const std::optional<int> visible = readInt(store, IsVisibleName))
            column.IsVisible = *visible != 0;
        store.endGroup();
    }
    return layout;
}
