#pragma once

#include "data/FbClient.h"

#include <QString>
#include <memory>

class TMain_DataModule;

// Firebird attachments belong to the thread that uses them: a job on a worker thread reads the
// databases through attachments of its own, opened there with what the program's data module
// was connected with.
struct WorkerTarget {
    QString mainDatabase;
    QString referenceDatabase;
    fb::ConnectionParams mainParams;
    fb::ConnectionParams referenceParams;
};

// What the data module is connected to; read on the window's thread before the job starts.
// Throws DatabaseError when the data module has no connection.
WorkerTarget workerTargetOf(const TMain_DataModule& dataModule);

// A fresh attachment to the main database, for the calling thread. Throws DatabaseError.
fb::Attachment openWorkerAttachment(const WorkerTarget& target);

// A data module of the job's own, both databases attached on the calling thread, for the reads
// that take a data module (it must be used and destroyed on that thread only). Throws
// DatabaseError.
std::unique_ptr<TMain_DataModule> openWorkerDataModule(const WorkerTarget& target);
