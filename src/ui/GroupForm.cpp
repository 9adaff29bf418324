/*
 * Builds the groups dialog on TListEditorDialog with one group-name column. ShowGroupForm must set
 * ListGroups before RefreshGroupsGrid, and each action writes straight to storage through it.
 * Create and rename share askGroupName, which loops until the name fits 50 characters and Win1251.
 * Delete warns how many testers lose their group. Each action that reaches storage sets
 * IsGroupsChanged, which ShowGroupForm returns after the dialog closes.
 */
#include "ui/GroupForm.h"

#include "data/Dataset.h"
#include "data/ListGroups.h"
#include "data/gui/StorableTextCheck.h"
#include "platform/MessageReporter.h"
#include "platform/gui/DialogKit.h"
#include "ui/InputForm.h"
#include "ui/ListEditorDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace {

constexpr int GroupNameLength = 50;

class TGroup_Form final : public TListEditorDialog {
public:
    // Activating a row renames it, just as the rename action does.
    TGroup_Form()
        : TListEditorDialog(QStringLiteral("Group_Form"), QStringLiteral("Группы тестируемых"),
                            {QStringLiteral("Группы тестируемых "),
                             QStringLiteral("Groups_Grid"),
                             {QStringLiteral("Группа")},
                             {QStringLiteral("NewGroup_Action"), QStringLiteral("&Создать..."),
                              QStringLiteral("Создать группу тестируемых")},
                             {QStringLiteral("EditGroup_Action"), QStringLiteral("&Переименовать..."),
                              QStringLiteral("Переименовать группу")},
                             {QStringLiteral("DelGroup_Action"), QStringLiteral("&Удалить..."),
                              QStringLiteral("Удалить группу тестируемых")},
                             true,
                             [this] { Add_ButClick(); },
                             [this] { Edit_ButClick(); },
                             [this] { Del_ButClick(); },
                             [this] { Edit_ButClick(); }})
    {
        Table->horizontalHeader()->setStretchLastSection(true);

        auto* cancel = DialogKit::makeButton(this, QStringLiteral("Cancel_But"), QStringLiteral("О&тмена"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Only Cancel is offered because every change is already stored; closing is the only way
        // out.
        finishLayout(DialogKit::buttonRow({cancel}), 360, 380);
    }

    void RefreshGroupsGrid(int AGroup_ID)
    {
        ListGroups->Refresh(AGroup_ID);
        // Rows are keyed by GROUP_ID with AGroup_ID preselected; the list is reloaded from storage
        // first.
        fillList(ListGroups->DBDataset(), QStringLiteral("GROUP_ID"), AGroup_ID, 0, [](TDataset& rows) {
            return QList<QTableWidgetItem*>{
                new QTableWidgetItem(rows.FieldByName(QStringLiteral("GROUP_NAME")).toString())};
        });
    }

    std::unique_ptr<TListGroups> ListGroups;
    bool IsGroupsChanged = false;

private:
    bool GetFocusedGroup(TGroup& AGroup)
    {
        const int id = selectedKey();
        // False when no row is selected or GetGroup cannot read the group.
        return id != NoKey && ListGroups->GetGroup(id, AGroup);
    }

    // Asks for a group name until it is one the database can hold; false when the user gave up.
    bool askGroupName(const QString& caption, const QString& current, QString& name)
    {
        QString offered = current;
        // Each rejected name is offered back for correction. For example, a 51-character name
        // returns to the input box after the length message.
        for (;;) {
            // InputText returning false means the user gave up, and nothing else in the loop runs.
            if (!InputText(caption, QStringLiteral("Наименование группы"), offered, name))
                return false;
            // Blanks alone name nothing (the group would show as an empty row): such a name is
            // left as an empty one is.
            if (name.trimmed().isEmpty())
                name.clear();
            // Length is checked before the characters. An empty or blanked name passes both checks
            // and returns true, which the callers treat as nothing to do.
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
        // An empty name creates nothing.
        if (!askGroupName(QStringLiteral("Создать группу"), QString(), name) || name.isEmpty())
            return;
        const int id = ListGroups->Insert(TGroup{NoKey, name});
        if (id != NoKey)
            RefreshGroupsGrid(id);
        // Set whether or not Insert returned a key, so the caller reloads its lists after any
        // attempt.
        IsGroupsChanged = true;
    }

    void Edit_ButClick()
    {
        TGroup group;
        if (!GetFocusedGroup(group))
            return;
        QString name;
        // An empty or unchanged name stops before storing, and the flag stays as it was.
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
        TGroup group;
        if (!GetFocusedGroup(group))
            return;
        QString question = QStringLiteral("Вы действительно хотите удалить группу?");
        // TesterCount covers all databases. Only a positive count adds the warning, for example
        // "Тестируемых в группе «A»: 3" before the question.
        if (const int testers = ListGroups->TesterCount(group.Group_ID); testers > 0)
            question.prepend(QStringLiteral("Тестируемых в группе «%1»: %2 (во всех базах данных). После удаления "
                                            "группы они останутся без группы.\n\n")
                                 .arg(group.Group_Name)
                                 .arg(testers));
        if (messageReporter().askYesNo(question, QStringLiteral("Подтверждение удаления группы"), MessageIcon::Question)
            != MessageAnswer::Yes)
            return;
        ListGroups->Delete(group);
        // After a delete the grid is refilled with no row to select.
        RefreshGroupsGrid(NoKey);
        IsGroupsChanged = true;
    }
};

} // namespace

bool ShowGroupForm(TSevrinApplication*, bool& IsGroupsChanged)
{
    TGroup_Form form;
    // Cleared before the dialog runs so the result reflects only this session.
    form.IsGroupsChanged = false;
    form.ListGroups = std::make_unique<TListGroups>();
    form.RefreshGroupsGrid(NoKey);
    form.exec();
    // The list is released once the dialog has closed and before the result is handed back.
    form.ListGroups.reset();
    IsGroupsChanged = form.IsGroupsChanged;
    return IsGroupsChanged;
}
