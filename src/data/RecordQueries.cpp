/*
 * Loads the testers of a logical database and the stored tests of one tester as record vectors.
 * Each public function runs one RecordSql statement through QueryRunner, on the attachment or the
 * data module it is given. A local helper then turns every row of the returned dataset into a
 * record with the matching row mapper, keeping the dataset's row order.
 */
#include "data/RecordQueries.h"

#include "data/QueryRunner.h"
#include "data/RecordRows.h"

namespace {

QString testersInKeyOrder()
{
    // RecordSql::testers ends in its where clause, so the order clause can be appended as is.
    return RecordSql::testers() + QStringLiteral(" order by u.user_id");
}

QVector<TUser> testers(const TDataset& rows)
{
    const UserRowMapper user(rows);
    QVector<TUser> result;
    result.reserve(rows.RecordCount());
    for (int row = 0; row < rows.RecordCount(); ++row)
        result.append(user(row));
    return result;
}

QVector<TTestData> tests(const TDataset& rows)
{
    const TestRowMapper test(rows);
    QVector<TTestData> result;
    result.reserve(rows.RecordCount());
    for (int row = 0; row < rows.RecordCount(); ++row)
        result.append(test(row));
    return result;
}

} // namespace

QVector<TUser> loadTesters(fb::Attachment& attachment, int dbId)
{
    return testers(QueryRunner::select(attachment, testersInKeyOrder(), {{QStringLiteral("db_id"), dbId}}));
}

QVector<TUser> loadTesters(TMain_DataModule& dataModule, int dbId)
{
    return testers(QueryRunner::select(dataModule, testersInKeyOrder(), {{QStringLiteral("db_id"), dbId}}));
}

QVector<TTestData> loadTesterTests(fb::Attachment& attachment, int userId)
{
    return tests(QueryRunner::select(attachment, RecordSql::testerTests(), {{QStringLiteral("User_ID"), userId}}));
}

QVector<TTestData> loadTesterTests(TMain_DataModule& dataModule, int userId)
{
    return tests(QueryRunner::select(dataModule, RecordSql::testerTests(), {{QStringLiteral("User_ID"), userId}}));
}
