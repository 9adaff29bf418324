/*
 * Builds the database chooser on TListEditorDialog: a lock column and a name column filled from
 * TListDatabases, with create, properties and delete actions and an Open button. SelectDatabase
 * must set CurrentDatabase and ListDatabases before FillDatabases, because every action works
 * through that list. Properties, delete and open each ask for a protected database's password
 * through CheckPassword first. After a successful insert, update or delete, the list is refilled
 * and the affected row selected (none after a delete).
 */
#include "ui/DBForm.h"

#include "data/Dataset.h"
#include "data/ListDatabases.h"
#include "platform/MessageReporter.h"
#include "platform/gui/DialogKit.h"
#include "ui/DBEditForm.h"
#include "ui/InputPasswordForm.h"
#include "ui/ListEditorDialog.h"
#include "ui/LockPicture.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

class TDB_Form final : public TListEditorDialog {
public:
    // The column headers give the lock column no caption. The four lambdas handle create,
    // properties, delete and row activation; activating a row opens it just as the Open button
    // does.
    TDB_Form()
        : TListEditorDialog(
            QStringLiteral("DB_Form"), QStringLiteral("Выбор базы данных"),
            {QStringLiteral("Доступные базы данных"),
             QStringLiteral("Databases_Grid"),
             {QString(), QStringLiteral("База данных")},
             {QStringLiteral("NewDB_Action"), QStringLiteral("&Создать..."), QStringLiteral("Создать базу данных")},
             {QStringLiteral("EditDB_Action"), QStringLiteral("С&войства..."),
              QStringLiteral("Свойства выбранной базы данных")},
             {QStringLiteral("DelDB_Action"), QStringLiteral("&Удалить..."),
              QStringLiteral("Удалить выбранную базу данных")},
             false,
             [this] { NewDBExecute(); },
             [this] { EditDBExecute(); },
             [this] { DelDBExecute(); },
             [this] { OpenExecute(); }})
    {
        // The lock column is fixed at 25 pixels; the minimum section size is lowered first so the
        // header allows that width.
        Table->horizontalHeader()->setMinimumSectionSize(25);
        Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        Table->setColumnWidth(0, 25);
        // The name takes the rest of the width: no scroll bar under an empty or short list.
        Table->horizontalHeader()->setStretchLastSection(true);
        // "Свойства" says its name: greyed out, an icon alone does not show it cannot act.
        if (auto* toolBar = findChild<QToolBar*>())
            if (auto* editButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(EditAction)))
                editButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

        // Open runs OpenExecute, which accepts only with a selection and a passed password check.
        auto buttons = DialogKit::okCancelButtons(
            this, QStringLiteral("OK_But"), [this] { OpenExecute(); }, QStringLiteral("&Открыть"),
            QStringLiteral("О&тмена"));
        OK_But = buttons.ok;
        finishLayout(buttons.row, 420, 340);
        // The first start finds no logical database: say what to do.
        setEmptyListHint(QStringLiteral("EmptyHint_Label"),
                         QStringLiteral("Баз данных пока нет. Чтобы начать работу, создайте первую: кнопка "
                                        "«Создать» над списком или клавиша Insert. В базе данных хранятся "
                                        "тестируемые и их результаты; её можно защитить паролем. Справка — F1."));
        // Open is enabled only while a row is selected, so an accepted dialog always has a
        // selection for SelectDatabase to read.
        onSelectionChanged = [this](bool selected) { OK_But->setEnabled(selected); };
    }

    void FillDatabases(int ADB_ID)
    {
        // Reloads from storage before filling, so the grid shows what Insert, Update or Delete
        // just stored; rows are keyed by DB_ID and ADB_ID is preselected.
        ListDatabases->Refresh(ADB_ID);
        // Open, edit and delete follow the highlighted row (onSelectionChanged).
        fillList(ListDatabases->DBDataset(), QStringLiteral("DB_ID"), ADB_ID, 1, [](TDataset& rows) {
            // A database counts as protected when its stored password field is not empty; only
            // such rows get the lock icon and tool tip.
            const bool isProtected = !rows.FieldByName(QStringLiteral("DB_PASSWORD")).toString().isEmpty();
            auto* lock = new QTableWidgetItem;
            if (isProtected) {
                lock->setIcon(lockPicture());
                lock->setToolTip(QStringLiteral("База данных защищена паролем"));
            }
            return QList<QTableWidgetItem*>{
                lock, new QTableWidgetItem(rows.FieldByName(QStringLiteral("DB_NAME")).toString())};
        });
    }

    // Returns false and leaves ADatabase as it is when no row is selected; otherwise it reads the
    // record, stored hash included, from the list.
    bool GetSelectedDatabase(TDatabase& ADatabase)
    {
        const int id = selectedKey();
        if (id == NoKey)
            return false;
        ADatabase = ListDatabases->GetDatabase(id);
        return true;
    }

    TDatabase CurrentDatabase;
    std::unique_ptr<TListDatabases> ListDatabases;

    QPushButton* OK_But;

