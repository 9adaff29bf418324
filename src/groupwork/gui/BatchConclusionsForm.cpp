/*
 * Dialog that saves conclusions for many testers at once, either as one PDF or as one file per
 * tester in a chosen format. The constructor builds the choice of who (the testers selected in the
 * list, or a group) and how, then restores the last folder, format, mode and detail setting. A
 * single path edit serves both modes, while m_folder and m_pdfFile hold the place of the mode not
 * shown. accept checks the options, builds a plan on a worker through makePlan, asks about files
 * it would overwrite and stores the settings. It then writes the conclusions on a second worker
 * and reports the outcome.
 */
#include "groupwork/gui/BatchConclusionsForm.h"

#include "program/SevrinApplication.h"
#include "data/MainDataModule.h"
#include "data/GroupTests.h"
#include "data/WorkerAttachment.h"
#include "groupwork/PaintedChartPictures.h"
#include "groupwork/gui/HeadOptions.h"
#include "platform/MessageReporter.h"
#include "platform/RussianCollation.h"
#include "platform/SettingsStore.h"
#include "platform/SlotGuard.h"
#include "platform/gui/JobRunner.h"
#include "results/ExportPlace.h"
#include "results/MainDataModuleReferenceData.h"
#include "results/TestList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString Caption = QStringLiteral("Заключения группы");
const QString SettingsKey = QStringLiteral("GroupConclusions");

// The program name from the application's options when it is set and non-empty, else
// SettingsStore's current name; reading and writing the settings both go through this, so they use
// the same store.
QString programName(const TSevrinApplication* app)
{
    if (app && app->Options && !app->Options->programName().isEmpty())
        return app->Options->programName();
    return SettingsStore::currentProgramName();
}

struct FormatChoice {
    TExportFormat Format;
    const char* Caption;
};
// The order of Format_ComboBox. Each item holds its format as an int, which both the stored
// "Format" value and options() map back to TExportFormat.
const FormatChoice FormatChoices[] = {
    {TExportFormat::Pdf, "PDF"},
    {TExportFormat::Rtf, "RTF"},
    {TExportFormat::HtmlWithStyles, "HTML"},
};

// Stable, so testers with equal names keep the order they were loaded in.
void sortByName(QVector<TSummaryRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TSummaryRow& a, const TSummaryRow& b) {
        return compareNames(a.User.Name, b.User.Name) < 0;
    });
}

// One file for all is always a PDF: a name typed with another ending ("класс.rtf", or a date's
// last part) gets ".pdf" added, so that the name says what the file is.
QString withPdfSuffix(const QString& path)
{
    // The ending is compared case-insensitively: "a.PDF" stays as it is, while "класс.rtf" becomes
    // "класс.rtf.pdf". An empty path stays empty, so options() and accept can report that no file
    // was given.
    if (path.isEmpty() || QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
        return path;
    return path + QStringLiteral(".pdf");
}

QString listed(const QStringList& names)
{
    // For 13 names: the first 10, one per line, then a line counting the 3 left.
    constexpr int Shown = 10;
    QString text = names.mid(0, Shown).join(u'\n');
    if (names.size() > Shown)
        text += QStringLiteral("\n… и ещё %1").arg(names.size() - Shown);
    return text;
}

} // namespace

