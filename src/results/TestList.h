#pragma once

#include "data/Records.h"
#include "results/ConclusionHead.h"

#include <QString>
#include <QVector>
#include <optional>

class TMain_DataModule;
struct ScoreRefusal;

// The stored tests of a tester, newest first, read through the data module: reopens its test
// list and walks it from the first row. The data module's test list stays open afterwards.
QVector<TTestData> loadTestList(TMain_DataModule& dataModule, int userId);

// The mean of the two hands' UR index of a test, worked out by the scorer; nothing when the
// scoring is refused (why goes into *refusal when given). Shows nothing.
std::optional<double> meanUROfTest(const TTestData& test, ScoreRefusal* refusal = nullptr);

// The document shown instead of a conclusion for a test whose reactions could not be
// calculated: who and when, and the reason, with no values at all. The head adds the
// institution and says whether the note is shown.
QString refusedTestDocument(const TUser& user, const TTestData& test, const QString& reason,
                            const TConclusionHead& head = {});
