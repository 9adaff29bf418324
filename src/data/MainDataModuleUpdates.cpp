/*
 * Writes for the data module. Databases, testers, groups and tests are changed through RunUpdate:
 * each passes a three-entry statement table indexed by the action code, the key column an insert
 * returns, its own key, and a binder that sets only the parameters that statement has. RunUpdate
 * checks the action and the disk room, then runs the statement in its own read-write transaction
 * through withConnection, and turns any exception into a shown error and -1. StoreNewTest throws
 * instead of showing, and after a reconnect it looks for an already stored copy before inserting.
 * UpdateAdminPasswords shows its errors like RunUpdate.
 */
#include "data/MainDataModule.h"

#include "data/DataDiskSpace.h"
#include "data/MainDataModuleConnections.h"
#include "data/TestNote.h"
#include "data/UpdateErrorText.h"
#include "platform/MessageReporter.h"

#include <array>
#include <functional>
#include <utility>

namespace {

using Statements = std::array<const char*, 3>;

// Indexed by action code. The insert form is a selectable procedure, so its output row carries the
// new key, while the update and delete forms return nothing.
const Statements DatabaseStatements = {
    "SELECT * FROM DATABASES_INSERT (:DB_NAME, :DB_PASSWORD)",
    "EXECUTE PROCEDURE DATABASES_UPDATE (:DB_ID, :DB_NAME, :DB_PASSWORD)",
    "EXECUTE PROCEDURE DATABASES_DELETE (:DB_ID)",
};
const Statements UserStatements = {
    "SELECT * FROM USERS_INSERT (:DB_ID, :FIO, :SEX, :AGE, :GROUP_ID)",
    "EXECUTE PROCEDURE USERS_UPDATE (:USER_ID, :DB_ID, :FIO, :SEX, :AGE, :GROUP_ID)",
    "EXECUTE PROCEDURE USERS_DELETE (:USER_ID)",
};
const Statements GroupStatements = {
    "select * from groups_insert(:group_name)",
    "execute procedure groups_update (:group_id, :group_name)",
    "execute procedure groups_delete (:group_id)",
};
// Only the insert carries the run's counts and methods; the update rewrites date, results and
// note.
const Statements TestStatements = {
    "select test_id from testedusers_insert(:user_id, :datetest, :Result_RightHand,:Result_LeftHand, :comments, "
    ":stimuli_shown, :misses_righthand, :misses_lefthand, :anticipations_righthand, :anticipations_lefthand, "
    ":begin_interval, :end_interval, :time_stim_ms, :onset_method, :key_time_method, :frame_interval_us, :late_stimuli, "
    ":run_record)",
    "execute procedure testedusers_update (:test_id, :datetest, :Result_RightHand, :Result_LeftHand, :comments)",
    "execute procedure testedusers_delete (:test_id)",
};
// An edit that keeps a note read cut (longer than a note may be) leaves the stored note as it is.
const Statements TestStatementsKeepingNote = {
    TestStatements[TypeActionInsert],
    "execute procedure testedusers_update (:test_id, :datetest, :Result_RightHand, :Result_LeftHand, "
    "(select comments from testedusers where test_id = :test_id))",
    TestStatements[TypeActionDelete],
};

// The record holds only the start of its stored note.
bool keepsStoredNote(const TTestData& test)
{
    // CommentsLength is the stored length and Comments the text read. For example, 5000 stored and
    // 4000 read gives true, so an edit must not write the shortened text back.
    return test.CommentsLength > test.Comments.size();
}

const QString ErrorCaption = QStringLiteral("Ошибка");

QVariant nullWhenEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant nullWhenNoValue(int value)
{
    // -1 is bound as NULL; any other value, 0 included, is stored as given.
    return value == -1 ? QVariant() : QVariant(value);
}

void reportUpdateError(const std::exception& error)
{
    // updateErrorText builds the shown text from the exception; no icon is used.
    messageReporter().showMessage(updateErrorText(error), ErrorCaption, MessageIcon::None);
}

void bindTestData(fb::Statement& s, const TTestData& test, int action)
{
    // A new test (a finished run, a kept one, one brought in) never carries more than a note.
    // An edited test's note is checked by its dialog, which keeps a longer note stored before.
    if (action == TypeActionInsert && !TestNote::fits(test.Comments))
        throw DatabaseError(QStringLiteral("Результат тестирования не сохранён: %1.")
                                .arg(TestNote::tooLongReason(test.Comments.size())));
    // Delete binds only test_id.
    if (action != TypeActionDelete) {
        s.bind(QStringLiteral("datetest"), test.DateTest);
        s.bind(QStringLiteral("Result_RightHand"), test.Result_RightHand);
        s.bind(QStringLiteral("Result_LeftHand"), test.Result_LeftHand);
        // When the note is kept, the keeping update reads the stored note in SQL and has no
        // comments parameter, so none is bound.
        if (!(action == TypeActionUpdate && keepsStoredNote(test)))
            s.bind(QStringLiteral("comments"), test.Comments);
    }
    if (action == TypeActionInsert) {
        s.bind(QStringLiteral("user_id"), test.User_ID);
        // What the run counted is stored once, with the test; an update leaves it as it is.
        s.bind(QStringLiteral("stimuli_shown"), nullWhenNoValue(test.StimuliShown));
        s.bind(QStringLiteral("misses_righthand"), nullWhenNoValue(test.Misses_RightHand));
        s.bind(QStringLiteral("misses_lefthand"), nullWhenNoValue(test.Misses_LeftHand));
        s.bind(QStringLiteral("anticipations_righthand"), nullWhenNoValue(test.Anticipations_RightHand));
        s.bind(QStringLiteral("anticipations_lefthand"), nullWhenNoValue(test.Anticipations_LeftHand));
        s.bind(QStringLiteral("begin_interval"), nullWhenNoValue(test.BeginInterval));
        s.bind(QStringLiteral("end_interval"), nullWhenNoValue(test.EndInterval));
        s.bind(QStringLiteral("time_stim_ms"), nullWhenNoValue(test.TimeStimMs));
        s.bind(QStringLiteral("onset_method"), nullWhenEmpty(test.OnsetMethod));
        s.bind(QStringLiteral("key_time_method"), nullWhenEmpty(test.KeyTimeMethod));
        s.bind(QStringLiteral("frame_interval_us"), nullWhenNoValue(test.FrameIntervalUs));
        s.bind(QStringLiteral("late_stimuli"), nullWhenNoValue(test.LateStimuli));
        s.bind(QStringLiteral("run_record"), nullWhenEmpty(test.RunRecordText));
    } else {
        // Update and delete address the test by its key.
        s.bind(QStringLiteral("test_id"), test.Test_ID);
    }
}

// A lost connection while committing: the server may or may not have stored the change. An
// insert is not run again (it could be stored twice); the user is told to look.
DatabaseError uncertainCommit(const DatabaseError& cause)
{
    return DatabaseError(QStringLiteral("Соединение с базой данных прервалось в момент сохранения: неизвестно, "
                                        "сохранены ли изменения. Обновите список и проверьте.\n\n")
                         + cause.text());
}

} // namespace