private:
    // The stored password is a hash: an unprotected logical database needs no prompt.
    static bool CheckPassword(const QString& storedPassword)
    {
        if (storedPassword.isEmpty())
            return true;
        // The stored hash goes to InputPassword, whose answer alone decides whether the action
        // goes on.
        QString stored = storedPassword;
        return InputPassword(QStringLiteral("Ввод пароля"), stored, false, false);
    }

    void NewDBExecute()
    {
        TDatabase database;
        bool keep = false;
        // A default record has an empty name, so EditDatabase opens in creation mode. keep is not
        // used because Insert takes no such flag.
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
        // The checks short-circuit in order (selection, password, editor); cancelling any of them
        // stops before anything is stored.
        if (!GetSelectedDatabase(database) || !CheckPassword(database.DB_Password) || !EditDatabase(database, keep))
            return;
        // keep tells Update whether to leave the stored hash alone; NoKey means the update failed,
        // and the list is not refilled.
        if (ListDatabases->Update(database, keep) == NoKey)
            return;
        FillDatabases(database.DB_ID);
    }

    void DelDBExecute()
    {
        // The confirmation comes before the selection and password checks, so it is asked even
        // when those later stop the delete.
        if (messageReporter().askYesNo(
                QStringLiteral("При удалении удалятся все тестируемые, а также их результаты в удаляемой базе данных. "
                               "Вы действительно желаете удалить базу данных? "),
                QStringLiteral("Подтверждение удаления базы данных"), MessageIcon::Warning)
            != MessageAnswer::Yes)
            return;
        TDatabase database;
        if (!GetSelectedDatabase(database) || !CheckPassword(database.DB_Password))
            return;
        // CurrentDatabase is the database SelectDatabase was given, that is, the one open in the
        // main window; it is refused even after its password was accepted.
        if (database.DB_ID == CurrentDatabase.DB_ID) {
            messageReporter().showMessage(QStringLiteral("Невозможно удалить открытую базу данных!"),
                                          QStringLiteral("Ошибка!"), MessageIcon::Warning);
            return;
        }
        // After a delete the list is refilled with no row to select.
        if (ListDatabases->Delete(database.DB_ID) != NoKey)
            FillDatabases(NoKey);
    }

    void OpenExecute()
    {
        TDatabase database;
        // Any failure leaves the dialog open so the user can choose again.
        if (GetSelectedDatabase(database) && CheckPassword(database.DB_Password))
            accept();
    }
};

} // namespace

// An empty reason means no explanation label is added.
bool SelectDatabase(TSevrinApplication* App, TDatabase& ADatabase)
{
    return SelectDatabase(App, ADatabase, QString());
}

bool SelectDatabase(TSevrinApplication*, TDatabase& ADatabase, const QString& why)
{
    TDB_Form form;
    if (!why.isEmpty()) {
        // The label goes above everything else in the form, but only when the form's layout is a
        // vertical box.
        auto* reason = new QLabel(why, &form);
        reason->setObjectName(QStringLiteral("ChooserReason_Label"));
        reason->setWordWrap(true);
        if (auto* layout = qobject_cast<QVBoxLayout*>(form.layout()))
            layout->insertWidget(0, reason);
        // The fixed height grows by the wrapped label's height at the form width less 20, plus 12.
        // For example, a form 420 wide whose label needs 34 pixels at width 400 becomes 46 pixels
        // taller.
        form.setFixedSize(form.width(), form.height() + reason->heightForWidth(form.width() - 20) + 12);
    }
    // Set before the dialog runs so DelDBExecute can refuse to delete the open database.
    form.CurrentDatabase = ADatabase;
    form.ListDatabases = std::make_unique<TListDatabases>();
    // The open database is preselected; an empty record at start-up matches no row.
    form.FillDatabases(ADatabase.DB_ID);
    if (form.exec() != QDialog::Accepted)
        return false;
    TDatabase chosen;
    // Acceptance happens only through OpenExecute with a selection, so this always finds the
    // chosen row, stored hash included.
    form.GetSelectedDatabase(chosen);
    ADatabase = chosen;
    return true;
}
