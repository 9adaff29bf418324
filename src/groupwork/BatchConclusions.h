#pragma once

#include "groupwork/GroupSummary.h"
#include "results/ConclusionFileName.h"
#include "results/ConclusionHead.h"
#include "results/DocumentExport.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class ReferenceData;
class TTestResult;

// Conclusions of many testers at once: the latest test of each, written as one PDF (each
// tester from a new page) or as one file per tester named "<Ф.И.О.>_<дата>.<ext>". Each
// conclusion is the one the results window shows, prints and exports: the same head options
// and, on paper and in PDF and RTF, the same page layout with the footer naming its tester.

struct TBatchEntry {
    TUser User;
    TTestData Test;
    QString FileName; // for one file per tester: the name in the folder
};

struct TBatchSkip {
    TUser User;
    QString Reason; // "Нет тестирований" or the calculator's refusal
};

struct TBatchPlan {
    QVector<TBatchEntry> Entries;
    QVector<TBatchSkip> Skipped;
};

// Splits the latest-test summary rows: testers whose test can be calculated get an entry, in
// the given order; testers without a test or with a refused test are skipped with the reason.
TBatchPlan planBatch(const QVector<TSummaryRow>& rows);

// Names the entries' files in folder: equal names within the batch are numbered " (2)",
// " (3)"...; a name whose file (or, for HTML, one of its pictures "img_<name>_<n>.png")
// already exists is kept when replaceExisting, else numbered on until it is free.
void assignFileNames(QVector<TBatchEntry>& entries, const QString& folder, const QString& suffix, bool replaceExisting);

// The names assignFileNames(..., true) would give that already exist in folder.
QStringList existingFileNames(const QVector<TBatchEntry>& entries, const QString& folder, const QString& suffix);

// The suffix the files of a format get ("pdf", "rtf", "htm").
QString batchSuffix(TExportFormat format);

enum class TBatchOutput { OnePdf, FilePerTester };

struct TBatchOptions {
    TBatchOutput Output = TBatchOutput::FilePerTester;
    TExportFormat Format = TExportFormat::Pdf; // for FilePerTester
    QString Folder;                            // for FilePerTester
    QString PdfFile;                           // for OnePdf
    bool Details = true;                       // the detailed conclusion (tables and charts)
    TConclusionHead Head;                      // the psychologist's head options, as in the results window
    int MinPairs = DefaultConclusionMinPairs;  // the fewest answered pairs a conclusion is drawn from
};

// Draws a test's three chart pictures into a folder, as the results window does.
class TConclusionPictures {
public:
    virtual ~TConclusionPictures() = default;
    // dir ends with a separator; tests are the tester's stored tests, newest first.
    virtual bool write(const QString& dir, const TTestResult& result, const QVector<TTestData>& tests,
                       int selectedTestId, QString* error) = 0;
};

struct TBatchOutcome {
    QStringList Written;         // the files written, full paths
    QVector<TBatchSkip> Skipped; // the plan's skipped testers
    bool Cancelled = false;
    QString Error; // the reason the run stopped early (empty when it did not)
};

// Called before each tester (done of total finished, name of the next) and once at the end;
// false cancels the run.
using TBatchProgress = std::function<bool(int done, int total, const QString& name)>;
// The stored tests of a tester, newest first (for the per-test chart).
using TTestListSource = std::function<QVector<TTestData>(int userId)>;

// Writes the conclusions. Every file is made in a private temporary folder beside its target
// and moved into place only when complete (mode 0600), so a cancel or a failure leaves no
// partial file: one PDF appears only when every tester is in it; of separate files, those
// finished before a cancel stay. Shows nothing: refusals become the skipped testers' reasons.
TBatchOutcome runBatchConclusions(const TBatchPlan& plan, const TBatchOptions& options, TConclusionPictures& pictures,
                                  ReferenceData& data, const TTestListSource& testsOf, const TBatchProgress& progress);

// The closing report: how many conclusions went where, and the testers left out with why.
QString batchReport(const TBatchOutcome& outcome, const TBatchOptions& options);
