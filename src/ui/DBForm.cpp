#include "ui/DBForm.h"

#include "data/Dataset.h"
#include "data/ListDatabases.h"
#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"
#include "ui/DBEditForm.h"
#include "platform/gui/DialogKit.h"
#include "ui/InputPasswordForm.h"
#include "ui/LockPicture.h"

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

enum DBRecRole { DB_IDRole = Qt::UserRole, IsProtectedDBRole };

class TDB_Form final : public QDialog {
public:
    TDB_Form()
    {
        setObjectName(QStringLiteral("DB_Form"));
        DialogKit::setupToolDialog(this, QStringLiteral("Выбор базы данных"));

        NewDB_Action = makeAction(QStringLiteral("NewDB_Action"), QStringLiteral("Создать..."),
                                  QStringLiteral("Создать базу данных"), QKeySequence(Qt::Key_Insert),
                                  QStyle::SP_FileDialogNewFolder);
        EditDB_Action = makeAction(QStringLiteral("EditDB_Action"), QStringLiteral("Свойства..."),
                                   QStringLiteral("Свойства выбранной базы данных"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Insert), QStyle::SP_FileDialogDetailedView);
        DelDB_Action = makeAction(QStringLiteral("DelDB_Action"), QStringLiteral("Удалить..."),
                                  QStringLiteral("Удалить выбранную базу данных"), QKeySequence(Qt::Key_Delete),
                                  QStyle::SP_TrashIcon);
        connect(NewDB_Action, &QAction::triggered, this, guardedSlot([this] { NewDBExecute(); }));
        connect(EditDB_Action, &QAction::triggered, this, guardedSlot([this] { EditDBExecute(); }));
        connect(DelDB_Action, &QAction::triggered, this, guardedSlot([this] { DelDBExecute(); }));

        auto* box = new QGroupBox(QStringLiteral("Доступные базы данных"), this);
        auto* toolBar = new QToolBar(box);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->addAction(NewDB_Action);
        toolBar->addAction(EditDB_Action);
        if (auto* editButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(EditDB_Action)))
            editButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolBar->addSeparator();
        toolBar->addAction(DelDB_Action);

