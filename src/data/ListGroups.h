#pragma once

#include "data/Records.h"

#include <QList>
#include <QPair>

class TDataset;

// The list of tester groups.
class TListGroups {
public:
    TListGroups();          // opens Groups_IBQuery when it is not open
    virtual ~TListGroups(); // closes Groups_IBQuery

    TDataset& DBDataset();

    bool Refresh(int AGroup_ID);
    bool GetGroup(int AGroup_ID, TGroup& AGroup);
    int Insert(const TGroup& AGroup);
    int Update(const TGroup& AGroup);
    int Delete(const TGroup& AGroup);
    // How many testers, in all logical databases, are in the group now.
    int TesterCount(int AGroup_ID);

    // All groups in the order the database returns them: name with its Group_ID attached.
    void GetListGroups(QList<QPair<QString, int>>& AGroups);
};
