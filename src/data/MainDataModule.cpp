/*
 * Reads for the data module. Each select goes through Connections::select, which wraps the work in
 * withConnection so a lost attachment is reopened once. The rows are read on a long-lived
 * read-only transaction kept per attachment and loaded into a TDataset. The four list datasets
 * (logical databases, testers, stored tests, groups) are refreshed by closing them, selecting anew
 * and positioning on a wanted key, and the Get methods then map the current or located row into a
 * record. One-off lookups use a local TDataset and leave the lists alone. HTML templates from the
 * reference database are read once and kept in Connections.
 */
#include "data/MainDataModule.h"

#include "data/LocalDrive.h"
#include "data/MainDataModuleConnections.h"
#include "data/RecordRows.h"
#include "platform/RussianCollation.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>
#include <ibase.h>

TMain_DataModule* Main_DataModule = nullptr;

namespace {

// IsProtectDB is 1 when DB_PASSWORD differs from empty text and NULL otherwise; a NULL password
// also gives NULL, since a comparison with NULL is not true.
const QString DatabasesSql = QStringLiteral("select DB_ID, DB_NAME, DB_PASSWORD, case\n"
                                            "when (db_password <> '') then 1\n"
                                            "else NULL\n"
                                            "end IsProtectDB\n"
                                            "from DATABASES");
const QString GroupsSql = QStringLiteral("select * from GROUPS");
const QString AdminPasswordSql = QStringLiteral("select PSY_PASSWORD from ADMINSPASSWORD\nwhere ID = 1");
const QString TemplatesSql = QStringLiteral("select * from HTMLTEMPLATES");
// The column name is quoted, so it is matched exactly as written in upper case; GetConlText binds
// the key as text.
const QString ConclusionSql = QStringLiteral("select * from CONCLUSIONTEXTS\nwhere \"KEY\" = :key");
// The ordering text callers may append: names, commas, dots and the words ASC/DESC only, never
// anything that could change what the statement does.
QString checkedOrder(const QString& orderStr)
{
    // Word characters, whitespace, commas and dots only, so an empty string passes and callers may
    // append nothing. For example, " order by FIO desc" passes, while text holding a semicolon,
    // quote or parenthesis throws, "upper(fio)" included.
    static const QRegularExpression allowed(QStringLiteral(R"(^[\w\s,.]*$)"));
    if (!allowed.match(orderStr).hasMatch())
        throw DatabaseError(QStringLiteral("Недопустимый текст сортировки списка: %1").arg(orderStr));
    return orderStr;
}

// Refresh family: -1 leaves the first row current and gives false; otherwise the row with the
// key becomes current (found) or the current row stays (not found).
bool position(TDataset& dataset, const QString& keyField, int key)
{
    // NoKey skips the search, so the dataset keeps whichever row open() left current.
    if (key == NoKey)
        return false;
    return dataset.Locate(keyField, key);
}

// The rows in the order of one text field as a Russian reader looks names up (the first row
// current): lists of groups and logical databases are few rows, read as a person reads them.
void sortByName(TDataset& dataset, const QString& field)
{
    const int column = dataset.FieldIndex(field);
    // With a missing column or fewer than two rows there is nothing to reorder, and the dataset is
    // not reopened.
    if (column < 0 || dataset.RecordCount() < 2)
        return;
    // Row indices are sorted rather than rows. stable_sort keeps equal names in their fetched
    // order: names ["b","a","b"] give the order [1,0,2].
    QVector<int> order(dataset.RecordCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareNames(dataset.value(a, column).toString(), dataset.value(b, column).toString()) < 0;
    });
    // Rows are copied out value by value into a new list because the dataset is rebuilt from
    // scratch, and reopening it is what makes the first row current.
    QVector<QVector<QVariant>> rows;
    rows.reserve(order.size());
    const int columns = dataset.FieldNames().size();
    for (int from : order) {
        QVector<QVariant> values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.append(dataset.value(from, c));
        rows.append(std::move(values));
    }
    // The same field names are passed back, so FieldByName and Locate keep working on the sorted
    // rows.
    dataset.open(dataset.FieldNames(), std::move(rows));
}

} // namespace

