/*
 * Serves grid rows to the view as a table model in which column 0 is the indicator column and
 * column c shows definition c - 1. fill rebuilds the rows from a dataset through VTInitNode and
 * then sorts them; sortRows reorders the rows in place while remapping persistent indexes; both
 * take their order from sortedOrder. data formats values through VTGetText and colours rows by
 * position.
 */
#include "grid/gui/DBGridModel.h"

#include "data/Dataset.h"
#include "grid/GridNodes.h"
#include "platform/RussianCollation.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

Qt::Alignment toQtAlignment(TColumnAlignment alignment)
{
    switch (alignment) {
    case TColumnAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case TColumnAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TColumnAlignment::Center: break;
    }
    // Center, and any value not listed, centres the text both ways.
    return Qt::AlignCenter;
}

} // namespace

TDBGridModel::TDBGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TDBGridModel::setColumns(const TVTDBColumns& columns)
{
    beginResetModel();
    m_columns = columns;
    // Rows are dropped together with the old columns, since their Values follow the old
    // definitions.
    m_rows.clear();
    endResetModel();
}

int TDBGridModel::fill(TDataset& dataset, const QVariant& key, const TDataColumn& keyColumn, int sortColumn,
                       Qt::SortOrder order)
{
    beginResetModel();
    m_rows.clear();
    int sought = -1;
    if (dataset.Active() && !dataset.IsEmpty()) {
        // Rows are sized from RecordCount, and each VTInitNode call advances the dataset by one
        // record.
        m_rows.resize(dataset.RecordCount());
        dataset.First();
        for (int row = 0; row < m_rows.size(); ++row) {
            // Only the first matching row counts as sought.
            if (VTInitNode(dataset, m_columns, key, m_rows[row], keyColumn) && sought < 0)
                sought = row;
        }
    }
    if (sortColumn >= 0) {
        const QVector<int> order_ = sortedOrder(sortColumn, order);
        QVector<TRecord> sorted;
        sorted.reserve(m_rows.size());
        for (int from : order_)
            sorted.append(std::move(m_rows[from]));
        m_rows = std::move(sorted);
        if (sought >= 0)
            sought = static_cast<int>(order_.indexOf(sought));
    }
    endResetModel();
    return sought;
}

QVector<int> TDBGridModel::sortedOrder(int column, Qt::SortOrder order) const
{
    QVector<int> indexes(m_rows.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    // Column 0 and columns out of range keep load order.
    if (column <= 0 || column > m_columns.Count())
        return indexes;
    // A column of texts (names, groups) sorts by collation keys made once per row: a collator's
    // comparison of two texts costs far more than comparing their keys, and a sort of 100,000
    // rows makes about two million comparisons.
    bool texts = true;
    for (const TRecord& record : m_rows) {
        const QVariant& value = record.Values.value(column - 1);
        // Any non-null value that is not a string sends the whole column through VTCompareNodes.
        if (!value.isNull() && value.typeId() != QMetaType::QString) {
            texts = false;
            break;
        }
    }
    if (texts) {
        std::vector<std::optional<QCollatorSortKey>> keys(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row) {
            const QVariant& value = m_rows.at(row).Values.value(column - 1);
            if (!value.isNull())
                keys[row] = nameSortKey(value.toString());
        }
        // Nulls first, as VTCompareNodes orders them.
        const auto compare = [&keys](int a, int b) {
            // With one null key the null ranks first; two null keys are equal.
            if (!keys[a] || !keys[b])
                return keys[a] ? 1 : (keys[b] ? -1 : 0);
            return keys[a]->compare(*keys[b]);
        };
        // Stable, so equal rows keep their load order; descending reverses the comparison, which
        // also puts nulls last.
        std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
            const int result = compare(a, b);
            return order == Qt::AscendingOrder ? result < 0 : result > 0;
        });
        return indexes;
    }
    std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
        const int result = VTCompareNodes(m_columns, m_rows.at(a), m_rows.at(b), column);
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    return indexes;
}

void TDBGridModel::sortRows(int column, Qt::SortOrder order)
{
    // Column 0 still passes this test and leaves the rows in load order, with the layout signals
    // emitted.
    if (column < 0 || m_rows.isEmpty())
        return;
    // Announced before any row moves, so views can prepare for the new layout.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QVector<int> order_ = sortedOrder(column, order);
    QVector<int> newRowOf(m_rows.size());
    QVector<TRecord> sorted;
    sorted.reserve(m_rows.size());
    for (int to = 0; to < order_.size(); ++to) {
        // newRowOf inverts the order: with order [2, 0, 1], newRowOf becomes [1, 2, 0].
        newRowOf[order_.at(to)] = to;
        sorted.append(std::move(m_rows[order_.at(to)]));
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? this->index(newRowOf.at(index.row()), index.column()) : QModelIndex());
    // Selection and the current index follow their records rather than their old row numbers.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TDBGridModel::setRowColors(const QColor& first, const QColor& second)
{
    m_firstColor = first;
    m_secondColor = second;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 1), index(m_rows.size() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    // One more than the definitions, for the indicator column.
    return parent.isValid() ? 0 : m_columns.Count() + 1;
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return VTGetText(m_rows.at(index.row()), index.column());
    if (role == Qt::BackgroundRole && index.column() > 0) {
        // Rows alternate by display position; an invalid colour returns no value, leaving the
        // view's own background.
        const QColor& colour = index.row() % 2 == 0 ? m_firstColor : m_secondColor;
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return QVariant::fromValue(toQtAlignment(m_columns.FColumns.at(index.column() - 1).Alignment));
    return {};
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The indicator column has no caption.
    if (section <= 0 || section > m_columns.Count())
        return {};
    const TDataColumn& column = m_columns.FColumns.at(section - 1);
    switch (role) {
    case Qt::DisplayRole: return column.Caption;
    case Qt::TextAlignmentRole: return QVariant::fromValue(toQtAlignment(column.Alignment));
    case Qt::InitialSortOrderRole: return static_cast<int>(Qt::AscendingOrder);
    default: return {};
    }
}