TBatchConclusions_Form::TBatchConclusions_Form(TSevrinApplication* app, const TDatabase& database,
                                               const QVector<TGroupChoice>& choices, const TGroupFilter& filter,
                                               const QVector<int>& selectedUserIds, QWidget* parent)
    : QDialog(parent)
    , App(app)
    , Database(database)
    , m_choices(choices)
    , m_selected(selectedUserIds)
{
    setObjectName(QStringLiteral("BatchConclusions_Form"));
    setWindowTitle(Caption);

    auto* who = new QGroupBox(QStringLiteral("Тестируемые"), this);
    Selected_RadioButton = new QRadioButton(QStringLiteral("Выбранные в списке (%1)").arg(m_selected.size()), who);
    Selected_RadioButton->setObjectName(QStringLiteral("Selected_RadioButton"));
    Group_RadioButton = new QRadioButton(QStringLiteral("Группа:"), who);
    Group_RadioButton->setObjectName(QStringLiteral("Group_RadioButton"));
    Group_ComboBox = new QComboBox(who);
    Group_ComboBox->setObjectName(QStringLiteral("Group_ComboBox"));
    for (const TGroupChoice& choice : m_choices)
        Group_ComboBox->addItem(choice.Caption);
    // The last choice whose filter equals the given one becomes current; if none matches, the
    // combo keeps its first item.
    for (int i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].Filter == filter)
            Group_ComboBox->setCurrentIndex(i);
    auto* whoLayout = new QGridLayout(who);
    whoLayout->addWidget(Selected_RadioButton, 0, 0, 1, 2);
    whoLayout->addWidget(Group_RadioButton, 1, 0);
    whoLayout->addWidget(Group_ComboBox, 1, 1);
    whoLayout->setColumnStretch(1, 1);
    // With nothing selected, the selected-testers choice is disabled. It is checked only with two
    // or more testers selected, so with exactly one it stays enabled but the group choice starts
    // checked.
    Selected_RadioButton->setEnabled(!m_selected.isEmpty());
    (m_selected.size() >= 2 ? Selected_RadioButton : Group_RadioButton)->setChecked(true);

    auto* how = new QGroupBox(QStringLiteral("Сохранить"), this);
    OnePdf_RadioButton = new QRadioButton(QStringLiteral("Одним файлом PDF, каждого тестируемого с новой страницы"),
                                          how);
    OnePdf_RadioButton->setObjectName(QStringLiteral("OnePdf_RadioButton"));
    Files_RadioButton = new QRadioButton(QStringLiteral("Отдельным файлом для каждого тестируемого, формат:"), how);
    Files_RadioButton->setObjectName(QStringLiteral("Files_RadioButton"));
    Format_ComboBox = new QComboBox(how);
    Format_ComboBox->setObjectName(QStringLiteral("Format_ComboBox"));
    for (const FormatChoice& choice : FormatChoices)
        Format_ComboBox->addItem(QString::fromUtf8(choice.Caption), static_cast<int>(choice.Format));
    Path_Label = new QLabel(how);
    Path_Edit = new QLineEdit(how);
    Path_Edit->setObjectName(QStringLiteral("Path_Edit"));
    Path_Edit->setMinimumWidth(360);
    Path_Label->setBuddy(Path_Edit);
    Browse_But = new QPushButton(QStringLiteral("&Обзор..."), how);
    Browse_But->setObjectName(QStringLiteral("Browse_But"));
    // Kept from being the dialog's default button, so Enter in the path edit does not open the
    // browse dialog.
    Browse_But->setAutoDefault(false);
    auto* howLayout = new QGridLayout(how);
    howLayout->addWidget(OnePdf_RadioButton, 0, 0, 1, 3);
    howLayout->addWidget(Files_RadioButton, 1, 0, 1, 2);
    howLayout->addWidget(Format_ComboBox, 1, 2);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(Path_Label);
    pathRow->addWidget(Path_Edit, 1);
    pathRow->addWidget(Browse_But);
    howLayout->addLayout(pathRow, 2, 0, 1, 3);

    Details_CheckBox = new QCheckBox(QStringLiteral("Подробное заключение (таблицы и графики)"), this);
    Details_CheckBox->setObjectName(QStringLiteral("Details_CheckBox"));
    // Checked when there is no application or options, else as IsShowDetailResult says; a stored
    // "Details" value below takes precedence.
    Details_CheckBox->setChecked(!(App && App->Options) || App->Options->IsShowDetailResult);

    auto* buttons = new QDialogButtonBox(this);
    Ok_But = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    Ok_But->setObjectName(QStringLiteral("Ok_But"));
    Cancel_But = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    Cancel_But->setObjectName(QStringLiteral("Cancel_But"));
    connect(buttons, &QDialogButtonBox::accepted, this, guardedSlot([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &TBatchConclusions_Form::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(who);
    layout->addWidget(how);
    layout->addWidget(Details_CheckBox);
    layout->addWidget(buttons);

    // The last place and format used.
    SettingsStore settings(programName(App));
    settings.beginGroup(SettingsKey);
    // A remembered folder that is gone (or a documents folder never made) is not proposed: the
    // documents folder when it exists, else the home folder.
    m_folder = exportStartFolder(settings.readString(QStringLiteral("Folder")).value_or(QString()));
    if (const std::optional<uint32_t> details = settings.readDword(QStringLiteral("Details")))
        Details_CheckBox->setChecked(*details != 0);
    // With no stored format, PDF is chosen. A stored value that matches no item leaves the combo
    // on its first item.
    const uint32_t format = settings.readDword(QStringLiteral("Format"))
                                .value_or(static_cast<uint32_t>(TExportFormat::Pdf));
    for (int i = 0; i < Format_ComboBox->count(); ++i)
        if (Format_ComboBox->itemData(i).toUInt() == format)
            Format_ComboBox->setCurrentIndex(i);
    // When no mode was ever saved, the dialog starts with one file per tester.
    const bool onePdf = settings.readDword(QStringLiteral("OnePdf")).value_or(0) != 0;
    (onePdf ? OnePdf_RadioButton : Files_RadioButton)->setChecked(true);
    // The proposed PDF is always the restored folder plus a name made from the current choice; the
    // last file name is not restored.
    m_pdfFile = QDir(m_folder).filePath(defaultPdfName());
    Path_Edit->setText(QDir::toNativeSeparators(onePdf ? m_pdfFile : m_folder));

    // Switching modes fires toggled on both buttons, and returning when unchecked makes the swap
    // run once. At that point the edit still shows the old mode's place, so it is saved into that
    // mode's member before the new mode's place is shown.
    const auto modeChanged = [this](bool checked) {
        if (!checked)
            return;
        // The edit holds the other mode's place until now.
        if (OnePdf_RadioButton->isChecked()) {
            m_folder = QDir::fromNativeSeparators(Path_Edit->text());
            Path_Edit->setText(QDir::toNativeSeparators(m_pdfFile));
        } else {
            m_pdfFile = QDir::fromNativeSeparators(Path_Edit->text());
            Path_Edit->setText(QDir::toNativeSeparators(m_folder));
        }
        updateState();
    };
    connect(OnePdf_RadioButton, &QRadioButton::toggled, this, modeChanged);
    connect(Files_RadioButton, &QRadioButton::toggled, this, modeChanged);
    connect(Group_RadioButton, &QRadioButton::toggled, this, &TBatchConclusions_Form::updateState);
    // In one-PDF mode a new group proposes a fresh default name in the folder of the file now
    // typed. In folder mode nothing changes, because the folder does not depend on the group.
    connect(Group_ComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (OnePdf_RadioButton->isChecked()) {
            m_pdfFile = QDir(QFileInfo(QDir::fromNativeSeparators(Path_Edit->text())).absolutePath())
                            .filePath(defaultPdfName());
            Path_Edit->setText(QDir::toNativeSeparators(m_pdfFile));
        }
    });
    connect(Browse_But, &QPushButton::clicked, this, &TBatchConclusions_Form::Browse_ButClick);
    updateState();
}

TBatchConclusions_Form::~TBatchConclusions_Form() = default;

// The name has the form Заключения_<who>_<dd.MM.yyyy>.pdf, where who is the group caption passed
// through safeFileNamePart or the word for the selected testers.
QString TBatchConclusions_Form::defaultPdfName() const
{
    const QString who = Group_RadioButton->isChecked() ? Group_ComboBox->currentText() : QStringLiteral("выбранные");
    return QStringLiteral("Заключения_%1_%2.pdf")
        .arg(safeFileNamePart(who, 120), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// Only enables widgets and relabels the path; moving the path text between modes happens in the
// constructor's modeChanged.
void TBatchConclusions_Form::updateState()
{
    const bool onePdf = OnePdf_RadioButton->isChecked();
    Format_ComboBox->setEnabled(!onePdf);
    Group_ComboBox->setEnabled(Group_RadioButton->isChecked());
    Path_Label->setText(onePdf ? QStringLiteral("&Файл:") : QStringLiteral("&Папка:"));
}

void TBatchConclusions_Form::Browse_ButClick()
{
    const QString current = QDir::fromNativeSeparators(Path_Edit->text());
    QString chosen;
    // Overwrite confirmation is turned off here because accept asks about an existing file itself.
    if (OnePdf_RadioButton->isChecked())
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Файл заключений"), current,
                                              QStringLiteral("Документ PDF (*.pdf)"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    else
        chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка для заключений"), current);
    // A cancelled file dialog returns empty text, which leaves the edit unchanged.
    if (!chosen.isEmpty())
        Path_Edit->setText(QDir::toNativeSeparators(OnePdf_RadioButton->isChecked() ? withPdfSuffix(chosen) : chosen));
}

// Collects the widgets' choices into TBatchOptions. The path is trimmed and its separators
// normalised; an empty path stays empty, and any other path is made absolute (relative to the
// current folder), in one-PDF mode after ".pdf" is added. The format is read even in one-PDF mode.
TBatchOptions TBatchConclusions_Form::options() const
{
    TBatchOptions options;
    options.Output = OnePdf_RadioButton->isChecked() ? TBatchOutput::OnePdf : TBatchOutput::FilePerTester;
    options.Format = static_cast<TExportFormat>(Format_ComboBox->currentData().toInt());
    const QString path = QDir::fromNativeSeparators(Path_Edit->text().trimmed());
    if (options.Output == TBatchOutput::OnePdf)
        options.PdfFile = path.isEmpty() ? QString() : QFileInfo(withPdfSuffix(path)).absoluteFilePath();
    else
        options.Folder = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    options.Details = Details_CheckBox->isChecked();
    options.Head = headOptions(App);
    options.MinPairs = conclusionMinPairs(App);
    return options;
}

std::optional<TBatchPlan> TBatchConclusions_Form::makePlan()
{
    const bool selected = Selected_RadioButton->isChecked();
    const int index = Group_ComboBox->currentIndex();
    // The selected-testers mode loads every group and then filters by user id. A group index below
    // zero (an empty combo) also falls back to all groups.
    const TGroupFilter filter = selected || index < 0 ? TGroupFilter::allGroups() : m_choices[index].Filter;
    const QVector<int> selectedIds = m_selected;
    const int dbId = Database.DB_ID;
    const int minPairs = conclusionMinPairs(App);
    // Taken on the window's thread before the job starts; the worker opens its own data module
    // from this target.
    const WorkerTarget target = workerTargetOf(*Main_DataModule);
    // Read and worked out on a worker, through attachments of its own.
    return JobRunner::run(this, Caption, [&](JobContext& job) {
        job.setStep(QStringLiteral("Чтение тестирований..."));
        const std::unique_ptr<TMain_DataModule> own = openWorkerDataModule(target);
        QVector<TGroupTest> items = loadGroupTests(*own, dbId, filter, TTestsChoice::Latest);
        // Keeps the loaded tests in the order of the selected ids: for ids [7, 3], the tests of
        // user 7 come first, then those of user 3. An id with no loaded test drops out.
        if (selected) {
            QVector<TGroupTest> chosen;
            for (int id : selectedIds)
                for (const TGroupTest& item : items)
                    if (item.User.User_ID == id)
                        chosen.append(item);
            items = chosen;
        }
        job.setStep(QStringLiteral("Расчёт результатов..."));
        job.setTotal(items.size());
        QVector<TSummaryRow> rows;
        rows.reserve(items.size());
        for (const TGroupTest& item : items) {
            job.checkCancelled();
            rows.append(summaryRow(item, minPairs));
            job.advance();
        }
        // Only a group is sorted by name; selected testers keep the selection order.
        if (!selected)
            sortByName(rows);
        return planBatch(rows);
    });
}

void TBatchConclusions_Form::accept()
{
    // Steps run in this order: check the path, plan on a worker, ask about overwriting, store the
    // settings, write on a worker, report. Each early return leaves the dialog open.
    const TBatchOptions opts = options();
    const auto refuse = [](const QString& text) { messageReporter().showMessage(text, Caption, MessageIcon::Warning); };
    const bool onePdf = opts.Output == TBatchOutput::OnePdf;
    if (onePdf ? opts.PdfFile.isEmpty() : opts.Folder.isEmpty()) {
        refuse(onePdf ? QStringLiteral("Укажите файл, в который сохранить заключения.")
                      : QStringLiteral("Укажите папку, в которую сохранить заключения."));
        return;
    }
    // In one-PDF mode it is the file's folder that must already exist; no folder is created.
    const QString folder = onePdf ? QFileInfo(opts.PdfFile).absolutePath() : opts.Folder;
    if (!QFileInfo(folder).isDir()) {
        refuse(QStringLiteral("Папка «%1» не существует.").arg(QDir::toNativeSeparators(folder)));
        return;
    }

    std::optional<TBatchPlan> planned = makePlan();
    if (!planned)
        return;
    TBatchPlan& plan = *planned;
    // When no tester can have a conclusion, the warning lists each skipped tester with the reason.
    if (plan.Entries.isEmpty()) {
        TBatchOutcome none;
        none.Skipped = plan.Skipped;
        QString text = QStringLiteral("Нет тестируемых, для которых можно составить заключение.");
        if (!none.Skipped.isEmpty()) {
            text += QStringLiteral("\n");
            for (const TBatchSkip& skip : none.Skipped)
                text += QStringLiteral("\n— %1: %2").arg(skip.User.Name, skip.Reason);
        }
        refuse(text);
        return;
    }

    if (onePdf) {
        // An existing PDF is replaced only after a Yes.
        if (QFileInfo::exists(opts.PdfFile)
            && messageReporter().askYesNo(QStringLiteral("Файл «%1» уже существует. Заменить его?")
                                              .arg(QDir::toNativeSeparators(opts.PdfFile)),
                                          Caption, MessageIcon::Question)
                != MessageAnswer::Yes)
            return;
    } else {
        const QString suffix = batchSuffix(opts.Format);
        const QStringList existing = existingFileNames(plan.Entries, opts.Folder, suffix);
        bool replace = false;
        // If any planned name already exists, Yes replaces those files and No makes
        // assignFileNames choose numbered names.
        if (!existing.isEmpty())
            replace = messageReporter().askYesNo(
                          QStringLiteral("В папке «%1» уже есть файлы с такими именами (%2):\n%3\n\n"
                                         "Заменить их?\n«Нет» — сохранить новые заключения под именами с номером.")
                              .arg(QDir::toNativeSeparators(opts.Folder))
                              .arg(existing.size())
                              .arg(listed(existing)),
                          Caption, MessageIcon::Question)
                == MessageAnswer::Yes;
        assignFileNames(plan.Entries, opts.Folder, suffix, replace);
    }

    // Stored only once every question has been answered and before anything is written. In one-PDF
    // mode the folder stored is the PDF's folder.
    SettingsStore settings(programName(App));
    settings.beginGroup(SettingsKey);
    settings.writeString(QStringLiteral("Folder"), folder);
    settings.writeDword(QStringLiteral("Format"), static_cast<uint32_t>(opts.Format));
    settings.writeDword(QStringLiteral("OnePdf"), onePdf ? 1 : 0);
    settings.writeDword(QStringLiteral("Details"), opts.Details ? 1 : 0);
    settings.sync();

    // Written on a worker, with a data module of its own for the test lists and the reference
    // texts; a cancel stops before the next tester (files finished before it stay whole).
    const WorkerTarget target = workerTargetOf(*Main_DataModule);
    // The progress callback receives a zero-based count: done 2 of 10 shows "3 из 10" with the
    // name. An empty name shows a generic writing step. Returning false after a cancel asks
    // runBatchConclusions to stop.
    const std::optional<TBatchOutcome> outcome = JobRunner::run(this, Caption, [&](JobContext& job) {
        job.setStep(QStringLiteral("Сохранение заключений..."));
        const std::unique_ptr<TMain_DataModule> own = openWorkerDataModule(target);
        MainDataModuleReferenceData data(own.get());
        PaintedChartPictures pictures;
        return runBatchConclusions(
            plan, opts, pictures, data, [&own](int userId) { return loadTestList(*own, userId); },
            [&job](int done, int all, const QString& name) {
                job.setTotal(all);
                job.setDone(done);
                job.setStep(name.isEmpty() ? QStringLiteral("Запись файла...")
                                           : QStringLiteral("%1 из %2: %3").arg(done + 1).arg(all).arg(name));
                return !job.isCancelled();
            });
    });
    // Ended by the program's loops (a termination signal): nothing more to tell.
    if (!outcome)
        return;
    // Kept in m_outcome after the dialog closes.
    m_outcome = *outcome;
    // With files written and no error, the report offers to open their folder.
    if (m_outcome.Error.isEmpty() && !m_outcome.Written.isEmpty())
        messageReporter().showSavedFile(batchReport(m_outcome, opts), Caption, m_outcome.Written.first());
    else
        messageReporter().showMessage(batchReport(m_outcome, opts), Caption,
                                      m_outcome.Error.isEmpty() ? MessageIcon::Information : MessageIcon::Error);
    // Nothing written because of an error (a folder that cannot be written, say): the dialog
    // stays, so that another folder or format can be chosen.
    if (!m_outcome.Error.isEmpty() && m_outcome.Written.isEmpty())
        return;
    QDialog::accept();
}

// Runs the dialog modally, owned by this call, over the active window.
void ShowBatchConclusions(TSevrinApplication* App, const TDatabase& Database, const QVector<TGroupChoice>& Choices,
                          const TGroupFilter& Filter, const QVector<int>& SelectedUserIds)
{
    TBatchConclusions_Form form(App, Database, Choices, Filter, SelectedUserIds, QApplication::activeWindow());
    form.exec();
}
