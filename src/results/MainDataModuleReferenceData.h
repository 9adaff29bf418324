#pragma once

#include "results/ReferenceData.h"

class TMain_DataModule;

// Reads templates and conclusion texts through the program's data module. With no data module
// (before ConnectDatabases or after teardown) every read gives empty text.
class MainDataModuleReferenceData final : public ReferenceData {
public:
    explicit MainDataModuleReferenceData(TMain_DataModule* dataModule);

    QString GetHTMLTemplates(const QString& Key) override;
    QString GetConlText(int AKey) override;

private:
    TMain_DataModule* m_dataModule;
};