        Databases_Grid = new QTableWidget(0, 2, box);
        Databases_Grid->setObjectName(QStringLiteral("Databases_Grid"));
        Databases_Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("База данных")});
        Databases_Grid->verticalHeader()->hide();
        Databases_Grid->horizontalHeader()->setMinimumSectionSize(25);
        Databases_Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        Databases_Grid->horizontalHeader()->setSectionsClickable(false);
        Databases_Grid->setColumnWidth(0, 25);
        Databases_Grid->setColumnWidth(1, 350);
        Databases_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        Databases_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
        Databases_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Databases_Grid->setShowGrid(true);
        Databases_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Databases_Grid, &QTableWidget::cellDoubleClicked, this, guardedSlot([this] {
            if (Databases_Grid->rowCount() > 0)
                OpenExecute();
        }));
        connect(Databases_Grid, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { showPopup(Databases_Grid->viewport()->mapToGlobal(pos)); });

        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(toolBar);
        boxLayout->addWidget(Databases_Grid);

        OK_But = DialogKit::makeButton(this, QStringLiteral("OK_But"), QStringLiteral("&Открыть"));
        OK_But->setDefault(true);
        Cancel_But = DialogKit::makeButton(this, QStringLiteral("Cancel_But"), QStringLiteral("&Отмена"));
        connect(OK_But, &QPushButton::clicked, this, guardedSlot([this] { OpenExecute(); }));
        connect(Cancel_But, &QPushButton::clicked, this, &QDialog::reject);
        auto* buttons = DialogKit::buttonRow({OK_But, Cancel_But});

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addLayout(buttons);
        setFixedSize(420, 340);
    }

    void FillDatabases(int ADB_ID)
    {
        ListDatabases->Refresh(ADB_ID);
        TDataset& rows = ListDatabases->DBDataset();
        Databases_Grid->setUpdatesEnabled(false);
        Databases_Grid->clearContents();
        Databases_Grid->setRowCount(rows.RecordCount());
        ActiveDB_ID = ADB_ID;
        int activeRow = -1;
        rows.First();
        for (int row = 0; !rows.Eof(); ++row, rows.Next()) {
            const int id = rows.FieldByName(QStringLiteral("DB_ID")).toInt();
            const bool isProtected = !rows.FieldByName(QStringLiteral("DB_PASSWORD")).toString().isEmpty();
            auto* lock = new QTableWidgetItem;
            if (isProtected) {
                lock->setIcon(lockPicture());
                lock->setToolTip(QStringLiteral("База данных защищена паролем"));
            }
            auto* name = new QTableWidgetItem(rows.FieldByName(QStringLiteral("DB_NAME")).toString());
            for (QTableWidgetItem* item : {lock, name}) {
                item->setData(DB_IDRole, id);
                item->setData(IsProtectedDBRole, isProtected);
            }
            Databases_Grid->setItem(row, 0, lock);
            Databases_Grid->setItem(row, 1, name);
            if (id == ActiveDB_ID && activeRow < 0)
                activeRow = row;
        }
        Databases_Grid->clearSelection();
        if (Databases_Grid->rowCount() > 0)
            Databases_Grid->setCurrentCell(activeRow >= 0 ? activeRow : 0, 1);
        Databases_Grid->setUpdatesEnabled(true);

        const bool hasRows = Databases_Grid->rowCount() > 0;
        EditDB_Action->setEnabled(hasRows);
        DelDB_Action->setEnabled(hasRows);
        OK_But->setEnabled(hasRows);
    }

    bool GetSelectedDatabase(TDatabase& ADatabase)
    {
        const int row = Databases_Grid->currentRow();
        if (row < 0 || !Databases_Grid->selectionModel()->isRowSelected(row, QModelIndex()))
            return false;
        ADatabase = ListDatabases->GetDatabase(Databases_Grid->item(row, 1)->data(DB_IDRole).toInt());
        return true;
    }

    TDatabase CurrentDatabase;
    int ActiveDB_ID = NoKey;
    std::unique_ptr<TListDatabases> ListDatabases;

    QAction* NewDB_Action;
    QAction* EditDB_Action;
    QAction* DelDB_Action;
    QTableWidget* Databases_Grid;
    QPushButton* OK_But;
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
        menu.addAction(NewDB_Action);
        menu.addAction(EditDB_Action);
        menu.addSeparator();
        menu.addAction(DelDB_Action);
        menu.exec(where);
    }

    // The stored password is a hash: an unprotected logical database needs no prompt.
    static bool CheckPassword(const QString& storedPassword)
    {
        if (storedPassword.isEmpty())
            return true;
        QString stored = storedPassword;
        return InputPassword(QStringLiteral("Ввод пароля"), stored, false, false);
    }

    void NewDBExecute()
    {
        TDatabase database;
        bool keep = false;
        if (!EditDatabase(database, keep))
            return;
        // A failed insert has been reported; the list stays as it was.
        const int id = ListDatabases->Insert(database);
        if (id != NoKey)
            FillDatabases(id);
    }

    void EditDBExecute()
    {
        TDatabase database;
        bool keep = false;
        if (!GetSelectedDatabase(database) || !CheckPassword(database.DB_Password) || !EditDatabase(database, keep))
            return;
        if (ListDatabases->Update(database, keep) == NoKey)
            return;
        FillDatabases(database.DB_ID);
    }

    void DelDBExecute()
    {
        if (messageReporter().askYesNo(
                QStringLiteral("При удалении удалятся все тестируемые, а также их результаты в удаляемой базе данных. "
                               "Вы действительно желаете удалить базу данных? "),
                QStringLiteral("Подтверждение удаления базы данных"), MessageIcon::Warning)
            != MessageAnswer::Yes)
            return;
        TDatabase database;
        if (!GetSelectedDatabase(database) || !CheckPassword(database.DB_Password))
            return;
        if (database.DB_ID == CurrentDatabase.DB_ID) {
            messageReporter().showMessage(QStringLiteral("Невозможно удалить открытую базу данных!"),
                                          QStringLiteral("Ошибка!"), MessageIcon::Warning);
            return;
        }
        if (ListDatabases->Delete(database.DB_ID) != NoKey)
            FillDatabases(NoKey);
    }

    void OpenExecute()
    {
        TDatabase database;
        if (GetSelectedDatabase(database) && CheckPassword(database.DB_Password))
            accept();
    }
};

} // namespace

bool SelectDatabase(TSevrinApplication*, TDatabase& ADatabase)
{
    TDB_Form form;
    form.CurrentDatabase = ADatabase;
    form.ListDatabases = std::make_unique<TListDatabases>();
    form.FillDatabases(ADatabase.DB_ID);
    if (form.exec() != QDialog::Accepted)
        return false;
    TDatabase chosen;
    form.GetSelectedDatabase(chosen);
    ADatabase = chosen;
    return true;
}
