/*
 * Builds a tool dialog that searches the testers grid on one chosen column and focuses the row it
 * finds. The combo box lists the visible grid columns by header text and keeps each column's
 * logical index as item data. A press reads every row's cell text for that index into a list and
 * lets findMatchingRowAround choose a row from a start row. m_goOnAfterHit makes the press after a
 * hit start after the focused row. Editing the text, changing the column or whole-word box, or
 * clicking either radio clears it and hides the wrap note.
 */
#include "ui/SearchForm.h"

#include "platform/gui/DialogKit.h"

#include "grid/CellSearch.h"
#include "grid/GridNodes.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridHeader.h"
#include "grid/gui/DBGridModel.h"
#include "platform/MessageReporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Logical index of the full-name column; InitSearchForm selects it by item data, not by its
// position in the list.
constexpr int FioColumn = 1;

} // namespace

TSearch_Form::TSearch_Form(TDBGrid* Grid_, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Grid(Grid_)
    , Source_Edit(new QLineEdit)
    , SourceField_ComboBox(new QComboBox)
    , WordFull_CheckBox(new QCheckBox(QStringLiteral("Только слово целиком")))
    , FromBeginning_Radio(new QRadioButton(QStringLiteral("Начала")))
    , FromCursor_Radio(new QRadioButton(QStringLiteral("Курсора")))
    , OK_Button(new QPushButton(QStringLiteral("&Искать")))
    , Cancel_Button(new QPushButton(QStringLiteral("&Отмена")))
    , Wrap_Label(new QLabel)
{
    // Object names let each widget be found by name, for example with findChild.
    setObjectName(QStringLiteral("Search_Form"));
    setWindowTitle(QStringLiteral("Поиск тестируемого"));
    Source_Edit->setObjectName(QStringLiteral("Source_Edit"));
    SourceField_ComboBox->setObjectName(QStringLiteral("SourceField_ComboBox"));
    WordFull_CheckBox->setObjectName(QStringLiteral("WordFull_CheckBox"));
    FromBeginning_Radio->setObjectName(QStringLiteral("FromBeginning_Radio"));
    FromCursor_Radio->setObjectName(QStringLiteral("FromCursor_Radio"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Wrap_Label->setObjectName(QStringLiteral("Wrap_Label"));
    // Wrapping keeps the longer wrap note within the dialog's width instead of widening the
    // dialog.
    Wrap_Label->setWordWrap(true);

    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* fields = new QVBoxLayout;
    auto* textLabel = new QLabel(QStringLiteral("Строка для поиска"));
    textLabel->setBuddy(Source_Edit);
    auto* fieldLabel = new QLabel(QStringLiteral("Поле для поиска"));
    fieldLabel->setBuddy(SourceField_ComboBox);
    fields->addWidget(textLabel);
    fields->addWidget(Source_Edit);
    fields->addWidget(fieldLabel);
    fields->addWidget(SourceField_ComboBox);
    fields->addWidget(WordFull_CheckBox);
    auto* typeSearch = new QGroupBox(QStringLiteral("Искать от "));
    typeSearch->setObjectName(QStringLiteral("TypeSearch_RG"));
    auto* typeLayout = new QVBoxLayout(typeSearch);
    typeLayout->addWidget(FromBeginning_Radio);
    typeLayout->addWidget(FromCursor_Radio);
    typeLayout->addStretch();
    // Beginning is the starting choice; typeSearch only asks whether Cursor is checked.
    FromBeginning_Radio->setChecked(true);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addLayout(fields, 1);
    panelLayout->addWidget(typeSearch);

    auto* buttons = DialogKit::buttonRow({OK_Button, Cancel_Button});
    // OK is the default so that Enter in the text field searches. Cancel is kept off auto-default
    // so that focusing it does not take over Enter.
    OK_Button->setDefault(true);
    OK_Button->setAutoDefault(true);
    Cancel_Button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(Wrap_Label);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(OK_Button, &QPushButton::clicked, this, &TSearch_Form::OK_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited, not textChanged: only the user's own typing resets the search.
    connect(Source_Edit, &QLineEdit::textEdited, this, &TSearch_Form::startAnew);
    connect(SourceField_ComboBox, &QComboBox::currentIndexChanged, this, &TSearch_Form::startAnew);
    connect(WordFull_CheckBox, &QCheckBox::toggled, this, &TSearch_Form::startAnew);
    // A click, not a change: a click on the choice already made also starts anew from there.
    connect(FromBeginning_Radio, &QRadioButton::clicked, this, &TSearch_Form::startAnew);
    connect(FromCursor_Radio, &QRadioButton::clicked, this, &TSearch_Form::startAnew);
    // currentIndexChanged is already connected, so filling the list also calls startAnew, which
    // does no harm.
    InitSearchForm();
    startAnew();
}

void TSearch_Form::InitSearchForm()
{
    const QHeaderView* header = Grid->horizontalHeader();
    // Visible data columns in display order; the first displayed column is the indicator.
    for (int visual = 1; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        // column <= 0 skips the indicator wherever it was moved, and also a slot with no logical
        // section (-1).
        if (column <= 0 || header->isSectionHidden(column))
            continue;
        // The item text is the model's header text; the logical index is the data OK_ButtonClick
        // reads back.
        SourceField_ComboBox->addItem(Grid->dbModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                                      column);
    }
    // "Ф.И.О." (grid column 1, which cannot be hidden) is the field a search is almost always for.
    SourceField_ComboBox->setCurrentIndex(SourceField_ComboBox->findData(FioColumn));
}

void TSearch_Form::startAnew()
{
    // Dropping the go-on state makes the next press start where the radios say.
    m_goOnAfterHit = false;
    Wrap_Label->clear();
    Wrap_Label->hide();
}

int TSearch_Form::typeSearch() const
{
    return FromCursor_Radio->isChecked() ? FromCursor : FromBeginning;
}

void TSearch_Form::OK_ButtonClick()
{
    // With no selection, currentData() would read as column 0, the indicator, so the user is asked
    // to pick a field instead.
    if (SourceField_ComboBox->currentIndex() < 0) {
        messageReporter().showMessage(QStringLiteral("Выберите поле для поиска."), QStringLiteral("Информация"),
                                      MessageIcon::Information);
        SourceField_ComboBox->setFocus();
        return;
    }
    const QString searchText = Source_Edit->text();
    const int column = SourceField_ComboBox->currentData().toInt();
    // From the row after the focused one (or from the top when no row is focused), unless a new
    // search starts from the top.
    const int focused = Grid->focusedRow();
    const bool fromCursor = m_goOnAfterHit || typeSearch() == FromCursor;
    // For example, with row 4 focused and either a go-on or Cursor, the search starts at 5. With
    // no focused row (-1) or Beginning chosen, it starts at 0.
    const int startRow = fromCursor && focused >= 0 ? focused + 1 : 0;
    const TDBGridModel* model = Grid->dbModel();
    QStringList cells;
    cells.reserve(model->rowCount());
    // One text per model row, in row order, so list index i is model row i, the number focusRow
    // takes.
    for (int row = 0; row < model->rowCount(); ++row)
        cells.append(VTGetText(model->record(row), column));
    const SearchHit hit = findMatchingRowAround(cells, startRow, searchText, WordFull_CheckBox->isChecked());
    // The note from an earlier wrap is cleared before each new result.
    Wrap_Label->clear();
    Wrap_Label->hide();
    if (hit.Row < 0) {
        QString text = QStringLiteral("Тестируемый по заданному критерию не найден!");
        // The note about a narrowed group is added only when setShownGroup gave a name.
        if (!m_shownGroup.isEmpty())
            text += QStringLiteral("\n\nПоиск шёл только среди тестируемых, показанных в списке (группа «%1»). "
                                   "Чтобы искать во всех, выберите «Все группы» над списком.")
                        .arg(m_shownGroup);
        messageReporter().showMessage(text, QStringLiteral("Информация"), MessageIcon::Information);
        return;
    }
    Grid->focusRow(hit.Row);
    // From now on, each press goes on after this row, whatever the radios say.
    m_goOnAfterHit = true;
    if (hit.Wrapped) {
        // A wrapped hit on the row that was already focused means the search came back to where it
        // began, so the note says there are no others.
        Wrap_Label->setText(hit.Row == focused
                                ? QStringLiteral("Поиск дошёл до конца списка и продолжен с начала: других "
                                                 "тестируемых по заданному критерию нет.")
                                : QStringLiteral("Поиск дошёл до конца списка и продолжен с начала."));
        Wrap_Label->show();
    }
}

void ShowSearchForm(TDBGrid* Grid, const QString& shownGroup)
{
    // The dialog is modal and lives on the stack for this call only, so the go-on state and the
    // group never carry over to the next opening.
    TSearch_Form form(Grid, Grid->window());
    form.setShownGroup(shownGroup);
    form.exec();
}
