/*
 * Turns group summary rows into a batch plan, gives each entry a free file name, writes every
 * conclusion, and reports the result. Callers run planBatch, then assignFileNames for per-tester
 * output (existingFileNames can first list what would be overwritten), then runBatchConclusions,
 * and pass its outcome to batchReport. Entries and skips travel in the plan, and the outcome
 * collects written paths, skips, a cancel flag and the first error.
 */
#include "groupwork/BatchConclusions.h"

#include "groupwork/ConclusionBook.h"
#include "groupwork/FileWriteError.h"
#include "platform/FileWriting.h"
#include "results/ConclusionDocument.h"
#include "results/PictureFolder.h"
#include "results/ResultLabels.h"
#include "results/TestResult.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cerrno>
#include <memory>

namespace {

// nameTaken checks HTML picture names 1 to 9 only.
constexpr int MaxHtmlPictures = 9;

QString htmlPictureName(const QString& fileName, int n)
{
    // completeBaseName drops only the last suffix: "a.b.htm" gives "img_a.b_1.png" for n = 1.
    return QStringLiteral("img_%1_%2.png").arg(QFileInfo(fileName).completeBaseName()).arg(n);
}

// The file, or for HTML one of its pictures, is in the folder already.
bool nameTaken(const QDir& folder, const QString& fileName, const QString& suffix)
{
    if (QFileInfo::exists(folder.filePath(fileName)))
        return true;
    if (suffix != u"htm")
        return false;
    for (int n = 1; n <= MaxHtmlPictures; ++n)
        if (QFileInfo::exists(folder.filePath(htmlPictureName(fileName, n))))
            return true;
    return false;
}

} // namespace

TBatchPlan planBatch(const QVector<TSummaryRow>& rows)
{
    TBatchPlan plan;
    for (const TSummaryRow& row : rows) {
        // A row without a test keeps its reason as it is, while a refused test's reason gets the
        // calculation prefix.
        if (row.hasValues())
            plan.Entries.append({row.User, *row.Test, {}});
        else
            plan.Skipped.append(
                {row.User, row.Test ? QStringLiteral("Расчёт не выполнен: ") + row.Reason : row.Reason});
    }
    return plan;
}

void assignFileNames(QVector<TBatchEntry>& entries, const QString& folder, const QString& suffix, bool replaceExisting)
{
    const QDir dir(folder);
    QSet<QString> used;
    for (TBatchEntry& entry : entries) {
        // The loop ends only on a name that is free; with replaceExisting, names already on disk
        // count as free. Two entries with the same user and date get number 1 and then number 2.
        for (int number = 1;; ++number) {
            const QString name = conclusionFileName(entry.User.Name, entry.Test.DateTest.date(), suffix, number);
            // Names are compared in lower case, so two names that differ only in case are still
            // numbered apart.
            if (used.contains(name.toLower()))
                continue;
            if (!replaceExisting && nameTaken(dir, name, suffix))
                continue;
            entry.FileName = name;
            used.insert(name.toLower());
            break;
        }
    }
}

QStringList existingFileNames(const QVector<TBatchEntry>& entries, const QString& folder, const QString& suffix)
{
    // The entries are copied so the caller's own file names stay unchanged.
    QVector<TBatchEntry> named = entries;
    assignFileNames(named, folder, suffix, true);
    const QDir dir(folder);
    QStringList existing;
    for (const TBatchEntry& entry : named)
        if (nameTaken(dir, entry.FileName, suffix))
            existing.append(entry.FileName);
    return existing;
}

QString batchSuffix(TExportFormat format)
{
    for (const TExportFilter& filter : exportFilters())
        if (filter.Format == format)
            return filter.Suffix;
    // The first filter with a matching format wins, and "pdf" is the fallback when none matches.
    return QStringLiteral("pdf");
}

