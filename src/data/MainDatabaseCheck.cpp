/*
 * Checks whether an attached Firebird database holds the tables, procedures and password row the
 * program needs, and turns any gaps into Russian text. inspectMainDatabase reads the catalogue
 * names of user relations and of procedures inside one read-only transaction and compares them
 * with the fixed lists. It counts the ADMINSPASSWORD row only when that table exists.
 * describeMissing joins the gaps into one message. checkMainDatabaseFile opens a file, inspects it
 * and closes it, and returns an engine error as text instead of throwing it.
 */
#include "data/MainDatabaseCheck.h"

#include "data/FbStatement.h"

#include <QDir>
#include <QSet>

namespace {

// Upper-case names, so they compare directly with the trimmed, upper-cased names that the
// catalogue queries return.
const QStringList MainTables = {
    QStringLiteral("DATABASES"),   QStringLiteral("GROUPS"),         QStringLiteral("USERS"),
    QStringLiteral("TESTEDUSERS"), QStringLiteral("ADMINSPASSWORD"),
};

const QStringList MainProcedures = {
    QStringLiteral("DATABASES_INSERT"),   QStringLiteral("DATABASES_UPDATE"),   QStringLiteral("DATABASES_DELETE"),
    QStringLiteral("USERS_INSERT"),       QStringLiteral("USERS_UPDATE"),       QStringLiteral("USERS_DELETE"),
    QStringLiteral("GROUPS_INSERT"),      QStringLiteral("GROUPS_UPDATE"),      QStringLiteral("GROUPS_DELETE"),
    QStringLiteral("TESTEDUSERS_INSERT"), QStringLiteral("TESTEDUSERS_UPDATE"), QStringLiteral("TESTEDUSERS_DELETE"),
};

// Collects the first column of every row as a set. Trimming drops the padding of the catalogue's
// fixed-width name columns, and upper-casing makes the match case-insensitive.
QSet<QString> names(fb::Transaction& transaction, const char* sql)
{
    fb::Statement statement(transaction, QString::fromLatin1(sql));
    QSet<QString> result;
    for (const QVector<QVariant>& row : statement.fetchAll())
        result.insert(row.value(0).toString().trimmed().toUpper());
    return result;
}

// Keeps the order of wanted. For example, wanted DATABASES, GROUPS, USERS against present {GROUPS}
// gives DATABASES, USERS.
QStringList missingFrom(const QStringList& wanted, const QSet<QString>& present)
{
    QStringList missing;
    for (const QString& name : wanted)
        if (!present.contains(name))
            missing.append(name);
    return missing;
}

} // namespace

// Picks the singular or plural wording by count, so one table gives "нет таблицы USERS" and two
// give "нет таблиц …". The result is empty only when nothing is missing and the row is present.
QString MainDatabaseShape::describeMissing() const
{
    QStringList parts;
    if (!missingTables.isEmpty())
        parts.append((missingTables.size() == 1 ? QStringLiteral("нет таблицы ") : QStringLiteral("нет таблиц "))
                     + missingTables.join(QStringLiteral(", ")));
    if (!missingProcedures.isEmpty())
        parts.append(
            (missingProcedures.size() == 1 ? QStringLiteral("нет процедуры ") : QStringLiteral("нет процедур "))
            + missingProcedures.join(QStringLiteral(", ")));
    // A missing ADMINSPASSWORD table is already reported above, and it leaves hasPasswordRow
    // false, so the row is not reported a second time.
    if (!hasPasswordRow && !missingTables.contains(QStringLiteral("ADMINSPASSWORD")))
        parts.append(QStringLiteral("нет строки ADMINSPASSWORD с ID = 1"));
    return parts.join(QStringLiteral("; "));
}

MainDatabaseShape inspectMainDatabase(fb::Attachment& attachment)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    MainDatabaseShape shape;
    shape.missingTables = missingFrom(
        MainTables,
        names(transaction, "select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0"));
    shape.missingProcedures = missingFrom(MainProcedures,
                                          names(transaction, "select rdb$procedure_name from rdb$procedures"));
    // Querying the table when it does not exist would throw, so the count is skipped and
    // hasPasswordRow stays false.
    if (!shape.missingTables.contains(QStringLiteral("ADMINSPASSWORD"))) {
        fb::Statement row(transaction, QStringLiteral("select count(*) from adminspassword where id = 1"));
        // With no rows, the chained value() calls yield an invalid variant that converts to 0,
        // which means no row.
        shape.hasPasswordRow = row.fetchAll().value(0).value(0).toLongLong() > 0;
    }
    transaction.commit();
    return shape;
}

QString checkMainDatabaseFile(const QString& path, const fb::ConnectionParams& params)
{
    try {
        fb::Attachment attachment = fb::Attachment::open(path, params);
        const MainDatabaseShape shape = inspectMainDatabase(attachment);
        attachment.close();
        return shape.describeMissing();
    } catch (const DatabaseError& error) {
        return error.text();
    }
}

QString notAMainDatabaseText(const QString& databaseName, const MainDatabaseShape& shape)
{
    return QStringLiteral("Файл %1 не является основной базой данных программы (%2).")
        .arg(QDir::toNativeSeparators(databaseName), shape.describeMissing());
}
