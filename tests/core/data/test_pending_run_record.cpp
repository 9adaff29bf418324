// A finished run waiting in a pending file keeps its record of each square; a damaged record
// costs the record, never the test.
#include "data/PendingTests.h"
#include "data/RunRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TTestData recordedRun()
{
    RunRecord record;
    record.Squares = {{1, 0, std::nullopt, 250, 270, SquareFromFrame},
                      {2, 3012, 3012, std::nullopt, 281, SquareFromFrame},
                      {3, 6020, 3008, 260, 280, SquareFromFrame}};
    record.Premature = {{true, -431, 1}, {false, 4100, 3}};
    TTestData test;
    test.User_ID = 42;
    test.DateTest = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 8));
    test.Result_RightHand = QStringLiteral("250/260");
    test.Result_LeftHand = QStringLiteral("270/280");
    test.StimuliShown = 3;
    test.RunRecordText = record.toText();
    return test;
}

} // namespace

TEST(PendingRunRecord, RoundTripKeepsTheRecordAndADamagedOneOnlyLosesItself)
{
    const TTestData test = recordedRun();
    PendingTests::Entry entry;
    QString reason;
    ASSERT_TRUE(PendingTests::fromBytes(PendingTests::toBytes(test, QStringLiteral("Ёлкина Анна")), entry, &reason))
        << qPrintable(reason);
    EXPECT_EQ(entry.test, test);
    EXPECT_EQ(RunRecord::fromText(entry.test.RunRecordText)->Squares.size(), 3);

    // The record is an entry of its own, readable in the file.
    QJsonObject object = QJsonDocument::fromJson(PendingTests::toBytes(test, QString())).object();
    ASSERT_TRUE(object.value(QStringLiteral("run_record")).isObject());
    object.insert(QStringLiteral("run_record"), QJsonObject{{QStringLiteral("v"), 1}});
    ASSERT_TRUE(PendingTests::fromBytes(QJsonDocument(object).toJson(), entry, &reason)) << qPrintable(reason);
    TTestData withoutRecord = test;
    withoutRecord.RunRecordText.clear();
    EXPECT_EQ(entry.test, withoutRecord);

    // A test of an earlier version (no record) has a null entry and reads back without one.
    ASSERT_TRUE(PendingTests::fromBytes(PendingTests::toBytes(withoutRecord, QString()), entry, &reason));
    EXPECT_TRUE(entry.test.RunRecordText.isEmpty());
}
