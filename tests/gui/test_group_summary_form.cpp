// "Сводка по группе" on real database files: its rows (latest or all tests), sorting by a
// column, the group selector, the marked rows without values, printing on the conclusion's
// pages (landscape, head options, footer, header rows on every page) and the research export
// from the window.
#include "data/MainDataModule.h"
#include "data/RunRecord.h"
#include "groupwork/SummaryTable.h"
#include "groupwork/gui/GroupSummaryForm.h"
#include "groupwork/ResearchExport.h"
#include "groupwork/SquareExport.h"
#include "groupwork/SummaryPages.h"
#include "platform/gui/ExportFileDialog.h"
#include "platform/gui/JobRunner.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/SpreadsheetReadBack.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "support/gui/ExportReadBack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

// These twenty values are used as both hands of Анна's latest test. Their sum is 5728, a mean of
// 286.4, which the summary shows as 286.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

// Returns -1 when no summary column has this caption. Captions must match exactly, including any
// embedded "\n".
int columnOf(const QString& caption)
{
    const QVector<TSummaryColumn>& columns = summaryColumns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].Caption == caption)
            return c;
    return -1;
}

// Reads one column as the form's grid model orders it, so after sorting the list follows the
// sorted rows.
QStringList column(const TGroupSummary_Form& form, const QString& caption)
{
    QStringList texts;
    const QAbstractItemModel* model = form.grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->data(model->index(r, columnOf(caption))).toString());
    return texts;
}

} // namespace

class TestGroupSummaryForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    std::unique_ptr<TestDatabase> db;
    int dbId = -1, groupA = -1;
    // Built once in init() from the loaded testers and passed to every form, as the main window
    // would pass its selector's items.
    QVector<TGroupChoice> choices;

    std::unique_ptr<TGroupSummary_Form> openForm(const TGroupFilter& filter)
    {
        auto form = std::make_unique<TGroupSummary_Form>(nullptr, TDatabase{dbId, QStringLiteral("Школа"), {}}, choices,
                                                         filter);
        // Reload() is called before show(), so the rows exist as soon as the window appears.
        form->Reload();
        form->show();
        return form;
    }

