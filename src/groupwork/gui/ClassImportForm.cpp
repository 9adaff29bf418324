#include "groupwork/gui/ClassImportForm.h"

#include "data/DatabaseError.h"
#include "data/ListGroups.h"
#include "data/MainDataModule.h"
#include "groupwork/ClassList.h"
#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"
#include "results/ExportPlace.h"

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
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Импорт списка тестируемых");
const TListField FieldChoices[] = {TListField::Skip, TListField::Name, TListField::Sex, TListField::Age,
                                   TListField::Group};
const QColor RefusedColor(0xF8, 0xD0, 0xD0);
const QColor SkippedColor(0xF8, 0xEC, 0xC0);

class TClassImport_Form final : public QDialog {
public:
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
        for (QPushButton* button : {Paste_But, Open_But})
            button->setAutoDefault(false);

        DefaultGroup_ComboBox = new QComboBox(this);
        DefaultGroup_ComboBox->setObjectName(QStringLiteral("DefaultGroup_ComboBox"));
        DefaultGroup_ComboBox->setEditable(true);
        DefaultGroup_ComboBox->setMinimumContentsLength(20);
        DefaultGroup_ComboBox->lineEdit()->setPlaceholderText(QStringLiteral("без группы"));
        DefaultGroup_ComboBox->addItem(QString());
        TListGroups().GetListGroups(Groups);
        // The testers of the logical database, as the main window has just loaded them.
        Main_DataModule->RefreshUsers(NoKey, Database.DB_ID, QString());
        TDataset& users = Main_DataModule->Users_IBQuery;
        for (users.First(); !users.Eof(); users.Next())
            ExistingNames << users.FieldByName(QStringLiteral("FIO")).toString();
        for (const auto& group : Groups)
            DefaultGroup_ComboBox->addItem(group.first);
        DefaultGroup_ComboBox->setCurrentText(shownGroup);
        auto* groupLabel = new QLabel(QStringLiteral("&Группа для строк без группы:"), this);
        groupLabel->setBuddy(DefaultGroup_ComboBox);

        Preview_Grid = new QTableWidget(this);
        Preview_Grid->setObjectName(QStringLiteral("Preview_Grid"));
        Preview_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Preview_Grid->setSelectionMode(QAbstractItemView::NoSelection);
        Preview_Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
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

        connect(Paste_But, &QPushButton::clicked, this, guardedSlot([this] { pasteClipboard(); }));
        connect(Open_But, &QPushButton::clicked, this, guardedSlot([this] { openFile(); }));
        auto* paste = new QShortcut(QKeySequence::Paste, this);
        connect(paste, &QShortcut::activated, this, guardedSlot([this] { pasteClipboard(); }));
        connect(Header_CheckBox, &QCheckBox::toggled, this, [this](bool checked) {
            Layout.HasHeader = checked;
            showRows();
        });
        connect(DefaultGroup_ComboBox, &QComboBox::currentTextChanged, this, [this] { showStatuses(); });
        setRows({});
    }

    // The list to show, as read; its layout is guessed afresh.
    void setRows(const QVector<QStringList>& rows)
    {
        Rows = rows;
        Layout = guessListLayout(rows);
        const QSignalBlocker quiet(Header_CheckBox);
        Header_CheckBox->setChecked(Layout.HasHeader);
        showRows();
    }

    QVector<int> AddedIds;

