/*
 * Wires a table view to its TDBGridModel and TDBGridHeader and keeps the sort state in the
 * header's sort indicator, which fill and sort pass on to the model. Selection changes run through
 * keepMarksTogether and key moves through selectionCommand, so the current row and the highlighted
 * rows stay in step. Hidden columns keep their widths in m_hiddenWidths, which currentLayout reads
 * and applyLayout writes. The header pop-up menu toggles visibility through setColumnVisible.
 */
#include "grid/gui/DBGrid.h"

#include "grid/GridNodes.h"
#include "grid/gui/DBGridHeader.h"
#include "grid/gui/DBGridModel.h"
#include "grid/gui/IndicatorDelegate.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSet>

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TDBGridModel(this))
    , m_header(new TDBGridHeader(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegateForColumn(0, new TIndicatorDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of one text line plus 6 pixels, e.g. 22 for a font 16 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(true);
    // Section -1 shows no indicator, so the grid starts unsorted until a sort state is set.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &TDBGrid::showHeaderPopupMenu);
    // Connected before any window's handler, so that windows see the marks already together.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDBGrid::keepMarksTogether);
    // selectionModel() exists only once setModel has run, so these connections must come after it;
    // the marker drawn on the current row needs a repaint whenever that row moves.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
}

TDBGrid::~TDBGrid() = default;

const TVTDBColumns& TDBGrid::columns() const
{
    return m_model->columns();
}

TSortState TDBGrid::sortState() const
{
    return {m_header->sortIndicatorSection(), m_header->sortIndicatorOrder()};
}

void TDBGrid::setSortState(const TSortState& state)
{
    m_header->setSortIndicator(state.Column, state.Direction);
}

void TDBGrid::sortByHeader()
{
    const TSortState state = sortState();
    // The model remaps persistent indexes, so the selection and the current row follow their
    // records to their new positions.
    m_model->sortRows(state.Column, state.Direction);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

int TDBGrid::fillFromDataset(TDataset& dataset, const QVariant& key, const TDataColumn& keyColumn)
{
    const TSortState state = sortState();
    // The model sorts after loading, so the row it returns is already a display position.
    return m_model->fill(dataset, key, keyColumn, state.Column, state.Direction);
}

int TDBGrid::rowCount() const
{
    return m_model->rowCount();
}

int TDBGrid::focusedRow() const
{
    const QModelIndex current = currentIndex();
    const QList<int> selected = selectedRowNumbers();
    // Example: current row 5 with rows 2 and 5 selected gives 5; with rows 2 and 3 selected it
    // gives 2; with nothing selected it gives 5.
    if (current.isValid() && (selected.isEmpty() || selected.contains(current.row())))
        return current.row();
    return selected.isEmpty() ? -1 : selected.first();
}

QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Ctrl with a move key walks the current row alone in a plain view; with one row selected
    // that would leave the highlight behind, and actions would then act on a row not shown so.
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool moveKey = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home
            || key->key() == Qt::Key_End || key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown
            || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        if (moveKey && modifiers.testFlag(Qt::ControlModifier)) {
            // With Shift it extends the selection as Shift alone does.
            if (modifiers.testFlag(Qt::ShiftModifier))
                return QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows;
            // With more than one row selected, Ctrl keeps its plain behaviour and moves the
            // current row without touching the selection.
            if (selectionModel()->selectedRows(0).size() <= 1)
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
    }
    return QTableView::selectionCommand(index, event);
}

void TDBGrid::keepMarksTogether()
{
    // The flag stops re-entry: the select call below emits selectionChanged again, which lands
    // back in this slot.
    if (m_keepingMarks || rowCount() == 0) {
        viewport()->update();
        return;
    }
    m_keepingMarks = true;
    const QModelIndex current = currentIndex();
    const QList<int> selected = selectedRowNumbers();
    // An emptied selection reselects the current row; a lone highlighted row away from the current
    // one pulls the current index to it, and NoUpdate leaves the selection as it is.
    if (selected.isEmpty() && current.isValid())
        selectionModel()->select(m_model->index(current.row(), 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else if (selected.size() == 1 && current.isValid() && current.row() != selected.first())
        selectionModel()->setCurrentIndex(m_model->index(selected.first(), current.column()),
                                          QItemSelectionModel::NoUpdate);
    m_keepingMarks = false;
    // The marker follows the row acted on, which a selection change alone may move.
    viewport()->update();
}

void TDBGrid::focusRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Column 1 rather than the indicator column 0, so scrollTo brings the first data column into
    // view.
    const QModelIndex index = m_model->index(row, 1);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

QList<int> TDBGrid::selectedRowNumbers() const
{
    QList<int> rows;
    // selectedRows(0) lists the rows whose every column is selected, in selection order; sorting
    // turns that into ascending row numbers.
    for (const QModelIndex& index : selectionModel()->selectedRows(0))
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDBGrid::setColumnVisible(int column, bool visible)
{
    // Column 0 is handled by setIndicatorWidth, not here.
    if (column <= 0 || column >= m_model->columnCount())
        return;
    if (!visible && !m_header->isSectionHidden(column)) {
        // A hidden section reports size 0, so its width is saved before hiding and restored when
        // it is shown.
        m_hiddenWidths.insert(column, m_header->sectionSize(column));
        m_header->hideSection(column);
    } else if (visible && m_header->isSectionHidden(column)) {
        m_header->showSection(column);
        if (m_hiddenWidths.contains(column))
            m_header->resizeSection(column, m_hiddenWidths.take(column));
    }
}

bool TDBGrid::isColumnVisible(int column) const
{
    return !m_header->isSectionHidden(column);
}

int TDBGrid::storedColumnWidth(int column) const
{
    // A hidden column with no saved width reports the header's default section size.
    if (m_header->isSectionHidden(column))
        return m_hiddenWidths.value(column, m_header->defaultSectionSize());
    return m_header->sectionSize(column);
}

void TDBGrid::setIndicatorWidth(int width)
{
    if (width <= 0) {
        m_header->hideSection(0);
    } else {
        m_header->showSection(0);
        m_header->resizeSection(0, width);
    }
}

TGridLayout TDBGrid::currentLayout() const
{
    TGridLayout layout;
    const TSortState state = sortState();
    layout.SortColumn = state.Column;
    layout.SortDescending = state.Direction == Qt::DescendingOrder;
    // Includes column 0, so Columns[i] describes logical column i.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        TColumnLayout item;
        item.Width = storedColumnWidth(column);
        item.Position = m_header->visualIndex(column);
        item.IsVisible = isColumnVisible(column);
        layout.Columns.append(item);
    }
    return layout;
}

void TDBGrid::applyLayout(const TGridLayout& layout)
{
    TSortState state = sortState();
    // Only the fields the stored layout holds are applied; the others keep the grid's present
    // values.
    if (layout.SortColumn)
        state.Column = *layout.SortColumn;
    if (layout.SortDescending)
        state.Direction = *layout.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    setSortState(state);

    const int count = m_model->columnCount();
    // Applied one column at a time in index order; the indicator column keeps its fixed width
    // and its place in front, and a column that may not be hidden stays visible.
    for (int column = 1; column < count && column < layout.Columns.size(); ++column) {
        const TColumnLayout& item = layout.Columns.at(column);
        // A hidden column's width is kept for when it is shown again, instead of resizing a hidden
        // section.
        if (item.Width && *item.Width >= 0) {
            if (m_header->isSectionHidden(column))
                m_hiddenWidths.insert(column, *item.Width);
            else
                m_header->resizeSection(column, *item.Width);
        }
        // Positions below 1 are skipped so nothing moves in front of the indicator column; moves
        // run in index order, so a later move can shift a column placed earlier.
        if (item.Position && *item.Position >= 1 && *item.Position < count)
            m_header->moveSection(m_header->visualIndex(column), *item.Position);
        if (item.IsVisible) {
            TAddPopupItemKind kind = TAddPopupItemKind::Normal;
            VTAddHeaderPopupItem(column, columns(), kind);
            if (kind != TAddPopupItemKind::Hidden)
                setColumnVisible(column, *item.IsVisible);
        }
    }
}

QMenu* TDBGrid::createHeaderPopupMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("VTHeaderPopupMenu1"));
    // Walks visual positions, so the entries follow the on-screen column order after moves.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        TAddPopupItemKind kind = TAddPopupItemKind::Normal;
        VTAddHeaderPopupItem(column, columns(), kind);
        if (kind == TAddPopupItemKind::Hidden)
            continue;
        QAction* action = menu->addAction(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        action->setCheckable(true);
        action->setChecked(isColumnVisible(column));
        // Only a column whose kind stays Normal can be toggled; any other kind shows a disabled
        // entry.
        action->setEnabled(kind == TAddPopupItemKind::Normal);
        // The logical column is captured by value, so each entry toggles the column it was made
        // for even after later moves.
        connect(action, &QAction::toggled, this, [this, column](bool checked) { setColumnVisible(column, checked); });
    }
    return menu;
}

void TDBGrid::showHeaderPopupMenu(const QPoint& position)
{
    QMenu* menu = createHeaderPopupMenu(this);
    // popup returns at once; deleting on close frees the menu built for each request.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_header->mapToGlobal(position));
}

void TDBGrid::setHeaderClickSorting(bool enabled)
{
    m_headerClickSorting = enabled;
    // With sections not clickable the header emits no sectionClicked, so its release handler
    // neither sorts nor reports a click.
    m_header->setSectionsClickable(enabled);
    m_header->setSortIndicatorShown(enabled);
}

void TDBGrid::setRowColors(const QColor& first, const QColor& second)
{
    m_model->setRowColors(first, second);
    viewport()->update();
}
