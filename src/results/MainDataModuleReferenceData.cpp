/*
 * Implements ReferenceData by passing each lookup to the data module given at construction, and
 * gives an empty QString whenever that pointer is null.
 */
#include "results/MainDataModuleReferenceData.h"

#include "data/MainDataModule.h"

MainDataModuleReferenceData::MainDataModuleReferenceData(TMain_DataModule* dataModule)
    : m_dataModule(dataModule)
{
}

QString MainDataModuleReferenceData::GetHTMLTemplates(const QString& Key)
{
    return m_dataModule ? m_dataModule->GetHTMLTemplates(Key) : QString();
}

QString MainDataModuleReferenceData::GetConlText(int AKey)
{
    return m_dataModule ? m_dataModule->GetConlText(AKey) : QString();
}
