/*
 * The group summary dialog. The constructor builds the controls and a summary model behind a sort
 * proxy, which the frozen-name table shows; a glance view is refilled from the same model on each
 * reset. Reload reads the chosen group's tests on a worker through JobRunner, works out one row
 * per test plus sort ranks, and resets the model. ShowGroupSummary calls Reload once before exec,
 * and the combo box and check box call it again. Printing and both exports take the rows in the
 * proxy's order, and the window geometry is kept in the settings between openings.
 */
#include "groupwork/gui/GroupSummaryForm.h"

#include "groupwork/gui/ClassGlanceView.h"
#include "groupwork/gui/FrozenNameTable.h"

#include "data/GroupTests.h"
#include "program/SevrinApplication.h"
#include "data/MainDataModule.h"
#include "data/WorkerAttachment.h"
#include "groupwork/BatchConclusions.h"
#include "groupwork/ClassGlanceDocument.h"
#include "groupwork/ResearchExport.h"
#include "groupwork/SquareExport.h"
#include "groupwork/SummaryPages.h"
#include "groupwork/SummaryTable.h"
#include "groupwork/gui/HeadOptions.h"
#include "groupwork/gui/SummaryPrinting.h"
#include "platform/MessageReporter.h"
#include "platform/SettingsStore.h"
#include "platform/SlotGuard.h"
#include "results/MainDataModuleReferenceData.h"
#include "platform/gui/ExportFileDialog.h"
#include "platform/gui/JobRunner.h"
#include "results/ExportPlace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString PlacementKey = QStringLiteral("SummaryForm");
const QString PlacementValue = QStringLiteral("Placement");

// Uses the application's configured program name when there is one, else the store's current name;
// the result keys the settings both for the window placement and for the last export folder.
QString programName(const TSevrinApplication* app)
{
    if (app && app->Options && !app->Options->programName().isEmpty())
        return app->Options->programName();
    return SettingsStore::currentProgramName();
}

} // namespace