fb::Transaction& TMain_DataModule::Connections::readTransaction(fb::Attachment& attachment)
{
    // The read slot is chosen by the attachment's address, and any attachment other than main uses
    // the reference slot.
    std::unique_ptr<fb::Transaction>& slot = (&attachment == &main) ? mainRead : referenceRead;
    // The transaction is created on first use and replaced when it is no longer active, e.g. after
    // reconnect or endReadTransactions reset the slot.
    if (!slot || !slot->isActive())
        slot = std::make_unique<fb::Transaction>(attachment, fb::Transaction::Mode::ReadOnly);
    return *slot;
}

void TMain_DataModule::Connections::select(TDataset& target, fb::Attachment& attachment, const QString& sql,
                                           const Parameters& parameters)
{
    // Statement preparation, binding and fetch all run inside withConnection. A loss during any of
    // them repeats all of them on the reopened attachment, with a fresh read transaction, since
    // reconnect resets the slot.
    withConnection(attachment, [&] {
        fb::Statement statement(readTransaction(attachment), sql);
        for (const auto& [name, value] : parameters)
            statement.bind(name, value);
        auto rows = statement.fetchAll();
        // The target is opened only after a complete fetch, so a failed read leaves it as the
        // caller's close() left it.
        target.open(statement.columnNames(), std::move(rows));
    });
}

void TMain_DataModule::Connections::reconnect(fb::Attachment& attachment, const QString& cause)
{
    const bool isMain = &attachment == &main;
    // The target and read slot are picked by address, as in readTransaction.
    const Target& target = isMain ? mainTarget : referenceTarget;
    // The read transaction went with the connection; only its reference is left to drop.
    std::unique_ptr<fb::Transaction>& read = isMain ? mainRead : referenceRead;
    if (read)
        read->rollbackQuietly();
    read.reset();
    // The dead attachment is replaced by an empty one before the reopen. If the reopen throws, the
    // attachment stays closed, and the next withConnection sees !isOpen() and tries again.
    attachment = fb::Attachment();
    // An attachment never opened through ConnectMain or ConnectReference has no target to reopen.
    if (target.database.isEmpty())
        throw DatabaseError(QStringLiteral("Нет соединения с базой данных."));
    try {
        attachment = fb::Attachment::open(target.database, target.params);
    } catch (const DatabaseError& failure) {
        QString text = QStringLiteral("Соединение с базой данных %1 потеряно, восстановить его не удалось.")
                           .arg(target.database);
        if (!cause.isEmpty())
            text += QStringLiteral("\n\nПричина: ") + cause;
        text += QStringLiteral("\n\nПовторное подключение: ") + failure.text();
        // The client library shut itself down in this process (a signal it caught): no attachment
        // can be made any more until the program starts anew.
        if (failure.hasCode(isc_att_shutdown))
            text += QStringLiteral("\n\nБиблиотека Firebird в этой программе завершила работу: сохраните, что "
                                   "можно, и перезапустите программу.");
        QList<intptr_t> codes = failure.codes();
        codes.append(isc_lost_db_connection); // still a lost connection for whoever catches it
        // The SQL code of the failed reopen is passed on with the combined text.
        throw DatabaseError(text, failure.sqlcode(), codes);
    }
    // Only successful reopens are counted; ReconnectCount reports this number.
    ++reconnects;
    qWarning("The connection to %s was lost and has been opened anew.", qPrintable(target.database));
}

void TMain_DataModule::Connections::endReadTransactions() noexcept
{
    // Each active read transaction is committed, and a failing commit falls back to
    // rollbackQuietly. Both slots are reset either way, so no commit error leaves this noexcept
    // method.
    for (auto* slot : {&mainRead, &referenceRead}) {
        if (*slot && (*slot)->isActive()) {
            try {
                (*slot)->commit();
            } catch (...) {
                (*slot)->rollbackQuietly();
            }
        }
        slot->reset();
    }
}

TMain_DataModule::TMain_DataModule()
    : m_connections(std::make_unique<Connections>())
{
}

TMain_DataModule::~TMain_DataModule()
{
    DB_IBQuery.close();
    Users_IBQuery.close();
    TestedUsers_IBQuery.close();
    Groups_IBQuery.close();
    // The datasets are closed first, then the read transactions are ended, then the attachments
    // are dropped, reference before main, so no transaction outlives its attachment.
    m_connections->endReadTransactions();
    m_connections->reference = fb::Attachment();
    m_connections->main = fb::Attachment();
}

