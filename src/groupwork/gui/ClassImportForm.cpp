/*
 * A dialog that reads a tester list from the clipboard or a file, lets the user assign a field to
 * each column, marks what becomes of each row and adds the ready rows to the database. loadList
 * reads the list, guesses its layout and plans it on a worker through JobRunner. The PreviewModel
 * reads the form's List by reference, so every change to List must be followed by reset or
 * statusesChanged. Edits of a column's field, the header box or the default group replan on the
 * GUI thread in showStatuses. Ok_ButClick replans once more, asks, then inserts the users with a
 * progress window that can cancel.
 */
#include "groupwork/gui/ClassImportForm.h"

#include "data/DatabaseError.h"
#include "data/ListGroups.h"
#include "data/MainDataModule.h"
#include "data/RecordQueries.h"
#include "data/WorkerAttachment.h"
#include "groupwork/ClassList.h"
#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"
#include "platform/gui/JobRunner.h"
#include "results/ExportPlace.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString Caption = QStringLiteral("Импорт списка тестируемых");
// The choices offered over each column, in this order; Skip comes first, so index 0 of a box means
// the column is ignored, which showRows relies on when a column gives up its field.
const TListField FieldChoices[] = {TListField::Skip, TListField::Name, TListField::Sex, TListField::Age,
                                   TListField::Group};
// Refused rows and rows of any other non-ready status get these backgrounds; ready rows keep the
// default.
const QColor RefusedColor(0xF8, 0xD0, 0xD0);
const QColor SkippedColor(0xF8, 0xEC, 0xC0);
// Refused rows named in the last message; the rest are counted (all of them can be copied).
constexpr int RefusedRowsShown = 20;
// Typing in the group field checks the rows again once the user pauses.
constexpr int RecheckAfterMs = 200;

// What is shown of a list: the rows as read, their layout and their plan.
struct ShownList {
    // Rows holds the cells as read and, in Lines, the file line of each row, used for the row
    // headers and passed to the planner.
    ListRows Rows;
    TListLayout Layout;
    // Plan.PlanRowOf maps a list row to its index in Plan.Rows, or to a negative value for a row
    // with no plan entry.
    TImportPlan Plan;
};

// The preview over the rows of the list: row 0 holds the field choices (widgets over it), then
// come the list's rows, numbered by their lines in the file; column 0 says what becomes of each
// row. Nothing is made per cell: a list of ten thousand rows costs what its visible rows cost.
class PreviewModel final : public QAbstractTableModel {
public:
    // The model keeps a reference to list, which must outlive it; the form's List does, and the
    // model follows every reassignment of it.
    PreviewModel(const ShownList& list, QObject* parent)
        : QAbstractTableModel(parent)
        , List(list)
    {
    }

