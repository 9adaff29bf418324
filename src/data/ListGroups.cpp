/*
 * Wraps the tester-group list that Main_DataModule keeps in Groups_IBQuery. It follows the same
 * open-on-construct and close-on-destroy pattern as the database list. Each edit goes to
 * UpdateGroup with its action type. GetListGroups walks the shared dataset, which leaves its
 * cursor at the end.
 */
#include "data/ListGroups.h"

#include "data/MainDataModule.h"

TListGroups::TListGroups()
{
    if (!Main_DataModule->Groups_IBQuery.Active())
        Main_DataModule->RefreshGroup(NoKey);
}

TListGroups::~TListGroups()
{
    if (Main_DataModule)
        Main_DataModule->Groups_IBQuery.close();
}

TDataset& TListGroups::DBDataset()
{
    return Main_DataModule->Groups_IBQuery;
}

bool TListGroups::Refresh(int AGroup_ID)
{
    return Main_DataModule->RefreshGroup(AGroup_ID);
}

bool TListGroups::GetGroup(int AGroup_ID, TGroup& AGroup)
{
    // GetGroup looks the group up by the key already set in AGroup.
    AGroup.Group_ID = AGroup_ID;
    return Main_DataModule->GetGroup(AGroup);
}

int TListGroups::Insert(const TGroup& AGroup)
{
    return Main_DataModule->UpdateGroup(TypeActionInsert, AGroup);
}

int TListGroups::Update(const TGroup& AGroup)
{
    return Main_DataModule->UpdateGroup(TypeActionUpdate, AGroup);
}

int TListGroups::Delete(const TGroup& AGroup)
{
    return Main_DataModule->UpdateGroup(TypeActionDelete, AGroup);
}

int TListGroups::TesterCount(int AGroup_ID)
{
    return Main_DataModule->CountGroupTesters(AGroup_ID);
}

void TListGroups::GetListGroups(QList<QPair<QString, int>>& AGroups)
{
    // Reloads the whole list first, so the pairs match the database at this moment.
    Refresh(NoKey);
    AGroups.clear();
    TDataset& groups = Main_DataModule->Groups_IBQuery;
    for (groups.First(); !groups.Eof(); groups.Next()) {
        TGroup group;
        // GetCurrentGroup reads the row under the dataset's cursor, which the loop moves.
        Main_DataModule->GetCurrentGroup(group);
        AGroups.append({group.Group_Name, group.Group_ID});
    }
}
