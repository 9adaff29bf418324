// The conclusion document read from the program's reference database. Kept apart from the
// document builder so that the builder and its tests link without the data module.
#include "data/MainDataModule.h"
#include "results/MainDataModuleReferenceData.h"
#include "results/TestResult.h"

QString TTestResult::CreateConcusionFile(const TUser& User, const TTestData& ATestData, const QString& ADir,
                                         bool IsShowDetail, const TConclusionHead& Head)
{
    MainDataModuleReferenceData data(Main_DataModule);
    return CreateConcusionFile(User, ATestData, ADir, IsShowDetail, data, Head);
}
