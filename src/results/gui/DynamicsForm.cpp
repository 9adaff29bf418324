/*
 * Dialog that shows a tester's dynamics document and lets the user pick two tests to compare, save
 * or print. Initialize loads and scores the tester's tests into m_rows and fills both choosers
 * with one item per row in the same order, with Test_ID as item data. It then selects the first
 * and last tests and calls showDocument once. Each chooser change runs showDocument, which
 * rebuilds m_comparison and the whole document and swaps it into the view. Save and Print act on
 * the current m_document. ShowTesterDynamics keeps the required order: construct, Initialize,
 * exec.
 */
#include "results/gui/DynamicsForm.h"

#include "program/SevrinApplication.h"
#include "data/MainDataModule.h"
#include "data/RecordQueries.h"
#include "platform/MessageReporter.h"
#include "platform/SettingsStore.h"
#include "platform/SlotGuard.h"
#include "platform/gui/DialogKit.h"
#include "results/ConclusionFileName.h"
#include "results/DocumentExport.h"
#include "results/DynamicsDocument.h"
#include "results/ExportPlace.h"
#include "results/gui/DocumentSaving.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

QString programName(const TSevrinApplication* app)
{
    return settingsProgramName(app);
}

// The header holds the institution and psychologist from the options. Both stay empty when there
// is no application or no options.
TConclusionHead documentHead(const TSevrinApplication* app)
{
    TConclusionHead head;
    if (app && app->Options) {
        head.Institution = app->Options->Institution;
        head.Psychologist = app->Options->Psychologist;
    }
    return head;
}

// A chooser's item: the test's date and time, and whether it could be calculated.
QString chooserText(const TDynamicsRow& row)
{
    // A default-constructed QLocale formats the date and time in the default locale's short
    // format.
    const QLocale locale;
    QString text = locale.toString(row.Test.DateTest.date(), QLocale::ShortFormat) + u' '
        + locale.toString(row.Test.DateTest.time(), QLocale::ShortFormat);
    if (!row.Scored)
        text += QStringLiteral(" (нет расчёта)");
    return text;
}

QAction* newAction(QWidget* parent, const QString& name, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setToolTip(text);
    action->setShortcut(shortcut);
    // The actions are added to the dialog with window context, so Ctrl+S and Ctrl+P work wherever
    // the focus is inside the dialog.
    action->setShortcutContext(Qt::WindowShortcut);
    parent->addAction(action);
    return action;
}

} // namespace

TDynamics_Form::TDynamics_Form(TSevrinApplication* app, const TUser& user, QWidget* parent)
    : QDialog(parent)
    , App(app)
    , User(user)
{
    setObjectName(QStringLiteral("Dynamics_Form"));
    setWindowTitle(DynamicsTitle + QStringLiteral(": ") + user.Name.simplified());
    setMinimumSize(715, 525);
    resize(900, 700);
    setSizeGripEnabled(true);

    Save_Action = newAction(this, QStringLiteral("Save_Action"), QStringLiteral("Сохранить..."),
                            QKeySequence(Qt::CTRL | Qt::Key_S));
    Save_Action->setToolTip(saveDocumentToolTip());
    Print_Action = newAction(this, QStringLiteral("Print_Action"), QStringLiteral("Печать..."),
                             QKeySequence(Qt::CTRL | Qt::Key_P));
    Save_But = DialogKit::actionButton(Save_Action, this, QStringLiteral("Save_But"));
    Save_But->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Print_But = DialogKit::actionButton(Print_Action, this, QStringLiteral("Print_But"));
    Compare_Label = new QLabel(QStringLiteral("Сравнить:"), this);
    First_ComboBox = new QComboBox(this);
    First_ComboBox->setObjectName(QStringLiteral("First_ComboBox"));
    First_ComboBox->setToolTip(QStringLiteral("Первое из сравниваемых тестирований"));
    Compare_Label->setBuddy(First_ComboBox);
    auto* andLabel = new QLabel(QStringLiteral("и"), this);
    Second_ComboBox = new QComboBox(this);
    Second_ComboBox->setObjectName(QStringLiteral("Second_ComboBox"));
    Second_ComboBox->setToolTip(QStringLiteral("Второе из сравниваемых тестирований"));
    Close_But = new QPushButton(QStringLiteral("Закрыть"), this);
    Close_But->setObjectName(QStringLiteral("Close_But"));
    // Without autoDefault, pressing Enter does not trigger Close and dismiss the dialog.
    Close_But->setAutoDefault(false);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(Save_But);
    topRow->addWidget(Print_But);
    topRow->addSpacing(12);
    topRow->addWidget(Compare_Label);
    topRow->addWidget(First_ComboBox);
    topRow->addWidget(andLabel);
    topRow->addWidget(Second_ComboBox);
    topRow->addStretch();
    topRow->addWidget(Close_But);

    Dynamics_View = new QTextBrowser(this);
    Dynamics_View->setObjectName(QStringLiteral("Dynamics_View"));
    Dynamics_View->setReadOnly(true);
    // Clicking a link does not navigate away from the generated document.
    Dynamics_View->setOpenLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(Dynamics_View, 1);

    // Changing either test rebuilds the comparison and the document.
    for (QComboBox* chooser : {First_ComboBox, Second_ComboBox})
        connect(chooser, &QComboBox::currentIndexChanged, this, guardedSlot(this, &TDynamics_Form::showDocument));
    connect(Save_Action, &QAction::triggered, this, guardedSlot(this, &TDynamics_Form::Save_ActionExecute));
    connect(Print_Action, &QAction::triggered, this, guardedSlot(this, &TDynamics_Form::Print_ActionExecute));
    connect(Close_But, &QPushButton::clicked, this, &QDialog::reject);
}