void TMain_DataModule::ConnectMain(const QString& database, const QString& userName, const QString& password)
{
    // The old attachment is dropped before the target changes. A failed open therefore leaves main
    // closed with the new target stored, and the next operation's withConnection retries that
    // target.
    m_connections->main = fb::Attachment();
    m_connections->mainTarget = {database, {userName, password}};
    m_connections->main = fb::Attachment::open(database, m_connections->mainTarget.params);
}

void TMain_DataModule::ConnectReference(const QString& database, const QString& userName, const QString& password)
{
    // Works the same way as ConnectMain, for the reference attachment and its target.
    m_connections->reference = fb::Attachment();
    m_connections->referenceTarget = {database, {userName, password}};
    m_connections->reference = fb::Attachment::open(database, m_connections->referenceTarget.params);
}

bool TMain_DataModule::IsConnected() const
{
    // Both attachments must be open. After a loss whose reopen failed, this stays false until a
    // later call reconnects.
    return m_connections->main.isOpen() && m_connections->reference.isOpen();
}

int TMain_DataModule::ReconnectCount() const
{
    return m_connections->reconnects;
}

bool TMain_DataModule::IsLocalDrive(const QString& path)
{
    return LocalDrive::isLocal(path);
}

// Logical databases.

bool TMain_DataModule::RefreshDatabases(int ADB_ID)
{
    // The list is closed before the select, so a failed read leaves it closed rather than showing
    // old rows.
    DB_IBQuery.close();
    m_connections->select(DB_IBQuery, m_connections->main, DatabasesSql);
    // The SQL has no order by; names are ordered on the client with compareNames.
    sortByName(DB_IBQuery, QStringLiteral("DB_NAME"));
    return position(DB_IBQuery, QStringLiteral("DB_ID"), ADB_ID);
}

void TMain_DataModule::GetCurrentDatabase(int& ADB_ID, QString& ADB_Name, QString& ADB_Password)
{
    // The mapper reads by row index, and RecNo supplies the current row set by RefreshDatabases or
    // a Locate.
    const TDatabase row = DatabaseRowMapper(DB_IBQuery)(DB_IBQuery.RecNo());
    ADB_ID = row.DB_ID;
    ADB_Name = row.DB_Name;
    ADB_Password = row.DB_Password;
}

bool TMain_DataModule::GetDatabase(int ADB_ID, QString& ADB_Name, QString& ADB_Password)
{
    // Unlike the refresh, NoKey here means not found. A failed Locate leaves the current row and
    // the out parameters unchanged.
    if (ADB_ID == NoKey || !DB_IBQuery.Locate(QStringLiteral("DB_ID"), ADB_ID))
        return false;
    const TDatabase row = DatabaseRowMapper(DB_IBQuery)(DB_IBQuery.RecNo());
    ADB_Name = row.DB_Name;
    ADB_Password = row.DB_Password;
    return true;
}

// Testers.

bool TMain_DataModule::RefreshUsers(int AUser_ID, int ADB_ID, const QString& OrderStr)
{
    Users_IBQuery.close();
    // The order text is checked before it is appended to the tester select; db_id limits the list
    // to one logical database.
    m_connections->select(Users_IBQuery, m_connections->main, RecordSql::testers() + checkedOrder(OrderStr),
                          {{QStringLiteral("db_id"), ADB_ID}});
    return position(Users_IBQuery, QStringLiteral("USER_ID"), AUser_ID);
}

bool TMain_DataModule::TakeUsers(TDataset users, int AUser_ID)
{
    // The list is replaced whole by rows already read elsewhere, so the main attachment is not
    // touched.
    Users_IBQuery = std::move(users);
    return position(Users_IBQuery, QStringLiteral("USER_ID"), AUser_ID);
}

bool TMain_DataModule::GetUser(TUser& AUser)
{
    bool found = false;
    // There are two modes. With a key, the row is located (false and AUser untouched when it is
    // absent); with NoKey, the current row is mapped and the result is false. Example: NoKey with
    // row 3 current fills AUser from row 3 and returns false.
    if (AUser.User_ID != NoKey) {
        if (!Users_IBQuery.Locate(QStringLiteral("USER_ID"), AUser.User_ID))
            return false;
        found = true;
    }
    // An empty or unpositioned list leaves AUser as it was.
    if (Users_IBQuery.RecNo() < 0)
        return found;
    AUser = UserRowMapper(Users_IBQuery)(Users_IBQuery.RecNo());
    return found;
}

// Stored tests.

