#pragma once

#include "results/PagedDocument.h"

#include <QString>

class QTextDocument;
class QWidget;
class TSevrinApplication;

// The name the program's settings are kept under (the options' own, else the running program's).
QString settingsProgramName(const TSevrinApplication* app);

// The texts of one kind of saved document.
struct DocumentSaveTexts {
    QString DialogCaption; // "Сохранить заключение"
    QString SavedText;     // "Заключение сохранено в файле %1"
    QString SavedCaption;  // "Сохранение заключения"
};

// Asks for a file under proposedPath (the format of the last save offered first), writes document
// in the format the answer chooses (a typed suffix chooses it over the filter), remembers the folder
// and the format for the next save and says where the file went; a failure is shown with its reason.
void saveDocumentAs(QWidget* parent, const QString& settingsName, const QTextDocument& document,
                    const TPageOptions& options, const QString& proposedPath, const DocumentSaveTexts& texts);

// The print preview of document with printing and page set-up, on the given pages (those of a
// conclusion's PDF export unless told), maximised; previewName is its object name. A PDF printed
// to a file is made private to the user, as every file the program writes.
void previewAndPrint(QWidget* parent, const QTextDocument& document, const TPageOptions& options,
                     const QString& previewName, const QPageLayout& layout = conclusionPageLayout());
