/*
 * Builds the group selector for the testers query, filters its rows by the chosen group and keeps
 * each logical database's last choice in the user's settings. groupChoices collects distinct
 * GROUP_ID values with their names; filteredUsers copies the passing rows into a new dataset with
 * the same fields; readGroupFilter and writeGroupFilter store the filter as text under one
 * settings group.
 */
#include "groupwork/GroupFilter.h"

#include "data/Dataset.h"
#include "platform/RussianCollation.h"
#include "platform/SettingsStore.h"

#include <QMap>
#include <algorithm>

namespace {

const QString SettingsGroup = QStringLiteral("Users_GroupFilter");

// One value per logical database: dbId 7 is stored as "DB7".
QString valueName(int dbId)
{
    return QStringLiteral("DB%1").arg(dbId);
}

} // namespace

QVector<TGroupChoice> groupChoices(const TDataset& users)
{
    const int idColumn = users.FieldIndex(QStringLiteral("GROUP_ID"));
    const int nameColumn = users.FieldIndex(QStringLiteral("GROUP_NAME"));
    // Keyed by group id, so the testers of one group give a single entry; the name from the last
    // row with that id is kept.
    QMap<int, QString> groups;
    if (idColumn >= 0) {
        for (int row = 0; row < users.RecordCount(); ++row) {
            const QVariant id = users.value(row, idColumn);
            // Rows with a null GROUP_ID belong to no group and are left to the "Без группы" entry.
            if (!id.isNull())
                groups.insert(id.toInt(), nameColumn >= 0 ? users.value(row, nameColumn).toString() : QString());
        }
    }
    QVector<TGroupChoice> named;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        named.append({TGroupFilter::group(it.key()), it.value()});
    // The sort is stable, so captions that compare equal keep QMap's ascending id order.
    std::stable_sort(named.begin(), named.end(), [](const TGroupChoice& a, const TGroupChoice& b) {
        return compareNames(a.Caption, b.Caption) < 0;
    });

    QVector<TGroupChoice> choices{{TGroupFilter::allGroups(), AllGroupsCaption}};
    choices += named;
    // "Без группы" is always offered last, whether or not any tester lacks a group.
    choices.append({TGroupFilter::noGroup(), NoGroupCaption});
    return choices;
}

QString groupFilterCaption(const QVector<TGroupChoice>& choices, const TGroupFilter& filter)
{
    for (const TGroupChoice& choice : choices)
        if (choice.Filter == filter)
            return choice.Caption;
    return {};
}

TDataset filteredUsers(const TDataset& users, const TGroupFilter& filter)
{
    const int idColumn = users.FieldIndex(QStringLiteral("GROUP_ID"));
    QVector<QVector<QVariant>> rows;
    rows.reserve(users.RecordCount());
    const int columns = users.FieldNames().size();
    for (int row = 0; row < users.RecordCount(); ++row) {
        // With all groups, every row passes without the group column being read.
        if (filter.kind != TGroupFilter::Kind::AllGroups && !filter.accepts(users.value(row, idColumn)))
            continue;
        QVector<QVariant> values;
        values.reserve(columns);
        for (int column = 0; column < columns; ++column)
            values.append(users.value(row, column));
        rows.append(std::move(values));
    }
    TDataset result;
    result.open(users.FieldNames(), std::move(rows));
    return result;
}

TGroupFilter readGroupFilter(const QString& programName, int dbId)
{
    SettingsStore store(programName);
    store.beginGroup(SettingsGroup);
    const std::optional<QString> text = store.readString(valueName(dbId));
    // The stored text is turned back into a filter by fromSetting, the counterpart of toSetting
    // used when writing.
    return text ? TGroupFilter::fromSetting(*text) : TGroupFilter::allGroups();
}

void writeGroupFilter(const QString& programName, int dbId, const TGroupFilter& filter)
{
    SettingsStore store(programName);
    store.beginGroup(SettingsGroup);
    store.writeString(valueName(dbId), filter.toSetting());
    store.sync();
}