private Q_SLOTS:
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        dbId = db->addDatabase(QStringLiteral("Школа"));
        groupA = db->addGroup(QStringLiteral("5А"));
        const int groupB = db->addGroup(QStringLiteral("5Б"));
        const QDateTime day(QDate(2025, 3, 14), QTime(9, 30));
        // Анна has two tests a week apart, and the later one uses WorkedExample. Борис's hands
        // have different numbers of attempts (3 against 2). Вера has no test. Глеб, in 5Б, has
        // four attempts on each hand.
        const int anna = db->addUser(dbId, QStringLiteral("Анна"), QStringLiteral("Ж"), 11, groupA);
        const int boris = db->addUser(dbId, QStringLiteral("Борис"), QStringLiteral("М"), 10, groupA);
        db->addUser(dbId, QStringLiteral("Вера"), QStringLiteral("Ж"), 11, groupA);
        const int gleb = db->addUser(dbId, QStringLiteral("Глеб"), QStringLiteral("М"), 12, groupB);
        db->addTest(anna, day.addDays(-7), QStringLiteral("300/320/340"), QStringLiteral("300/330/350"));
        db->addTest(anna, day, WorkedExample, WorkedExample);
        db->addTest(boris, day, QStringLiteral("250/260/270"), QStringLiteral("250/260"));
        db->addTest(gleb, day, QStringLiteral("200/210/190/205"), QStringLiteral("220/215/230/210"));
        // The testers have to be loaded before groupChoices() can build the selector items from
        // the users query.
        Main_DataModule->RefreshUsers(NoKey, dbId, QString());
        choices = groupChoices(Main_DataModule->Users_IBQuery);
    }

    void cleanup()
    {
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        db.reset();
        reporter.reset();
        sandbox.reset();
    }

    void rowsFollowTheGroupAndAllTests()
    {
        auto form = openForm(TGroupFilter::group(groupA));
        QCOMPARE(form->findChild<QComboBox*>("Group_ComboBox")->currentText(), QStringLiteral("5А"));
        QCOMPARE(column(*form, QStringLiteral("Ф.И.О.")),
                 (QStringList{QStringLiteral("Анна"), QStringLiteral("Борис"), QStringLiteral("Вера")}));
        // Only Анна's row has a value. Борис's calculation is refused and Вера has no test, so
        // their cells are empty.
        QCOMPARE(column(*form, QStringLiteral("Среднее\n(пр.)")),
                 (QStringList{QStringLiteral("286"), QString(), QString()}));
        QCOMPARE(
            column(*form, QStringLiteral("Устойчивость реакции")),
            (QStringList{QStringLiteral("средняя"),
                         QStringLiteral("Расчёт не выполнен: Не совпадение количества попыток левой и правой руки!"),
                         QStringLiteral("Нет тестирований")}));
        const QAbstractItemModel* model = form->grid()->model();
        // Row 1 (Борис, calculation refused) has a dark red foreground in the result column, while
        // row 0 (Анна, calculated) has none.
        QCOMPARE(model->data(model->index(1, summaryResultColumn()), Qt::ForegroundRole).value<QColor>(),
                 QColor(0x80, 0, 0));
        QVERIFY(!model->data(model->index(0, summaryResultColumn()), Qt::ForegroundRole).isValid());
        // With latest tests only, there are 3 testers, 2 tests (Анна's and Борис's) and 1 without
        // a calculation (Борис).
        QCOMPARE(form->countText(), QStringLiteral("Тестируемых: 3; тестирований: 2; без расчёта: 1"));

        form->findChild<QCheckBox*>("AllTests_CheckBox")->setChecked(true);
        // With all tests, 5А has 4 rows: Анна's two tests, Борис's one test and Вера's row without
        // a test.
        QCOMPARE(column(*form, QStringLiteral("Ф.И.О.")).size(), 4);
        QCOMPARE(column(*form, QStringLiteral("N")).count(QStringLiteral("3")), 1); // Анна's first test

        form->findChild<QComboBox*>("Group_ComboBox")->setCurrentIndex(0); // "Все группы"
        // Adding Глеб from 5Б makes 5 rows. The heading then names the database instead of a
        // group.
        QCOMPARE(column(*form, QStringLiteral("Ф.И.О.")).size(), 5);
        QCOMPARE(form->heading(), QStringLiteral("Сводка по базе данных «Школа»"));
    }

    void aHeaderClickSortsByTheColumnsValues()
    {
        auto form = openForm(TGroupFilter::allGroups());
        QHeaderView* header = form->grid()->horizontalHeader();
        const int mean = columnOf(QStringLiteral("Среднее\n(лев.)"));
        // The click lands 5 px inside the left edge of the mean's section, at half the header's
        // height, so it hits that section and not its neighbour.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(mean) + 5, header->height() / 2));
        // Глеб's 219 before Анна's 286; rows without values after them.
        QCOMPARE(column(*form, QStringLiteral("Ф.И.О.")).mid(0, 2),
                 (QStringList{QStringLiteral("Глеб"), QStringLiteral("Анна")}));
        // rowsInViewOrder() follows the sorted view, not the model's insertion order.
        QCOMPARE(form->rowsInViewOrder().first().User.Name, QStringLiteral("Глеб"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(mean) + 5, header->height() / 2));
        // The second click reverses the order. Анна (286) then comes before Глеб (219), both at
        // the end, so rows without values move to the front.
        QCOMPARE(column(*form, QStringLiteral("Ф.И.О.")).mid(2),
                 (QStringList{QStringLiteral("Анна"), QStringLiteral("Глеб")}));
    }

    // Scrolled sideways to the last columns, the names stay in view at the left edge, row for
    // row with the table, and a click on their header sorts the table.
    void theNamesStayInViewWhenScrolledSideways()
    {
        auto form = openForm(TGroupFilter::allGroups());
        // A 640 px wide window is too narrow for every column, so the table can scroll sideways.
        form->resize(640, 400);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTableView* grid = form->grid();
        auto* names = grid->findChild<QTableView*>(QStringLiteral("Summary_Grid_Names"));
        QVERIFY(names);
        QVERIFY(!names->isVisible()); // unscrolled, the table's own column is in place
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
        QVERIFY(grid->columnViewportPosition(0) < 0); // the table's own name column is gone
        QVERIFY(names->isVisible());
        QCOMPARE(names->x(), grid->viewport()->x());
        // The frozen copy of the name column must have exactly the width of the table's own name
        // column.
        QCOMPARE(names->columnWidth(0), grid->columnWidth(0));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex shown = names->indexAt(
                QPoint(names->columnWidth(0) / 2, names->rowViewportPosition(row) + 3));
            QCOMPARE(shown.column(), 0);
            QCOMPARE(shown.data().toString(), grid->model()->index(row, 0).data().toString());
        }
        // Sorted by name, ascending already: a click on the frozen header turns it round.
        QTest::mouseClick(names->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(names->columnWidth(0) / 2, names->horizontalHeader()->height() / 2));
        QCOMPARE(column(*form, QStringLiteral("Ф.И.О.")).first(), QStringLiteral("Глеб"));
        // Sorting from the frozen header must not reset the sideways scroll.
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
    }

    // "Печать в файл" from the preview: the PDF holds pupils' names and results, so it is private
    // to the user whatever the umask, as every file the program writes.
    void aPdfPrintedToAFileIsPrivate()
    {
        auto form = openForm(TGroupFilter::group(groupA));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("печать.pdf"));
        // With umask 022, a file created with the usual mode would be readable by group and
        // others. The test checks that the program narrows this itself. The old mask is restored
        // right after the click, before any check can return early.
        const mode_t previous = ::umask(022);
        // The handler sends the preview's printer to a PDF file, prints through the preview
        // widget, and then rejects the preview.
        DialogDriver::onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            preview->findChild<QPrintPreviewWidget*>()->print();
            preview->reject();
        });
        form->findChild<QPushButton*>("Print_But")->click();
        ::umask(previous);
        QVERIFY(QFileInfo(pdf).size() > 0);
        // Any permission bit other than read and write for the owner fails the comparison.
        QCOMPARE(QFileInfo(pdf).permissions()
                     & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
    }

    void printingIsLandscapeAndHoldsTheRows()
    {
        auto form = openForm(TGroupFilter::group(groupA));
        QPageLayout shown;
        DialogDriver::onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            // Only the page layout prepared for the preview is captured; nothing is printed here.
            shown = preview->printer()->pageLayout();
            preview->reject();
        });
        form->findChild<QPushButton*>("Print_But")->click();
        // The conclusion's page (A4, 20 mm margins), turned for the wide table.
        QCOMPARE(shown.orientation(), QPageLayout::Landscape);
        QCOMPARE(shown.pageSize().id(), QPageSize::A4);
        QCOMPARE(shown.margins(QPageLayout::Millimeter), conclusionPageLayout().margins(QPageLayout::Millimeter));
        // A narrow document stays upright.
        QTextDocument narrow;
        narrow.setHtml(QStringLiteral("<p>Сводка</p>"));
        // summaryPageLayout() picks the orientation from the document, so a document this small
        // stays in portrait.
        QCOMPARE(summaryPageLayout(narrow).orientation(), QPageLayout::Portrait);

        // Reading the PDF back needs the poppler tools. Without them, only the layout checks above
        // are run.
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        // Printed as the preview prints: the head options, every row, a footer from page 2 on,
        // and both header rows again on every page the table runs onto.
        QVector<TSummaryRow> rows = form->rowsInViewOrder();
        // Sixty rows without tests are added so that the table runs over several pages.
        for (int i = 0; i < 60; ++i) {
            TSummaryRow extra;
            extra.User.Name = QStringLiteral("Дополнительный Ученик %1").arg(i + 1);
            extra.Reason = NoTestsText;
            rows.append(extra);
        }
        TConclusionHead head;
        head.Institution = QStringLiteral("МБОУ «Школа № 5»");
        head.Psychologist = QStringLiteral("Петрова А. В.");
        QTextDocument document;
        document.setHtml(summaryDocumentHtml(rows, form->heading(), form->subheading(), head));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("summary.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageLayout(summaryPageLayout(document));
            QVERIFY(printDocument(document, writer, summaryPageOptions(form->heading(), QDate(2025, 3, 14))));
        }
        const PdfWords words = readPdfWords(path);
        QVERIFY(words.read);
        QVERIFY2(words.pages >= 2, qPrintable(QString::number(words.pages)));
        QVERIFY(words.pageSize.width() > words.pageSize.height()); // landscape
        // Holds one string per page. word.page is a zero-based index into this list.
        QStringList pages(words.pages);
        for (const PdfWord& word : words.words) {
            pages[word.page] += word.text + u' ';
            // Within the printable area (20 mm = 56.7 pt margins).
            QVERIFY2(word.box.left() >= 56 && word.box.right() <= words.pageSize.width() - 56, qPrintable(word.text));
        }
        QVERIFY2(pages[0].contains(QStringLiteral("МБОУ «Школа № 5»")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QStringLiteral("Сводка по группе «5А»")));
        QVERIFY(pages[0].contains(QStringLiteral("Психолог: Петрова А. В.")));
        QVERIFY(pages[0].contains(QStringLiteral("286")));
        // The footer starts on page 2, so page 1 must not contain "Страница".
        QVERIFY(!pages[0].contains(QStringLiteral("Страница")));
        for (int page = 1; page < words.pages; ++page) {
            QVERIFY2(pages[page].contains(QStringLiteral("Правая рука")), qPrintable(pages[page]));
            QVERIFY(pages[page].contains(QStringLiteral("Интервал")));
            QVERIFY(pages[page].contains(QStringLiteral("Сводка по группе «5А», ")
                                         + QLocale().toString(QDate(2025, 3, 14), QLocale::ShortFormat)));
            // The page number is page + 1 because pages are counted from zero here. For a
            // three-page PDF, page index 1 must read "Страница 2 из 3".
            QVERIFY(pages[page].contains(QStringLiteral("Страница %1 из %2").arg(page + 1).arg(words.pages)));
        }
        QVERIFY(pages.join(QString()).contains(QStringLiteral("Ученик 60")));
        // The legend comes once, after the table, on the last page.
        QVERIFY(pages.last().contains(QStringLiteral("Проп. — пропущено стимулов")));
    }

    // Long names take two or three lines in the name column: a row is never split between two
    // pages (nor drawn again, clipped, in the next page's margin). Each row's first and last word
    // are read back from the PDF once each, on one page, within the printable area.
    void printedRowsAreNeverSplitAcrossPages()
    {
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        auto form = openForm(TGroupFilter::group(groupA));
        QVector<TSummaryRow> rows;
        constexpr int Count = 90;
        for (int i = 1; i <= Count; ++i) {
            TSummaryRow row;
            // Each name starts with "НачалоN" and ends with "КонецN". Every third row (N = 3, 6,
            // …) gets an extra long word, which makes its cell wrap onto more lines.
            row.User.Name = QStringLiteral("Начало%1 Румянцева Ульяна Кирилловна%2 Конец%1")
                                .arg(i)
                                .arg(i % 3 == 0 ? QStringLiteral(" Александровна-Длинная") : QString());
            row.User.Group_Name = QStringLiteral("5А");
            row.Reason = NoTestsText;
            rows.append(row);
        }
        QTextDocument document;
        document.setHtml(summaryDocumentHtml(rows, form->heading(), form->subheading(), TConclusionHead{}));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageLayout(summaryPageLayout(document));
            QVERIFY(printDocument(document, writer, summaryPageOptions(form->heading(), QDate(2025, 3, 14))));
        }
        // If TELVA_KEEP_PICTURES is set, the PDF is copied into that folder so it can be looked at
        // after the run.
        if (!qEnvironmentVariableIsEmpty("TELVA_KEEP_PICTURES"))
            QFile::copy(path, QDir(qEnvironmentVariable("TELVA_KEEP_PICTURES")).filePath(QStringLiteral("rows.pdf")));
        const PdfWords words = readPdfWords(path);
        QVERIFY(words.read);
        QVERIFY2(words.pages >= 3, qPrintable(QString::number(words.pages)));
        QHash<QString, QList<int>> pagesOf;
        for (const PdfWord& word : words.words) {
            // Hash keys are exact words, so "Начало1" and "Начало10" are counted apart even though
            // both pass startsWith.
            if (word.text.startsWith(QStringLiteral("Начало")) || word.text.startsWith(QStringLiteral("Конец")))
                pagesOf[word.text].append(word.page);
            // The bottom bound allows 1 point beyond the 56-point margin, to absorb rounding in
            // the boxes.
            QVERIFY2(word.box.top() >= 56 && word.box.bottom() <= words.pageSize.height() - 56 + 1,
                     qPrintable(
                         QStringLiteral("%1 on page %2 at %3").arg(word.text).arg(word.page + 1).arg(word.box.top())));
        }
        for (int i = 1; i <= Count; ++i) {
            const QList<int> first = pagesOf.value(QStringLiteral("Начало%1").arg(i));
            const QList<int> last = pagesOf.value(QStringLiteral("Конец%1").arg(i));
            // Requiring exactly one reading of each word catches a row that is missing as well as
            // a row drawn a second time on the next page.
            QVERIFY2(
                first.size() == 1 && last.size() == 1,
                qPrintable(QStringLiteral("row %1 read %2 and %3 times").arg(i).arg(first.size()).arg(last.size())));
            QVERIFY2(
                first[0] == last[0],
                qPrintable(
                    QStringLiteral("row %1 runs from page %2 to page %3").arg(i).arg(first[0] + 1).arg(last[0] + 1)));
        }
    }

    // A typed ".csv", ".xlsx" or ".sav" chooses the format, whatever filter is chosen; another ending
    // gets the chosen format's suffix.
    void typedSuffixChoosesTheFormat_data()
    {
        // typed is the name entered in the dialog, filter is an index into researchFilters(),
        // saved is the one file expected, and start holds its expected first bytes.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("start");
        // clang-format off
        QTest::newRow("csv with XLSX")       << "сводка.csv"  << 0 << "сводка.csv"      << QByteArray("user_id,");
        // An XLSX file is a ZIP archive, so it starts with "PK".
        QTest::newRow("xlsx with CSV")       << "сводка.xlsx" << 1 << "сводка.xlsx"     << QByteArray("PK");
        // The Excel CSV form starts with a UTF-8 byte order mark and a header with Russian
        // captions separated by semicolons. The plain CSV starts with "user_id,".
        QTest::newRow("csv, Excel CSV")      << "сводка.csv"  << 2 << "сводка.csv"      << QByteArray("\xEF\xBB\xBF" "Код тестируемого;");
        QTest::newRow("no suffix, Excel")    << "сводка"      << 2 << "сводка.csv"      << QByteArray("\xEF\xBB\xBF" "Код тестируемого;");
        // ".txt" is not a known ending, so it is kept and the chosen format's suffix is added
        // after it.
        QTest::newRow("txt with XLSX")       << "сводка.txt"  << 0 << "сводка.txt.xlsx" << QByteArray("PK");
        // An SPSS .sav file starts with "$FL2".
        QTest::newRow("no suffix, SPSS")     << "сводка"      << 3 << "сводка.sav"      << QByteArray("$FL2");
        QTest::newRow("sav with XLSX")       << "сводка.sav"  << 0 << "сводка.sav"      << QByteArray("$FL2");
        // clang-format on
    }

    void typedSuffixChoosesTheFormat()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, saved);
        QFETCH(QByteArray, start);
        auto form = openForm(TGroupFilter::group(groupA));
        QTemporaryDir dir;
        // Sets in advance the path and filter that the next export file dialog returns, so no
        // dialog is shown.
        TExportFileDialog::setNextAnswer(dir.filePath(typed), researchFilters()[filter].Filter);
        form->findChild<QPushButton*>("Export_But")->click();
        // Exactly one file in the folder means that no second file and no leftover temporary file
        // was written.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        QFile file(dir.filePath(saved));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.read(start.size()) == start, qPrintable(saved));
        // A single message is reported, and it names the file that was saved.
        QCOMPARE((*reporter)->messages.size(), 1);
        QVERIFY((*reporter)->messages[0].text.contains(saved));
    }

    // The choices by square write one row per square of the tests with the run's record; a typed
    // ".csv", ".xlsx" or ".sav" chooses the format and the export stays by square.
    void squareChoicesWriteSquares_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("start");
        // clang-format off
        QTest::newRow("no suffix, XLSX")     << "квадраты"      << 0 << "квадраты.xlsx" << QByteArray("PK");
        // The square export is keyed by test, so its CSV header starts with "test_id,".
        QTest::newRow("no suffix, CSV")      << "квадраты"      << 1 << "квадраты.csv"  << QByteArray("test_id,");
        QTest::newRow("no suffix, SPSS")     << "квадраты"      << 2 << "квадраты.sav"  << QByteArray("$FL2");
        QTest::newRow("sav with XLSX")       << "квадраты.sav"  << 0 << "квадраты.sav"  << QByteArray("$FL2");
        QTest::newRow("csv with SPSS")       << "квадраты.csv"  << 2 << "квадраты.csv"  << QByteArray("test_id,");
        // clang-format on
    }

    void squareChoicesWriteSquares()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, saved);
        QFETCH(QByteArray, start);
        RunRecord record; // Анна's first test, square by square
        record.Squares = {
            {1, 0, std::nullopt, 300, 300, {}}, {2, 3000, 3000, 320, 330, {}}, {3, 6000, 3000, 340, 350, {}}};
        // The single quotes in the record text are doubled to fit inside the SQL string literal.
        // The WHERE clause picks Анна's earlier test by its right-hand result.
        db->executeOnMain(
            QStringLiteral("update TESTEDUSERS set RUN_RECORD = '%1' where RESULT_RIGTHHAND = '300/320/340'")
                .arg(record.toText().replace(u'\'', QStringLiteral("''"))));
        auto form = openForm(TGroupFilter::group(groupA));
        // The record belongs to Анна's earlier test, which is shown only with all tests.
        form->findChild<QCheckBox*>("AllTests_CheckBox")->setChecked(true);
        QTemporaryDir dir;
        TExportFileDialog::setNextAnswer(dir.filePath(typed), squareFilterTexts()[filter]);
        form->findChild<QPushButton*>("Export_But")->click();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        QFile file(dir.filePath(saved));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.read(start.size()) == start, qPrintable(saved));
        QCOMPARE((*reporter)->messages.size(), 1);
        QVERIFY2((*reporter)->messages[0].text.startsWith(QStringLiteral("Сохранено строк: 3 (квадраты 1 ")),
                 qPrintable((*reporter)->messages[0].text));
        QVERIFY((*reporter)->messages[0].text.contains(saved));
    }

    void exportWritesTheShownTests()
    {
        auto form = openForm(TGroupFilter::group(groupA));
        form->findChild<QCheckBox*>("AllTests_CheckBox")->setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("сводка"));
        // Filter 1 is plain CSV. The name typed without a suffix gets ".csv", as read back below.
        TExportFileDialog::setNextAnswer(path, researchFilters()[1].Filter);
        form->findChild<QPushButton*>("Export_But")->click();
        QFile file(path + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        const QList<QStringList> table = parseCsv(file.readAll(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Вера has no test, so she gives no data row: the export holds 3 data rows, as the message
        // reports.
        QCOMPARE(table.size(), 4); // the header and Анна's two tests and Борис's refused one
        QCOMPARE((*reporter)->messages.size(), 1);
        QVERIFY((*reporter)->messages[0].text.startsWith(QStringLiteral("Сохранено строк: 3.")));

        // A place that cannot be written: the reason, and no file. The dialog starts in the folder
        // of the last export.
        (*reporter)->messages.clear();
        // The subfolder "нет" does not exist in the temporary folder, so the file cannot be
        // created there.
        TExportFileDialog::setNextAnswer(dir.filePath(QStringLiteral("нет/сводка.xlsx")), researchFilters()[0].Filter);
        form->findChild<QPushButton*>("Export_But")->click();
        // lastRequest() records how the dialog was opened. Its path must point into the folder of
        // the previous, successful export.
        QCOMPARE(QFileInfo(TExportFileDialog::lastRequest().Path).absolutePath(), QFileInfo(path).absolutePath());
        QCOMPARE((*reporter)->messages.size(), 1);
        QCOMPARE((*reporter)->messages[0].caption, QStringLiteral("Ошибка"));
        QVERIFY((*reporter)->messages[0].text.contains(QStringLiteral("сводка.xlsx")));
    }

    // A long export runs on a worker behind a progress window: "Отмена" stops it, and neither
    // the file nor a partial one is left; the window goes on.
    void cancelledExportLeavesNoFile_data()
    {
        // Enough tests that each format writes well past the moment its progress window shows
        // (a job that ends sooner shows no window to press "Отмена" in); the .sav writer is the
        // quickest by far, so it gets more.
        QTest::addColumn<int>("filter");
        // tests is the number of extra TESTEDUSERS rows inserted. filter indexes
        // researchFilters(), where index 3 is the .sav format.
        QTest::addColumn<int>("tests");
        QTest::newRow("xlsx") << 0 << 30000;
        QTest::newRow("csv") << 1 << 30000;
        QTest::newRow("sav") << 3 << 120000;
    }
    void cancelledExportLeavesNoFile()
    {
        QFETCH(int, filter);
        QFETCH(int, tests);
        // The triple cross join of the system table multiplies its rows, so that "first %1" can
        // select as many rows as asked. Each inserted row takes a fresh id from the generator and
        // is given to the lowest USER_ID.
        db->executeOnMain(
            QStringLiteral(
                "insert into TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS) "
                "select first %1 gen_id(GEN_TESTEDUSERS_ID, 1), (select min(USER_ID) from USERS), "
                "timestamp '2024-01-01 09:00', "
                "'231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410', "
                "'231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410', 'заметка' "
                "from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c")
                .arg(tests));
        auto form = openForm(TGroupFilter::allGroups());
        form->findChild<QCheckBox*>("AllTests_CheckBox")->setChecked(true);
        // There are more rows than inserted tests, because the fixture's own tests and testers are
        // in the summary too.
        QCOMPARE_GT(form->summaryModel().rowCount(), tests);
        QTemporaryDir dir;
        TExportFileDialog::setNextAnswer(dir.filePath(QStringLiteral("сводка")), researchFilters()[filter].Filter);
        // When the progress window appears, the handler presses its Cancel_But.
        DialogDriver::onDialog(JobRunner::progressName(),
                               [](QDialog* progress) { DialogDriver::click(progress, QStringLiteral("Cancel_But")); });
        form->findChild<QPushButton*>("Export_But")->click();
        // Hidden files are included, so a leftover partial file with a hidden name would also fail
        // the test.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
        // A cancelled export reports nothing at all: no success message and no error.
        QCOMPARE((*reporter)->messages.size(), 0);
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(TestGroupSummaryForm)
#include "test_group_summary_form.moc"
