#include "groupwork/gui/FrozenNameTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

TFrozenNameTable::TFrozenNameTable(QWidget* parent)
    : QTableView(parent)
    , m_frozen(new QTableView(this))
{
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->setWordWrap(false);
    m_frozen->horizontalHeader()->setSectionsClickable(true);
    m_frozen->horizontalHeader()->setSortIndicatorShown(true);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);

    // Rows, widths, scrolling and sorting follow the table.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical == 0) {
            m_frozen->setColumnWidth(0, size);
            updateFrozenGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { m_frozen->setRowHeight(logical, size); });
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { updateFrozenGeometry(); });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_frozen->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!isSortingEnabled())
            return;
        QHeaderView* header = horizontalHeader();
        const Qt::SortOrder order = header->sortIndicatorSection() == logical
                && header->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        sortByColumn(logical, order);
    });
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { m_frozen->setObjectName(name + QStringLiteral("_Names")); });
}

void TFrozenNameTable::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setSelectionBehavior(selectionBehavior());
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { showFirstColumnOnly(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { showFirstColumnOnly(); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { showFirstColumnOnly(); });
    }
    showFirstColumnOnly();
}

void TFrozenNameTable::showFirstColumnOnly()
{
    if (!model())
        return;
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setAlternatingRowColors(alternatingRowColors());
    for (int column = 0; column < model()->columnCount(); ++column)
        m_frozen->setColumnHidden(column, column != 0);
    m_frozen->setColumnWidth(0, columnWidth(0));
    // Rows of the default height need nothing: setting each row of a large table one by one
    // takes long (every change moves the rows below).
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int row = 0; row < model()->rowCount(); ++row)
        if (m_frozen->rowHeight(row) != rowHeight(row))
            m_frozen->setRowHeight(row, rowHeight(row));
    m_frozen->horizontalHeader()->setSortIndicator(horizontalHeader()->sortIndicatorSection(),
                                                   horizontalHeader()->sortIndicatorOrder());
    updateFrozenGeometry();
}

void TFrozenNameTable::updateFrozenGeometry()
{
    // Shown only once the table has scrolled: unscrolled, the table's own column is in place.
    const bool scrolled = horizontalScrollBar()->value() > 0;
    m_frozen->setVisible(scrolled && model() && model()->columnCount() > 0);
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Over the table's own header and rows, at the viewport's left edge.
    m_frozen->setGeometry(viewport()->x(), horizontalHeader()->y(), columnWidth(0),
                          viewport()->y() + viewport()->height() - horizontalHeader()->y());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TFrozenNameTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

bool TFrozenNameTable::event(QEvent* event)
{
    const bool result = QTableView::event(event);
    // Scrolling sideways (the bar, the wheel, the keyboard) shows or hides the frozen column.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        updateFrozenGeometry();
    return result;
}

QModelIndex TFrozenNameTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // A cell moved to by the keyboard must not end up under the frozen column.
    if (cursorAction == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < columnWidth(0)) {
        const int shift = columnViewportPosition(current.column()) + horizontalOffset() - columnWidth(0);
        horizontalScrollBar()->setValue(std::max(0, shift));
    }
    return current;
}

void TFrozenNameTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A name (clicked in the frozen column, say) is in view already: only the row is sought,
    // at a column beside it, so that the table does not jump back to its left edge.
    const int beside = columnAt(columnWidth(0) + 1);
    QTableView::scrollTo(index.column() == 0 && beside > 0 ? index.siblingAtColumn(beside) : index, hint);
    updateFrozenGeometry();
}
