#pragma once

#include "data/Records.h"
#include "results/ConclusionHead.h"

#include <QString>
#include <QVector>
#include <optional>

class TMain_DataModule;
class TTestResult;

// The stored tests of a tester, newest first, read through the data module: reopens its test
// list and walks it from the first row. The data module's test list stays open afterwards.
QVector<TTestData> loadTestList(TMain_DataModule& dataModule, int userId);

// The mean of the two hands' UR index of a test, worked out by a fresh calculator; nothing
// when the calculation is refused (the calculator has shown why).
std::optional<double> meanUROfTest(const TTestData& test);

// The document shown instead of a conclusion for a test whose reactions could not be
// calculated: who and when, and the reason, with no values at all. The head adds the
// institution and says whether the note is shown.
QString refusedTestDocument(const TUser& user, const TTestData& test, const QString& reason,
                            const TConclusionHead& head = {});
