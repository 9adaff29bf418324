#pragma once

#include <QString>

// The reference data the conclusion document is built from: the document templates and the
// conclusion texts. The program reads them from the reference database through the data
// module (MainDataModuleReferenceData); tests give them from memory.
class ReferenceData {
public:
    virtual ~ReferenceData() = default;

    // The template stored under the key (letter case ignored); empty text when there is none.
    virtual QString GetHTMLTemplates(const QString& Key) = 0;

    // The conclusion text stored under the key; empty text when there is none.
    virtual QString GetConlText(int AKey) = 0;
};