TBatchOutcome runBatchConclusions(const TBatchPlan& plan, const TBatchOptions& options, TConclusionPictures& pictures,
                                  ReferenceData& data, const TTestListSource& testsOf, const TBatchProgress& progress)
{
    TBatchOutcome outcome;
    // Plan skips come first, then testers the calculator refuses during the run, in plan order.
    outcome.Skipped = plan.Skipped;
    const bool onePdf = options.Output == TBatchOutput::OnePdf;
    const QString targetFolder = onePdf ? QFileInfo(options.PdfFile).absolutePath() : options.Folder;
    const QDir folder(targetFolder);
    const int total = static_cast<int>(plan.Entries.size());

    TPictureFolder pictureFolder;
    if (!pictureFolder.isValid()) {
        outcome.Error = QStringLiteral("Не удалось создать временную папку для рисунков: ")
            + pictureFolder.errorString();
        return outcome;
    }
    // The one PDF is made here, beside its target, and renamed into place when complete; making
    // the folder also tells at once when the target folder cannot be written.
    errno = 0;
    QTemporaryDir work(folder.filePath(QStringLiteral(".telva-XXXXXX")));
    if (!work.isValid()) {
        const int code = errno;
        outcome.Error = QStringLiteral("Не удалось записать файлы в папку «%1»: %2")
                            .arg(QDir::toNativeSeparators(targetFolder),
                                 code != 0 ? systemErrorText(code) : work.errorString());
        return outcome;
    }
    const QDir workDir(work.path());

    // One PDF is made in the work folder and placed only once every tester is in it.
    const QString bookPath = workDir.filePath(QStringLiteral("book.pdf"));
    // book is only created and used when onePdf is set.
    std::unique_ptr<TConclusionBook> book;
    if (onePdf)
        book = std::make_unique<TConclusionBook>(bookPath, QStringLiteral("Заключения по результатам тестирования"));
    for (int i = 0; i < total; ++i) {
        const TBatchEntry& entry = plan.Entries[i];
        // The callback sees i testers done before tester i, and false stops the run before that
        // tester.
        if (progress && !progress(i, total, entry.User.Name)) {
            outcome.Cancelled = true;
            break;
        }
        const ScoreResult scored = scoreTest(entry.Test.Result_RightHand, entry.Test.Result_LeftHand,
                                             testDateTimeLabel(entry.Test.DateTest), options.MinPairs);
        // A refused test is skipped and the run goes on, so no picture folder is made for it.
        if (!scored.ok()) {
            outcome.Skipped.append({entry.User, QStringLiteral("Расчёт не выполнен: ") + scored.Refusal.Text});
            continue;
        }
        TTestResult calculator;
        calculator.Load(*scored.Score);
        // Each tester gets its own numbered picture folder, which the conclusion HTML points to
        // and which is removed once that tester is written.
        const QString pictureDir = pictureFolder.path() + QString::number(i) + u'/';
        QDir().mkpath(pictureDir);
        if (options.Details) {
            QString error;
            // Without a test-list source the chart gets only this test. A failed picture write
            // stops the whole run.
            if (!pictures.write(pictureDir, calculator,
                                testsOf ? testsOf(entry.User.User_ID) : QVector<TTestData>{entry.Test},
                                entry.Test.Test_ID, &error)) {
                outcome.Error = error;
                break;
            }
        }
        QTextDocument conclusion;
        conclusion.setHtml(
            calculator.CreateConcusionFile(entry.User, entry.Test, pictureDir, options.Details, data, options.Head));
        // The pages as the results window prints and exports them: the footer names the tester.
        TPageOptions pages;
        pages.FooterText = ConclusionDocument::FooterText(entry.User.Name, entry.Test.DateTest);
        if (onePdf) {
            if (!book->add(conclusion, pages)) {
                outcome.Error = fileWriteError(options.PdfFile, QStringLiteral("документ PDF не удалось сформировать"));
                break;
            }
        } else {
            // Written as every export is: complete under a temporary name, then renamed into place.
            QString error;
            if (!exportDocument(conclusion, folder.filePath(entry.FileName), options.Format, &error, pages)) {
                outcome.Error = error;
                break;
            }
            // Each file is listed as soon as it is written, so files finished before a later stop
            // stay in Written.
            outcome.Written.append(folder.filePath(entry.FileName));
        }
        QDir(pictureDir).removeRecursively();
    }

    // The book is finished only when the run ended cleanly and has a page, so a run where every
    // test was refused creates no file.
    if (onePdf && !outcome.Cancelled && outcome.Error.isEmpty() && book->pageCount() > 0) {
        // One more chance to cancel comes before the book is finished and moved into place.
        if (progress && !progress(total, total, QString())) {
            outcome.Cancelled = true;
            return outcome;
        }
        QString reason = book->finish();
        if (reason.isEmpty())
            placeFinishedFile(bookPath, options.PdfFile, &reason);
        if (!reason.isEmpty())
            outcome.Error = fileWriteError(options.PdfFile, reason);
        else
            outcome.Written.append(QFileInfo(options.PdfFile).absoluteFilePath());
    }
    if (progress && !outcome.Cancelled)
        progress(total, total, QString());
    return outcome;
}

QString batchReport(const TBatchOutcome& outcome, const TBatchOptions& options)
{
    const bool onePdf = options.Output == TBatchOutput::OnePdf;
    QString text;
    // An error takes precedence over a cancel in the first line.
    if (!outcome.Error.isEmpty())
        text = QStringLiteral("Сохранение остановлено из-за ошибки:\n") + outcome.Error + QStringLiteral("\n\n");
    else if (outcome.Cancelled)
        text = QStringLiteral("Сохранение прервано.\n\n");
    if (onePdf) {
        if (outcome.Written.isEmpty())
            text += QStringLiteral("Файл не создан.");
        else
            text += QStringLiteral("Заключения сохранены в файле:\n")
                + QDir::toNativeSeparators(outcome.Written.first());
    } else {
        text += QStringLiteral("Сохранено заключений: %1.").arg(outcome.Written.size());
        if (!outcome.Written.isEmpty())
            text += QStringLiteral("\nПапка: ") + QDir::toNativeSeparators(options.Folder);
    }
    if (!outcome.Skipped.isEmpty()) {
        // A class may have dozens without a test: the message must stay smaller than the screen.
        constexpr qsizetype MostNamed = 12;
        const qsizetype skipped = outcome.Skipped.size();
        // A single leftover tester is listed rather than summed up: 13 skips list all 13, while 14
        // list 12 and add "… и ещё 2".
        const qsizetype named = skipped > MostNamed + 1 ? MostNamed : skipped;
        text += QStringLiteral("\n\nБез заключения (%1):").arg(skipped);
        for (qsizetype i = 0; i < named; ++i)
            text += QStringLiteral("\n— %1: %2").arg(outcome.Skipped[i].User.Name, outcome.Skipped[i].Reason);
        if (named < skipped)
            text += QStringLiteral("\n… и ещё %1 (все они видны в сводке по группе).").arg(skipped - named);
    }
    return text;
}