TGroupSummary_Form::TGroupSummary_Form(TSevrinApplication* app, const TDatabase& database,
                                       const QVector<TGroupChoice>& choices, const TGroupFilter& filter,
                                       QWidget* parent)
    : QDialog(parent)
    , App(app)
    , Database(database)
    , m_choices(choices)
{
    setObjectName(QStringLiteral("GroupSummary_Form"));
    setWindowTitle(QStringLiteral("Сводка по группе"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1180, 600);

    auto* groupLabel = new QLabel(QStringLiteral("&Группа:"), this);
    Group_ComboBox = new QComboBox(this);
    Group_ComboBox->setObjectName(QStringLiteral("Group_ComboBox"));
    Group_ComboBox->setMinimumContentsLength(20);
    groupLabel->setBuddy(Group_ComboBox);
    for (const TGroupChoice& choice : m_choices)
        Group_ComboBox->addItem(choice.Caption);
    // The last choice whose filter equals the given one becomes current, and with no match the
    // first item stays. No Reload runs here, because the slots are connected only further down.
    int current = 0;
    for (int i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].Filter == filter)
            current = i;
    Group_ComboBox->setCurrentIndex(current);
    AllTests_CheckBox = new QCheckBox(QStringLiteral("&Все тесты"), this);
    AllTests_CheckBox->setObjectName(QStringLiteral("AllTests_CheckBox"));
    AllTests_CheckBox->setToolTip(
        QStringLiteral("Показать все тестирования, а не только последнее тестирование каждого"));
    Print_But = new QPushButton(QStringLiteral("&Печать..."), this);
    Print_But->setObjectName(QStringLiteral("Print_But"));
    Export_But = new QPushButton(QStringLiteral("&Экспорт..."), this);
    Export_But->setObjectName(QStringLiteral("Export_But"));
    Export_But->setToolTip(QStringLiteral("Сохранить значения для исследований: XLSX, CSV или файл SPSS (.sav)"));
    Close_But = new QPushButton(QStringLiteral("Закрыть"), this);
    Close_But->setObjectName(QStringLiteral("Close_But"));
    // With autoDefault on, a QDialog makes a focused push button the default one, and Enter in the
    // combo box could then start a print or an export.
    for (QPushButton* button : {Print_But, Export_But, Close_But})
        button->setAutoDefault(false);

    m_model = new TGroupSummaryModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorting compares the model's SortRole values rather than the shown text, with names compared
    // by locale and without regard to case.
    m_sorted->setSortRole(TGroupSummaryModel::SortRole);
    m_sorted->setSortLocaleAware(true);
    m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    // The names stay in view while the many value columns scroll sideways.
    Summary_Grid = new TFrozenNameTable(this);
    Summary_Grid->setObjectName(QStringLiteral("Summary_Grid"));
    Summary_Grid->setModel(m_sorted);
    Summary_Grid->setSortingEnabled(true);
    Summary_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Summary_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Summary_Grid->setAlternatingRowColors(true);
    Summary_Grid->setWordWrap(false);
    Summary_Grid->verticalHeader()->hide();
    // Rows are the font height plus 6 px, so they stay compact at any font size.
    Summary_Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Columns as wide as their contents: the last one is a short setting of the run.
    Summary_Grid->horizontalHeader()->setStretchLastSection(false);
    // Widths from the first rows, not a thousand: a large group's table comes up at once.
    Summary_Grid->horizontalHeader()->setResizeContentsPrecision(200);
    // This initial ascending sort by the name column stays in force after each model reset,
    // because the proxy sorts its source's new rows again.
    Summary_Grid->sortByColumn(0, Qt::AscendingOrder);
    Count_Label = new QLabel(this);
    Count_Label->setObjectName(QStringLiteral("Count_Label"));

    auto* top = new QHBoxLayout;
    top->addWidget(groupLabel);
    top->addWidget(Group_ComboBox);
    top->addSpacing(12);
    top->addWidget(AllTests_CheckBox);
    top->addStretch();
    top->addWidget(Print_But);
    top->addWidget(Export_But);
    top->addSpacing(12);
    top->addWidget(Close_But);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    Summary_Tabs = new QTabWidget(this);
    Summary_Tabs->setObjectName(QStringLiteral("Summary_Tabs"));
    Summary_Tabs->addTab(Summary_Grid, QStringLiteral("Тестирования"));
    Glance_View = new TClassGlanceView(this);
    Summary_Tabs->addTab(Glance_View, QStringLiteral("Итоги"));
    // The glance tab is refilled on every reset, so both tabs always show the same load, including
    // the empty table after a cancel.
    connect(m_model, &QAbstractItemModel::modelReset, Glance_View, [this] { Glance_View->setRows(m_model->rows()); });
    layout->addWidget(Summary_Tabs, 1);
    layout->addWidget(Count_Label);

    // guardedSlot turns an exception from loading into an error message, so a failed reload leaves
    // the dialog open.
    connect(Group_ComboBox, &QComboBox::currentIndexChanged, this, guardedSlot([this] { Reload(); }));
    connect(AllTests_CheckBox, &QCheckBox::toggled, this, guardedSlot([this] { Reload(); }));
    connect(Print_But, &QPushButton::clicked, this, guardedSlot([this] { Print_ButClick(); }));
    connect(Export_But, &QPushButton::clicked, this, guardedSlot([this] { Export_ButClick(); }));
    // Close ends in done() through reject, so the placement is stored on this path as on every
    // other.
    connect(Close_But, &QPushButton::clicked, this, &QDialog::reject);

    restorePlacement();
}

TGroupSummary_Form::~TGroupSummary_Form() = default;

TGroupFilter TGroupSummary_Form::chosenFilter() const
{
    const int index = Group_ComboBox->currentIndex();
    // currentIndex is -1 when the combo box has no items; the summary then covers all groups.
    return index >= 0 && index < m_choices.size() ? m_choices[index].Filter : TGroupFilter::allGroups();
}

void TGroupSummary_Form::Reload()
{
    // All inputs are taken into locals on the GUI thread, so the worker lambda, which captures by
    // reference, reads no widgets.
    const TTestsChoice tests = AllTests_CheckBox->isChecked() ? TTestsChoice::All : TTestsChoice::Latest;
    const TGroupFilter filter = chosenFilter();
    const int dbId = Database.DB_ID;
    const int minPairs = conclusionMinPairs(App);
    const WorkerTarget target = workerTargetOf(*Main_DataModule);
    // Read and worked out on a worker, through an attachment of its own.
    std::optional<std::pair<QVector<TSummaryRow>, TSummarySortRanks>> rows = JobRunner::run(
        this, QStringLiteral("Сводка по группе"), [&](JobContext& job) {
            job.setStep(QStringLiteral("Чтение тестирований..."));
            fb::Attachment own = openWorkerAttachment(target);
            const QVector<TGroupTest> items = loadGroupTests(own, dbId, filter, tests, job);
            job.setStep(QStringLiteral("Расчёт результатов..."));
            job.setTotal(items.size());
            QVector<TSummaryRow> worked;
            worked.reserve(items.size());
            for (const TGroupTest& item : items) {
                // Checking for a cancel before each test lets the user stop a large group between
                // rows.
                job.checkCancelled();
                worked.append(summaryRow(item, minPairs));
                job.advance();
            }
            job.setStep(QStringLiteral("Упорядочение..."));
            // The sort ranks are worked out on the worker from the finished rows and handed to the
            // model together with them.
            TSummarySortRanks ranks = summarySortRanks(worked);
            return std::pair(std::move(worked), std::move(ranks));
        });
    // Cancelled: an empty table rather than another group's rows under this group's name.
    if (rows)
        m_model->setRows(std::move(rows->first), std::move(rows->second));
    else
        m_model->setRows({});
    // Widths are measured only after the reset. The name column is capped at 260 px: a measured
    // 340 becomes 260, while 180 stays 180.
    Summary_Grid->resizeColumnsToContents();
    const int nameWidth = Summary_Grid->columnWidth(0);
    Summary_Grid->setColumnWidth(0, std::min(nameWidth, 260));
    Count_Label->setText(rows ? countText() : QStringLiteral("Загрузка прервана"));
    // Export needs at least one row that researchRowCount counts, while printing needs only some
    // row.
    const bool any = researchRowCount(m_model->rows()) > 0;
    Export_But->setEnabled(any);
    Print_But->setEnabled(m_model->rowCount() > 0);
}