TDynamics_Form::~TDynamics_Form() = default;

void TDynamics_Form::Initialize()
{
    // Every row is scored with the same minimum number of answered pairs for a conclusion, as
    // conclusionMinPairs gives it for this application.
    m_rows = testerDynamics(loadTesterTests(*Main_DataModule, User.User_ID), conclusionMinPairs(App));
    for (QComboBox* chooser : {First_ComboBox, Second_ComboBox}) {
        // Blocked so that clear and addItem do not rebuild the document with half-filled choosers.
        const QSignalBlocker blocker(chooser);
        chooser->clear();
        for (const TDynamicsRow& row : m_rows)
            chooser->addItem(chooserText(row), row.Test.Test_ID);
    }
    {
        const QSignalBlocker first(First_ComboBox);
        const QSignalBlocker second(Second_ComboBox);
        // With no rows both indices become -1 (size - 1 is -1), and compareTests returns an empty
        // comparison. With one row both choosers select index 0, so that test is compared with
        // itself.
        First_ComboBox->setCurrentIndex(m_rows.isEmpty() ? -1 : 0);
        Second_ComboBox->setCurrentIndex(int(m_rows.size()) - 1);
    }
    const bool any = !m_rows.isEmpty();
    for (QAction* action : {Save_Action, Print_Action})
        action->setEnabled(any);
    // Called explicitly once, after the blockers are gone, because the index changes above emitted
    // nothing.
    showDocument();
}

void TDynamics_Form::showDocument()
{
    m_comparison = compareTests(m_rows, First_ComboBox->currentIndex(), Second_ComboBox->currentIndex());
    std::unique_ptr<QTextDocument> document = dynamicsDocumentWithCharts(User, m_rows, m_comparison, documentHead(App));
    QTextDocument* previous = m_document;
    // The view does not delete documents set on it, so each document is owned by the dialog. The
    // old one is deleted only after the view has switched to the new one, so the view never points
    // at a deleted document. On the first call previous is null.
    m_document = document.release();
    m_document->setParent(this);
    // Keep the reader's place when only the compared tests change.
    const int scroll = Dynamics_View->verticalScrollBar()->value();
    Dynamics_View->setDocument(m_document);
    Dynamics_View->verticalScrollBar()->setValue(scroll);
    delete previous;
}

const QTextDocument* TDynamics_Form::document() const
{
    return m_document;
}

TPageOptions TDynamics_Form::pageOptions() const
{
    return dynamicsPageOptions(User);
}

void TDynamics_Form::Save_ActionExecute()
{
    // Also covers a call before Initialize has built a document.
    if (m_rows.isEmpty() || !m_document)
        return;
    const TExportChoice last = lastExportChoice(programName(App));
    // The first filter's suffix is used when the last filter matches none, for example before any
    // save.
    QString suffix = exportFilters().value(0).Suffix;
    for (const TExportFilter& filter : exportFilters())
        if (filter.Filter == last.Filter)
            suffix = filter.Suffix;
    // The proposed name is the tester's name plus "_динамика", made safe as a file name part, with
    // the suffix of the last format, inside the folder exportStartFolder gives for the last
    // folder.
    const QString proposed = QDir(exportStartFolder(last.Folder))
                                 .filePath(safeFileNamePart(User.Name.simplified() + QStringLiteral("_динамика")) + u'.'
                                           + suffix);
    saveDocumentAs(this, programName(App), *m_document, pageOptions(), proposed,
                   {QStringLiteral("Сохранить динамику показателей"),
                    QStringLiteral("Динамика показателей сохранена в файле %1"),
                    QStringLiteral("Сохранение динамики показателей")});
}

void TDynamics_Form::Print_ActionExecute()
{
    if (m_rows.isEmpty() || !m_document)
        return;
    // The page layout is not given, so the preview uses the conclusion's PDF pages.
    previewAndPrint(this, *m_document, pageOptions(), QStringLiteral("DynamicsPrintPreview"));
}

void ShowTesterDynamics(TSevrinApplication* App, const TUser& User, QWidget* parent)
{
    // Initialize must run before exec; otherwise the choosers are empty and there is no document.
    TDynamics_Form form(App, User, parent);
    form.Initialize();
    form.exec();
}
