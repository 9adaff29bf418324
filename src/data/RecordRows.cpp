/*
 * Turns rows of a TDataset into the record types and holds the select statements behind the tester
 * and test lists. Each mapper finds its column indexes once in its constructor and keeps only a
 * reference to the dataset, which must therefore outlive it. Its operator() reads one row by those
 * indexes and uses intOr to turn NULL keys into NoKey, a NULL age into NoAge and NULL counts into
 * NoData. Both test statements share one column list and one ordering and differ only in "first
 * 1".
 */
#include "data/RecordRows.h"

#include "data/TestNote.h"

namespace {

int intOr(const QVariant& value, int fallback)
{
    // Only NULL takes the fallback; a value QVariant cannot convert reads as 0, as toInt gives.
    return value.isNull() ? fallback : value.toInt();
}

// The six columns of a stored test (the note cut to what is ever shown, with its length), then
// what its run counted and the settings it ran with.
const QString& testColumns()
{
    // Built once, on first call; as a function-local static it does not depend on the order in
    // which the program's globals are set up.
    static const QString columns = QStringLiteral("Test_ID, User_ID, DateTest, Result_RigthHand, Result_LeftHand, ")
        + TestNote::cutNoteColumns(QStringLiteral("Comments"))
        + QStringLiteral(", STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND, ANTICIPATIONS_RIGHTHAND, "
                         "ANTICIPATIONS_LEFTHAND, BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS, "
                         "ONSET_METHOD, KEY_TIME_METHOD, FRAME_INTERVAL_US, LATE_STIMULI, RUN_RECORD");
    return columns;
}
// Newest first by the test's date: a kept test stored later, or a test whose date was changed,
// takes its place by date; the key decides only between equal dates.
const QString NewestFirst = QStringLiteral(" order by DateTest desc, Test_ID desc");

} // namespace

namespace RecordSql {

const QString& testers()
{
    // Counts and dates come from correlated subqueries, so a tester without tests still appears
    // with NULL test_count and last_test (a group by over no rows yields no row). The left join
    // keeps a tester without a group, with NULL group_name.
    static const QString sql = QStringLiteral(
        "select u.user_id, u.db_id, u.fio, u.sex, u.age, u.group_id, g.group_name, "
        "(select count(test_id) from testedusers where user_id = u.user_id group by user_id) test_count, "
        "(select max(DATETEST) from testedusers where user_id = u.user_id group by user_id) last_test "
        "from users u left join groups g on u.group_id = g.group_id where (u.db_id = :db_id)");
    return sql;
}

const QString& testerTests()
{
    static const QString sql = QStringLiteral("select ") + testColumns()
        + QStringLiteral(" from TESTEDUSERS where USER_ID = :User_ID") + NewestFirst;
    return sql;
}

const QString& latestTest()
{
    // Firebird's "first 1" keeps only the row testerTests lists first: of two tests on the same
    // date, the one with the higher Test_ID.
    static const QString sql = QStringLiteral("select first 1 ") + testColumns()
        + QStringLiteral(" from TESTEDUSERS where USER_ID = :User_ID") + NewestFirst;
    return sql;
}

} // namespace RecordSql

// A column the statement lacks reads as NULL, so a statement without last_test maps every tester
// with IsTested false.
UserRowMapper::UserRowMapper(const TDataset& rows)
    : m_rows(rows)
    , m_userId(rows.FieldIndex(QStringLiteral("USER_ID")))
    , m_dbId(rows.FieldIndex(QStringLiteral("DB_ID")))
    , m_fio(rows.FieldIndex(QStringLiteral("FIO")))
    , m_groupName(rows.FieldIndex(QStringLiteral("GROUP_NAME")))
    , m_age(rows.FieldIndex(QStringLiteral("AGE")))
    , m_groupId(rows.FieldIndex(QStringLiteral("GROUP_ID")))
    , m_sex(rows.FieldIndex(QStringLiteral("SEX")))
    , m_lastTest(rows.FieldIndex(QStringLiteral("last_test")))
{
}

// NULL text columns become empty strings through toString, which is what TUser holds for a tester
// without a group or sex.
TUser UserRowMapper::operator()(int row) const
{
    const auto at = [this, row](int column) { return m_rows.value(row, column); };
    TUser user;
    user.User_ID = intOr(at(m_userId), NoKey);
    user.DB_ID = intOr(at(m_dbId), NoKey);
    user.Name = at(m_fio).toString();
    user.Group_Name = at(m_groupName).toString();
    user.Age = intOr(at(m_age), NoAge);
    user.Group_ID = intOr(at(m_groupId), NoKey);
    user.Sex = at(m_sex).toString();
    // Only last_test decides; the test_count column of RecordSql::testers is not read.
    user.IsTested = !at(m_lastTest).isNull();
    return user;
}