bool TMain_DataModule::RefreshTestedUsers(int AUser_ID, int ATest_ID, const QString& OrderStr)
{
    TestedUsers_IBQuery.close();
    m_connections->select(TestedUsers_IBQuery, m_connections->main, RecordSql::testerTests() + checkedOrder(OrderStr),
                          {{QStringLiteral("User_ID"), AUser_ID}});
    // The stored-test list is positioned by Test_ID within the tests of AUser_ID.
    return position(TestedUsers_IBQuery, QStringLiteral("Test_ID"), ATest_ID);
}

bool TMain_DataModule::GetTestData(TTestData& ATestData)
{
    bool found = false;
    // Same two modes as GetUser: a key locates the row, and NoKey maps the current row and returns
    // false.
    if (ATestData.Test_ID != NoKey) {
        if (!TestedUsers_IBQuery.Locate(QStringLiteral("Test_ID"), ATestData.Test_ID))
            return false;
        found = true;
    }
    if (TestedUsers_IBQuery.RecNo() < 0)
        return found;
    ATestData = TestRowMapper(TestedUsers_IBQuery)(TestedUsers_IBQuery.RecNo());
    return found;
}

bool TMain_DataModule::GetLastTestData(const TUser& AUser, TTestData& ATestData)
{
    TestedUsers_IBQuery.close();
    // The stored-test list is replaced by the latest test alone, so grids and GetTestData see only
    // that row until RefreshTestedUsers runs again.
    m_connections->select(TestedUsers_IBQuery, m_connections->main, RecordSql::latestTest(),
                          {{QStringLiteral("User_ID"), AUser.User_ID}});
    if (TestedUsers_IBQuery.IsEmpty())
        return false;
    // NoKey makes GetTestData map the current row, the first one. Its false result is ignored
    // because the list was just found to be non-empty.
    ATestData.Test_ID = NoKey;
    GetTestData(ATestData);
    return true;
}

// Groups.

bool TMain_DataModule::RefreshGroup(int AGroup_ID)
{
    Groups_IBQuery.close();
    m_connections->select(Groups_IBQuery, m_connections->main, GroupsSql);
    // Groups are ordered by name on the client, as the databases are.
    sortByName(Groups_IBQuery, QStringLiteral("GROUP_NAME"));
    return position(Groups_IBQuery, QStringLiteral("GROUP_ID"), AGroup_ID);
}

void TMain_DataModule::GetCurrentGroup(TGroup& AGroup)
{
    // The current row is mapped; callers position it first, as GetGroup does by Locate.
    AGroup = GroupRowMapper(Groups_IBQuery)(Groups_IBQuery.RecNo());
}

int TMain_DataModule::CountGroupTesters(int AGroup_ID)
{
    TDataset rows;
    // There is no DB_ID filter, so testers of every logical database are counted.
    m_connections->select(rows, m_connections->main,
                          QStringLiteral("select count(*) TESTERS from USERS where GROUP_ID = :group_id"),
                          {{QStringLiteral("group_id"), AGroup_ID}});
    rows.First();
    // count(*) with no grouping yields one row; the Eof check still turns an empty dataset into 0.
    return rows.Eof() ? 0 : rows.FieldByName(QStringLiteral("TESTERS")).toInt();
}

namespace {

TMain_DataModule::TesterDatabase testerPlace(TDataset& rows)
{
    // Reads the current row of rows, which callers position first.
    TMain_DataModule::TesterDatabase place;
    place.DB_ID = rows.FieldByName(QStringLiteral("DB_ID")).toInt();
    place.DB_Name = rows.FieldByName(QStringLiteral("DB_NAME")).toString();
    // Protection is derived as in DatabasesSql: non-empty password text. A NULL password converts
    // to empty text and counts as unprotected.
    place.IsProtected = !rows.FieldByName(QStringLiteral("DB_PASSWORD")).toString().isEmpty();
    place.User_ID = rows.FieldByName(QStringLiteral("USER_ID")).toInt();
    place.Name = rows.FieldByName(QStringLiteral("FIO")).toString();
    return place;
}

} // namespace

std::optional<TMain_DataModule::TesterDatabase> TMain_DataModule::FindTesterDatabase(int AUser_ID)
{
    TDataset rows;
    // An inner join, so a tester whose logical database row is gone is also reported as not found.
    m_connections->select(rows, m_connections->main,
                          QStringLiteral("select d.DB_ID, d.DB_NAME, d.DB_PASSWORD, u.USER_ID, u.FIO from USERS u "
                                         "join DATABASES d on d.DB_ID = u.DB_ID where u.USER_ID = :user_id"),
                          {{QStringLiteral("user_id"), AUser_ID}});
    rows.First();
    if (rows.Eof())
        return std::nullopt;
    return testerPlace(rows);
}

