/*
 * Shared save and print steps for result documents. saveDocumentAs reads the last export choice
 * stored under settingsName, asks for a file, picks the format from the chosen filter and the
 * typed name, and writes through exportDocument. Only after a successful write does it remember
 * the choice and report the saved file. previewAndPrint opens a maximised modal print preview
 * whose paint requests print the document. settingsProgramName picks the name those settings are
 * kept under.
 */
#include "results/gui/DocumentSaving.h"

#include "platform/FileWriting.h"
#include "platform/MessageReporter.h"
#include "platform/SettingsStore.h"
#include "platform/gui/ExportFileDialog.h"
#include "program/SevrinApplication.h"
#include "results/DocumentExport.h"
#include "results/ExportPlace.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <sys/stat.h>

QString settingsProgramName(const TSevrinApplication* app)
{
    // The options' name is used only when it is set and non-empty. Otherwise the running program's
    // name from SettingsStore is used.
    if (app && app->Options && !app->Options->programName().isEmpty())
        return app->Options->programName();
    return SettingsStore::currentProgramName();
}

void saveDocumentAs(QWidget* parent, const QString& settingsName, const QTextDocument& document,
                    const TPageOptions& options, const QString& proposedPath, const DocumentSaveTexts& texts)
{
    const TExportChoice last = lastExportChoice(settingsName);
    const TExportFileDialog::Answer answer = TExportFileDialog::getSaveFileName(
        parent, texts.DialogCaption, proposedPath, exportFilterTexts(), last.Filter);
    // An empty name means the dialog was cancelled, so nothing is written or remembered.
    if (answer.FileName.isEmpty())
        return;
    const TExportFormat format = exportFormatFor(answer.Filter, answer.FileName);
    // This name, with the suffix of the chosen format, is the one written, remembered and
    // reported.
    const QString fileName = withExportSuffix(answer.FileName, format);
    QString error;
    // On failure nothing is remembered, so the next save offers the previous choice again.
    if (!exportDocument(document, fileName, format, &error, options)) {
        messageReporter().showMessage(error, QStringLiteral("Ошибка"), MessageIcon::Error);
        return;
    }
    // The format written is remembered, also when the typed name chose it over the filter.
    rememberExportChoice(settingsName, fileName, exportFilterOf(format));
    messageReporter().showSavedFile(texts.SavedText.arg(QDir::toNativeSeparators(fileName)), texts.SavedCaption,
                                    fileName);
}

void previewAndPrint(QWidget* parent, const QTextDocument& document, const TPageOptions& options,
                     const QString& previewName, const QPageLayout& layout)
{
    QPrinter printer(QPrinter::HighResolution);
    // The pages of a PDF export, unless the page set-up of the preview changes them.
    printer.setPageLayout(layout);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(previewName);
    // The document is captured by reference, which holds only because exec below is modal and
    // returns before this function does. options is copied into the lambda. The chmod runs on
    // every paint request, since one preview can print to a file more than once.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&document, options](QPrinter* target) {
        printDocument(document, *target, options);
        // "Печать в файл" writes with the umask's mode; names and results stay private.
        if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty())
            ::chmod(QFile::encodeName(target->outputFileName()).constData(), privateFileMode());
    });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
