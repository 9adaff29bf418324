#pragma once

#include "data/Records.h"

#include <QString>
#include <QVariant>
#include <QVector>

class TDataset;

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

// One entry of a group selector.
struct TGroupChoice {
    TGroupFilter Filter;
    QString Caption;
};

inline const QString AllGroupsCaption = QStringLiteral("Все группы");
inline const QString NoGroupCaption = QStringLiteral("Без группы");

// The selector's entries for the testers of one logical database (the rows of the testers
// query, with GROUP_ID and GROUP_NAME): "Все группы", then every group one of them belongs to,
// by name, then "Без группы".
QVector<TGroupChoice> groupChoices(const TDataset& users);

// The caption of a filter among the choices; empty when it is not one of them.
QString groupFilterCaption(const QVector<TGroupChoice>& choices, const TGroupFilter& filter);

// The rows of the testers query that pass the filter, in their order, with the same fields.
TDataset filteredUsers(const TDataset& users, const TGroupFilter& filter);

// The filter a user last chose for a logical database, kept in the user's settings
// ("Users_GroupFilter", one value per logical database); all groups when none is stored.
TGroupFilter readGroupFilter(const QString& programName, int dbId);
void writeGroupFilter(const QString& programName, int dbId, const TGroupFilter& filter);