void TMain_DataModule::SetEngineFolders(const QStringList& folders)
{
    m_engineFolders = folders;
}

void TMain_DataModule::CheckRoomToWrite() const
{
    // With no folders set (a server connection), no check is made.
    if (m_engineFolders.isEmpty())
        return;
    // check yields a value only when room is short, and its refusal text becomes the error.
    if (const auto shortage = DataDiskSpace::check(m_engineFolders))
        throw DatabaseError(DataDiskSpace::writeRefusalText(*shortage));
}

// The update family: one change in its own transaction. Any failure (binding, statement, range
// of the action code, commit) is rolled back, shown in a box captioned "Ошибка" and gives -1.
// A failed commit gives -1 as well: the change is not stored, so no key is handed out for it.
// A connection lost on the way is opened anew and the change run once more.
int TMain_DataModule::RunUpdate(int typeAction, const char* const statements[3], const QString& keyColumn, int ownKey,
                                const std::function<void(fb::Statement&, int)>& bind)
{
    try {
        // Checked before anything else, since the value indexes the three-entry statement table;
        // for example, 3 would read past it.
        if (typeAction < TypeActionInsert || typeAction > TypeActionDelete) {
            throw DatabaseError(QStringLiteral("Недопустимый код действия: %1 (допустимы 0, 1 и 2). "
                                               "Изменения не сохранены.")
                                    .arg(typeAction));
        }
        // Room is checked once, outside withConnection, so a rerun after a reconnect does not
        // check again.
        CheckRoomToWrite();
        return m_connections->withConnection(m_connections->main, [&] {
            // Declared inside the guard: whatever fails, the transaction is rolled back when it goes.
            fb::Transaction transaction(m_connections->main, fb::Transaction::Mode::ReadWrite);
            fb::Statement statement(transaction, QString::fromLatin1(statements[typeAction]));
            bind(statement, typeAction);
            // Update and delete hand back the caller's own key; an insert returns the key the
            // procedure produced.
            int result = ownKey;
            if (typeAction == TypeActionInsert) {
                const auto rows = statement.fetchAll();
                // The key column is upper-cased before it is looked up among the statement's
                // column names, so UpdateTestData's "test_id" is matched as TEST_ID.
                const int column = statement.columnNames().indexOf(keyColumn.toUpper());
                if (rows.isEmpty() || column < 0)
                    throw DatabaseError(
                        QStringLiteral("Добавление записи не вернуло её ключ. Изменения не сохранены."));
                result = rows.first().at(column).toInt();
            } else {
                statement.execute();
            }
            try {
                transaction.commit();
            } catch (const DatabaseError& error) {
                // Only an insert is reported as uncertain. A lost commit of an update or delete is
                // rethrown unchanged, so withConnection may run that change again.
                if (typeAction == TypeActionInsert && error.isConnectionLost())
                    throw uncertainCommit(error);
                throw;
            }
            return result;
        });
    } catch (const std::exception& error) {
        // Every exception type ends here, DatabaseError or not, so callers see only the shown box
        // and -1.
        reportUpdateError(error);
        return -1;
    }
}

