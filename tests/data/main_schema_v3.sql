/* The third structure of the main database, as db/main_schema.sql made it: kept to test the upgrade. */
/*
  Main database of the program (Telva.FDB): logical databases, testers, groups, stored tests and
  the psychologist password. Default character set WIN1251. Every change of DATABASES, USERS,
  GROUPS and TESTEDUSERS goes through the twelve procedures at the end.

  Deleting rows keeps the data consistent:
  - DATABASES_DELETE removes the logical database's testers and all their tests, in the same
    transaction as the logical database itself.
  - USERS_DELETE removes the tester's stored tests together with the tester, so no test without
    its tester is ever read.
  - groups_delete keeps the group's testers and clears their GROUP_ID (NULL): they stay in their
    logical database and list with an empty group name.
  The foreign keys say the same (ON DELETE CASCADE / SET NULL), so a row deleted by other means
  cannot leave orphans either.

  Passwords are stored only as salted slow hashes (Argon2id, about 100 characters) or as empty
  text for "no password"; the columns are wide enough for the hash.

  Schema version 3. SCHEMA_VERSION holds the version of this structure in its one row; a file
  without that table is version 1. The program brings an older file up to this version when it
  opens it (src/data/SchemaUpgrade.cpp holds the same statements as upgrade steps); whatever is
  changed here must be changed there as well, and the version raised in both places.
*/

CREATE GENERATOR GEN_DATABASES_ID;
CREATE GENERATOR GEN_USERS_ID;
CREATE GENERATOR GEN_GROUPS_ID;
CREATE GENERATOR GEN_TESTEDUSERS_ID;

CREATE TABLE DATABASES (
    DB_ID        INTEGER NOT NULL,
    DB_NAME      VARCHAR(100) NOT NULL,
    DB_PASSWORD  VARCHAR(128) DEFAULT '',
    CONSTRAINT PK_DATABASES PRIMARY KEY (DB_ID)
);

CREATE TABLE GROUPS (
    GROUP_ID    INTEGER NOT NULL,
    GROUP_NAME  VARCHAR(50) NOT NULL,
    CONSTRAINT PK_GROUPS PRIMARY KEY (GROUP_ID)
);

CREATE TABLE USERS (
    USER_ID        INTEGER NOT NULL,
    DB_ID          INTEGER NOT NULL,
    FIO            VARCHAR(200) NOT NULL,
    SEX            VARCHAR(1),
    AGE            INTEGER,
    GROUP_ID       INTEGER,
    USER_PASSWORD  VARCHAR(30),
    CONSTRAINT PK_USERS PRIMARY KEY (USER_ID),
    CONSTRAINT FK_USERS_DATABASES FOREIGN KEY (DB_ID) REFERENCES DATABASES (DB_ID)
        ON DELETE CASCADE,
    CONSTRAINT FK_USERS_GROUPS FOREIGN KEY (GROUP_ID) REFERENCES GROUPS (GROUP_ID)
        ON DELETE SET NULL
);

CREATE TABLE TESTEDUSERS (
    TEST_ID           INTEGER NOT NULL,
    USER_ID           INTEGER NOT NULL,
    DATETEST          TIMESTAMP NOT NULL,
    RESULT_RIGTHHAND  BLOB SUB_TYPE TEXT SEGMENT SIZE 1024,
    RESULT_LEFTHAND   BLOB SUB_TYPE TEXT SEGMENT SIZE 1024,
    COMMENTS          BLOB SUB_TYPE TEXT SEGMENT SIZE 1024,
    /* What the run counted besides the answered pairs, and the settings it ran with. NULL for
       tests stored before these were kept ("no data", never 0). */
    STIMULI_SHOWN            INTEGER,  /* squares shown and counted in the run */
    MISSES_RIGHTHAND         INTEGER,  /* squares that ended without that hand's press */
    MISSES_LEFTHAND          INTEGER,
    ANTICIPATIONS_RIGHTHAND  INTEGER,  /* presses on the black screen between squares */
    ANTICIPATIONS_LEFTHAND   INTEGER,
    BEGIN_INTERVAL           INTEGER,  /* shortest onset-to-onset interval, whole seconds */
    END_INTERVAL             INTEGER,  /* longest onset-to-onset interval, whole seconds */
    TIME_STIM_MS             INTEGER,  /* longest display of a square, milliseconds */
    /* How the run was timed; NULL for tests stored before this was kept. */
    ONSET_METHOD             VARCHAR(12),  /* 'present': the display's frame report; 'roundtrip' */
    KEY_TIME_METHOD          VARCHAR(12),  /* 'event': the input event's own time; 'handler' */
    FRAME_INTERVAL_US        INTEGER,      /* the screen's frame interval, with 'present' */
    LATE_STIMULI             INTEGER,      /* squares shown later than one frame after due */
    CONSTRAINT PK_TESTEDUSERS PRIMARY KEY (TEST_ID),
    CONSTRAINT FK_TESTEDUSERS_USERS FOREIGN KEY (USER_ID) REFERENCES USERS (USER_ID)
        ON DELETE CASCADE
);

