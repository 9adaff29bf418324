#pragma once

#include "results/ReferenceData.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Reference data held in memory, recording every read. fromScript() loads the program's own
// templates and conclusion texts from db/reference_data.sql (the INSERT statements into
// HTMLTEMPLATES and CONCLUSIONTEXTS), so document tests run on the real templates without a
// database.
class FakeReferenceData final : public ReferenceData {
public:
    QString GetHTMLTemplates(const QString& Key) override;
    QString GetConlText(int AKey) override;

    // Loads the script; false (with the reason in *error) when it cannot be read or parsed.
    bool loadScript(const QString& path, QString* error = nullptr);

    // The script of the program: $TELVA_DB_SCRIPTS/reference_data.sql (the source tree's db/ when unset).
    static QString scriptPath();

    QMap<QString, QString> templates; // by key in small letters
    QMap<int, QString> texts;
    QStringList templateReads; // keys in the order they were read
    QList<int> textReads;
};