QList<TMain_DataModule::TesterDatabase> TMain_DataModule::FindTestersNamed(const QString& Name, int ADB_ID)
{
    TDataset rows;
    // all_dbs switches the database filter off inside the SQL, so one statement serves both cases.
    // With ADB_ID NoKey, all_dbs is 1 and db_id is bound but ignored. FIO is compared by plain
    // equality.
    m_connections->select(rows, m_connections->main,
                          QStringLiteral("select d.DB_ID, d.DB_NAME, d.DB_PASSWORD, u.USER_ID, u.FIO from USERS u "
                                         "join DATABASES d on d.DB_ID = u.DB_ID where u.FIO = :fio "
                                         "and (:all_dbs = 1 or u.DB_ID = :db_id) order by u.USER_ID"),
                          {{QStringLiteral("fio"), Name},
                           {QStringLiteral("all_dbs"), ADB_ID == NoKey ? 1 : 0},
                           {QStringLiteral("db_id"), ADB_ID}});
    QList<TesterDatabase> found;
    // Rows come in user key order, one TesterDatabase each; no match gives an empty list.
    for (rows.First(); !rows.Eof(); rows.Next())
        found.append(testerPlace(rows));
    return found;
}

std::optional<bool> TMain_DataModule::IsDatabaseProtected(int ADB_ID)
{
    TDataset rows;
    m_connections->select(rows, m_connections->main,
                          QStringLiteral("select DB_PASSWORD from DATABASES where DB_ID = :db_id"),
                          {{QStringLiteral("db_id"), ADB_ID}});
    rows.First();
    // No row means the logical database no longer exists, which is distinct from an unprotected
    // one.
    if (rows.Eof())
        return std::nullopt;
    return !rows.FieldByName(QStringLiteral("DB_PASSWORD")).toString().isEmpty();
}

bool TMain_DataModule::GetGroup(TGroup& AGroup)
{
    // NoKey or a key that is not in the loaded list gives false and leaves AGroup untouched.
    if (AGroup.Group_ID == NoKey || !Groups_IBQuery.Locate(QStringLiteral("GROUP_ID"), AGroup.Group_ID))
        return false;
    GetCurrentGroup(AGroup);
    return true;
}

// Reference data.

QString TMain_DataModule::GetHTMLTemplates(const QString& Key)
{
    Connections& c = *m_connections;
    // Loaded on the first call and never reloaded by this code. templatesLoaded is set only after
    // a full read, so a failed read is tried again on the next call.
    if (!c.templatesLoaded) {
        TDataset rows;
        c.select(rows, c.reference, TemplatesSql);
        QHash<QString, QString> templates;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // Keys are folded to lower case both when stored and when looked up, so the lookup
            // ignores case. When two rows fold to the same key, the first fetched is kept:
            // "Report" then "report" keeps only the first template.
            const QString key = rows.FieldByName(QStringLiteral("TEMPLATE_ID")).toString().toLower();
            if (!templates.contains(key))
                templates.insert(key, rows.FieldByName(QStringLiteral("TEMPLATE")).toString());
        }
        c.templates = std::move(templates);
        c.templatesLoaded = true;
    }
    // A key with no template gives empty text.
    return c.templates.value(Key.toLower());
}

QString TMain_DataModule::GetConlText(int AKey)
{
    TDataset rows;
    // The integer key is bound as its decimal text, e.g. 12 as "12".
    m_connections->select(rows, m_connections->reference, ConclusionSql,
                          {{QStringLiteral("key"), QString::number(AKey)}});
    // No row gives empty text; otherwise the first row's TEXT is returned.
    if (rows.IsEmpty())
        return {};
    return rows.FieldByName(QStringLiteral("TEXT")).toString();
}

// Psychologist password.

bool TMain_DataModule::GetAdminPasswords(QString& PsyPassword)
{
    TDataset rows;
    // Only the row with ID 1 is read. A missing row gives false and leaves PsyPassword untouched.
    m_connections->select(rows, m_connections->main, AdminPasswordSql);
    if (rows.IsEmpty())
        return false;
    PsyPassword = rows.FieldByName(QStringLiteral("PSY_PASSWORD")).toString();
    return true;
}