CREATE TABLE ADMINSPASSWORD (
    ID            INTEGER NOT NULL,
    PSY_PASSWORD  VARCHAR(128),
    CONSTRAINT PK_ADMINSPASSWORD PRIMARY KEY (ID)
);

/* The foreign keys above give the indexes the lists use: USERS (DB_ID) for the testers of one
   logical database, TESTEDUSERS (USER_ID) for the tests of one tester and for each tester's
   test count and latest test date in the tester list. */

CREATE TABLE SCHEMA_VERSION (
    ID       INTEGER NOT NULL,
    VERSION  INTEGER NOT NULL,
    CONSTRAINT PK_SCHEMA_VERSION PRIMARY KEY (ID),
    CONSTRAINT CHK_SCHEMA_VERSION_ONE_ROW CHECK (ID = 1)
);

INSERT INTO ADMINSPASSWORD (ID, PSY_PASSWORD) VALUES (1, '');
INSERT INTO SCHEMA_VERSION (ID, VERSION) VALUES (1, 3);
COMMIT;

SET TERM ^ ;

CREATE PROCEDURE DATABASES_INSERT (DB_NAME VARCHAR(100), DB_PASSWORD VARCHAR(128))
RETURNS (DB_ID INTEGER)
AS
BEGIN
    DB_ID = GEN_ID(GEN_DATABASES_ID, 1);
    INSERT INTO DATABASES (DB_ID, DB_NAME, DB_PASSWORD)
        VALUES (:DB_ID, :DB_NAME, COALESCE(:DB_PASSWORD, ''));
    SUSPEND;
END^

CREATE PROCEDURE DATABASES_UPDATE (DB_ID INTEGER, DB_NAME VARCHAR(100), DB_PASSWORD VARCHAR(128))
AS
BEGIN
    UPDATE DATABASES
       SET DB_NAME = :DB_NAME, DB_PASSWORD = COALESCE(:DB_PASSWORD, '')
     WHERE DB_ID = :DB_ID;
END^

CREATE PROCEDURE DATABASES_DELETE (DB_ID INTEGER)
AS
BEGIN
    DELETE FROM TESTEDUSERS
     WHERE USER_ID IN (SELECT USER_ID FROM USERS WHERE DB_ID = :DB_ID);
    DELETE FROM USERS WHERE DB_ID = :DB_ID;
    DELETE FROM DATABASES WHERE DB_ID = :DB_ID;
END^

CREATE PROCEDURE USERS_INSERT (DB_ID INTEGER, FIO VARCHAR(200), SEX VARCHAR(1), AGE INTEGER,
                               GROUP_ID INTEGER)
RETURNS (USER_ID INTEGER)
AS
BEGIN
    USER_ID = GEN_ID(GEN_USERS_ID, 1);
    INSERT INTO USERS (USER_ID, DB_ID, FIO, SEX, AGE, GROUP_ID)
        VALUES (:USER_ID, :DB_ID, :FIO, :SEX, :AGE, :GROUP_ID);
    SUSPEND;
END^

CREATE PROCEDURE USERS_UPDATE (USER_ID INTEGER, DB_ID INTEGER, FIO VARCHAR(200), SEX VARCHAR(1),
                               AGE INTEGER, GROUP_ID INTEGER)
AS
BEGIN
    UPDATE USERS
       SET DB_ID = :DB_ID, FIO = :FIO, SEX = :SEX, AGE = :AGE, GROUP_ID = :GROUP_ID
     WHERE USER_ID = :USER_ID;
END^

CREATE PROCEDURE USERS_DELETE (USER_ID INTEGER)
AS
BEGIN
    DELETE FROM TESTEDUSERS WHERE USER_ID = :USER_ID;
    DELETE FROM USERS WHERE USER_ID = :USER_ID;
END^

