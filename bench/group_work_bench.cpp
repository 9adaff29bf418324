// Group work benchmark: a logical database of 2,000 testers with 5 tests each (10,000 tests, 80
// classes of 25). Prints the time the group summary takes to open (latest tests and all tests)
// and the research export takes to write (XLSX, CSV), each beside the time telva-calc takes to
// score the same 10,000 stored tests from a CSV file; and the time per conclusion of a batch of
// 30 conclusions (one PDF per tester, and one PDF for all). Every job runs as the windows run
// it, on a worker behind the job runner, while a heartbeat timer on the window's thread notes
// the longest stall of the event loop (the targets: the XLSX export at most 1.2 times
// telva-calc, the summary at most 1.0 times, no stall above 100 ms).
//
//   bench_group_work_bench [<work folder>]   (default: a temporary folder, removed afterwards;
//                                             a given folder keeps the database and every file)

#include "Heartbeat.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/EmbeddedEngine.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "groupwork/BatchConclusions.h"
#include "data/GroupTests.h"
#include "groupwork/ResearchExport.h"
#include "groupwork/SummaryPages.h"
#include "groupwork/SummaryTable.h"
#include "data/WorkerAttachment.h"
#include "groupwork/PaintedChartPictures.h"
#include "groupwork/gui/GroupSummaryForm.h"
#include "groupwork/gui/SummaryPrinting.h"
#include "platform/CNumericLocale.h"
#include "platform/gui/JobRunner.h"
#include "results/MainDataModuleReferenceData.h"
#include "results/TestList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 2,000 testers in classes of 25 make 80 classes. With 5 tests each there are 10,000 tests. Runs
// of 3 make each median the second of three sorted times.
constexpr int Testers = 2000;
constexpr int TestsPerTester = 5;
constexpr int ClassSize = 25;
constexpr int BatchSize = 30;
constexpr int Runs = 3;

QString reactions(QRandomGenerator& random, int count)
{
    QStringList values;
    // Each call picks a centre from 230 to 309. Each value lies within 40 of that centre
    // (bounded(-40, 41) gives -40 to 40), and about one value in ten gets up to 199 more. For
    // example, a centre of 250, an offset of -12 and no extra give 238.
    const int centre = 230 + random.bounded(80);
    for (int i = 0; i < count; ++i) {
        int value = centre + random.bounded(-40, 41) + (random.bounded(10) == 0 ? random.bounded(200) : 0);
        values.append(QString::number(value));
    }
    return values.join(u'/');
}

