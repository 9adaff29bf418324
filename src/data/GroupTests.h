#pragma once

#include "data/Records.h"
#include "data/TesterFilter.h"

#include <QVector>
#include <optional>

class JobContext;
class TMain_DataModule;
namespace fb {
class Attachment;
}

// The testers of a logical database with their stored tests, read at once for a group's
// summary, its research export and its batch conclusions.
struct TGroupTest {
    TUser User;                    // IsTested: the tester has at least one stored test
    std::optional<TTestData> Test; // none: the tester has no stored test
};

enum class TTestsChoice {
    Latest, // one row per tester: the newest test by date (the higher key between equal dates)
    All,    // one row per stored test, newest first by date within each tester; a tester without tests once
};

// One statement on the main database, whatever the number of testers: the testers of the
// logical database dbId that pass the filter, joined with their latest or all tests. Rows come
// in tester key order. Runs in a read-only transaction of its own on the attachment (any
// thread's), or on the data module's main connection. Throws DatabaseError.
QVector<TGroupTest> loadGroupTests(fb::Attachment& attachment, int dbId, const TGroupFilter& filter,
                                   TTestsChoice tests);
// For a long job: a cancel interrupts the read where it is and throws JobCancelled.
QVector<TGroupTest> loadGroupTests(fb::Attachment& attachment, int dbId, const TGroupFilter& filter, TTestsChoice tests,
                                   JobContext& job);
QVector<TGroupTest> loadGroupTests(TMain_DataModule& dataModule, int dbId, const TGroupFilter& filter,
                                   TTestsChoice tests);
