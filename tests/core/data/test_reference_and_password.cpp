// Templates, conclusion texts and the stored psychologist password.

#include "DataModuleFixture.h"

namespace {

using ReferenceDataTest = DataModuleTest;

TEST_F(ReferenceDataTest, templateKeysMatchWithoutRegardToCaseAndAreReadOncePerRun)
{
    // The shipped templates are replaced by the test's own rows.
    db.executeOnReference(QStringLiteral("delete from HTMLTEMPLATES"));
    db.executeOnReference(
        QStringLiteral("insert into HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) values ('concl', '<p>Заключение %1</p>')"));
    db.executeOnReference(
        QStringLiteral("insert into HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) values ('Meas', 'измерения')"));

    EXPECT_EQ(dm().GetHTMLTemplates(QStringLiteral("CONCL")), QStringLiteral("<p>Заключение %1</p>"));
    EXPECT_EQ(dm().GetHTMLTemplates(QStringLiteral("meas")), QStringLiteral("измерения"));
    EXPECT_EQ(dm().GetHTMLTemplates(QStringLiteral("react")), QString());

    // Changes made while the program runs are not seen: templates are read once.
    db.executeOnReference(QStringLiteral("update HTMLTEMPLATES set TEMPLATE = 'другое' where TEMPLATE_ID = 'concl'"));
    EXPECT_EQ(dm().GetHTMLTemplates(QStringLiteral("concl")), QStringLiteral("<p>Заключение %1</p>"));
}

TEST_F(ReferenceDataTest, conclusionTextByKeyOrEmpty)
{
    db.executeOnReference(QStringLiteral("delete from CONCLUSIONTEXTS where \"KEY\" in (3, 4)"));
    db.executeOnReference(QStringLiteral("insert into CONCLUSIONTEXTS (\"KEY\", TEXT) values (3, 'Средний уровень')"));
    EXPECT_EQ(dm().GetConlText(3), QStringLiteral("Средний уровень"));
    EXPECT_EQ(dm().GetConlText(4), QString());
    // Read per call: a later change is seen.
    db.executeOnReference(QStringLiteral("update CONCLUSIONTEXTS set TEXT = 'Иначе' where \"KEY\" = 3"));
    EXPECT_EQ(dm().GetConlText(3), QStringLiteral("Иначе"));
}

TEST_F(ReferenceDataTest, adminPasswordRowReadWrittenAndMissing)
{
    QString stored = QStringLiteral("прежнее");
    EXPECT_TRUE(dm().GetAdminPasswords(stored));
    EXPECT_EQ(stored, QString()); // a new database has the row with an empty password

    EXPECT_TRUE(dm().UpdateAdminPasswords(QStringLiteral("$argon2id$x")));
    EXPECT_TRUE(dm().GetAdminPasswords(stored));
    EXPECT_EQ(stored, QStringLiteral("$argon2id$x"));

    db.executeOnMain(QStringLiteral("delete from ADMINSPASSWORD"));
    stored = QStringLiteral("как было");
    EXPECT_FALSE(dm().GetAdminPasswords(stored));
    EXPECT_EQ(stored, QStringLiteral("как было"));
    EXPECT_TRUE(dm().UpdateAdminPasswords(QStringLiteral("ничего")));
    EXPECT_TRUE(reporter->messages.isEmpty());
}

} // namespace
