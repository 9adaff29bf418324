// Conclusions of a small class at once, on real database files with the program's reference
// data and chart pictures: the files and their names, one PDF with a page per tester laid out as
// each tester's own PDF, the head options (also with a template stored before them), the
// question before replacing files, and cancelling without a partial file.
#include "data/MainDataModule.h"
#include "groupwork/BatchConclusions.h"
#include "data/GroupTests.h"
#include "groupwork/gui/BatchConclusionsForm.h"
#include "groupwork/gui/ChartPictures.h"
#include "platform/FileWriting.h"
#include "results/MainDataModuleReferenceData.h"
#include "results/TestList.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/ExportReadBack.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

namespace {

// Two reaction strings of twenty answers each; the testers below mix them per hand so their
// conclusions differ.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
const QString OtherHand = QStringLiteral(
    "236/241/250/256/261/262/266/270/271/276/280/284/288/292/299/308/320/337/356/405");

// Every file under a folder, hidden ones included, relative to it, sorted.
QStringList filesIn(const QString& folder)
{
    QStringList files;
    // Folders are listed as well, so an empty work folder left behind would show up and break a
    // comparison of the listing with the expected file names.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Runs pdftotext with "-" so the text goes to standard output, where pages are separated by form
// feeds; the empty piece after the final form feed is dropped. If the tool produces no output, the
// split yields one empty piece, which is removed, and the result is empty.
QStringList pdfPages(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

// Each test function gets a new settings sandbox, message recorder, database and output folder
// from init, and cleanup releases them again.
class TestBatchConclusions : public QObject {
    Q_OBJECT

private:
    // Pointers, so init can rebuild all four for every test function and cleanup can destroy them
    // in a chosen order.
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<QTemporaryDir> out;
    int dbId = -1, groupA = -1;
    QVector<TGroupChoice> choices;

    // Plans the batch from the latest test of each tester who passes filter in the database
    // created by init.
    TBatchPlan classPlan(TGroupFilter filter)
    {
        return planBatch(computeSummary(loadGroupTests(*Main_DataModule, dbId, filter, TTestsChoice::Latest)));
    }

    // For separate files, output names are assigned in the folder before the run, as the window
    // does; the run then takes charts and reference data from the main data module and loads each
    // tester's test list by id.
    TBatchOutcome run(TBatchPlan plan, TBatchOptions options, const TBatchProgress& progress = {})
    {
        if (options.Output == TBatchOutput::FilePerTester)
            assignFileNames(plan.Entries, options.Folder, batchSuffix(options.Format), false);
        TChartPictures pictures;
        MainDataModuleReferenceData data(Main_DataModule);
        return runBatchConclusions(
            plan, options, pictures, data, [](int id) { return loadTestList(*Main_DataModule, id); }, progress);
    }

private Q_SLOTS:
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        out = std::make_unique<QTemporaryDir>();
        dbId = db->addDatabase(QStringLiteral("Школа"));
        groupA = db->addGroup(QStringLiteral("5А"));
        const QDateTime day(QDate(2025, 3, 14), QTime(9, 30));
        // Five testers in one group: two share a name containing a colon, to test name collisions
        // and the replacement of the colon; one has no tests; and one has hands with 2 and 1
        // answers, which cannot be scored.
        const int smirnova = db->addUser(dbId, QStringLiteral("Смирнова Ольга"), QStringLiteral("Ж"), 11, groupA);
        const int ivanov1 = db->addUser(dbId, QStringLiteral("Иванов: Иван"), QStringLiteral("М"), 11, groupA);
        const int ivanov2 = db->addUser(dbId, QStringLiteral("Иванов: Иван"), QStringLiteral("М"), 10, groupA);
        db->addUser(dbId, QStringLiteral("Без Тестов"), QString(), NoAge, groupA);
        const int refused = db->addUser(dbId, QStringLiteral("Отказ Расчёта"), QString(), NoAge, groupA);
        // An older test 30 days earlier; since only the latest test is chosen, the file name
        // carries the later day.
        db->addTest(smirnova, day.addDays(-30), OtherHand, OtherHand);
        db->addTest(smirnova, day, WorkedExample, OtherHand);
        db->addTest(ivanov1, day, OtherHand, WorkedExample);
        db->addTest(ivanov2, day, WorkedExample, WorkedExample);
        db->addTest(refused, day, QStringLiteral("250/260"), QStringLiteral("250"));
        Main_DataModule->RefreshUsers(NoKey, dbId, QString());
        // Group choices come from the users query, so it is refreshed for this database first.
        choices = groupChoices(Main_DataModule->Users_IBQuery);
    }

    // Released in the reverse of their creation order, the output folder first and the settings
    // sandbox last.
    void cleanup()
    {
        out.reset();
        db.reset();
        reporter.reset();
        sandbox.reset();
    }

    // Each format with the suffix its files get; HTML with styles is saved as htm.
    void oneFilePerTesterWithItsName_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        // clang-format off
        QTest::newRow("pdf") << int(TExportFormat::Pdf) << "pdf";
        QTest::newRow("rtf") << int(TExportFormat::Rtf) << "rtf";
        QTest::newRow("html") << int(TExportFormat::HtmlWithStyles) << "htm";
        // clang-format on
    }

    void oneFilePerTesterWithItsName()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        TBatchOptions options;
        options.Format = static_cast<TExportFormat>(format);
        options.Folder = out->path();
        const TBatchOutcome outcome = run(classPlan(TGroupFilter::group(groupA)), options);
        QVERIFY2(outcome.Error.isEmpty(), qPrintable(outcome.Error));
        QVERIFY(!outcome.Cancelled);

        // The colon becomes "_", and the second tester with the same name and day gets " (2)"
        // before the suffix.
        const QStringList names{QStringLiteral("Смирнова Ольга_14.03.2025.") + suffix,
                                QStringLiteral("Иванов_ Иван_14.03.2025.") + suffix,
                                QStringLiteral("Иванов_ Иван_14.03.2025 (2).") + suffix};
        QStringList expected = names;
        // HTML also writes each conclusion's three charts as img_<base name>_<n>.png, with n from
        // 1 to 3, beside it: 3 documents plus 9 pictures.
        if (suffix == u"htm")
            for (const QString& name : names)
                for (int n = 1; n <= 3; ++n)
                    expected.append(QStringLiteral("img_%1_%2.png").arg(QFileInfo(name).completeBaseName()).arg(n));
        expected.sort();
        QCOMPARE(filesIn(out->path()), expected); // nothing else, no work folder left
        QCOMPARE(outcome.Written.size(), 3);

        const QStringList who{QStringLiteral("Смирнова Ольга"), QStringLiteral("Иванов: Иван"),
                              QStringLiteral("Иванов: Иван")};
        for (int i = 0; i < names.size(); ++i) {
            const QString path = QDir(out->path()).filePath(names[i]);
            // Neither the group nor others may read a saved conclusion.
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            // Reading PDF content needs external tools; without them only the names and
            // permissions of PDF files are checked.
            if (options.Format == TExportFormat::Pdf && !havePdfTools())
                continue;
            const ExportedDocument read = readExportedDocument(path, options.Format);
            QVERIFY2(read.read, qPrintable(read.error));
            QVERIFY2(read.text.contains(who[i]), qPrintable(names[i]));
            QVERIFY(read.text.contains(QStringLiteral("Заключение")));
            QCOMPARE(read.pictures, 3);
        }
        // The tester without tests and the unscored one, both named in the report.
        QCOMPARE(outcome.Skipped.size(), 2);
        const QString report = batchReport(outcome, options);
        QVERIFY(report.contains(QStringLiteral("Сохранено заключений: 3.")));
        QVERIFY(report.contains(QStringLiteral("— Без Тестов: Нет тестирований")));
        QVERIFY(report.contains(QStringLiteral("— Отказ Расчёта: Расчёт не выполнен: Не совпадение")));
    }