int TMain_DataModule::UpdateDatabase(int TypeAction, int ADB_ID, const QString& ADB_Name, const QString& ADB_Password)
{
    // DB_ID is both the key column read after an insert and the key returned for update and
    // delete.
    return RunUpdate(TypeAction, DatabaseStatements.data(), QStringLiteral("DB_ID"), ADB_ID,
                     [&](fb::Statement& s, int action) {
                         if (action != TypeActionDelete) {
                             s.bind(QStringLiteral("DB_NAME"), ADB_Name);
                             s.bind(QStringLiteral("DB_PASSWORD"), ADB_Password);
                         }
                         if (action != TypeActionInsert)
                             s.bind(QStringLiteral("DB_ID"), ADB_ID);
                     });
}

int TMain_DataModule::UpdateUser(int TypeAction, TUser AUser)
{
    return RunUpdate(TypeAction, UserStatements.data(), QStringLiteral("USER_ID"), AUser.User_ID,
                     [&](fb::Statement& s, int action) {
                         if (action != TypeActionDelete) {
                             s.bind(QStringLiteral("DB_ID"), AUser.DB_ID);
                             s.bind(QStringLiteral("FIO"), AUser.Name);
                             // Empty sex and a -1 age or group are stored as NULL.
                             s.bind(QStringLiteral("SEX"), nullWhenEmpty(AUser.Sex));
                             s.bind(QStringLiteral("AGE"), nullWhenNoValue(AUser.Age));
                             s.bind(QStringLiteral("GROUP_ID"), nullWhenNoValue(AUser.Group_ID));
                         }
                         if (action != TypeActionInsert)
                             s.bind(QStringLiteral("USER_ID"), AUser.User_ID);
                     });
}

