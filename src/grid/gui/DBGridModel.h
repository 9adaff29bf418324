#pragma once

#include "grid/Record.h"
#include "grid/VTDBColumns.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QVector>

class TDataset;

// The rows of a data-bound grid, held in display order: column 0 is the indicator column,
// column c >= 1 shows definition c - 1 of the column set.
class TDBGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDBGridModel(QObject* parent = nullptr);

    void setColumns(const TVTDBColumns& columns);
    const TVTDBColumns& columns() const { return m_columns; }

    // Refills from the dataset: one row per record, bound in dataset order from its first
    // record (VTInitNode), then sorted by sortColumn (none when -1). Returns the display row
    // whose key equals key, or -1.
    int fill(TDataset& dataset, const QVariant& key, const TDataColumn& keyColumn, int sortColumn, Qt::SortOrder order);

    // Stable sort of the rows by one header column; selection and current row follow.
    void sortRows(int column, Qt::SortOrder order);

    const TRecord& record(int row) const { return m_rows.at(row); }

    // Row background by display position: rows 0, 2, 4 ... first, rows 1, 3, 5 ... second.
    // Invalid colours leave the background to the view.
    void setRowColors(const QColor& first, const QColor& second);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<int> sortedOrder(int column, Qt::SortOrder order) const;

    TVTDBColumns m_columns;
    QVector<TRecord> m_rows;
    QColor m_firstColor;
    QColor m_secondColor;
};
