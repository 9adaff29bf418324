/*
 * Base for dialogs that edit one list of records. The constructor builds the create, edit and
 * remove actions, a group box with a tool bar and table, and the wiring for double-click, pop-up
 * menu and selection. A subclass then calls finishLayout once to place the box and its buttons,
 * and fillList to load rows. selectedKey reads the key stored in column 0 of the selected row.
 * updateSelectionActions keeps edit and remove in step with it and reports to onSelectionChanged.
 */
#include "ui/ListEditorDialog.h"

#include "data/Dataset.h"
#include "data/Records.h"
#include "platform/SlotGuard.h"
#include "platform/gui/DialogKit.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TListEditorDialog::TListEditorDialog(const QString& objectName, const QString& caption, const ListSetup& setup)
{
    setObjectName(objectName);
    DialogKit::setupToolDialog(this, caption);

    CreateAction = makeAction(setup.create, QKeySequence(Qt::Key_Insert), QStyle::SP_FileDialogNewFolder,
                              setup.onCreate);
    EditAction = makeAction(setup.edit, QKeySequence(Qt::CTRL | Qt::Key_Insert), QStyle::SP_FileDialogDetailedView,
                            setup.onEdit);
    RemoveAction = makeAction(setup.remove, QKeySequence(Qt::Key_Delete), QStyle::SP_TrashIcon, setup.onRemove);

    auto* box = new QGroupBox(setup.boxTitle, this);
    ListBox = box;
    auto* toolBar = new QToolBar(box);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(CreateAction);
    toolBar->addAction(EditAction);
    // Only the edit button is reduced to its icon; the others show text beside the icon.
    if (auto* editButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(EditAction)))
        editButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addSeparator();
    toolBar->addAction(RemoveAction);

    Table = new QTableWidget(0, int(setup.headers.size()), box);
    Table->setObjectName(setup.tableName);
    Table->setHorizontalHeaderLabels(setup.headers);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setSectionsClickable(false);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setShowGrid(true);
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The handler runs only while the table has rows.
    connect(Table, &QTableWidget::cellDoubleClicked, this, guardedSlot([this, handler = setup.onDoubleClick] {
                if (Table->rowCount() > 0)
                    handler();
            }));
    connect(Table, &QWidget::customContextMenuRequested, this,
            [this, editIsDefault = setup.editIsMenuDefault](const QPoint& pos) {
                QMenu menu(this);
                menu.addAction(CreateAction);
                menu.addAction(EditAction);
                if (editIsDefault)
                    menu.setDefaultAction(EditAction);
                menu.addSeparator();
                menu.addAction(RemoveAction);
                menu.exec(Table->viewport()->mapToGlobal(pos));
            });

    connect(Table, &QTableWidget::itemSelectionChanged, this, [this] { updateSelectionActions(); });

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(toolBar);
    boxLayout->addWidget(Table);
}

void TListEditorDialog::setEmptyListHint(const QString& objectName, const QString& text)
{
    // Each call adds another label to the box's layout, so it is meant to be called once. The
    // label starts visible only if the table is empty at that moment.
    EmptyHint = new QLabel(text, ListBox);
    EmptyHint->setObjectName(objectName);
    EmptyHint->setWordWrap(true);
    ListBox->layout()->addWidget(EmptyHint);
    EmptyHint->setVisible(Table->rowCount() == 0);
}

void TListEditorDialog::updateSelectionActions()
{
    // Derived from selectedKey, so a current row that is not selected counts as no row.
    const bool selected = selectedKey() != NoKey;
    EditAction->setEnabled(selected);
    RemoveAction->setEnabled(selected);
    if (onSelectionChanged)
        onSelectionChanged(selected);
}

void TListEditorDialog::finishLayout(QLayout* buttons, int width, int height)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox);
    layout->addLayout(buttons);
    setFixedSize(width, height);
}

QAction* TListEditorDialog::makeAction(const ActionTexts& texts, const QKeySequence& key, int icon,
                                       const std::function<void()>& handler)
{
    // The int is cast back to a QStyle standard pixmap.
    auto* action = new QAction(style()->standardIcon(QStyle::StandardPixmap(icon)), texts.caption, this);
    action->setObjectName(texts.name);
    // The tool bar's button keeps the caption's letter (Alt+letter), without the dots.
    QString buttonText = texts.caption;
    // For example, "Edit..." becomes "Edit" on the tool bar button, while the menu keeps the dots.
    if (buttonText.endsWith(QStringLiteral("...")))
        buttonText.chop(3);
    action->setIconText(buttonText);
    action->setToolTip(texts.hint);
    action->setStatusTip(texts.hint);
    action->setShortcut(key);
    // Added to the dialog with this context, the shortcut fires only while the focus is inside the
    // dialog.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, guardedSlot([handler] { handler(); }));
    // Whatever the dialog it opened did with the keyboard, it is back in the list.
    // The dialog is made the active window again as well, where no window manager does it.
    // Queued: the handler connected before may close the dialog; the focus comes after it, only
    // while the dialog still stands and is shown.
    connect(
        action, &QAction::triggered, this,
        [this] {
            if (!isVisible())
                return;
            activateWindow();
            Table->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    return action;
}

// Updates are off while rows are built. Every item gets its record's key in Qt::UserRole, and the
// first row whose key equals activeKey becomes current. For example, keys 5, 8, 8 with activeKey 8
// make row 1 current; activeKey 3 makes row 0 current.
bool TListEditorDialog::fillList(TDataset& rows, const QString& keyField, int activeKey, int focusColumn,
                                 const std::function<QList<QTableWidgetItem*>(TDataset&)>& makeRow)
{
    Table->setUpdatesEnabled(false);
    Table->clearContents();
    // The row count comes from RecordCount before the loop, and the loop writes one row per record
    // it steps through.
    Table->setRowCount(rows.RecordCount());
    int activeRow = -1;
    rows.First();
    for (int row = 0; !rows.Eof(); ++row, rows.Next()) {
        const int key = rows.FieldByName(keyField).toInt();
        const QList<QTableWidgetItem*> items = makeRow(rows);
        // makeRow may return fewer items than there are columns, which leaves the rest blank.
        // selectedKey reads column 0, so a row's first item must exist for its key to be found.
        for (int column = 0; column < items.size(); ++column) {
            items[column]->setData(Qt::UserRole, key);
            Table->setItem(row, column, items[column]);
        }
        if (key == activeKey && activeRow < 0)
            activeRow = row;
    }
    // The selection is cleared first, so only the row made current here can end up highlighted.
    Table->clearSelection();
    const bool hasRows = Table->rowCount() > 0;
    if (hasRows)
        Table->setCurrentCell(activeRow >= 0 ? activeRow : 0, focusColumn);
    Table->setUpdatesEnabled(true);
    if (EmptyHint)
        EmptyHint->setVisible(!hasRows);
    // This runs after the fill, so edit and remove reflect the new current row.
    updateSelectionActions();
    return hasRows;
}

int TListEditorDialog::selectedKey() const
{
    const int row = Table->currentRow();
    // A current row can remain after the selection is cleared; it counts only while it is also
    // selected.
    if (row < 0 || !Table->selectionModel()->isRowSelected(row, QModelIndex()))
        return NoKey;
    const QTableWidgetItem* item = Table->item(row, 0);
    // A row without an item in column 0 yields NoKey.
    return item ? item->data(Qt::UserRole).toInt() : NoKey;
}
