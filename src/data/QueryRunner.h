#pragma once

#include "data/Dataset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TMain_DataModule;
namespace fb {
class Attachment;
}

// Where a read that returns records runs: on an attachment in a read-only transaction of its
// own (committed at the end), or on the data module's main connection. Throw DatabaseError.
namespace QueryRunner {
using Parameters = QList<QPair<QString, QVariant>>;

TDataset select(fb::Attachment& attachment, const QString& sql, const Parameters& parameters = {});
TDataset select(TMain_DataModule& dataModule, const QString& sql, const Parameters& parameters = {});
} // namespace QueryRunner