QString TGroupSummary_Form::countText() const
{
    // Testers are counted once per User_ID; only rows that carry a Test count as tests. For
    // example, three rows from two users, one of them without a test, give testers 2 and tests 2.
    QSet<int> testers;
    int tests = 0;
    int withoutValues = 0;
    for (const TSummaryRow& row : m_model->rows()) {
        testers.insert(row.User.User_ID);
        if (row.Test) {
            ++tests;
            if (!row.hasValues())
                ++withoutValues;
        }
    }
    QString text = QStringLiteral("Тестируемых: %1; тестирований: %2").arg(testers.size()).arg(tests);
    if (withoutValues > 0)
        text += QStringLiteral("; без расчёта: %1").arg(withoutValues);
    return text;
}

QVector<TSummaryRow> TGroupSummary_Form::rowsInViewOrder() const
{
    QVector<TSummaryRow> rows;
    rows.reserve(m_sorted->rowCount());
    for (int r = 0; r < m_sorted->rowCount(); ++r)
        rows.append(m_model->rows().at(m_sorted->mapToSource(m_sorted->index(r, 0)).row()));
    return rows;
}

QString TGroupSummary_Form::heading() const
{
    const TGroupFilter filter = chosenFilter();
    // The heading names the database for all groups, uses fixed wording for testers without a
    // group, and otherwise uses the combo box caption.
    if (filter.kind == TGroupFilter::Kind::AllGroups)
        return QStringLiteral("Сводка по базе данных «%1»").arg(Database.DB_Name);
    if (filter.kind == TGroupFilter::Kind::NoGroup)
        return QStringLiteral("Сводка: тестируемые без группы");
    return QStringLiteral("Сводка по группе «%1»").arg(Group_ComboBox->currentText());
}

