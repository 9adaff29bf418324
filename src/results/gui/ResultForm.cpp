/*
 * Implements the results window of one tester: a list of the tester's stored tests, a read-only
 * view of the selected test's conclusion, and actions to save, print, edit or delete a test and to
 * open the dynamics window. Each change of selection, of the details box or of the stored tests
 * runs ShowSelectedTest. It reloads the test, scores it with the TTestResult calculator, refills
 * the hidden charts, writes their pictures and the course picture into the window's folder, and
 * builds the document that refers to them. FillList has to run first, because the selected id and
 * the test dates come from it. IsChangedData records whether an edit or deletion was stored, and
 * ShowTestResults returns it.
 */
#include "results/gui/ResultForm.h"

#include "results/ChartPainter.h"

#include "program/SevrinApplication.h"
#include "data/MainDataModule.h"
#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"
#include "platform/gui/DialogKit.h"
#include "platform/SettingsStore.h"
#include "platform/gui/ScreenPlacement.h"
#include "results/ChartData.h"
#include "results/ChartPainter.h"
#include "results/ConclusionDocument.h"
#include "results/DocumentExport.h"
#include "results/ExportPlace.h"
#include "results/PagedDocument.h"
#include "results/ResultLabels.h"
#include "results/RunCountsText.h"
#include "results/RunTimingText.h"
#include "results/TestList.h"
#include "results/TestResult.h"
#include "results/gui/ResultCharts.h"
#include "results/gui/DataTestForm.h"
#include "results/gui/DocumentSaving.h"
#include "results/gui/DynamicsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString PlacementKey = QStringLiteral("ResForm");
const QString PlacementValue = QStringLiteral("Placement");
const QString ErrorCaption = QStringLiteral("Ошибка");

// Each action is added to the window and, when it has a shortcut, uses the window shortcut
// context, so the shortcut works from any control in the dialog.
QAction* newAction(QWidget* parent, const QString& name, const QString& text, const QString& hint,
                   const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    parent->addAction(action);
    return action;
}

// The psychologist's additions to the document head, from the settings.
TConclusionHead conclusionHead(const TSevrinApplication* app)
{
    TConclusionHead head;
    // Without an application or options the head keeps its default values.
    if (app && app->Options) {
        head.Institution = app->Options->Institution;
        head.Psychologist = app->Options->Psychologist;
        head.PrintComments = app->Options->IsPrintComments;
    }
    return head;
}

QString programName(const TSevrinApplication* app)
{
    return settingsProgramName(app);
}

} // namespace