    void onePdfStartsEveryTesterOnANewPage()
    {
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        TBatchOptions options;
        options.Output = TBatchOutput::OnePdf;
        options.PdfFile = QDir(out->path()).filePath(QStringLiteral("Заключения 5А.pdf"));
        const TBatchOutcome outcome = run(classPlan(TGroupFilter::group(groupA)), options);
        QVERIFY2(outcome.Error.isEmpty(), qPrintable(outcome.Error));
        QCOMPARE(filesIn(out->path()), QStringList{QStringLiteral("Заключения 5А.pdf")});
        QCOMPARE(QFileInfo(options.PdfFile).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());

        // Each conclusion starts at the top of a page with the document's heading and its tester.
        const QStringList pages = pdfPages(options.PdfFile);
        // Keeps only pages that begin with the document heading and notes which tester each of
        // them names, so a tester whose conclusion does not start at the top of a page is missing
        // from the list.
        QStringList starts;
        for (const QString& page : pages) {
            const QString text = page.simplified();
            if (!text.startsWith(QStringLiteral("Методика «Тельва»")))
                continue;
            for (const QString& name : {QStringLiteral("Смирнова Ольга"), QStringLiteral("Иванов: Иван")})
                if (text.contains(name))
                    starts.append(name);
        }
        QCOMPARE(starts,
                 (QStringList{QStringLiteral("Смирнова Ольга"), QStringLiteral("Иванов: Иван"),
                              QStringLiteral("Иванов: Иван")}));
        const ExportedDocument read = readExportedDocument(options.PdfFile, TExportFormat::Pdf);
        // Three charts for each of the three conclusions.
        QCOMPARE(read.pictures, 9);
    }

