#pragma once

#include "data/MainDataModule.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

// A class on real database files: logical database "Школа" with groups "5А" (three testers),
// "5Б" (one) and a tester without a group; the names hold quotes, commas, semicolons, a line
// break and Cyrillic. Tests: calculable ones, refused ones (unequal counts, an empty hand, a
// damaged word), one without a conclusion (no reaction in 121-500 ms) and one with a single
// reaction. Another logical database holds a tester of group "5А" too.
class GroupFixture : public ::testing::Test {
protected:
    static inline const QString WorkedExample = QStringLiteral(
        "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

    void SetUp() override
    {
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        dbId = db.addDatabase(QStringLiteral("Школа"));
        otherDbId = db.addDatabase(QStringLiteral("Другая"));
        groupA = db.addGroup(QStringLiteral("5А"));
        groupB = db.addGroup(QStringLiteral("5Б"));
        emptyGroup = db.addGroup(QStringLiteral("Пустая"));

        ivanov = db.addUser(dbId, QStringLiteral("Иванов \"Ваня\", мл."), QStringLiteral("М"), 11, groupA);
        petrova = db.addUser(dbId, QStringLiteral("Петрова; Анна"), QStringLiteral("Ж"), 10, groupA);
        sidorov = db.addUser(dbId, QStringLiteral("Сидоров\nПётр"), QString(), NoAge, groupA);
        kuznetsov = db.addUser(dbId, QStringLiteral("Кузнецов Олег"), QStringLiteral("М"), 12, groupB);
        loner = db.addUser(dbId, QStringLiteral("Одинокий,\n\"без группы\"; 3-й"), QString(), NoAge, NoKey);
        stranger = db.addUser(otherDbId, QStringLiteral("Чужой"), QString(), NoAge, groupA);

        const QDateTime day(QDate(2025, 3, 14), QTime(9, 30, 15));
        tests.append(db.addTest(ivanov, day, WorkedExample, WorkedExample, QStringLiteral("первый, \"пробный\"")));
        tests.append(db.addTest(ivanov, day.addDays(7), QStringLiteral("250/262/281/300/199/224/237/276"),
                                QStringLiteral("240/270/255/301/198/230/233/290")));
        tests.append(db.addTest(petrova, day, QStringLiteral("250/260/270"), QStringLiteral("250/260"))); // refused
        tests.append(db.addTest(petrova, day.addDays(1), QStringLiteral("100/600/700"),
                                QStringLiteral("110/520/90")));                                     // no conclusion
        tests.append(db.addTest(kuznetsov, day, QStringLiteral("280"), QStringLiteral("301")));     // one reaction
        tests.append(db.addTest(loner, day, QStringLiteral("250/2x0"), QStringLiteral("250/260"))); // damaged
        tests.append(db.addTest(stranger, day, WorkedExample, WorkedExample));
        for (int id : tests)
            ASSERT_GT(id, 0);
    }

    SettingsSandbox sandbox;
    ScopedRecordingReporter reporter;
    TestDatabase db;
    int dbId = -1, otherDbId = -1;
    int groupA = -1, groupB = -1, emptyGroup = -1;
    int ivanov = -1, petrova = -1, sidorov = -1, kuznetsov = -1, loner = -1, stranger = -1;
    QList<int> tests;
};
