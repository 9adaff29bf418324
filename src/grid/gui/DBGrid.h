#pragma once

#include "grid/GridLayout.h"
#include "grid/SortState.h"
#include "grid/VTDBColumns.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QTableView>

class QMenu;
class TDataset;
class TDBGridHeader;
class TDBGridModel;
struct TDataColumn;

// A data-bound grid: whole-row, multiple selection, grid lines, a header whose columns can be
// resized, moved, hidden through the header pop-up menu and sorted by a left click, and the
// indicator column 0 drawn as a raised button with a marker on the focused row.
// The focused row is the row every action acts on: the view's current row while it is
// highlighted, else the first highlighted row. Keyboard moves with Ctrl (which in a plain view
// move the current row alone) select the row they reach while at most one row is selected (with
// Shift they extend the selection), a row stays highlighted while there are rows, and a lone
// highlighted row is always the current one, so the marker and the highlight never part.
class TDBGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int IndicatorWidth = 12;

    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDBGridModel* dbModel() const { return m_model; }
    TDBGridHeader* dbHeader() const { return m_header; }
    const TVTDBColumns& columns() const;

    // Sort column and direction as the header holds them.
    TSortState sortState() const;
    void setSortState(const TSortState& state);
    // Sorts the rows by the header's sort state, keeping selection and focus.
    void sortByHeader();

    // Clears the grid and binds one row per dataset record (see TDBGridModel::fill), sorted by
    // the header's sort state; returns the display row whose key equals key, or -1.
    int fillFromDataset(TDataset& dataset, const QVariant& key, const TDataColumn& keyColumn);

    int rowCount() const;
    // The row actions act on: the current row when it is selected, else the first selected row;
    // the current row when nothing is selected; -1 when neither.
    int focusedRow() const;
    // Clears the selection, focuses the row, selects it and scrolls it into view.
    void focusRow(int row);
    QList<int> selectedRowNumbers() const; // in grid order

    // Columns can be shown and hidden; a hidden column keeps its width.
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    int storedColumnWidth(int column) const;
    void setIndicatorWidth(int width); // 0 hides the indicator column

    // Current widths, positions, visibility and sort state; and applying a stored layout.
    TGridLayout currentLayout() const;
    void applyLayout(const TGridLayout& layout);

    // The header pop-up menu "VTHeaderPopupMenu1": one checkable entry per column that may be
    // hidden, in display order. The caller owns it.
    QMenu* createHeaderPopupMenu(QWidget* parent);

    // Header clicks sort (the testers grid) or do nothing (the groups grid).
    void setHeaderClickSorting(bool enabled);
    bool headerClickSorting() const { return m_headerClickSorting; }

    void setIndicatorImage(const QPixmap& image) { m_indicatorImage = image; }
    const QPixmap& indicatorImage() const { return m_indicatorImage; }
    // Row background by display position: rows 0, 2, 4 ... (1st, 3rd ...) first, the others second.
    void setRowColors(const QColor& first, const QColor& second);

Q_SIGNALS:
    // A header column was clicked with a mouse button (sorting has been done by then).
    void headerClicked(int column, Qt::MouseButton button);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void showHeaderPopupMenu(const QPoint& position);
    // Keeps a row highlighted while there are rows, and a lone highlighted row current.
    void keepMarksTogether();

    TDBGridModel* m_model = nullptr;
    TDBGridHeader* m_header = nullptr;
    QPixmap m_indicatorImage;
    QHash<int, int> m_hiddenWidths;
    bool m_headerClickSorting = true;
    bool m_keepingMarks = false;

    friend class TDBGridHeader;
};