int TMain_DataModule::UpdateGroup(int TypeAction, TGroup AGroup)
{
    return RunUpdate(TypeAction, GroupStatements.data(), QStringLiteral("GROUP_ID"), AGroup.Group_ID,
                     [&](fb::Statement& s, int action) {
                         if (action != TypeActionDelete)
                             s.bind(QStringLiteral("group_name"), AGroup.Group_Name);
                         if (action != TypeActionInsert)
                             s.bind(QStringLiteral("group_id"), AGroup.Group_ID);
                     });
}

int TMain_DataModule::UpdateTestData(int TypeAction, TTestData ATestData)
{
    // The table is chosen before the action. An update of a cut note uses the statement that keeps
    // the stored note; the insert and delete entries are the same in both tables.
    const Statements& statements = keepsStoredNote(ATestData) ? TestStatementsKeepingNote : TestStatements;
    return RunUpdate(TypeAction, statements.data(), QStringLiteral("test_id"), ATestData.Test_ID,
                     [&](fb::Statement& s, int action) { bindTestData(s, ATestData, action); });
}

int TMain_DataModule::StoreNewTest(const TTestData& ATestData)
{
    // Room is checked once. Unlike RunUpdate, nothing is caught here, so every error reaches the
    // caller.
    CheckRoomToWrite();
    bool firstAttempt = true;
    return m_connections->withConnection(m_connections->main, [&] {
        // A connection lost while committing may have stored the test all the same.
        if (!std::exchange(firstAttempt, false)) {
            if (const int stored = FindStoredTest(ATestData); stored != NoKey)
                return stored;
        }
        fb::Transaction transaction(m_connections->main, fb::Transaction::Mode::ReadWrite);
        fb::Statement statement(transaction, QString::fromLatin1(TestStatements[TypeActionInsert]));
        bindTestData(statement, ATestData, TypeActionInsert);
        const auto rows = statement.fetchAll();
        if (rows.isEmpty())
            throw DatabaseError(QStringLiteral("Добавление записи не вернуло её ключ. Изменения не сохранены."));
        const int testId = rows.first().first().toInt();
        // A lost connection here goes to withConnection, which reconnects and reruns this lambda,
        // now through its checking branch.
        transaction.commit();
        return testId;
    });
}

int TMain_DataModule::FindStoredTest(const TTestData& ATestData)
{
    TDataset rows;
    // The candidates are the tester's tests with the same date and time, lowest key first. The
    // read transaction is read-committed, so it sees a commit that did land.
    m_connections->select(
        rows, m_connections->main,
        QStringLiteral("select TEST_ID, RESULT_RIGTHHAND, RESULT_LEFTHAND from TESTEDUSERS "
                       "where USER_ID = :user_id and DATETEST = :datetest order by TEST_ID"),
        {{QStringLiteral("user_id"), ATestData.User_ID}, {QStringLiteral("datetest"), ATestData.DateTest}});
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // The first candidate whose two result strings both match wins.
        if (rows.FieldByName(QStringLiteral("RESULT_RIGTHHAND")).toString() == ATestData.Result_RightHand
            && rows.FieldByName(QStringLiteral("RESULT_LEFTHAND")).toString() == ATestData.Result_LeftHand)
            return rows.FieldByName(QStringLiteral("TEST_ID")).toInt();
    }
    // No match gives NoKey, and StoreNewTest then inserts.
    return NoKey;
}

bool TMain_DataModule::UpdateAdminPasswords(const QString& PsyPassword)
{
    try {
        CheckRoomToWrite();
        // Only the row with ID 1 is updated; when that row is missing, nothing is changed and the
        // result is still true.
        m_connections->withConnection(m_connections->main, [&] {
            fb::Transaction transaction(m_connections->main, fb::Transaction::Mode::ReadWrite);
            fb::Statement statement(
                transaction, QStringLiteral("update ADMINSPASSWORD set PSY_PASSWORD = :PSY_PASSWORD where ID = 1"));
            statement.bind(QStringLiteral("PSY_PASSWORD"), PsyPassword);
            statement.execute();
            transaction.commit();
        });
        return true;
    } catch (const std::exception& error) {
        reportUpdateError(error);
        return false;
    }
}