    // The data already lives in List, so a reset is only signalled; it is used when the number of
    // rows or columns changes.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    // A replan keeps the row and column counts, so one dataChanged over every list row repaints
    // the statuses; model row 0, which holds the widgets, is left out, and an empty list (one
    // model row) emits nothing.
    void statusesChanged()
    {
        if (rowCount() > 1)
            Q_EMIT dataChanged(index(1, 0), index(rowCount() - 1, columnCount() - 1),
                               {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
    }

    // The first column's text for list row r.
    QString statusText(int r) const
    {
        // A row past the end of PlanRowOf counts as having no plan, like a negative entry.
        const int planned = r < List.Plan.PlanRowOf.size() ? List.Plan.PlanRowOf[r] : -1;
        // The header check comes before the plan, so a header row is labelled as such whatever the
        // plan holds for it.
        if (List.Layout.HasHeader && r == 0)
            return QStringLiteral("заголовки");
        if (planned < 0)
            return QStringLiteral("пустая строка");
        const TImportRow& row = List.Plan.Rows[planned];
        if (row.Status == TImportStatus::Ready)
            return QStringLiteral("будет добавлен");
        // A refused row reads "не добавлен: " followed by its note; any other non-ready status
        // shows its note alone.
        return (row.Status == TImportStatus::Refused ? QStringLiteral("не добавлен: ") : QString()) + row.Note;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // One extra row on top for the field choices: a list of 3 rows gives 4 model rows; a valid
        // parent has no children, as the table is flat.
        return parent.isValid() ? 0 : static_cast<int>(List.Rows.Cells.size()) + 1;
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        // One extra column on the left for the status: a list of 4 columns gives 5.
        return parent.isValid() ? 0 : static_cast<int>(List.Layout.Columns.size()) + 1;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Model row 0 (the choice widgets) gives r = -1 and has no data; model row 1 is list row
        // 0.
        const int r = index.row() - 1;
        if (r < 0 || r >= List.Rows.Cells.size())
            return {};
        switch (role) {
        // Column c shows cell c - 1 of the row; value() is used, so a row shorter than the layout
        // is read without indexing past its end.
        case Qt::DisplayRole: return index.column() == 0 ? statusText(r) : List.Rows.Cells[r].value(index.column() - 1);
        // The tooltip carries the whole status, since showRows caps the status column's width.
        case Qt::ToolTipRole: return index.column() == 0 ? QVariant(statusText(r)) : QVariant();
        case Qt::BackgroundRole: {
            if (List.Layout.HasHeader && r == 0)
                return QBrush(QApplication::palette().color(QPalette::AlternateBase));
            const int planned = r < List.Plan.PlanRowOf.size() ? List.Plan.PlanRowOf[r] : -1;
            if (planned < 0)
                return {};
            const TImportStatus status = List.Plan.Rows[planned].Status;
            if (status == TImportStatus::Ready)
                return {};
            return QBrush(status == TImportStatus::Refused ? RefusedColor : SkippedColor);
        }
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section == 0 ? QStringLiteral("Итог") : QStringLiteral("Столбец %1").arg(section);
        if (section == 0)
            return QStringLiteral("Что");
        const int r = section - 1;
        return r < List.Rows.Lines.size() ? List.Rows.Lines[r] : section;
    }

private:
    const ShownList& List;
};

class TClassImport_Form final : public QDialog {
public:
    // Builds the widgets and connections and shows an empty list; nothing is read until a paste or
    // a file is chosen.
    TClassImport_Form(const TDatabase& database, const QString& shownGroup, QWidget* parent)
        : QDialog(parent)
        , Database(database)
    {
        setObjectName(QStringLiteral("ClassImport_Form"));
        setWindowTitle(Caption);
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

        auto* hint = new QLabel(
            QStringLiteral("Вставьте список из таблицы (Ctrl+V) или откройте файл CSV или XLSX. Столбцы: Ф.И.О., пол, "
                           "возраст, группа — в любом порядке; что в каком столбце, можно выбрать над ним."),
            this);
        hint->setWordWrap(true);
        Paste_But = new QPushButton(QStringLiteral("&Вставить из буфера обмена"), this);
        Paste_But->setObjectName(QStringLiteral("Paste_But"));
        Open_But = new QPushButton(QStringLiteral("&Открыть файл..."), this);
        Open_But->setObjectName(QStringLiteral("Open_But"));
        Header_CheckBox = new QCheckBox(QStringLiteral("Первая строка — &заголовки"), this);
        Header_CheckBox->setObjectName(QStringLiteral("Header_CheckBox"));
        // Enter in the dialog does not press these two buttons.
        for (QPushButton* button : {Paste_But, Open_But})
            button->setAutoDefault(false);

        DefaultGroup_ComboBox = new QComboBox(this);
        DefaultGroup_ComboBox->setObjectName(QStringLiteral("DefaultGroup_ComboBox"));
        DefaultGroup_ComboBox->setEditable(true);
        DefaultGroup_ComboBox->setMinimumContentsLength(20);
        DefaultGroup_ComboBox->lineEdit()->setPlaceholderText(QStringLiteral("без группы"));
        // The empty first item stands for no group, as the placeholder text shows.
        DefaultGroup_ComboBox->addItem(QString());
        // Groups is read once here; the same list fills the combo box and goes into every plan.
        TListGroups().GetListGroups(Groups);
        // The testers of the logical database are read with the first list, on the worker that
        // reads it: a district's database takes seconds, and the window stays live meanwhile.
        Target = workerTargetOf(*Main_DataModule);
        for (const auto& group : Groups)
            DefaultGroup_ComboBox->addItem(group.first);
        // On an editable box this puts the text in the edit even when no item holds it; it runs
        // before the currentTextChanged connection, so no recheck is queued.
        DefaultGroup_ComboBox->setCurrentText(shownGroup);
        auto* groupLabel = new QLabel(QStringLiteral("&Группа для строк без группы:"), this);
        groupLabel->setBuddy(DefaultGroup_ComboBox);

        Preview_Grid = new QTableView(this);
        Preview_Grid->setObjectName(QStringLiteral("Preview_Grid"));
        Preview = new PreviewModel(List, Preview_Grid);
        Preview_Grid->setModel(Preview);
        Preview_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Preview_Grid->setSelectionMode(QAbstractItemView::NoSelection);
        Preview_Grid->setWordWrap(false);
        // A fixed default row height spares the view from measuring each row, which keeps long
        // lists cheap.
        Preview_Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        Preview_Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
        // resizeColumnsToContents measures at most 200 rows per column.
        Preview_Grid->horizontalHeader()->setResizeContentsPrecision(200);
        Preview_Grid->setMinimumSize(680, 300);
        Summary_Label = new QLabel(this);
        Summary_Label->setObjectName(QStringLiteral("Summary_Label"));
        Summary_Label->setWordWrap(true);

        auto* buttons = new QDialogButtonBox(this);
        Ok_But = buttons->addButton(QStringLiteral("Добавить"), QDialogButtonBox::AcceptRole);
        Ok_But->setObjectName(QStringLiteral("Ok_But"));
        Cancel_But = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
        Cancel_But->setObjectName(QStringLiteral("Cancel_But"));
        connect(Ok_But, &QPushButton::clicked, this, guardedSlot([this] { Ok_ButClick(); }));
        connect(Cancel_But, &QPushButton::clicked, this, &QDialog::reject);

        auto* sourceRow = new QHBoxLayout;
        sourceRow->addWidget(Paste_But);
        sourceRow->addWidget(Open_But);
        sourceRow->addStretch();
        sourceRow->addWidget(Header_CheckBox);
        auto* groupRow = new QHBoxLayout;
        groupRow->addWidget(groupLabel);
        groupRow->addWidget(DefaultGroup_ComboBox);
        groupRow->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(hint);
        layout->addLayout(sourceRow);
        layout->addLayout(groupRow);
        layout->addWidget(Preview_Grid, 1);
        layout->addWidget(Summary_Label);
        layout->addWidget(buttons);
        resize(960, 540);

        // Restarted on each change of the group text, so the replan comes once the text has been
        // still for RecheckAfterMs rather than on every character.
        Recheck_Timer.setSingleShot(true);
        Recheck_Timer.setInterval(RecheckAfterMs);
        connect(&Recheck_Timer, &QTimer::timeout, this, guardedSlot([this] { showStatuses(); }));
        connect(Paste_But, &QPushButton::clicked, this, guardedSlot([this] { pasteClipboard(); }));
        connect(Open_But, &QPushButton::clicked, this, guardedSlot([this] { openFile(); }));
        auto* paste = new QShortcut(QKeySequence::Paste, this);
        connect(paste, &QShortcut::activated, this, guardedSlot([this] { pasteClipboard(); }));
        // Only the layout changes; the rows stay. loadList blocks this handler while setting the
        // box from a guessed layout.
        connect(Header_CheckBox, &QCheckBox::toggled, this, guardedSlot([this](bool checked) {
                    List.Layout.HasHeader = checked;
                    showStatuses();
                }));
        // Only restarts the timer; showStatuses stops it, so a pending recheck is dropped when
        // another change replans first.
        connect(DefaultGroup_ComboBox, &QComboBox::currentTextChanged, this, [this] { Recheck_Timer.start(); });
        // With no rows the summary reads "Список пуст." and no column choices are made.
        showRows();
    }

    // Opens the list in the file at path, as "Открыть файл..." does once the file is chosen.
    void openPath(const QString& path)
    {
        loadList(QStringLiteral("Чтение файла..."), [path](JobContext& job) { return readListFile(path, &job); });
    }

    // Filled only by a successful insert; ShowClassImport returns it, so it stays empty after a
    // cancel or an error.
    QVector<int> AddedIds;

private:
    void pasteClipboard()
    {
        // The clipboard is read on the GUI thread; only its text goes to the worker.
        const QString text = QApplication::clipboard()->text();
        loadList(QStringLiteral("Чтение списка..."), [text](JobContext& job) { return parseListText(text, &job); });
    }

    void openFile()
    {
        QFileDialog chooser(
            this, QStringLiteral("Открыть список тестируемых"), exportStartFolder(QString()),
            QStringLiteral(
                "Списки (*.xlsx *.csv *.txt);;Книга Excel (*.xlsx);;Текст CSV (*.csv *.txt);;Все файлы (*)"));
        chooser.setObjectName(QStringLiteral("ClassListFile_Dialog"));
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        // Only an accepted dialog with a chosen file goes on to read it.
        if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
            openPath(chooser.selectedFiles().first());
    }

    // Reads a list, guesses its layout and checks its rows on a worker (with the testers of the
    // logical database, the first time), then shows it; a list that cannot be read is refused
    // with its reason and the one shown before stays.
    template <typename Read>
    void loadList(const QString& step, Read read)
    {
        // All the worker needs is copied first; the job lambda captures these copies by value, so
        // it reads no member of the form.
        const WorkerTarget target = Target;
        const int dbId = Database.DB_ID;
        // After the first successful load the names read then are passed in, so the database is
        // read once per dialog; before it, nullopt makes the worker read them.
        const std::optional<KnownNames> known = NamesRead ? std::optional<KnownNames>(ExistingNames) : std::nullopt;
        const QList<QPair<QString, int>> groups = Groups;
        // The default group is taken as it stands when reading starts.
        const QString defaultGroup = DefaultGroup_ComboBox->currentText();
        std::optional<std::pair<ShownList, KnownNames>> loaded;
        try {
            loaded = JobRunner::run(this, Caption, [=](JobContext& job) {
                KnownNames names;
                if (known) {
                    names = *known;
                } else {
                    // Reads the testers of the logical database dbId over a worker attachment and
                    // keeps only their names, for knownNames.
                    job.setStep(QStringLiteral("Чтение списка тестируемых базы данных..."));
                    fb::Attachment attachment = openWorkerAttachment(target);
                    QStringList read;
                    for (const TUser& user : loadTesters(attachment, dbId))
                        read << user.Name;
                    names = knownNames(read);
                }
                // A cancel during the name read stops the job here, before the list is read.
                job.checkCancelled();
                job.setStep(step);
                ShownList list;
                list.Rows = read(job);
                job.setStep(QStringLiteral("Проверка строк..."));
                // The layout is guessed afresh for each list, so column choices made for an
                // earlier list are not kept.
                list.Layout = guessListLayout(list.Rows.Cells);
                list.Plan = planClassImport(list.Rows.Cells, list.Layout, names, groups, defaultGroup, list.Rows.Lines);
                // The names go back with the list so the GUI thread keeps them for later loads and
                // rechecks.
                return std::pair{std::move(list), std::move(names)};
            });
        } catch (const std::runtime_error& error) {
            // A list that cannot be read leaves List, ExistingNames and NamesRead as they were;
            // names read in the same job are dropped with it.
            messageReporter().showMessage(QString::fromUtf8(error.what()), Caption, MessageIcon::Warning);
            return;
        }
        if (!loaded)
            return; // cancelled: the list shown before stays
        // The names are kept only with a list that loaded, so after a cancelled or failed first
        // load they are read again next time.
        ExistingNames = std::move(loaded->second);
        NamesRead = true;
        List = std::move(loaded->first);
        // The box follows the guessed layout without running its toggled handler, which would
        // replan a plan just made.
        const QSignalBlocker quiet(Header_CheckBox);
        Header_CheckBox->setChecked(List.Layout.HasHeader);
        showRows();
    }

    // The preview afresh: the rows, a field choice over each column of the list.
    void showRows()
    {
        // After the reset each list column gets a new combo box in model row 0.
        Preview->reset();
        const int width = static_cast<int>(List.Layout.Columns.size());
        for (int c = 0; c < width; ++c) {
            auto* choice = new QComboBox(Preview_Grid);
            choice->setObjectName(QStringLiteral("Field_ComboBox_%1").arg(c + 1));
            for (TListField field : FieldChoices)
                choice->addItem(listFieldCaption(field), static_cast<int>(field));
            // The box opens on the column's guessed field, found by its int value.
            choice->setCurrentIndex(choice->findData(static_cast<int>(List.Layout.Columns[c])));
            connect(choice, &QComboBox::currentIndexChanged, this, guardedSlot([this, c, choice] {
                        const auto field = static_cast<TListField>(choice->currentData().toInt());
                        // A field is held by one column: the one it was in before lets it go.
                        for (int other = 0; other < List.Layout.Columns.size(); ++other)
                            if (other != c && field != TListField::Skip && List.Layout.Columns[other] == field) {
                                // For example, with Name in column 1 and Name chosen in column 3,
                                // column 1 becomes Skip and its box goes to index 0 with signals
                                // blocked, so it does not run this handler itself; any number of
                                // columns may hold Skip.
                                List.Layout.Columns[other] = TListField::Skip;
                                if (auto* box = qobject_cast<QComboBox*>(
                                        Preview_Grid->indexWidget(Preview->index(0, other + 1)))) {
                                    const QSignalBlocker quiet(box);
                                    box->setCurrentIndex(0);
                                }
                            }
                        // The choice is stored and the rows replanned at once, without the timer.
                        List.Layout.Columns[c] = field;
                        showStatuses();
                    }));
            Preview_Grid->setIndexWidget(Preview->index(0, c + 1), choice);
        }
        showSummary();
        // Widths come from contents first; then the status column is capped at 280 pixels and each
        // list column gets at least 90, enough for its field box.
        Preview_Grid->resizeColumnsToContents();
        // The list's own columns in full; a long reason is cut (its whole text is the tooltip).
        Preview_Grid->setColumnWidth(0, std::min(Preview_Grid->columnWidth(0), 280));
        for (int c = 1; c <= width; ++c)
            Preview_Grid->setColumnWidth(c, std::max(Preview_Grid->columnWidth(c), 90));
        Preview_Grid->horizontalHeader()->setStretchLastSection(true);
    }

    // The rows checked again (the layout or the group for rows without one changed).
    void showStatuses()
    {
        // A recheck still pending is dropped, as this one covers it.
        Recheck_Timer.stop();
        // Replans with the current layout, names, groups and default group; row and column counts
        // stay, so statusesChanged is enough.
        List.Plan = planClassImport(List.Rows.Cells, List.Layout, ExistingNames, Groups,
                                    DefaultGroup_ComboBox->currentText(), List.Rows.Lines);
        Preview->statusesChanged();
        showSummary();
    }

    void showSummary()
    {
        // Checked in order: no rows, then no column chosen for Ф.И.О., otherwise the plan's own
        // summary.
        Summary_Label->setText(List.Rows.Cells.isEmpty()               ? QStringLiteral("Список пуст.")
                                   : List.Layout.has(TListField::Name) ? importPlanSummary(List.Plan)
                                                                       : QStringLiteral("Выберите столбец с Ф.И.О."));
        // Добавить is usable only while at least one row is ready.
        Ok_But->setEnabled(List.Plan.count(TImportStatus::Ready) > 0);
    }

    void Ok_ButClick()
    {
        // Replanned first, so a group still being typed, whose timer has not fired, is taken into
        // account.
        showStatuses();
        const TImportPlan& plan = List.Plan;
        const QVector<TUser> users = plan.readyUsers(Database.DB_ID);
        // Only ready rows become users; with none the click ends without a message.
        if (users.isEmpty())
            return;
        QString question = QStringLiteral("Добавить тестируемых: %1?").arg(users.size());
        if (!plan.NewGroups.isEmpty())
            question += QStringLiteral("\n\nБудут созданы новые группы: %1.").arg(newGroupsText(plan.NewGroups));
        // Counts every planned row left out, refused or otherwise not ready: 30 planned rows with
        // 27 users give 3.
        const int notAdded = static_cast<int>(plan.Rows.size()) - static_cast<int>(users.size());
        if (notAdded > 0)
            question += QStringLiteral("\n\nНе будут добавлены строки, отмеченные в списке: %1.").arg(notAdded);
        if (messageReporter().askYesNo(question, Caption, MessageIcon::Question) != MessageAnswer::Yes)
            return;

        // The bar runs from 0 to the number of users and appears only after 800 ms, so a short
        // insert shows no window.
        QProgressDialog progress(QStringLiteral("Добавление тестируемых..."), QStringLiteral("Отмена"), 0,
                                 static_cast<int>(users.size()), this);
        progress.setObjectName(QStringLiteral("ImportProgress"));
        progress.setWindowTitle(Caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(800);
        try {
            // The callback reports the rows done and returns false once Отмена is pressed; a
            // cancel or a database error is reported and the dialog stays open with its list.
            AddedIds = Main_DataModule->InsertTesters(Database.DB_ID, plan.NewGroups, users, [&progress](int done) {
                progress.setValue(done);
                return !progress.wasCanceled();
            });
        } catch (const ImportCancelled&) {
            messageReporter().showMessage(QStringLiteral("Добавление прервано: ничего не сохранено."), Caption,
                                          MessageIcon::Information);
            return;
        } catch (const DatabaseError& error) {
            messageReporter().showMessage(QStringLiteral("Список не добавлен, ничего не сохранено:\n\n") + error.text(),
                                          QStringLiteral("Ошибка"), MessageIcon::Error);
            return;
        }
        // The progress window is closed before the report is shown.
        progress.reset();
        QString done = QStringLiteral("Добавлено тестируемых: %1.").arg(AddedIds.size());
        // Only refused rows are listed, at most RefusedRowsShown by name; a yes copies all of
        // them, in the layout's columns, to be mended and pasted again.
        if (const int refused = plan.count(TImportStatus::Refused); refused > 0) {
            // Who is missing, and why; the rows can be mended in a spreadsheet and pasted again.
            done += QStringLiteral("\n\nНе приняты строки (%1):\n%2\n\nСкопировать их в буфер обмена, чтобы "
                                   "исправить и вставить снова?")
                        .arg(refused)
                        .arg(refusedRowsText(plan, RefusedRowsShown));
            if (messageReporter().askYesNo(done, Caption, MessageIcon::Information) == MessageAnswer::Yes)
                QApplication::clipboard()->setText(refusedRowsForCopy(plan, List.Rows.Cells, List.Layout));
        } else {
            messageReporter().showMessage(done, Caption, MessageIcon::Information);
        }
        // The dialog closes as accepted after any insert that went through, whatever the answer.
        accept();
    }

    TDatabase Database;
    WorkerTarget Target;
    // Whether ExistingNames holds the database's names; set by the first list that loads.
    bool NamesRead = false;
    KnownNames ExistingNames;
    QList<QPair<QString, int>> Groups;
    // The one state the preview model reads: replaced whole by loadList, its Layout and Plan
    // changed in place by the handlers.
    ShownList List;
    QTimer Recheck_Timer;

    QPushButton* Paste_But;
    QPushButton* Open_But;
    QCheckBox* Header_CheckBox;
    QComboBox* DefaultGroup_ComboBox;
    QTableView* Preview_Grid;
    PreviewModel* Preview;
    QLabel* Summary_Label;
    QPushButton* Ok_But;
    QPushButton* Cancel_But;
};

} // namespace

QVector<int> ShowClassImport(TSevrinApplication* App, const TDatabase& Database, const QString& shownGroup,
                             QWidget* parent)
{
    (void)App;
    // Without a given parent the active window becomes the parent.
    TClassImport_Form form(Database, shownGroup, parent ? parent : QApplication::activeWindow());
    form.exec();
    return form.AddedIds;
}