    void onePdfHoldsEachConclusionAsItsOwnPdfWithTheHeadOptions()
    {
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        TConclusionHead head;
        head.Institution = QStringLiteral("МБОУ «Школа № 5»");
        head.Psychologist = QStringLiteral("Петрова А. В.");
        head.PrintComments = false; // the notes are private here
        // A note on every tester, which must not be printed because PrintComments is off.
        db->executeOnMain(QStringLiteral("update TESTEDUSERS set COMMENTS = 'Личное примечание'"));
        const TBatchPlan plan = classPlan(TGroupFilter::group(groupA));
        TBatchOptions files;
        // The separate files go into a subfolder, so the single PDF written beside them is not
        // mixed in with them.
        files.Folder = QDir(out->path()).filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(files.Folder));
        files.Head = head;
        const TBatchOutcome separate = run(plan, files);
        QVERIFY2(separate.Error.isEmpty(), qPrintable(separate.Error));
        TBatchOptions book;
        book.Output = TBatchOutput::OnePdf;
        book.PdfFile = QDir(out->path()).filePath(QStringLiteral("класс.pdf"));
        book.Head = head;
        const TBatchOutcome together = run(plan, book);
        QVERIFY2(together.Error.isEmpty(), qPrintable(together.Error));

        // The book's pages are the single conclusions' pages one after another, word for word:
        // the same layout, head and footer, page numbers counted per tester.
        QStringList expected;
        QList<int> firstPages;
        for (const QString& file : separate.Written) {
            firstPages.append(int(expected.size()));
            expected += pdfPages(file);
        }
        const QStringList pages = pdfPages(book.PdfFile);
        QCOMPARE(pages, expected);
        QVERIFY(pages.size() > 2 * plan.Entries.size()); // details: more than two pages each
        QVERIFY(!pages.join(QString()).contains(QStringLiteral("Личное примечание")));

