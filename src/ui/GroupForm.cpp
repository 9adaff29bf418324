#include "ui/GroupForm.h"

#include "data/Dataset.h"
#include "data/ListGroups.h"
#include "platform/MessageReporter.h"
#include "data/StorableText.h"
#include "platform/SlotGuard.h"
#include "platform/gui/DialogKit.h"
#include "ui/InputForm.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int GroupNameLength = 50;

class TGroup_Form final : public QDialog {
public:
    TGroup_Form()
    {
        setObjectName(QStringLiteral("Group_Form"));
        DialogKit::setupToolDialog(this, QStringLiteral("Группы тестируемых"));

        NewGroup_Action = makeAction(QStringLiteral("NewGroup_Action"), QStringLiteral("Создать..."),
                                     QStringLiteral("Создать группу тестируемых"), QKeySequence(Qt::Key_Insert),
                                     QStyle::SP_FileDialogNewFolder);
        EditGroup_Action = makeAction(QStringLiteral("EditGroup_Action"), QStringLiteral("Переименовать..."),
                                      QStringLiteral("Переименовать группу"),
                                      QKeySequence(Qt::CTRL | Qt::Key_Insert), QStyle::SP_FileDialogDetailedView);
        DelGroup_Action = makeAction(QStringLiteral("DelGroup_Action"), QStringLiteral("Удалить..."),
                                     QStringLiteral("Удалить группу тестируемых"), QKeySequence(Qt::Key_Delete),
                                     QStyle::SP_TrashIcon);
        connect(NewGroup_Action, &QAction::triggered, this, guardedSlot([this] { Add_ButClick(); }));
        connect(EditGroup_Action, &QAction::triggered, this, guardedSlot([this] { Edit_ButClick(); }));
        connect(DelGroup_Action, &QAction::triggered, this, guardedSlot([this] { Del_ButClick(); }));

        auto* box = new QGroupBox(QStringLiteral("Группы тестируемых "), this);
        auto* toolBar = new QToolBar(box);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->addAction(NewGroup_Action);
        toolBar->addAction(EditGroup_Action);
        if (QWidget* editButton = toolBar->widgetForAction(EditGroup_Action))
            static_cast<QToolButton*>(editButton)->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolBar->addSeparator();
        toolBar->addAction(DelGroup_Action);

        Groups_Grid = new QTableWidget(0, 1, box);
        Groups_Grid->setObjectName(QStringLiteral("Groups_Grid"));
        Groups_Grid->setHorizontalHeaderLabels({QStringLiteral("Группа")});
        Groups_Grid->horizontalHeader()->setStretchLastSection(true);
        Groups_Grid->horizontalHeader()->setSectionsClickable(false);
        Groups_Grid->verticalHeader()->hide();
        Groups_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        Groups_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
        Groups_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Groups_Grid->setShowGrid(true);
        Groups_Grid->setSortingEnabled(false);
        Groups_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Groups_Grid, &QTableWidget::cellDoubleClicked, this, guardedSlot([this] { Groups_GridDblClick(); }));
        connect(Groups_Grid, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { showPopup(Groups_Grid->viewport()->mapToGlobal(pos)); });

        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(toolBar);
        boxLayout->addWidget(Groups_Grid);

        Cancel_But = DialogKit::makeButton(this, QStringLiteral("Cancel_But"), QStringLiteral("Отмена"));
        connect(Cancel_But, &QPushButton::clicked, this, &QDialog::reject);
        auto* buttons = DialogKit::buttonRow({Cancel_But});
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addLayout(buttons);
        setFixedSize(360, 380);
    }

    void RefreshGroupsGrid(int AGroup_ID)
    {
        ListGroups->Refresh(AGroup_ID);
        TDataset& rows = ListGroups->DBDataset();
        Groups_Grid->setUpdatesEnabled(false);
        Groups_Grid->clearContents();
        Groups_Grid->setRowCount(rows.RecordCount());
        int active = -1;
        rows.First();
        for (int row = 0; !rows.Eof(); ++row, rows.Next()) {
            const int id = rows.FieldByName(QStringLiteral("GROUP_ID")).toInt();
            auto* item = new QTableWidgetItem(rows.FieldByName(QStringLiteral("GROUP_NAME")).toString());
            item->setData(Qt::UserRole, id);
            Groups_Grid->setItem(row, 0, item);
            if (id == AGroup_ID && active < 0)
                active = row;
        }
        Groups_Grid->clearSelection();
        if (Groups_Grid->rowCount() > 0)
            Groups_Grid->setCurrentCell(active >= 0 ? active : 0, 0);
        Groups_Grid->setUpdatesEnabled(true);
        SetGroupActionsState();
    }

    std::unique_ptr<TListGroups> ListGroups;
    bool IsGroupsChanged = false;

    QAction* NewGroup_Action;
    QAction* EditGroup_Action;
    QAction* DelGroup_Action;
    QTableWidget* Groups_Grid;
    QPushButton* Cancel_But;