QString TGroupSummary_Form::subheading() const
{
    // Says which tests were chosen and gives today's date in the user's locale short format.
    return QStringLiteral("База данных: %1. %2. Дата: %3.")
        .arg(Database.DB_Name,
             AllTests_CheckBox->isChecked() ? QStringLiteral("Все тестирования")
                                            : QStringLiteral("Последнее тестирование каждого тестируемого"),
             QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TGroupSummary_Form::Print_ButClick()
{
    QTextDocument document;
    // The heading is used twice: once in the document and once in the page options built for the
    // preview.
    setSummaryDocument(document, rowsInViewOrder(), heading(), subheading(), headOptions(App));
    printPreview(document, this, QStringLiteral("SummaryPrintPreview"),
                 summaryPageOptions(heading(), QDate::currentDate()));
}

void TGroupSummary_Form::Export_ButClick()
{
    // The folder of the last research export while it exists, else the documents or home folder.
    const QString folder = exportStartFolder(lastResearchFolder(programName(App)));
    // The proposed name joins the group caption, shortened by safeFileNamePart to 120, with
    // today's date as yyyy-MM-dd.
    const QString proposed = QStringLiteral("Сводка_%1_%2.xlsx")
                                 .arg(safeFileNamePart(Group_ComboBox->currentText(), 120),
                                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const TExportFileDialog::Answer answer = TExportFileDialog::getSaveFileName(
        this, QStringLiteral("Экспорт для исследований"), QDir(folder).filePath(proposed),
        researchFilterTexts() + squareFilterTexts());
    // An empty name means the save dialog was cancelled.
    if (answer.FileName.isEmpty())
        return;
    // Square formats are tried first; only when neither the chosen filter nor the name matches one
    // does the research format apply.
    if (const std::optional<SquareFormat> squares = squareFormatFor(answer.Filter, answer.FileName)) {
        exportSquares(answer.FileName, *squares);
        return;
    }
    const TResearchFormat format = researchFormatFor(answer.Filter, answer.FileName);
    // The suffix is brought in line with the format before the file is written, so the name
    // reported later is the real one.
    const QString fileName = withResearchSuffix(answer.FileName, format);
    const QVector<TSummaryRow> rows = rowsInViewOrder();
    // The conclusion texts are read from the main data module here, before the worker starts.
    MainDataModuleReferenceData data(Main_DataModule);
    const TConclusionTexts texts = TConclusionTexts::read(data);
    // The file is written on a worker; a cancel leaves no file (nor a partial one) behind.
    QString error;
    const std::optional<bool> written = JobRunner::run(
        this, QStringLiteral("Экспорт для исследований"),
        [&](JobContext& job) { return writeResearchFile(fileName, format, rows, texts, &error, &job); });
    // An empty optional means the job was cancelled, which ends the export silently; false means a
    // failed write, reported with its error text.
    if (!written)
        return;
    if (!*written) {
        messageReporter().showMessage(error, QStringLiteral("Ошибка"), MessageIcon::Error);
        return;
    }
    // The folder is remembered only after a successful write, so the next export starts from a
    // folder that held a written file.
    rememberResearchFolder(programName(App), fileName);
    messageReporter().showMessage(QStringLiteral("Сохранено строк: %1.\nФайл: %2")
                                      .arg(researchRowCount(rows))
                                      .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())),
                                  QStringLiteral("Экспорт"), MessageIcon::Information);
}

// The export by square: a row per square of each test that has the run's record.
void TGroupSummary_Form::exportSquares(const QString& chosenName, SquareFormat format)
{
    const QString fileName = withSquareSuffix(chosenName, format);
    const QVector<TSummaryRow> rows = rowsInViewOrder();
    // without counts research rows whose test has no square record. For example, 10 research rows
    // with squares from 7 distinct tests give 3.
    const QVector<SquareRow> squares = squareRows(rows);
    QSet<int> recorded;
    for (const SquareRow& square : squares)
        recorded.insert(square.TestId);
    const qsizetype without = researchRowCount(rows) - recorded.size();
    // The empty case is caught before any job runs, so no file is created.
    if (squares.isEmpty()) {
        messageReporter().showMessage(
            QStringLiteral("Файл не записан: ни у одного тестирования в списке нет записи по квадратам. Её сохраняют "
                           "тестирования, проведённые этой версией программы."),
            QStringLiteral("Экспорт"), MessageIcon::Information);
        return;
    }
    QString error;
    const std::optional<bool> written = JobRunner::run(
        this, QStringLiteral("Экспорт для исследований"),
        [&](JobContext& job) { return writeSquareFile(fileName, format, squares, &error, &job); });
    if (!written)
        return;
    if (!*written) {
        messageReporter().showMessage(error, QStringLiteral("Ошибка"), MessageIcon::Error);
        return;
    }
    rememberResearchFolder(programName(App), fileName);
    QString text = QStringLiteral("Сохранено строк: %1 (квадраты %2 тестирований).\nФайл: %3")
                       .arg(squares.size())
                       .arg(recorded.size())
                       .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    if (without > 0)
        text += QStringLiteral("\nБез записи по квадратам (сохранены прежней версией программы), не вошли: %1.")
                    .arg(without);
    messageReporter().showMessage(text, QStringLiteral("Экспорт"), MessageIcon::Information);
}

void TGroupSummary_Form::done(int result)
{
    // Geometry is stored before QDialog::done, on every way the dialog closes.
    storePlacement();
    QDialog::done(result);
}

void TGroupSummary_Form::restorePlacement()
{
    SettingsStore settings(programName(App));
    settings.beginGroup(PlacementKey);
    // Without a stored value the window keeps the 1180×600 size set in the constructor.
    if (const auto placement = settings.readBinary(PlacementValue))
        restoreGeometry(*placement);
}

void TGroupSummary_Form::storePlacement()
{
    SettingsStore settings(programName(App));
    settings.beginGroup(PlacementKey);
    settings.writeBinary(PlacementValue, saveGeometry());
    // sync writes the setting out at once instead of waiting for the store to flush.
    settings.sync();
}

void ShowGroupSummary(TSevrinApplication* App, const TDatabase& Database, const QVector<TGroupChoice>& Choices,
                      const TGroupFilter& Filter)
{
    // The active window becomes the parent. Reload runs before exec, so the first load's progress
    // shows before the table appears.
    TGroupSummary_Form form(App, Database, Choices, Filter, QApplication::activeWindow());
    form.Reload();
    form.exec();
}