        const QStringList who{QStringLiteral("Смирнова Ольга"), QStringLiteral("Иванов: Иван"),
                              QStringLiteral("Иванов: Иван")};
        for (int t = 0; t < who.size(); ++t) {
            const int first = firstPages[t];
            // A tester's pages end where the next tester starts, or at the last page for the final
            // tester.
            const int end = t + 1 < firstPages.size() ? firstPages[t + 1] : int(pages.size());
            const QString opening = pages[first].simplified();
            // The first page opens with the institution and then the heading, and carries no page
            // number.
            QVERIFY2(opening.startsWith(QStringLiteral("МБОУ «Школа № 5» Методика «Тельва»")), qPrintable(opening));
            QVERIFY(opening.contains(QStringLiteral("Психолог: Петрова А. В.")));
            QVERIFY(!opening.contains(QStringLiteral("Страница")));
            // From the tester's second page on, the footer names the tester of that page.
            for (int page = first + 1; page < end; ++page) {
                const QString text = pages[page].simplified();
                QVERIFY2(text.contains(who[t] + QStringLiteral(", ")), qPrintable(text));
                // Numbers count within the tester: with first = 3 and end = 6, page 4 must read
                // "Страница 2 из 3".
                QVERIFY2(text.contains(QStringLiteral("Страница %1 из %2").arg(page - first + 1).arg(end - first)),
                         qPrintable(text));
            }
        }
    }

    // Stores a template that has no place for the head options and checks that the institution and
    // the psychologist still appear in each RTF file.
    void aTemplateStoredBeforeTheHeadOptionsShowsThemToo()
    {
        QFile file(
            QDir(qEnvironmentVariable("TELVA_TEST_DATA")).filePath(QStringLiteral("concl_without_head_options.html")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString old = QString::fromUtf8(file.readAll());
        db->executeOnReference(QStringLiteral("update HTMLTEMPLATES set TEMPLATE = '%1' where TEMPLATE_ID = 'concl'")
                                   .arg(old.replace(u'\'', QStringLiteral("''"))));
        TBatchOptions options;
        options.Format = TExportFormat::Rtf;
        options.Folder = out->path();
        options.Details = false;
        options.Head.Institution = QStringLiteral("МБОУ «Школа № 5»");
        options.Head.Psychologist = QStringLiteral("Петрова А. В.");
        const TBatchOutcome outcome = run(classPlan(TGroupFilter::group(groupA)), options);
        QVERIFY2(outcome.Error.isEmpty(), qPrintable(outcome.Error));
        QCOMPARE(outcome.Written.size(), 3);
        for (const QString& path : outcome.Written) {
            const ExportedDocument read = readExportedDocument(path, TExportFormat::Rtf);
            QVERIFY2(read.read, qPrintable(read.error));
            QVERIFY2(read.text.contains(QStringLiteral("МБОУ «Школа № 5»")), qPrintable(read.text));
            QVERIFY(read.cells.contains(QStringLiteral("Психолог:")));
            QVERIFY(read.cells.contains(QStringLiteral("Петрова А. В.")));
        }
        // The stored template is left as it was.
        QCOMPARE(db->referenceValue(QStringLiteral("select TEMPLATE from HTMLTEMPLATES where TEMPLATE_ID = 'concl'"))
                     .toString(),
                 old.replace(QStringLiteral("''"), QStringLiteral("'")));
    }

    void cancellingLeavesNoPartialFile()
    {
        // Separate files: the two finished before the cancel stay, nothing else appears.
        TBatchOptions files;
        files.Folder = out->path();
        // The callback returns false once two conclusions are done, which cancels the run after
        // the second file.
        TBatchOutcome outcome = run(classPlan(TGroupFilter::group(groupA)), files,
                                    [](int done, int, const QString&) { return done < 2; });
        QVERIFY(outcome.Cancelled);
        QCOMPARE(filesIn(out->path()),
                 (QStringList{QStringLiteral("Иванов_ Иван_14.03.2025.pdf"),
                              QStringLiteral("Смирнова Ольга_14.03.2025.pdf")}));
        QVERIFY(
            batchReport(outcome, files).startsWith(QStringLiteral("Сохранение прервано.\n\nСохранено заключений: 2.")));

        // One PDF: cancelled at any point, even while the file is being written, there is none.
        for (int stopAt : {1, 3}) {
            QTemporaryDir folder;
            TBatchOptions book;
            book.Output = TBatchOutput::OnePdf;
            book.PdfFile = QDir(folder.path()).filePath(QStringLiteral("Заключения.pdf"));
            outcome = run(classPlan(TGroupFilter::group(groupA)), book,
                          [stopAt](int done, int, const QString&) { return done < stopAt; });
            QVERIFY(outcome.Cancelled);
            QVERIFY(outcome.Written.isEmpty());
            QCOMPARE(filesIn(folder.path()), QStringList());
            QVERIFY(batchReport(outcome, book).contains(QStringLiteral("Файл не создан.")));
        }
    }

    void aFileThatCannotBeWrittenStopsTheRunAndIsNamedOnce()
    {
        const QString stuck = QStringLiteral("Иванов_ Иван_14.03.2025 (2).pdf"); // the last of three
        // Every write to the third file's path fails with ENOSPC; the hook is cleared right after
        // the run so that later tests write normally.
        setFileWriteFault([stuck](FileWriteStep step, const QString& path) {
            return step == FileWriteStep::Write && path.endsWith(stuck) ? ENOSPC : 0;
        });
        TBatchOptions files;
        files.Folder = out->path();
        const TBatchOutcome outcome = run(classPlan(TGroupFilter::group(groupA)), files);
        setFileWriteFault({});

        // The error names the full path of the file that failed, once, with the system text for
        // ENOSPC.
        QCOMPARE(outcome.Error, fileWriteFailureText(QDir(out->path()).filePath(stuck), systemErrorText(ENOSPC)));
        // The run stops at the failing file and keeps the two files written before it.
        QCOMPARE(outcome.Written.size(), 2); // the two written before it stay
        QCOMPARE(filesIn(out->path()),
                 (QStringList{QStringLiteral("Иванов_ Иван_14.03.2025.pdf"),
                              QStringLiteral("Смирнова Ольга_14.03.2025.pdf")}));
    }

    void aFolderThatCannotBeWrittenIsNamedAsAFolder()
    {
        TBatchOptions files;
        // A folder that does not exist fails with ENOENT, and the message names the folder rather
        // than any file in it.
        files.Folder = QDir(out->path()).filePath(QStringLiteral("нет такой"));
        const TBatchOutcome outcome = run(classPlan(TGroupFilter::group(groupA)), files);
        QCOMPARE(
            outcome.Error,
            QStringLiteral("Не удалось записать файлы в папку «%1»: %2").arg(files.Folder, systemErrorText(ENOENT)));
        QVERIFY(outcome.Written.isEmpty());
    }

    // The dialog starts in the folder of the last run and with its "Подробное заключение"; a
    // folder that is gone is never proposed (it used to be proposed, then refused). The report
    // of written files offers to open their folder.
    void theFolderAndTheDetailsAreRemembered()
    {
        // Each call opens a new window for the group with no testers preselected, so values can
        // come only from what a previous run remembered.
        const auto open = [this] {
            return std::make_unique<TBatchConclusions_Form>(nullptr, TDatabase{dbId, QStringLiteral("Школа"), {}},
                                                            choices, TGroupFilter::group(groupA), QVector<int>{});
        };
        const auto path = [](TBatchConclusions_Form& form) {
            // Separators are normalised so the path can be compared with the folder path that Qt
            // reports.
            return QDir::fromNativeSeparators(form.findChild<QLineEdit*>(QStringLiteral("Path_Edit"))->text());
        };
        const auto details = [](TBatchConclusions_Form& form) {
            return form.findChild<QCheckBox*>(QStringLiteral("Details_CheckBox"));
        };
        {
            auto form = open();
            form->findChild<QRadioButton*>(QStringLiteral("Files_RadioButton"))->setChecked(true);
            // Even on the first run the proposed folder already exists.
            QVERIFY2(QFileInfo(path(*form)).isDir(), qPrintable(path(*form)));
            QVERIFY(details(*form)->isChecked());
            details(*form)->setChecked(false);
            form->findChild<QLineEdit*>(QStringLiteral("Path_Edit"))->setText(out->path());
            // The click runs the whole save before it returns, since the result is checked right
            // after it.
            form->findChild<QPushButton*>(QStringLiteral("Ok_But"))->click();
            QCOMPARE(form->result(), int(QDialog::Accepted));
        }
        // The last recorded message is the report; its saved file lets the report offer to open
        // that folder.
        const RecordingReporter::Message report = (**reporter).messages.last();
        QVERIFY(report.text.contains(QStringLiteral("Сохранено заключений: 3.")));
        QCOMPARE(QFileInfo(report.savedFile).absolutePath(), QFileInfo(out->path()).absoluteFilePath());
        {
            // A new window proposes the folder of the last run with details unchecked.
            auto form = open();
            QCOMPARE(path(*form), out->path());
            QVERIFY(!details(*form)->isChecked());
        }
        // Once that folder is removed, another existing folder must be proposed instead.
        out->remove();
        auto form = open();
        QVERIFY2(QFileInfo(path(*form)).isDir(), qPrintable(path(*form)));
        QVERIFY(path(*form) != out->path());
    }

    void theWindowAsksBeforeReplacingAndCancelsFromItsProgress()
    {
        Main_DataModule->RefreshUsers(NoKey, dbId, QString());
        // An existing RTF with the first tester's name, which the run would otherwise overwrite.
        const QString existing = QDir(out->path()).filePath(QStringLiteral("Смирнова Ольга_14.03.2025.rtf"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        // "Нет": the new conclusions get numbered names and the old file stays.
        (**reporter).answers = {MessageAnswer::No};
        {
            TBatchConclusions_Form form(nullptr, TDatabase{dbId, QStringLiteral("Школа"), {}}, choices,
                                        TGroupFilter::group(groupA), {});
            form.findChild<QRadioButton*>(QStringLiteral("Files_RadioButton"))->setChecked(true);
            auto* format = form.findChild<QComboBox*>(QStringLiteral("Format_ComboBox"));
            // RTF is chosen so the first name collides with the existing file.
            format->setCurrentIndex(format->findText(QStringLiteral("RTF")));
            form.findChild<QLineEdit*>(QStringLiteral("Path_Edit"))->setText(out->path());
            form.findChild<QPushButton*>(QStringLiteral("Ok_But"))->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // The first message must be the question about replacing, and the last one the report.
        QVERIFY((**reporter).messages.size() >= 2);
        QVERIFY((**reporter).messages[0].question);
        QVERIFY((**reporter).messages[0].text.contains(QStringLiteral("Смирнова Ольга_14.03.2025.rtf")));
        QVERIFY((**reporter).messages.last().text.contains(QStringLiteral("Сохранено заключений: 3.")));
        // With the answer No, the first conclusion gets the numbered name and the old content
        // stays.
        QVERIFY(filesIn(out->path()).contains(QStringLiteral("Смирнова Ольга_14.03.2025 (2).rtf")));
        QFile old(existing);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));

        // The progress window's "Отмена" after the first conclusion: one PDF is not written.
        QTemporaryDir folder;
        (**reporter).messages.clear();
        // Polls every millisecond while the window saves and presses cancel on the progress window
        // named BatchProgress once it shows at least one finished conclusion.
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                    if (progress->objectName() == u"BatchProgress" && progress->value() >= 1)
                        progress->cancel();
        });
        canceller.start(1);
        {
            TBatchConclusions_Form form(nullptr, TDatabase{dbId, QStringLiteral("Школа"), {}}, choices,
                                        TGroupFilter::group(groupA), {});
            form.findChild<QRadioButton*>(QStringLiteral("OnePdf_RadioButton"))->setChecked(true);
            form.findChild<QLineEdit*>(QStringLiteral("Path_Edit"))
                ->setText(QDir(folder.path()).filePath(QStringLiteral("класс")));
            form.findChild<QPushButton*>(QStringLiteral("Ok_But"))->click();
        }
        canceller.stop();
        // The cancelled single PDF leaves the folder empty, and the report says the save was
        // interrupted.
        QCOMPARE(filesIn(folder.path()), QStringList());
        QVERIFY(!(**reporter).messages.isEmpty());
        QVERIFY2((**reporter).messages.last().text.contains(QStringLiteral("Сохранение прервано.")),
                 qPrintable((**reporter).messages.last().text));
    }
};

QTEST_MAIN(TestBatchConclusions)
#include "test_batch_conclusions.moc"