private:
    QAction* makeAction(const QString& name, const QString& caption, const QString& hint, const QKeySequence& key,
                        QStyle::StandardPixmap icon)
    {
        auto* action = new QAction(style()->standardIcon(icon), caption, this);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    }

    void showPopup(const QPoint& where)
    {
        QMenu menu(this);
        menu.addAction(NewGroup_Action);
        menu.addAction(EditGroup_Action);
        menu.setDefaultAction(EditGroup_Action);
        menu.addSeparator();
        menu.addAction(DelGroup_Action);
        menu.exec(where);
    }

    void SetGroupActionsState()
    {
        const bool hasRows = Groups_Grid->rowCount() > 0;
        EditGroup_Action->setEnabled(hasRows);
        DelGroup_Action->setEnabled(hasRows);
        NewGroup_Action->setEnabled(true);
    }

    bool GetFocusedGroup(TGroup& AGroup)
    {
        int row = Groups_Grid->currentRow();
        if (row < 0) {
            const auto selected = Groups_Grid->selectionModel()->selectedRows();
            if (selected.isEmpty())
                return false;
            row = selected.first().row();
        }
        const int id = Groups_Grid->item(row, 0)->data(Qt::UserRole).toInt();
        return ListGroups->GetGroup(id, AGroup);
    }

    // Asks for a group name until it is one the database can hold; false when the user gave up.
    bool askGroupName(const QString& caption, const QString& current, QString& name)
    {
        QString offered = current;
        for (;;) {
            if (!InputText(caption, QStringLiteral("Наименование группы"), offered, name))
                return false;
            if (name.size() > GroupNameLength) {
                messageReporter().showMessage(
                    QStringLiteral("Наименование группы может содержать не более 50 символов! Повторите ввод."),
                    DialogKit::InputErrorCaption, MessageIcon::Information);
            } else if (checkStorableText(name, QStringLiteral("Наименование группы"))) {
                return true;
            }
            offered = name;
        }
    }

    void Add_ButClick()
    {
        QString name;
        if (!askGroupName(QStringLiteral("Создать группу"), QString(), name) || name.isEmpty())
            return;
        const int id = ListGroups->Insert(TGroup{NoKey, name});
        if (id != NoKey)
            RefreshGroupsGrid(id);
        IsGroupsChanged = true;
    }

    void Edit_ButClick()
    {
        if (Groups_Grid->rowCount() == 0)
            return;
        TGroup group;
        if (!GetFocusedGroup(group))
            return;
        QString name;
        if (!askGroupName(QStringLiteral("Переименовать группу"), group.Group_Name, name) || name.isEmpty()
            || name == group.Group_Name)
            return;
        group.Group_Name = name;
        ListGroups->Update(group);
        RefreshGroupsGrid(group.Group_ID);
        IsGroupsChanged = true;
    }

    void Del_ButClick()
    {
        if (Groups_Grid->rowCount() == 0)
            return;
        if (messageReporter().askYesNo(QStringLiteral("Вы действительно хотите удалить группу?"),
                                       QStringLiteral("Подтверждение удаления группы"), MessageIcon::Question)
            != MessageAnswer::Yes)
            return;
        TGroup group;
        if (!GetFocusedGroup(group))
            return;
        ListGroups->Delete(group);
        RefreshGroupsGrid(NoKey);
        IsGroupsChanged = true;
    }

    void Groups_GridDblClick()
    {
        if (Groups_Grid->rowCount() > 0)
            Edit_ButClick();
    }
};

} // namespace

bool ShowGroupForm(TSevrinApplication*, bool& IsGroupsChanged)
{
    TGroup_Form form;
    form.IsGroupsChanged = false;
    form.ListGroups = std::make_unique<TListGroups>();
    form.RefreshGroupsGrid(NoKey);
    form.exec();
    form.ListGroups.reset();
    IsGroupsChanged = form.IsGroupsChanged;
    return IsGroupsChanged;
}
