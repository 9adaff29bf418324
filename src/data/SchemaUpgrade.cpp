/*
 * Brings a Firebird main database from the schema version it carries up to version 4, one version
 * at a time. Each step runs in two committed transactions. addColumns first adds whichever of the
 * step's TESTEDUSERS columns are missing, and the SCHEMA_VERSION table if absent. defineVersion
 * then redefines the TESTEDUSERS_INSERT procedure, whose text uses those columns, and records the
 * version number. Every statement checks first or uses CREATE OR ALTER or UPDATE OR INSERT, so a
 * step stopped between its transactions can be run again; readVersion gives the starting version
 * upgrade expects.
 */
#include "data/SchemaUpgrade.h"

#include "data/FbStatement.h"
#include "data/FbStatus.h"
#include "data/Win1251.h"

#include <QSet>

namespace SchemaUpgrade {

namespace {

// A column added by one step: table, column name and SQL type, each placed word for word into
// ALTER TABLE.
struct NewColumn {
    const char* table;
    const char* name;
    const char* type;
};

// Version 2: what the run counted besides the answered pairs, and the settings it ran with.
const NewColumn Version2Columns[] = {
    {"TESTEDUSERS", "STIMULI_SHOWN", "INTEGER"},          {"TESTEDUSERS", "MISSES_RIGHTHAND", "INTEGER"},
    {"TESTEDUSERS", "MISSES_LEFTHAND", "INTEGER"},        {"TESTEDUSERS", "ANTICIPATIONS_RIGHTHAND", "INTEGER"},
    {"TESTEDUSERS", "ANTICIPATIONS_LEFTHAND", "INTEGER"}, {"TESTEDUSERS", "BEGIN_INTERVAL", "INTEGER"},
    {"TESTEDUSERS", "END_INTERVAL", "INTEGER"},           {"TESTEDUSERS", "TIME_STIM_MS", "INTEGER"},
};

// Version 3: how the run was timed.
const NewColumn Version3Columns[] = {
    {"TESTEDUSERS", "ONSET_METHOD", "VARCHAR(12)"},
    {"TESTEDUSERS", "KEY_TIME_METHOD", "VARCHAR(12)"},
    {"TESTEDUSERS", "FRAME_INTERVAL_US", "INTEGER"},
    {"TESTEDUSERS", "LATE_STIMULI", "INTEGER"},
};

// A single-row table: the CHECK allows only ID 1, so it holds at most one version row.
const char* const SchemaVersionTable = "CREATE TABLE SCHEMA_VERSION (\n"
                                       "    ID       INTEGER NOT NULL,\n"
                                       "    VERSION  INTEGER NOT NULL,\n"
                                       "    CONSTRAINT PK_SCHEMA_VERSION PRIMARY KEY (ID),\n"
                                       "    CONSTRAINT CHK_SCHEMA_VERSION_ONE_ROW CHECK (ID = 1)\n"
                                       ")";

// Word for word as in db/main_schema.sql.
const char* const Version2Procedures[] = {
    "CREATE OR ALTER PROCEDURE TESTEDUSERS_INSERT (USER_ID INTEGER, DATETEST TIMESTAMP,\n"
    "                                     RESULT_RIGHTHAND BLOB SUB_TYPE TEXT,\n"
    "                                     RESULT_LEFTHAND BLOB SUB_TYPE TEXT,\n"
    "                                     COMMENTS BLOB SUB_TYPE TEXT,\n"
    "                                     STIMULI_SHOWN INTEGER = NULL,\n"
    "                                     MISSES_RIGHTHAND INTEGER = NULL,\n"
    "                                     MISSES_LEFTHAND INTEGER = NULL,\n"
    "                                     ANTICIPATIONS_RIGHTHAND INTEGER = NULL,\n"
    "                                     ANTICIPATIONS_LEFTHAND INTEGER = NULL,\n"
    "                                     BEGIN_INTERVAL INTEGER = NULL,\n"
    "                                     END_INTERVAL INTEGER = NULL,\n"
    "                                     TIME_STIM_MS INTEGER = NULL)\n"
    "RETURNS (TEST_ID INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "    TEST_ID = GEN_ID(GEN_TESTEDUSERS_ID, 1);\n"
    "    INSERT INTO TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS,\n"
    "                             STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND,\n"
    "                             ANTICIPATIONS_RIGHTHAND, ANTICIPATIONS_LEFTHAND,\n"
    "                             BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS)\n"
    "        VALUES (:TEST_ID, :USER_ID, :DATETEST, :RESULT_RIGHTHAND, :RESULT_LEFTHAND, :COMMENTS,\n"
    "                :STIMULI_SHOWN, :MISSES_RIGHTHAND, :MISSES_LEFTHAND,\n"
    "                :ANTICIPATIONS_RIGHTHAND, :ANTICIPATIONS_LEFTHAND,\n"
    "                :BEGIN_INTERVAL, :END_INTERVAL, :TIME_STIM_MS);\n"
    "    SUSPEND;\n"
    "END",
};

// Word for word as in db/main_schema.sql.
const char* const Version3Procedures[] = {
    "CREATE OR ALTER PROCEDURE TESTEDUSERS_INSERT (USER_ID INTEGER, DATETEST TIMESTAMP,\n"
    "                                     RESULT_RIGHTHAND BLOB SUB_TYPE TEXT,\n"
    "                                     RESULT_LEFTHAND BLOB SUB_TYPE TEXT,\n"
    "                                     COMMENTS BLOB SUB_TYPE TEXT,\n"
    "                                     STIMULI_SHOWN INTEGER = NULL,\n"
    "                                     MISSES_RIGHTHAND INTEGER = NULL,\n"
    "                                     MISSES_LEFTHAND INTEGER = NULL,\n"
    "                                     ANTICIPATIONS_RIGHTHAND INTEGER = NULL,\n"
    "                                     ANTICIPATIONS_LEFTHAND INTEGER = NULL,\n"
    "                                     BEGIN_INTERVAL INTEGER = NULL,\n"
    "                                     END_INTERVAL INTEGER = NULL,\n"
    "                                     TIME_STIM_MS INTEGER = NULL,\n"
    "                                     ONSET_METHOD VARCHAR(12) = NULL,\n"
    "                                     KEY_TIME_METHOD VARCHAR(12) = NULL,\n"
    "                                     FRAME_INTERVAL_US INTEGER = NULL,\n"
    "                                     LATE_STIMULI INTEGER = NULL)\n"
    "RETURNS (TEST_ID INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "    TEST_ID = GEN_ID(GEN_TESTEDUSERS_ID, 1);\n"
    "    INSERT INTO TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS,\n"
    "                             STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND,\n"
    "                             ANTICIPATIONS_RIGHTHAND, ANTICIPATIONS_LEFTHAND,\n"
    "                             BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS,\n"
    "                             ONSET_METHOD, KEY_TIME_METHOD, FRAME_INTERVAL_US, LATE_STIMULI)\n"
    "        VALUES (:TEST_ID, :USER_ID, :DATETEST, :RESULT_RIGHTHAND, :RESULT_LEFTHAND, :COMMENTS,\n"
    "                :STIMULI_SHOWN, :MISSES_RIGHTHAND, :MISSES_LEFTHAND,\n"
    "                :ANTICIPATIONS_RIGHTHAND, :ANTICIPATIONS_LEFTHAND,\n"
    "                :BEGIN_INTERVAL, :END_INTERVAL, :TIME_STIM_MS,\n"
    "                :ONSET_METHOD, :KEY_TIME_METHOD, :FRAME_INTERVAL_US, :LATE_STIMULI);\n"
    "    SUSPEND;\n"
    "END",
};

// Version 4: the run's record of each counted square.
const NewColumn Version4Columns[] = {
    {"TESTEDUSERS", "RUN_RECORD", "BLOB SUB_TYPE TEXT SEGMENT SIZE 1024"},
};

// Word for word as in db/main_schema.sql.
const char* const Version4Procedures[] = {
    "CREATE OR ALTER PROCEDURE TESTEDUSERS_INSERT (USER_ID INTEGER, DATETEST TIMESTAMP,\n"
    "                                     RESULT_RIGHTHAND BLOB SUB_TYPE TEXT,\n"
    "                                     RESULT_LEFTHAND BLOB SUB_TYPE TEXT,\n"
    "                                     COMMENTS BLOB SUB_TYPE TEXT,\n"
    "                                     STIMULI_SHOWN INTEGER = NULL,\n"
    "                                     MISSES_RIGHTHAND INTEGER = NULL,\n"
    "                                     MISSES_LEFTHAND INTEGER = NULL,\n"
    "                                     ANTICIPATIONS_RIGHTHAND INTEGER = NULL,\n"
    "                                     ANTICIPATIONS_LEFTHAND INTEGER = NULL,\n"
    "                                     BEGIN_INTERVAL INTEGER = NULL,\n"
    "                                     END_INTERVAL INTEGER = NULL,\n"
    "                                     TIME_STIM_MS INTEGER = NULL,\n"
    "                                     ONSET_METHOD VARCHAR(12) = NULL,\n"
    "                                     KEY_TIME_METHOD VARCHAR(12) = NULL,\n"
    "                                     FRAME_INTERVAL_US INTEGER = NULL,\n"
    "                                     LATE_STIMULI INTEGER = NULL,\n"
    "                                     RUN_RECORD BLOB SUB_TYPE TEXT = NULL)\n"
    "RETURNS (TEST_ID INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "    TEST_ID = GEN_ID(GEN_TESTEDUSERS_ID, 1);\n"
    "    INSERT INTO TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS,\n"
    "                             STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND,\n"
    "                             ANTICIPATIONS_RIGHTHAND, ANTICIPATIONS_LEFTHAND,\n"
    "                             BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS,\n"
    "                             ONSET_METHOD, KEY_TIME_METHOD, FRAME_INTERVAL_US, LATE_STIMULI, RUN_RECORD)\n"
    "        VALUES (:TEST_ID, :USER_ID, :DATETEST, :RESULT_RIGHTHAND, :RESULT_LEFTHAND, :COMMENTS,\n"
    "                :STIMULI_SHOWN, :MISSES_RIGHTHAND, :MISSES_LEFTHAND,\n"
    "                :ANTICIPATIONS_RIGHTHAND, :ANTICIPATIONS_LEFTHAND,\n"
    "                :BEGIN_INTERVAL, :END_INTERVAL, :TIME_STIM_MS,\n"
    "                :ONSET_METHOD, :KEY_TIME_METHOD, :FRAME_INTERVAL_US, :LATE_STIMULI, :RUN_RECORD);\n"
    "    SUSPEND;\n"
    "END",
};

// Runs one statement as it stands (procedure bodies hold ":NAME" references that are not
// parameters, so no parameter handling here).
void executeText(fb::Transaction& transaction, const QString& sql)
{
    // Sent as win1251-encoded bytes, and the byte length, not the character count, is what is
    // passed.
    const QByteArray text = win1251::encode(sql);
    fb::Status status;
    try {
        status([&](Firebird::ThrowStatusWrapper* st) {
            // Dialect 3, with no input or output metadata or buffers: the text runs with nothing
            // bound and no row returned.
            transaction.attachment().handle()->execute(st, transaction.handle(), static_cast<unsigned>(text.size()),
                                                       text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        });
    } catch (const DatabaseError& error) {
        // Rethrows with the first 300 characters of the statement added to the message, keeping
        // the SQL code, so a failed upgrade shows which statement failed.
        throw DatabaseError(QStringLiteral("%1\nStatement:\n%2").arg(error.text(), sql.left(300)), error.sqlcode());
    }
}

// Collects the first column of every row, trimmed and upper-cased: the system tables hold names as
// fixed-width CHAR padded with blanks, so "TESTEDUSERS   " becomes TESTEDUSERS and compares equal
// to the constants here.
QSet<QString> namesOf(fb::Transaction& transaction, const QString& sql)
{
    fb::Statement statement(transaction, sql);
    QSet<QString> names;
    for (const auto& row : statement.fetchAll())
        names.insert(row.value(0).toString().trimmed().toUpper());
    return names;
}

QSet<QString> tableNames(fb::Transaction& transaction)
{
    // A system flag of 0 or null picks the database's own relations and leaves out the RDB$ system
    // tables.
    return namesOf(transaction,
                   QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                                  "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
}

QSet<QString> columnNames(fb::Transaction& transaction, const QString& table)
{
    // The table name is placed into the text as given and compared exactly, so it must be the
    // stored upper-case name; a name with no columns gives an empty set.
    return namesOf(transaction,
                   QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS "
                                  "where RDB$RELATION_NAME = '%1'")
                       .arg(table));
}

// First transaction of a step: its new columns (and the version table), whatever is missing.
template <size_t N>
void addColumns(fb::Attachment& attachment, const NewColumn (&columns)[N])
{
    // One read-write transaction for the whole first half of a step.
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    // Looked up before any change; the version table is created in this transaction only when it
    // is absent.
    const bool hasVersionTable = tableNames(transaction).contains(QStringLiteral("SCHEMA_VERSION"));
    // Column names are fetched once per table, then reused for the step's other columns of that
    // table.
    QHash<QString, QSet<QString>> existing;
    for (const NewColumn& column : columns) {
        const QString table = QString::fromLatin1(column.table);
        if (!existing.contains(table))
            existing.insert(table, columnNames(transaction, table));
        // A column already there is skipped, so rerunning a step after a stop adds only what is
        // missing.
        if (!existing[table].contains(QString::fromLatin1(column.name)))
            executeText(transaction,
                        QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                            .arg(table, QString::fromLatin1(column.name), QString::fromLatin1(column.type)));
    }
    if (!hasVersionTable)
        executeText(transaction, QString::fromLatin1(SchemaVersionTable));
    // Committed first, so that the procedure defined in the second transaction is compiled against
    // columns that are already in place.
    transaction.commit();
}

// Second transaction: the procedures that use them, and the version number.
template <size_t N>
void defineVersion(fb::Attachment& attachment, const char* const (&procedures)[N], int version)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    // Each text replaces the procedure whole with CREATE OR ALTER; its new parameters default to
    // NULL, so calls passing only the older arguments still work.
    for (const char* procedure : procedures)
        executeText(transaction, QString::fromLatin1(procedure));
    // MATCHING (ID) updates the one row when it is there and inserts it otherwise, so the version
    // is overwritten, not appended: after step 4 it reads 4.
    executeText(transaction,
                QStringLiteral("UPDATE OR INSERT INTO SCHEMA_VERSION (ID, VERSION) VALUES (1, %1) "
                               "MATCHING (ID)")
                    .arg(version));
    // The version is committed only together with the procedures, so a stop before here leaves the
    // old number and the whole step is run again next time.
    transaction.commit();
}

} // namespace

int readVersion(fb::Attachment& attachment)
{
    // Read-only: only the system tables and SCHEMA_VERSION are read.
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    // A database without the version table, or with that table empty, counts as version 1, the
    // schema before any upgrade.
    int version = 1;
    if (tableNames(transaction).contains(QStringLiteral("SCHEMA_VERSION"))) {
        fb::Statement statement(transaction, QStringLiteral("select max(VERSION) from SCHEMA_VERSION"));
        const auto rows = statement.fetchAll();
        // max() over an empty table gives one row holding NULL, hence the null check.
        if (!rows.isEmpty() && !rows.first().value(0).isNull())
            version = rows.first().value(0).toInt();
    }
    transaction.commit();
    return version;
}

void upgrade(fb::Attachment& attachment, int fromVersion)
{
    // Each step runs only when the database is below it, in ascending order: from 1 all three run,
    // from 3 only step 4, from 4 or above nothing. The order matters because each procedure text
    // lists every column up to its own version.
    if (fromVersion < 2) {
        addColumns(attachment, Version2Columns);
        defineVersion(attachment, Version2Procedures, 2);
    }
    if (fromVersion < 3) {
        addColumns(attachment, Version3Columns);
        defineVersion(attachment, Version3Procedures, 3);
    }
    if (fromVersion < 4) {
        addColumns(attachment, Version4Columns);
        defineVersion(attachment, Version4Procedures, 4);
    }
}

} // namespace SchemaUpgrade
