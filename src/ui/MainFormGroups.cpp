// The main window's group selector above the testers grid and its two group actions.
#include "ui/MainForm.h"

#include "data/MainDataModule.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridModel.h"
#include "grid/gui/GridFunctions.h"
#include "platform/SlotGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

QWidget* TMain_Form::createGroupFilter()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("Users_GroupFilterBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 3, 4, 3);
    auto* label = new QLabel(QStringLiteral("Гр&уппа:"), bar);
    Users_GroupFilter = new QComboBox(bar);
    Users_GroupFilter->setObjectName(QStringLiteral("Users_GroupFilter"));
    Users_GroupFilter->setMinimumContentsLength(24);
    Users_GroupFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Users_GroupFilter->setToolTip(QStringLiteral("Показывать тестируемых группы"));
    label->setBuddy(Users_GroupFilter);
    layout->addWidget(label);
    layout->addWidget(Users_GroupFilter);
    layout->addStretch();
    connect(Users_GroupFilter, &QComboBox::currentIndexChanged, this,
            guardedSlot(this, &TMain_Form::Users_GroupFilterChange));
    return bar;
}

void TMain_Form::syncGroupFilter(int AUser_ID)
{
    if (m_groupFilterDbId != CurrentDatabase.DB_ID) {
        m_groupFilter = readGroupFilter(programName(), CurrentDatabase.DB_ID);
        m_groupFilterDbId = CurrentDatabase.DB_ID;
    }
    TDataset& users = Main_DataModule->Users_IBQuery;
    // A tester asked for by key (just added, edited or tested) is shown with their group.
    if (AUser_ID > 0 && users.Locate(QStringLiteral("USER_ID"), AUser_ID)) {
        const QVariant groupId = users.FieldByName(QStringLiteral("GROUP_ID"));
        if (!m_groupFilter.accepts(groupId))
            m_groupFilter = TGroupFilter::of(groupId);
    }
    m_groupChoices = groupChoices(users);
    int current = -1;
    for (int i = 0; i < m_groupChoices.size(); ++i)
        if (m_groupChoices[i].Filter == m_groupFilter)
            current = i;
    if (current < 0) {
        // The group is not among the testers: gone from this logical database, or the testers are
        // not read yet (the window opens before they are in). Every tester is shown meanwhile;
        // until testers are there, the stored choice is read again with them.
        m_groupFilter = TGroupFilter::allGroups();
        current = 0;
        if (users.RecordCount() == 0)
            m_groupFilterDbId = NoKey;
    }
    const QSignalBlocker blocker(Users_GroupFilter);
    Users_GroupFilter->clear();
    for (const TGroupChoice& choice : m_groupChoices)
        Users_GroupFilter->addItem(choice.Caption);
    Users_GroupFilter->setCurrentIndex(current);
}

void TMain_Form::Users_GroupFilterChange(int index)
{
    if (index < 0 || index >= m_groupChoices.size())
        return;
    m_groupFilter = m_groupChoices[index].Filter;
    writeGroupFilter(programName(), CurrentDatabase.DB_ID, m_groupFilter);
    TUser focused;
    showUsers(GetFocusedUser(focused) ? focused.User_ID : NoKey);
}

bool TMain_Form::shownGroup(int& groupId, QString& groupName) const
{
    if (m_groupFilter.kind != TGroupFilter::Kind::Group)
        return false;
    const QString caption = groupFilterCaption(m_groupChoices, m_groupFilter);
    if (caption.isEmpty())
        return false;
    groupId = m_groupFilter.Group_ID;
    groupName = caption;
    return true;
}

void TMain_Form::ImportUsersExecute()
{
    int groupId = NoKey;
    QString groupName;
    shownGroup(groupId, groupName);
    const QVector<int> added = Windows.ImportList(App, CurrentDatabase, groupName);
    // The list is reloaded even when nothing was added: the import read the testers afresh.
    RefreshUsersGrid(added.isEmpty() ? VTGetFocusedKey(Users_Grid).toInt() : added.first());
}

void TMain_Form::GroupSummaryExecute()
{
    Windows.GroupSummary(App, CurrentDatabase, m_groupChoices, m_groupFilter);
}

void TMain_Form::GroupConclusionsExecute()
{
    QVector<int> selected;
    for (int row : Users_Grid->selectedRowNumbers()) {
        const QVariant key = Users_Grid->dbModel()->record(row).PK_Value;
        if (!key.isNull())
            selected.append(key.toInt());
    }
    Windows.GroupConclusions(App, CurrentDatabase, m_groupChoices, m_groupFilter, selected);
}
