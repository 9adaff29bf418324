#pragma once

#include "data/Records.h"

#include <QString>
#include <QVariant>

// Which testers of a logical database are shown: all of them, those of one group, or those
// without a group. Groups are shared by all logical databases; a filter names a group by key.
struct TGroupFilter {
    enum class Kind { AllGroups, Group, NoGroup };

    Kind kind = Kind::AllGroups;
    int Group_ID = NoKey; // for Kind::Group

    static TGroupFilter allGroups() { return {}; }
    static TGroupFilter noGroup() { return {Kind::NoGroup, NoKey}; }
    static TGroupFilter group(int groupId) { return {Kind::Group, groupId}; }

    // Whether a tester whose GROUP_ID column holds groupId (null for none) passes.
    bool accepts(const QVariant& groupId) const;

    // The filter a tester of that group is seen under (its group, or "no group").
    static TGroupFilter of(const QVariant& groupId);

    // Stored form: "all", "none" or the group's key in decimal. Unknown text reads as all.
    QString toSetting() const;
    static TGroupFilter fromSetting(const QString& text);

    friend bool operator==(const TGroupFilter&, const TGroupFilter&) = default;
};
