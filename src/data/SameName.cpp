/*
 * Lists the testers whose FIO matches the given name under sameNameKey, scanning every row and
 * mapping each match to a TUser.
 */
#include "data/SameName.h"

#include "data/RecordRows.h"
#include "platform/RussianCollation.h"

QVector<TUser> sameNamedTesters(const TDataset& testers, const QString& name, int exceptUserId)
{
    QVector<TUser> same;
    const QString key = sameNameKey(name);
    const int fio = testers.FieldIndex(QStringLiteral("FIO"));
    // A name whose key is empty, or rows with no FIO column, match nobody.
    if (key.isEmpty() || fio < 0)
        return same;
    const UserRowMapper user(testers);
    for (int row = 0; row < testers.RecordCount(); ++row) {
        if (sameNameKey(testers.value(row, fio).toString()) != key)
            continue;
        TUser found = user(row);
        // NoKey leaves nobody out.
        if (exceptUserId == NoKey || found.User_ID != exceptUserId)
            same.append(std::move(found));
    }
    return same;
}