// COMMENTS_LENGTH is not named in testColumns itself; when the statement lacks it, CommentsLength
// stays -1.
TestRowMapper::TestRowMapper(const TDataset& rows)
    : m_rows(rows)
    , m_testId(rows.FieldIndex(QStringLiteral("Test_ID")))
    , m_userId(rows.FieldIndex(QStringLiteral("User_ID")))
    , m_date(rows.FieldIndex(QStringLiteral("DateTest")))
    , m_right(rows.FieldIndex(QStringLiteral("Result_RigthHand")))
    , m_left(rows.FieldIndex(QStringLiteral("Result_LeftHand")))
    , m_comments(rows.FieldIndex(QStringLiteral("Comments")))
    , m_commentsLength(rows.FieldIndex(QStringLiteral("COMMENTS_LENGTH")))
    , m_shown(rows.FieldIndex(QStringLiteral("STIMULI_SHOWN")))
    , m_missesRight(rows.FieldIndex(QStringLiteral("MISSES_RIGHTHAND")))
    , m_missesLeft(rows.FieldIndex(QStringLiteral("MISSES_LEFTHAND")))
    , m_earlyRight(rows.FieldIndex(QStringLiteral("ANTICIPATIONS_RIGHTHAND")))
    , m_earlyLeft(rows.FieldIndex(QStringLiteral("ANTICIPATIONS_LEFTHAND")))
    , m_beginInterval(rows.FieldIndex(QStringLiteral("BEGIN_INTERVAL")))
    , m_endInterval(rows.FieldIndex(QStringLiteral("END_INTERVAL")))
    , m_timeStim(rows.FieldIndex(QStringLiteral("TIME_STIM_MS")))
    , m_onset(rows.FieldIndex(QStringLiteral("ONSET_METHOD")))
    , m_keyTime(rows.FieldIndex(QStringLiteral("KEY_TIME_METHOD")))
    , m_frameInterval(rows.FieldIndex(QStringLiteral("FRAME_INTERVAL_US")))
    , m_late(rows.FieldIndex(QStringLiteral("LATE_STIMULI")))
    , m_record(rows.FieldIndex(QStringLiteral("RUN_RECORD")))
{
}

TTestData TestRowMapper::operator()(int row) const
{
    const auto at = [this, row](int column) { return m_rows.value(row, column); };
    TTestData test;
    test.Test_ID = intOr(at(m_testId), NoKey);
    test.User_ID = intOr(at(m_userId), NoKey);
    // A NULL date gives an invalid QDateTime.
    test.DateTest = at(m_date).toDateTime();
    test.Result_RightHand = at(m_right).toString();
    test.Result_LeftHand = at(m_left).toString();
    test.Comments = at(m_comments).toString();
    // Set only when the stored length exceeds the text read: a stored length of 5000 with 2000
    // characters read gives 5000, while 120 with 120 read leaves -1, meaning Comments is the whole
    // note.
    if (const QVariant length = at(m_commentsLength); !length.isNull() && length.toLongLong() > test.Comments.size())
        test.CommentsLength = length.toLongLong();
    test.StimuliShown = intOr(at(m_shown), NoData);
    test.Misses_RightHand = intOr(at(m_missesRight), NoData);
    test.Misses_LeftHand = intOr(at(m_missesLeft), NoData);
    test.Anticipations_RightHand = intOr(at(m_earlyRight), NoData);
    test.Anticipations_LeftHand = intOr(at(m_earlyLeft), NoData);
    test.BeginInterval = intOr(at(m_beginInterval), NoData);
    test.EndInterval = intOr(at(m_endInterval), NoData);
    test.TimeStimMs = intOr(at(m_timeStim), NoData);
    // Fixed-width texts come back padded.
    test.OnsetMethod = at(m_onset).toString().trimmed();
    test.KeyTimeMethod = at(m_keyTime).toString().trimmed();
    test.FrameIntervalUs = intOr(at(m_frameInterval), NoData);
    test.LateStimuli = intOr(at(m_late), NoData);
    test.RunRecordText = at(m_record).toString();
    return test;
}

DatabaseRowMapper::DatabaseRowMapper(const TDataset& rows)
    : m_rows(rows)
    , m_dbId(rows.FieldIndex(QStringLiteral("DB_ID")))
    , m_name(rows.FieldIndex(QStringLiteral("DB_NAME")))
    , m_password(rows.FieldIndex(QStringLiteral("DB_PASSWORD")))
{
}

TDatabase DatabaseRowMapper::operator()(int row) const
{
    TDatabase database;
    // A NULL name or password becomes empty text, and an empty password makes
    // TDatabase::isProtected false.
    database.DB_ID = intOr(m_rows.value(row, m_dbId), NoKey);
    database.DB_Name = m_rows.value(row, m_name).toString();
    database.DB_Password = m_rows.value(row, m_password).toString();
    return database;
}

GroupRowMapper::GroupRowMapper(const TDataset& rows)
    : m_rows(rows)
    , m_groupId(rows.FieldIndex(QStringLiteral("GROUP_ID")))
    , m_name(rows.FieldIndex(QStringLiteral("GROUP_NAME")))
{
}

TGroup GroupRowMapper::operator()(int row) const
{
    // Brace order follows TGroup's fields: the key first, then the name.
    return {intOr(m_rows.value(row, m_groupId), NoKey), m_rows.value(row, m_name).toString()};
}
