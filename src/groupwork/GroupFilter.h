#pragma once

#include "data/Records.h"
#include "data/TesterFilter.h"

#include <QString>
#include <QVariant>
#include <QVector>

class TDataset;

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