private:
    void pasteClipboard() { setRows(parseListText(QApplication::clipboard()->text())); }

    void openFile()
    {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Открыть список тестируемых"), exportStartFolder(QString()),
            QStringLiteral(
                "Списки (*.xlsx *.csv *.txt);;Книга Excel (*.xlsx);;Текст CSV (*.csv *.txt);;Все файлы (*)"));
        if (path.isEmpty())
            return;
        try {
            setRows(readListFile(path));
        } catch (const std::exception& error) {
            messageReporter().showMessage(QString::fromUtf8(error.what()), Caption, MessageIcon::Warning);
        }
    }

    // The grid: the first column says what becomes of each row; row 0 holds a field choice over
    // each column of the list, then come the list's rows.
    void showRows()
    {
        const int width = static_cast<int>(Layout.Columns.size());
        Preview_Grid->clear();
        Preview_Grid->setColumnCount(width + 1);
        Preview_Grid->setRowCount(static_cast<int>(Rows.size()) + 1);
        QStringList captions{QStringLiteral("Итог")};
        for (int c = 0; c < width; ++c)
            captions << QStringLiteral("Столбец %1").arg(c + 1);
        Preview_Grid->setHorizontalHeaderLabels(captions);
        QStringList rowCaptions{QStringLiteral("Что")};
        for (int r = 0; r < Rows.size(); ++r)
            rowCaptions << QString::number(r + 1);
        Preview_Grid->setVerticalHeaderLabels(rowCaptions);
        for (int c = 0; c < width; ++c) {
            auto* choice = new QComboBox(Preview_Grid);
            choice->setObjectName(QStringLiteral("Field_ComboBox_%1").arg(c + 1));
            for (TListField field : FieldChoices)
                choice->addItem(listFieldCaption(field), static_cast<int>(field));
            choice->setCurrentIndex(choice->findData(static_cast<int>(Layout.Columns[c])));
            connect(choice, &QComboBox::currentIndexChanged, this, [this, c, choice] {
                const auto field = static_cast<TListField>(choice->currentData().toInt());
                // A field is held by one column: the one it was in before lets it go.
                for (int other = 0; other < Layout.Columns.size(); ++other)
                    if (other != c && field != TListField::Skip && Layout.Columns[other] == field) {
                        Layout.Columns[other] = TListField::Skip;
                        if (auto* box = qobject_cast<QComboBox*>(Preview_Grid->cellWidget(0, other + 1))) {
                            const QSignalBlocker quiet(box);
                            box->setCurrentIndex(0);
                        }
                    }
                Layout.Columns[c] = field;
                showStatuses();
            });
            Preview_Grid->setCellWidget(0, c + 1, choice);
        }
        for (int r = 0; r < Rows.size(); ++r)
            for (int c = 0; c < width; ++c)
                Preview_Grid->setItem(r + 1, c + 1, new QTableWidgetItem(Rows[r].value(c)));
        showStatuses();
        Preview_Grid->resizeColumnsToContents();
        // The list's own columns in full; a long reason is cut (its whole text is the tooltip).
        Preview_Grid->setColumnWidth(0, std::min(Preview_Grid->columnWidth(0), 280));
        for (int c = 1; c <= width; ++c)
            Preview_Grid->setColumnWidth(c, std::max(Preview_Grid->columnWidth(c), 90));
        Preview_Grid->horizontalHeader()->setStretchLastSection(true);
    }

    void showStatuses()
    {
        Plan = planClassImport(Rows, Layout, ExistingNames, Groups, DefaultGroup_ComboBox->currentText());

        const int width = static_cast<int>(Layout.Columns.size());
        QVector<const TImportRow*> bySource(Rows.size() + 1, nullptr);
        for (const TImportRow& row : Plan.Rows)
            bySource[row.SourceRow] = &row;
        for (int r = 0; r < Rows.size(); ++r) {
            const TImportRow* row = bySource[r + 1];
            QString text;
            QColor colour;
            if (Layout.HasHeader && r == 0) {
                text = QStringLiteral("заголовки");
                colour = Preview_Grid->palette().color(QPalette::AlternateBase);
            } else if (!row) {
                text = QStringLiteral("пустая строка");
            } else if (row->Status == TImportStatus::Ready) {
                text = QStringLiteral("будет добавлен");
            } else {
                text = (row->Status == TImportStatus::Refused ? QStringLiteral("не добавлен: ") : QString())
                    + row->Note;
                colour = row->Status == TImportStatus::Refused ? RefusedColor : SkippedColor;
            }
            auto* note = new QTableWidgetItem(text);
            note->setToolTip(text);
            Preview_Grid->setItem(r + 1, 0, note);
            for (int c = 0; c <= width; ++c)
                if (QTableWidgetItem* item = Preview_Grid->item(r + 1, c))
                    item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
        }
        Summary_Label->setText(Rows.isEmpty()                     ? QStringLiteral("Список пуст.")
                                   : Layout.has(TListField::Name) ? importPlanSummary(Plan)
                                                                  : QStringLiteral("Выберите столбец с Ф.И.О."));
        Ok_But->setEnabled(Plan.count(TImportStatus::Ready) > 0);
    }

    void Ok_ButClick()
    {
        showStatuses();
        const QVector<TUser> users = Plan.readyUsers(Database.DB_ID);
        if (users.isEmpty())
            return;
        QString question = QStringLiteral("Добавить тестируемых: %1?").arg(users.size());
        if (!Plan.NewGroups.isEmpty())
            question += QStringLiteral("\n\nБудут созданы новые группы: «%1».")
                            .arg(Plan.NewGroups.join(QStringLiteral("», «")));
        const int notAdded = static_cast<int>(Plan.Rows.size()) - static_cast<int>(users.size());
        if (notAdded > 0)
            question += QStringLiteral("\n\nНе будут добавлены строки, отмеченные в списке: %1.").arg(notAdded);
        if (messageReporter().askYesNo(question, Caption, MessageIcon::Question) != MessageAnswer::Yes)
            return;

        QProgressDialog progress(QStringLiteral("Добавление тестируемых..."), QStringLiteral("Отмена"), 0,
                                 static_cast<int>(users.size()), this);
        progress.setObjectName(QStringLiteral("ImportProgress"));
        progress.setWindowTitle(Caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(800);
        try {
            AddedIds = Main_DataModule->InsertTesters(Database.DB_ID, Plan.NewGroups, users, [&progress](int done) {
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
        progress.reset();
        messageReporter().showMessage(QStringLiteral("Добавлено тестируемых: %1.").arg(AddedIds.size()), Caption,
                                      MessageIcon::Information);
        accept();
    }

    TDatabase Database;
    QStringList ExistingNames;
    QList<QPair<QString, int>> Groups;
    QVector<QStringList> Rows;
    TListLayout Layout;
    TImportPlan Plan;

    QPushButton* Paste_But;
    QPushButton* Open_But;
    QCheckBox* Header_CheckBox;
    QComboBox* DefaultGroup_ComboBox;
    QTableWidget* Preview_Grid;
    QLabel* Summary_Label;
    QPushButton* Ok_But;
    QPushButton* Cancel_But;
};

} // namespace

QVector<int> ShowClassImport(TSevrinApplication* App, const TDatabase& Database, const QString& shownGroup,
                             QWidget* parent)
{
    (void)App;
    TClassImport_Form form(Database, shownGroup, parent ? parent : QApplication::activeWindow());
    form.exec();
    return form.AddedIds;
}
