#pragma once

#include "data/Records.h"

#include <QVector>

class TMain_DataModule;
namespace fb {
class Attachment;
}

// Reads of the main database that hand back records, for the class tools and the exports. Each
// runs one statement in a read-only transaction of its own on the attachment it is given, so a
// worker thread can read on its own attachment (Firebird attachments belong to one thread). The
// forms taking the data module read through its main connection (reconnecting once after a
// lost connection) without touching its lists. All throw DatabaseError.

// The testers of a logical database in key order; IsTested when they have a stored test.
QVector<TUser> loadTesters(fb::Attachment& attachment, int dbId);
QVector<TUser> loadTesters(TMain_DataModule& dataModule, int dbId);

// The stored tests of a tester, newest first by date (the higher key first between equal
// dates), as the results window lists them.
QVector<TTestData> loadTesterTests(fb::Attachment& attachment, int userId);
QVector<TTestData> loadTesterTests(TMain_DataModule& dataModule, int userId);
