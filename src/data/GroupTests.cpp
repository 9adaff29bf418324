/*
 * Reads the testers of one logical database together with their tests in a single select, and
 * turns each row into a TGroupTest. statement() builds the SQL text and its named parameters from
 * the database key, the group filter and the choice between the latest and all tests. groupTests()
 * then maps every row to a tester plus an optional test. The three loadGroupTests overloads differ
 * only in where QueryRunner runs the select: on an attachment, on an attachment under a
 * cancellable job, or on the data module.
 */
#include "data/GroupTests.h"

#include "data/QueryRunner.h"
#include "data/RecordRows.h"
#include "data/TestNote.h"

namespace {

// The column list ends in the join to groups, so a testedusers join must follow it. The comments
// column goes through TestNote::cutNoteColumns. Every fragment ends in a space because the parts
// are simply concatenated.
const QString Select = QStringLiteral("select u.user_id, u.db_id, u.fio, u.sex, u.age, u.group_id, g.group_name, "
                                      "t.test_id, t.datetest, t.result_rigthhand, t.result_lefthand, ")
    + TestNote::cutNoteColumns(QStringLiteral("t.comments"))
    + QStringLiteral(", t.stimuli_shown, t.misses_righthand, t.misses_lefthand, t.anticipations_righthand, "
                     "t.anticipations_lefthand, t.begin_interval, t.end_interval, t.time_stim_ms, "
                     "t.onset_method, t.key_time_method, t.frame_interval_us, t.late_stimuli, t.run_record "
                     "from users u left join groups g on g.group_id = u.group_id ");
// The subquery keeps one test per tester: the newest datetest, and the higher test_id between
// equal dates (tests 7 and 9 on the same day give 9). Being a left join, a tester without tests
// still yields one row with null test columns.
const QString LatestJoin = QStringLiteral(
    "left join testedusers t on t.user_id = u.user_id "
    "and t.test_id = (select first 1 l.test_id from testedusers l where l.user_id = u.user_id "
    "order by l.datetest desc, l.test_id desc) ");
// One row per test; a tester without tests appears once, with null test columns.
const QString AllJoin = QStringLiteral("left join testedusers t on t.user_id = u.user_id ");
const QString Where = QStringLiteral("where u.db_id = :db_id ");
const QString Order = QStringLiteral("order by u.user_id, t.datetest desc, t.test_id desc");

struct Statement {
    QString sql;
    QueryRunner::Parameters parameters;
};

// A filter kind other than Group or NoGroup adds no condition, so every tester of dbId is read.
// The order clause is appended last, after any condition.
Statement statement(int dbId, const TGroupFilter& filter, TTestsChoice tests)
{
    Statement s{Select + (tests == TTestsChoice::Latest ? LatestJoin : AllJoin) + Where,
                {{QStringLiteral("db_id"), dbId}}};
    if (filter.kind == TGroupFilter::Kind::Group) {
        s.sql += QStringLiteral("and u.group_id = :group_id ");
        s.parameters.append({QStringLiteral("group_id"), filter.Group_ID});
    } else if (filter.kind == TGroupFilter::Kind::NoGroup) {
        s.sql += QStringLiteral("and u.group_id is null ");
    }
    s.sql += Order;
    return s;
}

// The tester columns and the test columns of each row (the row's USER_ID is the test's too).
QVector<TGroupTest> groupTests(const TDataset& rows)
{
    const UserRowMapper user(rows);
    const TestRowMapper test(rows);
    const int testId = rows.FieldIndex(QStringLiteral("TEST_ID"));
    QVector<TGroupTest> result;
    result.reserve(rows.RecordCount());
    for (int row = 0; row < rows.RecordCount(); ++row) {
        TGroupTest item;
        item.User = user(row);
        // A null TEST_ID marks the left join's row for a tester without tests; such an item keeps
        // an empty Test.
        item.User.IsTested = !rows.value(row, testId).isNull();
        if (item.User.IsTested)
            item.Test = test(row);
        result.append(std::move(item));
    }
    return result;
}

} // namespace

QVector<TGroupTest> loadGroupTests(fb::Attachment& attachment, int dbId, const TGroupFilter& filter, TTestsChoice tests)
{
    const Statement s = statement(dbId, filter, tests);
    return groupTests(QueryRunner::select(attachment, s.sql, s.parameters));
}

QVector<TGroupTest> loadGroupTests(fb::Attachment& attachment, int dbId, const TGroupFilter& filter, TTestsChoice tests,
                                   JobContext& job)
{
    const Statement s = statement(dbId, filter, tests);
    return groupTests(QueryRunner::select(attachment, s.sql, s.parameters, job));
}

QVector<TGroupTest> loadGroupTests(TMain_DataModule& dataModule, int dbId, const TGroupFilter& filter,
                                   TTestsChoice tests)
{
    const Statement s = statement(dbId, filter, tests);
    return groupTests(QueryRunner::select(dataModule, s.sql, s.parameters));
}