TResult_Form::TResult_Form(TSevrinApplication* app, const TUser& user, QWidget* parent)
    : QDialog(parent)
    , User(user)
    , App(app)
    , TestResult(std::make_unique<TTestResult>())
{
    setObjectName(QStringLiteral("Result_Form"));
    setWindowTitle(QStringLiteral("Результаты тестирования"));
    setMinimumSize(715, 525);
    resize(minimumSize()); // opens at its smallest size until a stored placement says otherwise
    setSizeGripEnabled(true);

    Save_Action = newAction(this, QStringLiteral("Save_Action"), QStringLiteral("Сохранить..."), saveDocumentToolTip(),
                            QKeySequence(Qt::CTRL | Qt::Key_S));
    Print_Action = newAction(this, QStringLiteral("Print_Action"), QStringLiteral("Печать..."),
                             QStringLiteral("Печать..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The edit and delete actions have no text, only an icon and a tooltip, because they are shown
    // on auto-raise tool buttons.
    EditTest_Action = newAction(this, QStringLiteral("EditTest_Action"), QString(),
                                QStringLiteral("Изменить данные тестирования..."));
    EditTest_Action->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    DelTest_Action = newAction(this, QStringLiteral("DelTest_Action"), QString(),
                               QStringLiteral("Удалить результаты тестирования"));
    DelTest_Action->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Dynamics_Action = newAction(this, QStringLiteral("Dynamics_Action"), QStringLiteral("Динамика"),
                                QStringLiteral("Динамика показателей по всем тестированиям"));

    BitBtn1 = DialogKit::actionButton(Save_Action, this, QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn2 = DialogKit::actionButton(Print_Action, this, QStringLiteral("BitBtn2"));
    Label10 = new QLabel(QStringLiteral("Тестирование:"), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    TestList_ComboBox = new QComboBox(this);
    TestList_ComboBox->setObjectName(QStringLiteral("TestList_ComboBox"));
    TestList_ComboBox->setEditable(false);
    TestList_ComboBox->setMinimumContentsLength(28);
    Label10->setBuddy(TestList_ComboBox);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setDefaultAction(EditTest_Action);
    SpeedButton3->setAutoRaise(true);
    SpeedButton4 = new QToolButton(this);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setDefaultAction(DelTest_Action);
    SpeedButton4->setAutoRaise(true);
    Dynamics_But = DialogKit::actionButton(Dynamics_Action, this, QStringLiteral("Dynamics_But"));
    Close_But = new QPushButton(QStringLiteral("Закрыть"), this);
    Close_But->setObjectName(QStringLiteral("Close_But"));
    Close_But->setAutoDefault(false);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(BitBtn1);
    topRow->addWidget(BitBtn2);
    topRow->addSpacing(12);
    topRow->addWidget(Label10);
    topRow->addWidget(TestList_ComboBox, 1);
    topRow->addWidget(SpeedButton3);
    topRow->addWidget(SpeedButton4);
    topRow->addStretch();
    topRow->addWidget(Dynamics_But);
    topRow->addWidget(Close_But);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Concl_RichView = new QTextBrowser(TabSheet1);
    Concl_RichView->setObjectName(QStringLiteral("Concl_RichView"));
    Concl_RichView->setReadOnly(true);
    Concl_RichView->setOpenLinks(false);
    IsShowDetails_CheckBox = new QCheckBox(QStringLiteral("Отображать подробное заключение"), TabSheet1);
    IsShowDetails_CheckBox->setObjectName(QStringLiteral("IsShowDetails_CheckBox"));
    // What the run counted besides the answered pairs; hidden for tests stored without it.
    RunCounts_Label = new QLabel(TabSheet1);
    RunCounts_Label->setObjectName(QStringLiteral("RunCounts_Label"));
    RunCounts_Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    RunCounts_Label->hide();
    auto* pageLayout = new QVBoxLayout(TabSheet1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(Concl_RichView, 1);
    pageLayout->addWidget(RunCounts_Label);
    pageLayout->addWidget(IsShowDetails_CheckBox, 0, Qt::AlignLeft);
    // The chart pages are never brought to the front: their charts only make the pictures.
    Graph_Tab = new QWidget(PageControl1);
    Graph_Tab->setObjectName(QStringLiteral("Graph_Tab"));
    Graph_Tab->setWindowTitle(QStringLiteral("Гистограммы"));
    Work_Tab = new QWidget(PageControl1);
    Work_Tab->setObjectName(QStringLiteral("Work_Tab"));
    Work_Tab->setWindowTitle(QStringLiteral("Работоспособность"));
    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(Graph_Tab);
    PageControl1->addWidget(Work_Tab);
    // The chart views become children of the two hidden pages, which delete them; TResultCharts
    // itself only holds pointers to them.
    m_charts = std::make_unique<TResultCharts>(Graph_Tab, Work_Tab);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(PageControl1, 1);

    connect(TestList_ComboBox, &QComboBox::currentIndexChanged, this,
            guardedSlot(this, &TResult_Form::TestList_ComboBoxChange));
    connect(IsShowDetails_CheckBox, &QCheckBox::clicked, this,
            guardedSlot(this, &TResult_Form::IsShowDetails_CheckBoxClick));
    connect(Save_Action, &QAction::triggered, this, guardedSlot(this, &TResult_Form::Save_ActionExecute));
    connect(Print_Action, &QAction::triggered, this, guardedSlot(this, &TResult_Form::Print_ActionExecute));
    connect(EditTest_Action, &QAction::triggered, this, guardedSlot(this, &TResult_Form::EditTest_ActionExecute));
    connect(DelTest_Action, &QAction::triggered, this, guardedSlot(this, &TResult_Form::DelTest_ActionExecute));
    // Close is the only button connected directly rather than through guardedSlot.
    connect(Close_But, &QPushButton::clicked, this, &TResult_Form::Close_ButClick);
    connect(Dynamics_Action, &QAction::triggered, this, guardedSlot(this, &TResult_Form::Dynamics_ActionExecute));

    // An empty m_tempDir counts as having no folder: no pictures are written then, and the
    // destructor deletes nothing.
    m_tempDir = m_pictureFolder.path();
    restorePlacement();
}

TResult_Form::~TResult_Form()
{
    // The pictures go with their folder; the calculator goes first, as its owner releases it.
    TestResult.reset();
    if (!m_tempDir.isEmpty())
        DeleteChartFiles(m_tempDir);
    App = nullptr;
}

void TResult_Form::Initialize()
{
    // Details are on by default when there is no application or options.
    const bool details = !(App && App->Options) || App->Options->IsShowDetailResult;
    IsShowDetails_CheckBox->setChecked(details);
    FillList();
    ShowSelectedTest();
    PageControl1->setCurrentIndex(0);
}

const QTextDocument* TResult_Form::document() const
{
    return Concl_RichView->document();
}

int TResult_Form::selectedTestId() const
{
    // Returns NoKey when nothing is selected; otherwise the item data holds the Test_ID that
    // FillList stored with it.
    return TestList_ComboBox->currentIndex() < 0 ? NoKey : TestList_ComboBox->currentData().toInt();
}

void TResult_Form::FillList()
{
    // m_testDates mirrors the list and is used only to count same-day tests when a save name is
    // proposed.
    const QVector<TTestData> tests = loadTestList(*Main_DataModule, User.User_ID);
    m_testDates.clear();
    for (const TTestData& test : tests)
        m_testDates.append(test.DateTest);
    {
        // Signals are blocked while the list is refilled, so clear and setCurrentIndex do not each
        // run ShowSelectedTest; callers show the test themselves afterwards.
        const QSignalBlocker blocker(TestList_ComboBox);
        TestList_ComboBox->clear();
        for (const TTestData& test : tests)
            TestList_ComboBox->addItem(testListItemText(test), test.Test_ID);
        if (TestList_ComboBox->count() > 0)
            TestList_ComboBox->setCurrentIndex(0);
    }
    const bool any = TestList_ComboBox->count() > 0;
    for (QAction* action : {Save_Action, Print_Action, EditTest_Action, DelTest_Action})
        action->setEnabled(any);
    TestList_ComboBox->setEnabled(any);
    // The dynamics window compares two tests, so it needs at least two in the list.
    Dynamics_Action->setEnabled(TestList_ComboBox->count() >= 2);
}

void TResult_Form::ShowSelectedTest()
{
    // The per-test state is reset first, so an empty list keeps no footer, date or counts from the
    // test shown before.
    m_showsRefusal = false;
    RunCounts_Label->hide();
    m_footerText.clear();
    m_shownTestDate = QDateTime();
    if (TestList_ComboBox->count() == 0) {
        setDocument(QString());
        return;
    }
    TTestData test;
    test.Test_ID = selectedTestId();
    Main_DataModule->GetTestData(test);
    m_shownTestDate = test.DateTest;
    QStringList runLines{runCountsLines(test), runTimingLines(test)};
    // Empty texts are dropped, so the label shows only lines that have content and is hidden when
    // both are empty.
    runLines.removeAll(QString());
    RunCounts_Label->setText(runLines.join(u'\n'));
    RunCounts_Label->setVisible(!RunCounts_Label->text().isEmpty());
    TestResult->MinPairs = conclusionMinPairs(App);
    // The right-hand results are passed first and the left-hand results second.
    const ScoreResult scored = TestResult->Calculate(test.Result_RightHand, test.Result_LeftHand,
                                                     testDateTimeLabel(test.DateTest));
    const bool calculated = scored.ok();
    if (!calculated)
        showRefusalOnce(test.Test_ID, scored.Refusal);
    // On a refusal the histograms get all-zero counts instead of the calculator's values from an
    // earlier test.
    FillHistograms(calculated);
    FillAllResChart();
    // The pictures are written before the document is built, because the document refers to the
    // files in m_tempDir.
    SaveChartFiles();
    SaveCourseFile(test);
    const TConclusionHead head = conclusionHead(App);
    m_footerText = ConclusionDocument::FooterText(User.Name, test.DateTest);
    if (calculated) {
        setDocument(TestResult->CreateConcusionFile(User, test, m_tempDir, IsShowDetails_CheckBox->isChecked(), head));
    } else {
        // The calculator still holds an earlier test's values: show why there are none instead.
        m_showsRefusal = true;
        setDocument(refusedTestDocument(User, test, TestResult->noConclusionReason(), head));
    }
}

void TResult_Form::FillHistograms(bool calculated)
{
    THistogramCounts left{}, right{};
    if (calculated) {
        std::copy(TestResult->LeftHandDistribTime.begin(), TestResult->LeftHandDistribTime.end(), left.begin());
        std::copy(TestResult->RightHandDistribTime.begin(), TestResult->RightHandDistribTime.end(), right.begin());
    }
    m_charts->FillHistograms(left, right);
}

void TResult_Form::FillAllResChart()
{
    // Every stored test is reloaded and scored for its mean UR. A test that cannot be scored
    // raises its warning at most once, through showRefusalOnce.
    const QVector<TTestData> tests = loadTestList(*Main_DataModule, User.User_ID);
    const auto meanUR = [this](const TTestData& test) {
        ScoreRefusal refusal;
        const std::optional<double> mean = meanUROfTest(test, &refusal);
        if (!mean)
            showRefusalOnce(test.Test_ID, refusal);
        return mean;
    };
    m_charts->FillAllResChart(allResultBars(tests, selectedTestId(), meanUR));
}

// m_refusalsShown lasts as long as the window, so switching between tests never repeats a warning
// for the same test.
void TResult_Form::showRefusalOnce(int testId, const ScoreRefusal& refusal)
{
    if (m_refusalsShown.contains(testId))
        return;
    m_refusalsShown.insert(testId);
    messageReporter().showMessage(refusal.Text, refusal.Caption, MessageIcon::Warning);
}

void TResult_Form::SaveChartFiles()
{
    QString error;
    if (m_tempDir.isEmpty()) {
        // Without the private folder the pictures are left out rather than written elsewhere.
        messageReporter().showMessage(
            QStringLiteral("Не удалось создать временную папку для рисунков: %1").arg(m_pictureFolder.errorString()),
            ErrorCaption, MessageIcon::Error);
        return;
    }
    // The old pictures are deleted first, so a failed write leaves no picture of another test
    // behind.
    DeleteChartFiles(m_tempDir);
    if (!m_charts->SaveChartFiles(m_tempDir, &error))
        messageReporter().showMessage(error, ErrorCaption, MessageIcon::Error);
}

// The course of the test, for a test with the run's record; drawn like the batch's pictures.
void TResult_Form::SaveCourseFile(const TTestData& test)
{
    QString error;
    // Nothing is written or reported without a folder, because SaveChartFiles has already reported
    // that.
    if (!m_tempDir.isEmpty() && !ChartPainter::writeCourseFile(m_tempDir, test, &error))
        messageReporter().showMessage(error, ErrorCaption, MessageIcon::Error);
}

void TResult_Form::setDocument(const QString& html)
{
    // A fresh document every time: pictures of the same file name are read anew.
    auto* document = new QTextDocument(Concl_RichView);
    // An empty html leaves the new document blank, which is what an empty test list shows.
    if (!html.isEmpty())
        document->setHtml(html);
    // The view deletes its own first document itself; the later ones are ours.
    QTextDocument* previous = Concl_RichView->document();
    const bool ours = previous && previous->parent() == Concl_RichView;
    Concl_RichView->setDocument(document);
    if (ours)
        delete previous;
}

void TResult_Form::TestList_ComboBoxChange()
{
    ShowSelectedTest();
}

void TResult_Form::IsShowDetails_CheckBoxClick()
{
    ShowSelectedTest();
}

void TResult_Form::Save_ActionExecute()
{
    if (TestList_ComboBox->count() == 0)
        return;
    // "<Ф.И.О.>_<дата теста>" in the folder and the format of the last save.
    const TExportChoice last = lastExportChoice(programName(App));
    // With another test of the same day, the time keeps the two files apart.
    const auto sameDay = std::count_if(m_testDates.cbegin(), m_testDates.cend(),
                                       [this](const QDateTime& date) { return date.date() == m_shownTestDate.date(); });
    const QString proposed = proposedExportPath(exportStartFolder(last.Folder), User.Name, m_shownTestDate.date(),
                                                last.Filter, sameDay > 1 ? m_shownTestDate.time() : QTime());
    saveDocumentAs(this, programName(App), *document(), pageOptions(), proposed,
                   {QStringLiteral("Сохранить заключение"), QStringLiteral("Заключение сохранено в файле %1"),
                    QStringLiteral("Сохранение заключения")});
}

void TResult_Form::Print_ActionExecute()
{
    if (TestList_ComboBox->count() == 0)
        return;
    // The document is printed through a preview, with the same page options that saving uses.
    previewAndPrint(this, *document(), pageOptions(), QStringLiteral("rvActionPrintPreview1"));
}

TPageOptions TResult_Form::pageOptions() const
{
    TPageOptions options;
    // The footer holds the tester's name and test date set by ShowSelectedTest; it is empty while
    // no test is shown.
    options.FooterText = m_footerText;
    return options;
}

void TResult_Form::EditTest_ActionExecute()
{
    if (TestList_ComboBox->count() == 0)
        return;
    TTestData test;
    test.Test_ID = selectedTestId();
    if (!Main_DataModule->GetTestData(test))
        return;
    // A cancelled dialog returns without storing anything or reloading the list.
    if (!ShowDataTestForm(test))
        return;
    // The row is remembered so that, when the edited test is not found after reloading, the
    // selection stays at the same position, clamped to the end of the list.
    const int index = TestList_ComboBox->currentIndex();
    // A failed change has been reported; the window shows the test as it is stored.
    if (Main_DataModule->UpdateTestData(TypeActionUpdate, test) == NoKey)
        return;
    IsChangedData = true;
    FillList();
    if (TestList_ComboBox->count() > 0) {
        // A changed date moves the test to its place in the list: it stays the one shown.
        const QSignalBlocker blocker(TestList_ComboBox);
        const int edited = TestList_ComboBox->findData(test.Test_ID);
        // Example: an edit made in row 3 of a list that now holds three tests, without finding the
        // test, selects row min(3, 2) = 2.
        TestList_ComboBox->setCurrentIndex(edited >= 0 ? edited : std::min(index, TestList_ComboBox->count() - 1));
    }
    // Signals were blocked while selecting, so the test is shown explicitly here.
    ShowSelectedTest();
}

void TResult_Form::DelTest_ActionExecute()
{
    if (TestList_ComboBox->count() == 0)
        return;
    // The test is named by its date and time: the list may hold several of one day.
    if (messageReporter().askYesNo(QStringLiteral("Вы действительно желаете удалить результаты тестирования от %1?")
                                       .arg(testDateTimeLabel(m_shownTestDate)),
                                   QStringLiteral("Подтверждение удаления результатов тестирования"),
                                   MessageIcon::Question)
        != MessageAnswer::Yes)
        return;
    TTestData test;
    test.Test_ID = selectedTestId();
    // When the deletion is not stored, the list and the shown test stay as they were.
    if (Main_DataModule->UpdateTestData(TypeActionDelete, test) == NoKey)
        return;
    IsChangedData = true;
    // FillList then selects the first remaining test, or disables the actions when none is left.
    FillList();
    ShowSelectedTest();
}

void TResult_Form::Close_ButClick()
{
    close();
}

void TResult_Form::Dynamics_ActionExecute()
{
    // Checks the same count of two or more that FillList used to enable the action.
    if (TestList_ComboBox->count() >= 2)
        ShowTesterDynamics(App, User, this);
}

// Every way the dialog ends, whether OK, cancel, Escape or closing, passes through done, so the
// placement is stored each time.
void TResult_Form::done(int result)
{
    storePlacement();
    QDialog::done(result);
}

void TResult_Form::restorePlacement()
{
    SettingsStore settings(programName(App));
    settings.beginGroup(PlacementKey);
    // A placement is applied only when one was stored; otherwise the minimum size set in the
    // constructor stays.
    if (const auto placement = settings.readBinary(PlacementValue)) {
        restoreGeometry(*placement);
        setGeometry(placedOnAvailableScreens(geometry().topLeft(), geometry().size()));
        placeFrameOnScreensWhenShown(this);
    }
}

void TResult_Form::storePlacement()
{
    SettingsStore settings(programName(App));
    settings.beginGroup(PlacementKey);
    // sync writes the placement out at once.
    settings.writeBinary(PlacementValue, saveGeometry());
    settings.sync();
}

// Returns true when any edit or deletion of a test was stored while the window was open.
bool ShowTestResults(TSevrinApplication* App, const TUser& User)
{
    // The window, its calculator and its picture folder go when this returns, however it ends.
    TResult_Form form(App, User);
    // Initialize runs before exec, so the window opens with the first test already shown.
    form.Initialize();
    form.exec();
    return form.IsChangedData;
}
