#pragma once

#include "data/Dataset.h"
#include "data/Records.h"

#include <QString>
#include <QVector>

// The testers among rows of the testers list (USER_ID, FIO, GROUP_NAME, AGE ...) whose name is
// the same as name once blanks, letter case and Ё/Е are set aside (sameNameKey), in the rows'
// order; the tester exceptUserId (the one being renamed) is left out. Two pupils may share a
// name: the caller asks before storing another, it does not refuse.
QVector<TUser> sameNamedTesters(const TDataset& testers, const QString& name, int exceptUserId);
