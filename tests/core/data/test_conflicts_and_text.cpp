// Changes that must be refused with nothing stored: a row locked by another connection, and text
// that the WIN1251 character set cannot hold.

#include "DataModuleFixture.h"

#include "data/FbStatement.h"
#include "data/Win1251.h"

#include <QElapsedTimer>

namespace {

class ConflictTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        dbId = db.addDatabase(QStringLiteral("База"));
        groupId = db.addGroup(QStringLiteral("Исходная"));
        userId = db.addUser(dbId, QStringLiteral("Исходный"));
    }

    int dbId = -1;
    int groupId = -1;
    int userId = -1;
};

TEST_F(ConflictTest, rowChangedElsewhereIsReportedAtOnceAndNothingIsLost)
{
    // Another connection (another copy of the program, an administrator's tool) changes the
    // group and has not committed yet.
    fb::Attachment other = db.openMain();
    fb::Transaction otherChange(other, fb::Transaction::Mode::ReadWrite);
    {
        fb::Statement rename(otherChange, QStringLiteral("execute procedure groups_update (:id, :name)"));
        rename.bind(QStringLiteral("id"), groupId);
        rename.bind(QStringLiteral("name"), QStringLiteral("Из другого места"));
        rename.execute();
    }

    TGroup group;
    group.Group_ID = groupId;
    group.Group_Name = QStringLiteral("Отсюда");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dm().UpdateGroup(TypeActionUpdate, group), -1);
    EXPECT_EQ(dm().UpdateGroup(TypeActionDelete, group), -1);
    ASSERT_EQ(reporter->messages.size(), 2);
    const auto& message = reporter->messages.first();
    EXPECT_EQ(message.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(message.icon, MessageIcon::None);
    EXPECT_TRUE(message.text.contains(QStringLiteral("изменяется в другом месте"))) << qPrintable(message.text);
    EXPECT_TRUE(message.text.contains(QStringLiteral("не сохранены")));
    // Meanwhile the list still reads, and the other side's work commits unharmed.
    EXPECT_TRUE(dm().RefreshGroup(groupId));
    otherChange.commit();
    EXPECT_EQ(db.mainValue(QStringLiteral("select GROUP_NAME from GROUPS where GROUP_ID = %1").arg(groupId)).toString(),
              QStringLiteral("Из другого места"));
    std::printf("lock conflict reported after %lld ms\n", static_cast<long long>(clock.elapsed()));

    // Once the other side is done, the same change goes through.
    EXPECT_EQ(dm().UpdateGroup(TypeActionUpdate, group), groupId);
}

TEST_F(ConflictTest, deletingADatabaseWhileOneOfItsTestersIsBeingChangedDeletesNothing)
{
    fb::Attachment other = db.openMain();
    fb::Transaction otherChange(other, fb::Transaction::Mode::ReadWrite);
    {
        fb::Statement touch(otherChange, QStringLiteral("update USERS set AGE = 30 where USER_ID = :id"));
        touch.bind(QStringLiteral("id"), userId);
        touch.execute();
    }
    EXPECT_EQ(dm().UpdateDatabase(TypeActionDelete, dbId, QString(), QString()), -1);
    otherChange.commit();
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from DATABASES")).toLongLong(), 1);
    EXPECT_EQ(db.mainValue(QStringLiteral("select AGE from USERS where USER_ID = %1").arg(userId)).toInt(), 30);
}

class TextTest : public ConflictTest { };

TEST_F(TextTest, textOutsideWin1251IsRefusedWithNothingStored)
{
    const QString names[] = {
        QStringLiteral("Иванов 😀"),
        QStringLiteral("王小明"),
        QStringLiteral("Ẑ"),
    };
    for (const QString& name : names) {
        reporter->messages.clear();
        EXPECT_EQ(db.addUser(dbId, name), -1) << qPrintable(name);
        ASSERT_EQ(reporter->messages.size(), 1);
        EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("Windows-1251")));
        EXPECT_TRUE(reporter->messages.first().text.contains(win1251::unencodable(name)))
            << qPrintable(reporter->messages.first().text);
    }
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from USERS")).toLongLong(), 1);

    // A long text goes to a BLOB: refused as well, and no half-written test remains.
    EXPECT_EQ(db.addTest(userId, QDateTime::currentDateTime(), QStringLiteral("200"), QStringLiteral("210"),
                         QStringLiteral("Заметка ✓")),
              -1);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from TESTEDUSERS")).toLongLong(), 0);

    // Renaming to such a text leaves the stored name as it was.
    TUser user;
    user.User_ID = userId;
    user.DB_ID = dbId;
    user.Name = QStringLiteral("Исходный 🙂");
    EXPECT_EQ(dm().UpdateUser(TypeActionUpdate, user), -1);
    EXPECT_EQ(db.mainValue(QStringLiteral("select FIO from USERS where USER_ID = %1").arg(userId)).toString(),
              QStringLiteral("Исходный"));
}

TEST_F(TextTest, everyWin1251CharacterSurvivesTheRoundTrip)
{
    // Cyrillic in both cases, Ё/ё, typographic quotes, dashes, №, €, and the rest of the page.
    QString all;
    for (int byte = 0x20; byte < 0x100; ++byte) {
        const char c = static_cast<char>(byte);
        const QString decoded = win1251::decode(&c, 1);
        if (decoded != QString(QChar::ReplacementCharacter))
            all += decoded;
    }
    ASSERT_GT(all.size(), 200);
    EXPECT_EQ(win1251::unencodable(all), QString());
    const int test = db.addTest(userId, QDateTime::currentDateTime(), QStringLiteral("1"), QStringLiteral("2"), all);
    ASSERT_GT(test, 0);
    EXPECT_EQ(db.mainValue(QStringLiteral("select COMMENTS from TESTEDUSERS where TEST_ID = %1").arg(test)).toString(),
              all);
    const QString name = all.left(200);
    const int user = db.addUser(dbId, name);
    ASSERT_GT(user, 0);
    EXPECT_EQ(db.mainValue(QStringLiteral("select FIO from USERS where USER_ID = %1").arg(user)).toString(), name);
}

} // namespace
