// Many testers at once (a class list), in one transaction.
#include "data/MainDataModule.h"

#include "data/DatabaseError.h"
#include "data/MainDataModuleConnections.h"

#include <QHash>

QVector<int> TMain_DataModule::InsertTesters(int ADB_ID, const QStringList& newGroups, const QVector<TUser>& users,
                                             const std::function<bool(int done)>& goOn)
{
    // A connection lost before the commit stored nothing, and the list is run again on a fresh
    // attachment; one lost while committing is not run again (it may have been stored).
    return m_connections->withConnection(m_connections->main, [&] {
        // Whatever fails or is called off, the transaction is rolled back when it goes.
        fb::Transaction transaction(m_connections->main, fb::Transaction::Mode::ReadWrite);
        // New group names are mapped to the keys groups_insert returned inside this same
        // transaction, so testers can point at groups not yet committed.
        QHash<QString, int> created;
        for (const QString& name : newGroups) {
            fb::Statement statement(transaction, QStringLiteral("select group_id from groups_insert(:group_name)"));
            statement.bind(QStringLiteral("group_name"), name);
            const auto rows = statement.fetchAll();
            if (rows.isEmpty())
                throw DatabaseError(
                    QStringLiteral("Добавление группы «%1» не вернуло её ключ. Ничего не сохранено.").arg(name));
            created.insert(name, rows.first().first().toInt());
        }
        QVector<int> keys;
        keys.reserve(users.size());
        for (const TUser& user : users) {
            // goOn receives the count of testers inserted so far: 0 before the first, 1 before the
            // second; an empty goOn never cancels. ImportCancelled is not a DatabaseError, so
            // withConnection does not rerun the list, and leaving the lambda rolls the transaction
            // back.
            if (goOn && !goOn(static_cast<int>(keys.size())))
                throw ImportCancelled{};
            // An explicit Group_ID wins. Otherwise the name is looked up among the new groups, and
            // a name not among them gives NoKey, which is bound as NULL.
            const int groupId = user.Group_ID != NoKey ? user.Group_ID : created.value(user.Group_Name, NoKey);
            fb::Statement statement(
                transaction, QStringLiteral("select user_id from users_insert(:db_id, :fio, :sex, :age, :group_id)"));
            statement.bind(QStringLiteral("db_id"), ADB_ID);
            statement.bind(QStringLiteral("fio"), user.Name);
            // Empty sex, NoAge and NoKey are all bound as NULL rather than as values.
            statement.bind(QStringLiteral("sex"), user.Sex.isEmpty() ? QVariant() : QVariant(user.Sex));
            statement.bind(QStringLiteral("age"), user.Age == NoAge ? QVariant() : QVariant(user.Age));
            statement.bind(QStringLiteral("group_id"), groupId == NoKey ? QVariant() : QVariant(groupId));
            const auto rows = statement.fetchAll();
            if (rows.isEmpty())
                throw DatabaseError(
                    QStringLiteral("Добавление тестируемого «%1» не вернуло его ключ. Ничего не сохранено.")
                        .arg(user.Name));
            keys.append(rows.first().first().toInt());
        }
        try {
            transaction.commit();
        } catch (const DatabaseError& error) {
            // The replacement error carries only text, so it no longer counts as a lost connection
            // and withConnection passes it on without rerunning the list.
            if (error.isConnectionLost())
                throw DatabaseError(QStringLiteral("Соединение с базой данных прервалось в момент сохранения списка: "
                                                   "неизвестно, сохранён ли он. Обновите список и проверьте.\n\n")
                                    + error.text());
            throw;
        }
        return keys;
    });
}