CREATE PROCEDURE GROUPS_INSERT (GROUP_NAME VARCHAR(50))
RETURNS (GROUP_ID INTEGER)
AS
BEGIN
    GROUP_ID = GEN_ID(GEN_GROUPS_ID, 1);
    INSERT INTO GROUPS (GROUP_ID, GROUP_NAME) VALUES (:GROUP_ID, :GROUP_NAME);
    SUSPEND;
END^

CREATE PROCEDURE GROUPS_UPDATE (GROUP_ID INTEGER, GROUP_NAME VARCHAR(50))
AS
BEGIN
    UPDATE GROUPS SET GROUP_NAME = :GROUP_NAME WHERE GROUP_ID = :GROUP_ID;
END^

CREATE PROCEDURE GROUPS_DELETE (GROUP_ID INTEGER)
AS
BEGIN
    UPDATE USERS SET GROUP_ID = NULL WHERE GROUP_ID = :GROUP_ID;
    DELETE FROM GROUPS WHERE GROUP_ID = :GROUP_ID;
END^

/* The run's counts and settings come last and may be left out (NULL): a caller that knows
   only the first five parameters stores a test as before. */
CREATE PROCEDURE TESTEDUSERS_INSERT (USER_ID INTEGER, DATETEST TIMESTAMP,
                                     RESULT_RIGHTHAND BLOB SUB_TYPE TEXT,
                                     RESULT_LEFTHAND BLOB SUB_TYPE TEXT,
                                     COMMENTS BLOB SUB_TYPE TEXT,
                                     STIMULI_SHOWN INTEGER = NULL,
                                     MISSES_RIGHTHAND INTEGER = NULL,
                                     MISSES_LEFTHAND INTEGER = NULL,
                                     ANTICIPATIONS_RIGHTHAND INTEGER = NULL,
                                     ANTICIPATIONS_LEFTHAND INTEGER = NULL,
                                     BEGIN_INTERVAL INTEGER = NULL,
                                     END_INTERVAL INTEGER = NULL,
                                     TIME_STIM_MS INTEGER = NULL,
                                     ONSET_METHOD VARCHAR(12) = NULL,
                                     KEY_TIME_METHOD VARCHAR(12) = NULL,
                                     FRAME_INTERVAL_US INTEGER = NULL,
                                     LATE_STIMULI INTEGER = NULL)
RETURNS (TEST_ID INTEGER)
AS
BEGIN
    TEST_ID = GEN_ID(GEN_TESTEDUSERS_ID, 1);
    INSERT INTO TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS,
                             STIMULI_SHOWN, MISSES_RIGHTHAND, MISSES_LEFTHAND,
                             ANTICIPATIONS_RIGHTHAND, ANTICIPATIONS_LEFTHAND,
                             BEGIN_INTERVAL, END_INTERVAL, TIME_STIM_MS,
                             ONSET_METHOD, KEY_TIME_METHOD, FRAME_INTERVAL_US, LATE_STIMULI)
        VALUES (:TEST_ID, :USER_ID, :DATETEST, :RESULT_RIGHTHAND, :RESULT_LEFTHAND, :COMMENTS,
                :STIMULI_SHOWN, :MISSES_RIGHTHAND, :MISSES_LEFTHAND,
                :ANTICIPATIONS_RIGHTHAND, :ANTICIPATIONS_LEFTHAND,
                :BEGIN_INTERVAL, :END_INTERVAL, :TIME_STIM_MS,
                :ONSET_METHOD, :KEY_TIME_METHOD, :FRAME_INTERVAL_US, :LATE_STIMULI);
    SUSPEND;
END^

/* Changes the date, the reactions and the note; what the run counted stays as it was stored. */
CREATE PROCEDURE TESTEDUSERS_UPDATE (TEST_ID INTEGER, DATETEST TIMESTAMP,
                                     RESULT_RIGHTHAND BLOB SUB_TYPE TEXT,
                                     RESULT_LEFTHAND BLOB SUB_TYPE TEXT,
                                     COMMENTS BLOB SUB_TYPE TEXT)
AS
BEGIN
    UPDATE TESTEDUSERS
       SET DATETEST = :DATETEST, RESULT_RIGTHHAND = :RESULT_RIGHTHAND,
           RESULT_LEFTHAND = :RESULT_LEFTHAND, COMMENTS = :COMMENTS
     WHERE TEST_ID = :TEST_ID;
END^

CREATE PROCEDURE TESTEDUSERS_DELETE (TEST_ID INTEGER)
AS
BEGIN
    DELETE FROM TESTEDUSERS WHERE TEST_ID = :TEST_ID;
END^

SET TERM ; ^
