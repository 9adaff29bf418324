#pragma once

#include "data/Dataset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class JobContext;
class TMain_DataModule;
namespace fb {
class Attachment;
}

// Where a read that returns records runs: on an attachment in a read-only transaction of its
// own (committed at the end), or on the data module's main connection. Throw DatabaseError.
namespace QueryRunner {
using Parameters = QList<QPair<QString, QVariant>>;

TDataset select(fb::Attachment& attachment, const QString& sql, const Parameters& parameters = {});
// The same for a long job: a cancel stops the statement where it is, on the server too (the
// attachment's running statement is interrupted from the cancelling thread), and throws
// JobCancelled.
TDataset select(fb::Attachment& attachment, const QString& sql, const Parameters& parameters, JobContext& job);
TDataset select(TMain_DataModule& dataModule, const QString& sql, const Parameters& parameters = {});
} // namespace QueryRunner