void fill(const QString& mainFile)
{
    fb::Attachment attachment = fb::Attachment::open(mainFile, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    // A fixed seed fills the same reaction strings on every run.
    QRandomGenerator random(16);
    {
        fb::Statement(transaction,
                      QStringLiteral("insert into DATABASES (DB_ID, DB_NAME, DB_PASSWORD) values (1, 'Школа', '')"))
            .execute();
        fb::Statement group(transaction,
                            QStringLiteral("insert into GROUPS (GROUP_ID, GROUP_NAME) values (:id, :name)"));
        const int classes = Testers / ClassSize;
        for (int g = 1; g <= classes; ++g) {
            group.bind(QStringLiteral("id"), g);
            group.bind(QStringLiteral("name"),
                       QStringLiteral("%1%2").arg(1 + (g - 1) / 8).arg(QChar(u'А' + (g - 1) % 8)));
            group.execute();
        }
        fb::Statement user(
            transaction,
            QStringLiteral(
                "insert into USERS (USER_ID, DB_ID, FIO, SEX, AGE, GROUP_ID) values (:id, 1, :fio, :sex, :age, :grp)"));
        for (int u = 1; u <= Testers; ++u) {
            user.bind(QStringLiteral("id"), u);
            // The name holds a double quote, a comma and a semicolon: characters a CSV or
            // spreadsheet writer has to quote or escape.
            user.bind(QStringLiteral("fio"), QStringLiteral("Ученик \"%1\", Иван; Петрович").arg(u));
            user.bind(QStringLiteral("sex"), u % 2 ? QStringLiteral("М") : QStringLiteral("Ж"));
            // Tester u is in class 1 + (u - 1) / 25 and grade 1 + (class - 1) / 8, so the age is 6
            // + grade. Testers 1 to 200 are 7, and testers 1801 to 2000 are 16.
            user.bind(QStringLiteral("age"), 7 + (u - 1) / ClassSize / 8);
            user.bind(QStringLiteral("grp"), 1 + (u - 1) / ClassSize);
            user.execute();
        }
        fb::Statement test(
            transaction,
            QStringLiteral(
                "insert into TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS) "
                "values (:id, :user, :date, :right, :left, :comments)"));
        const QDateTime start(QDate(2024, 9, 2), QTime(9, 0));
        int id = 0;
        for (int u = 1; u <= Testers; ++u) {
            for (int t = 0; t < TestsPerTester; ++t) {
                // From 30 to 60 reactions per hand. count is drawn before both hands so that the
                // two hands match, except in the tests chosen below.
                const int count = 30 + random.bounded(31);
                test.bind(QStringLiteral("id"), ++id);
                test.bind(QStringLiteral("user"), u);
                // A tester's five tests are 30 days apart. Each tester's time of day is u minutes
                // after 09:00, so no two tests share a date and time.
                test.bind(QStringLiteral("date"), start.addDays(30 * t).addSecs(u * 60));
                test.bind(QStringLiteral("right"), reactions(random, count));
                // One test in a hundred has unequal hands: the calculator refuses it.
                test.bind(QStringLiteral("left"), reactions(random, id % 100 == 0 ? count - 1 : count));
                // Only each tester's first test carries a comment.
                test.bind(QStringLiteral("comments"),
                          t == 0 ? QVariant(QStringLiteral("Первичное, утро")) : QVariant());
                test.execute();
            }
        }
        // The sequences restart at the highest ids inserted: 1 database, 80 groups, 2,000 users
        // and 10,000 tests.
        for (const char* sql :
             {"alter sequence GEN_DATABASES_ID restart with 1", "alter sequence GEN_GROUPS_ID restart with 80",
              "alter sequence GEN_USERS_ID restart with 2000", "alter sequence GEN_TESTEDUSERS_ID restart with 10000"})
            fb::Statement(transaction, QString::fromLatin1(sql)).execute();
    }
    transaction.commit();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of Runs runs after one warm-up run, in ms.
double timeMs(const std::function<void()>& call)
{
    // The warm-up call is not timed. When the call runs under timeJobMs, its stall still counts.
    call();
    std::vector<double> runs;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        call();
        runs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return median(runs);
}

// telva-calc scoring the tests of a CSV file (its whole run: start, reading, scoring, printing).
double telvaCalcMs(const QString& csv)
{
    // telva-calc is looked for in the bin folder beside the folder that holds this bench.
    const QString calc = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/telva-calc"));
    return timeMs([&] {
        QProcess process;
        // The output goes to the null device. Printing is still part of the run that is timed, but
        // nothing is read back.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(calc, {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--csv"), csv});
        // The wait allows up to ten minutes. After a timeout only a message is printed, and the
        // time of that run still goes into the median.
        if (!process.waitForFinished(600000))
            std::fprintf(stderr, "telva-calc did not finish\n");
    });
}

// The longest stall of each timed job (the worst of its runs), by name.
std::vector<std::pair<QString, double>> g_stalls;

// Median of Runs runs after one warm-up run, in ms, with the heartbeat running.
double timeJobMs(const QString& what, const std::function<void()>& call)
{
    // The heartbeat spans the warm-up and all Runs calls, so the stall recorded is the worst of
    // the four. Its timer only ticks while the window's thread serves events. A call that never
    // returns to the event loop therefore shows its whole length, less 5 ms, as one stall.
    Heartbeat heartbeat;
    heartbeat.start();
    const double ms = timeMs(call);
    g_stalls.emplace_back(what, heartbeat.stop());
    return ms;
}

void line(const char* what, double ms, double calcMs)
{
    // The ratio divides by telva-calc's time, which is the same for every line.
    std::printf("%-44s %10.1f %12.1f %7.2f\n", what, ms, calcMs, ms / calcMs);
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform plugin is chosen when QApplication is made, so the default of offscreen must be
    // in place before that line. A value the caller set is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    restoreCNumericLocale();
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString dbFolder = QDir(work).filePath(QStringLiteral("DB"));
    const QString mainFile = QDir(dbFolder).filePath(DatabaseCreator::MainFileName);
    QDir().mkpath(dbFolder);
    prepareEmbeddedEngine(dbFolder);

    QElapsedTimer clock;
    clock.start();
    try {
        // As in the data bench, fill runs only when the main file was created now. A kept work
        // folder reuses its data.
        if (DatabaseCreator::createMissingDatabases(dbFolder, DatabaseCreator::defaultScriptsFolder())
                .contains(DatabaseCreator::MainFileName))
            fill(mainFile);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "preparing the database failed: %s\n", error.what());
        return 1;
    }
    std::printf("Group work benchmark: %d testers x %d tests, database ready in %.1f s\n", Testers, TestsPerTester,
                static_cast<double>(clock.elapsed()) / 1000.0);
    if (!ConnectDatabases(work)) {
        std::fprintf(stderr, "ConnectDatabases failed\n");
        return 1;
    }

    // DB_ID 1 and the name match the row fill inserts into DATABASES.
    const TDatabase school{1, QStringLiteral("Школа"), {}};
    Main_DataModule->RefreshUsers(NoKey, 1, QString());
    // The group choices are built from the testers RefreshUsers just loaded for logical database
    // 1.
    const QVector<TGroupChoice> choices = groupChoices(Main_DataModule->Users_IBQuery);

    // The window as the user opens it: the statement and the calculator for every row on a
    // worker, then the table.
    int latestRows = 0, allRows = 0;
    // Each run builds a fresh form and reloads it, so no cached rows carry over between runs.
    // latestRows keeps the count of the last run.
    const double openLatestMs = timeJobMs(QStringLiteral("summary opens, latest tests"), [&] {
        TGroupSummary_Form form(nullptr, school, choices, TGroupFilter::allGroups());
        form.Reload();
        latestRows = form.summaryModel().rowCount();
    });
    QVector<TSummaryRow> all;
    const double openAllMs = timeJobMs(QStringLiteral("summary opens, all tests"), [&] {
        TGroupSummary_Form form(nullptr, school, choices, TGroupFilter::allGroups());
        form.findChild<QCheckBox*>(QStringLiteral("AllTests_CheckBox"))->setChecked(true); // reloads
        allRows = form.summaryModel().rowCount();
        // The rows of the last run are kept. The exports, the telva-calc input and the row counts
        // in the report all use them.
        all = form.rowsInViewOrder();
    });
    // This is the statement alone, timed without the heartbeat, so it adds no entry to g_stalls.
    const double queryAllMs = timeMs(
        [&] { loadGroupTests(*Main_DataModule, 1, TGroupFilter::allGroups(), TTestsChoice::All); });

    MainDataModuleReferenceData data(Main_DataModule);
    const TConclusionTexts texts = TConclusionTexts::read(data);
    const QString xlsx = QDir(work).filePath(QStringLiteral("summary.xlsx"));
    const QString csv = QDir(work).filePath(QStringLiteral("summary.csv"));
    QString error;
    const auto exportJob = [&](const QString& path, TResearchFormat format) {
        // An empty optional from the runner and a false from the writer both print the error.
        // error is shared by every export run and keeps the last message written into it.
        const std::optional<bool> written = JobRunner::run(nullptr, QStringLiteral("Экспорт"), [&](JobContext& job) {
            return writeResearchFile(path, format, all, texts, &error, &job);
        });
        if (!written || !*written)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
    };
    const double xlsxMs = timeJobMs(QStringLiteral("XLSX export"), [&] { exportJob(xlsx, TResearchFormat::Xlsx); });
    const double csvMs = timeJobMs(QStringLiteral("CSV export"), [&] { exportJob(csv, TResearchFormat::Csv); });

    // The same stored strings for telva-calc.
    const QString calcInput = QDir(work).filePath(QStringLiteral("calc-input.csv"));
    {
        QFile file(calcInput);
        file.open(QIODevice::WriteOnly);
        file.write("test_id,right,left\n");
        // Only rows with a test are written, so telva-calc scores the same stored strings as the
        // exports.
        for (const TSummaryRow& row : all)
            if (row.Test)
                file.write(QStringLiteral("%1,%2,%3\n")
                               .arg(row.Test->Test_ID)
                               .arg(row.Test->Result_RightHand, row.Test->Result_LeftHand)
                               .toUtf8());
    }
    const double calcMs = telvaCalcMs(calcInput);

    // The printed summary of one class, for looking at.
    {
        // choices.value(1) is the second group choice. Its summary is printed to summary-class.pdf
        // in the work folder, which is removed at exit when the folder is temporary.
        TGroupSummary_Form form(nullptr, school, choices, choices.value(1).Filter);
        form.Reload();
        QTextDocument document;
        document.setHtml(summaryDocumentHtml(form.rowsInViewOrder(), form.heading(), form.subheading()));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(work).filePath(QStringLiteral("summary-class.pdf")));
        printer.setPageLayout(summaryPageLayout(document));
        printDocument(document, printer, summaryPageOptions(form.heading(), QDate::currentDate()));
    }

    // 30 conclusions: one PDF each, then one PDF for all, as the window writes them: on a worker
    // with a data module of its own, the charts painted on images.
    TBatchPlan plan = planBatch(
        computeSummary(loadGroupTests(*Main_DataModule, 1, TGroupFilter::allGroups(), TTestsChoice::Latest)));
    // The plan is set to exactly BatchSize entries, and the skipped list is emptied, so
    // conclusions counts those entries.
    plan.Entries.resize(BatchSize);
    plan.Skipped.clear();
    const int conclusions = static_cast<int>(plan.Entries.size());
    // The worker's target is taken from the main data module. Each batch job then opens its own
    // module inside the job, and that module is closed when the job returns, since the unique_ptr
    // goes out of scope.
    const WorkerTarget target = workerTargetOf(*Main_DataModule);
    const auto batchJob = [&](const TBatchOptions& options) {
        return *JobRunner::run(nullptr, QStringLiteral("Заключения"), [&](JobContext&) {
            const std::unique_ptr<TMain_DataModule> own = openWorkerDataModule(target);
            MainDataModuleReferenceData ownData(own.get());
            PaintedChartPictures pictures;
            return runBatchConclusions(plan, options, pictures, ownData,
                                       [&own](int id) { return loadTestList(*own, id); }, {});
        });
    };
    TBatchOptions files;
    files.Folder = QDir(work).filePath(QStringLiteral("conclusions"));
    QDir().mkpath(files.Folder);
    // File names are assigned before the clock starts, so that step is not in the per-file time.
    assignFileNames(plan.Entries, files.Folder, QStringLiteral("pdf"), true);
    Heartbeat heartbeat;
    QElapsedTimer batch;
    heartbeat.start();
    // The batches run once each, with no warm-up and no median, unlike the jobs timed through
    // timeJobMs.
    batch.start();
    const TBatchOutcome perFile = batchJob(files);
    const double perFileMs = static_cast<double>(batch.nsecsElapsed()) / 1e6;
    g_stalls.emplace_back(QStringLiteral("conclusions, one PDF per tester"), heartbeat.stop());
    TBatchOptions book;
    book.Output = TBatchOutput::OnePdf;
    book.PdfFile = QDir(work).filePath(QStringLiteral("conclusions.pdf"));
    heartbeat.start();
    batch.restart();
    const TBatchOutcome onePdf = batchJob(book);
    const double onePdfMs = static_cast<double>(batch.nsecsElapsed()) / 1e6;
    g_stalls.emplace_back(QStringLiteral("conclusions, one PDF for all"), heartbeat.stop());
    // The main data module stays open until every job above has finished with it.
    DestroyDataModule();

    std::printf("\n%-44s %10s %12s %7s\n", "median of 3 warm runs", "telva ms", "telva-calc ms", "ratio");
    std::printf("(telva-calc scores the same %d tests from CSV)\n", researchRowCount(all));
    line(qPrintable(QStringLiteral("summary opens, latest tests (%1 rows)").arg(latestRows)), openLatestMs, calcMs);
    line(qPrintable(QStringLiteral("summary opens, all tests (%1 rows)").arg(allRows)), openAllMs, calcMs);
    std::printf("  target: at most 1.00\n");
    line("  of which the statement (all tests)", queryAllMs, calcMs);
    line(qPrintable(QStringLiteral("XLSX export (%1 rows)").arg(researchRowCount(all))), xlsxMs, calcMs);
    std::printf("  target: at most 1.20\n");
    line(qPrintable(QStringLiteral("CSV export (%1 rows)").arg(researchRowCount(all))), csvMs, calcMs);
    std::printf("\n%d conclusions with details (tables and charts):\n", conclusions);
    // The time per conclusion is the whole batch time divided by the plan's entries, whether or
    // not each file was written. The written count is printed beside it.
    std::printf("  one PDF per tester: %.0f ms in all, %.0f ms per conclusion (%lld files)\n", perFileMs,
                perFileMs / conclusions, static_cast<long long>(perFile.Written.size()));
    std::printf("  one PDF for all:    %.0f ms in all, %.0f ms per conclusion\n", onePdfMs, onePdfMs / conclusions);
    std::printf("\nlongest event-loop stall while each job ran (target: none above 100 ms):\n");
    // The stalls print in the order the jobs ran. Any stall above 100 ms is flagged.
    for (const auto& [what, stall] : g_stalls)
        std::printf("  %-42s %8.1f ms%s\n", qPrintable(what), stall, stall > 100 ? "   above 100 ms" : "");
    // Batch errors are only printed here, after the timings; they do not change the exit code.
    if (!perFile.Error.isEmpty() || !onePdf.Error.isEmpty())
        std::printf("errors: %s %s\n", qPrintable(perFile.Error), qPrintable(onePdf.Error));
    return 0;
}
