// Reads a group's testers and tests through the data module's main connection: a data access
// operation kept beside the data module so that it stays one statement for any group size.
#include "groupwork/GroupTests.h"

#include "data/MainDataModule.h"
#include "data/MainDataModuleConnections.h"

namespace {

// Selects every tester of the database with their group name and the test columns. The test
// columns stay null for a tester the join finds no test for. The column order here must match the
// Column enum in loadGroupTests.
const QString Select = QStringLiteral(
    "select u.user_id, u.db_id, u.fio, u.sex, u.age, u.group_id, g.group_name, "
    "t.test_id, t.datetest, t.result_rigthhand, t.result_lefthand, t.comments, "
    "t.stimuli_shown, t.misses_righthand, t.misses_lefthand, t.anticipations_righthand, "
    "t.anticipations_lefthand, t.begin_interval, t.end_interval, t.time_stim_ms "
    "from users u left join groups g on g.group_id = u.group_id ");
// Joins only the tester's latest test. The subquery picks the newest datetest and breaks ties by
// the larger test_id, so a tester gets at most one row.
const QString LatestJoin = QStringLiteral(
    "left join testedusers t on t.user_id = u.user_id "
    "and t.test_id = (select first 1 l.test_id from testedusers l where l.user_id = u.user_id "
    "order by l.datetest desc, l.test_id desc) ");
// Joins every test: a tester with three tests gives three rows, and one with none gives a single
// row with null test columns.
const QString AllJoin = QStringLiteral("left join testedusers t on t.user_id = u.user_id ");
const QString Where = QStringLiteral("where u.db_id = :db_id ");
// Keeps each tester's rows together, newest test first.
const QString Order = QStringLiteral("order by u.user_id, t.datetest desc, t.test_id desc");

// Maps a database null to the caller's marker (NoKey, NoAge, NoData) instead of the 0 that toInt
// would give.
int intOr(const QVariant& value, int fallback)
{
    return value.isNull() ? fallback : value.toInt();
}

} // namespace

QVector<TGroupTest> loadGroupTests(TMain_DataModule& dataModule, int dbId, const TGroupFilter& filter,
                                   TTestsChoice tests)
{
    // The filter clauses are appended after the where clause, so each begins with "and".
    QString sql = Select + (tests == TTestsChoice::Latest ? LatestJoin : AllJoin) + Where;
    TMain_DataModule::Connections::Parameters parameters{{QStringLiteral("db_id"), dbId}};
    // Group binds the key as a parameter, and NoGroup keeps testers without a group. Any other
    // kind adds no clause, so every tester of the database is read.
    if (filter.kind == TGroupFilter::Kind::Group) {
        sql += QStringLiteral("and u.group_id = :group_id ");
        parameters.append({QStringLiteral("group_id"), filter.Group_ID});
    } else if (filter.kind == TGroupFilter::Kind::NoGroup) {
        sql += QStringLiteral("and u.group_id is null ");
    }
    sql += Order;

    TDataset rows;
    TMain_DataModule::Connections& connections = *dataModule.m_connections;
    connections.select(rows, connections.main, sql, parameters);

    // Indexes in select-list order; the select and this enum change together.
    enum Column {
        UserId,
        DbId,
        Fio,
        Sex,
        Age,
        GroupId,
        GroupName,
        TestId,
        Date,
        Right,
        Left,
        Comments,
        Shown,
        MissesRight,
        MissesLeft,
        EarlyRight,
        EarlyLeft,
        BeginInterval,
        EndInterval,
        TimeStimMs
    };
    QVector<TGroupTest> result;
    result.reserve(rows.RecordCount());
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const auto at = [&rows, row](Column column) { return rows.value(row, column); };
        TGroupTest item;
        item.User.User_ID = intOr(at(UserId), NoKey);
        item.User.DB_ID = intOr(at(DbId), NoKey);
        item.User.Name = at(Fio).toString();
        item.User.Sex = at(Sex).toString();
        item.User.Age = intOr(at(Age), NoAge);
        item.User.Group_ID = intOr(at(GroupId), NoKey);
        item.User.Group_Name = at(GroupName).toString();
        // A null test_id means the left join matched no test. Such a tester still gets a row, with
        // IsTested false and no Test.
        item.User.IsTested = !at(TestId).isNull();
        if (item.User.IsTested) {
            TTestData test;
            test.Test_ID = at(TestId).toInt();
            test.User_ID = item.User.User_ID;
            test.DateTest = at(Date).toDateTime();
            test.Result_RightHand = at(Right).toString();
            test.Result_LeftHand = at(Left).toString();
            test.Comments = at(Comments).toString();
            // Counts and settings absent from a stored test become NoData rather than 0, so the
            // research export can tell "not kept" from a real zero.
            test.StimuliShown = intOr(at(Shown), NoData);
            test.Misses_RightHand = intOr(at(MissesRight), NoData);
            test.Misses_LeftHand = intOr(at(MissesLeft), NoData);
            test.Anticipations_RightHand = intOr(at(EarlyRight), NoData);
            test.Anticipations_LeftHand = intOr(at(EarlyLeft), NoData);
            test.BeginInterval = intOr(at(BeginInterval), NoData);
            test.EndInterval = intOr(at(EndInterval), NoData);
            test.TimeStimMs = intOr(at(TimeStimMs), NoData);
            item.Test = test;
        }
        result.append(std::move(item));
    }
    return result;
}
