#pragma once

#include "data/Dataset.h"
#include "data/Records.h"

#include <QString>

// Stored rows as records: one mapper per table of the main database, shared by the data module's
// Get family (the current row of its query) and the reads that return records (every row).
// Each finds its columns once, by name without regard to letter case; a column the statement
// does not have reads as NULL. NULL keys read as NoKey, NULL counts as NoData.

class UserRowMapper {
public:
    explicit UserRowMapper(const TDataset& rows);
    // IsTested is true when the row's last_test column holds a date.
    TUser operator()(int row) const;

private:
    const TDataset& m_rows;
    int m_userId, m_dbId, m_fio, m_groupName, m_age, m_groupId, m_sex, m_lastTest;
};

class TestRowMapper {
public:
    explicit TestRowMapper(const TDataset& rows);
    TTestData operator()(int row) const;

private:
    const TDataset& m_rows;
    int m_testId, m_userId, m_date, m_right, m_left, m_comments, m_commentsLength, m_shown, m_missesRight, m_missesLeft,
        m_earlyRight, m_earlyLeft, m_beginInterval, m_endInterval, m_timeStim, m_onset, m_keyTime, m_frameInterval,
        m_late, m_record;
};

class DatabaseRowMapper {
public:
    explicit DatabaseRowMapper(const TDataset& rows);
    // DB_Password holds the stored form (a hash, or empty text).
    TDatabase operator()(int row) const;

private:
    const TDataset& m_rows;
    int m_dbId, m_name, m_password;
};

class GroupRowMapper {
public:
    explicit GroupRowMapper(const TDataset& rows);
    TGroup operator()(int row) const;

private:
    const TDataset& m_rows;
    int m_groupId, m_name;
};

// The statements behind the lists, shared by the data module and the reads (functions, so that
// statements of other files may be built from them at start).
namespace RecordSql {
// The testers of the logical database :db_id with their test count and last test date.
const QString& testers();
// The tests of the tester :User_ID with every stored column, newest first by date (the key
// decides between equal dates); latestTest is its first row only.
const QString& testerTests();
const QString& latestTest();
} // namespace RecordSql
