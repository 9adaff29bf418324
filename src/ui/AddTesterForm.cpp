/*
 * Shows the modal dialog that adds a tester or corrects an existing one. ShowAddTesterForm copies
 * the caller's record into the form, and InitAddTesterForm loads the group list and fills the
 * fields from that record. While exec waits, the OK handler checks the age, then the name, then
 * name clashes, and writes the fields back into the form's record before accepting. The record is
 * copied back to the caller only on acceptance. The flag saying whether the groups dialog changed
 * the groups is passed back in every case.
 */
#include "ui/AddTesterForm.h"

#include "data/ListGroups.h"
#include "data/MainDataModule.h"
#include "data/SameName.h"
#include "platform/RussianCollation.h"
#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"
#include "ui/AgeSpinEdit.h"
#include "data/gui/StorableTextCheck.h"
#include "platform/gui/DialogKit.h"
#include "ui/GroupForm.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This limit is given to the length note under the name field and checked again on OK; both
// refusal texts state the same 200.
constexpr int NameLength = 200;

class TAddTester_Form final : public QDialog {
public:
    explicit TAddTester_Form(TSevrinApplication* app)
        : App(app)
    {
        setObjectName(QStringLiteral("AddTester_Form"));
        DialogKit::setupToolDialog(this, QString());

        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Raised);

        FIO_Edit = new QLineEdit(panel);
        FIO_Edit->setObjectName(QStringLiteral("FIO_Edit"));
        FIO_Edit->setMinimumWidth(340);
        QLabel* nameNote = DialogKit::limitLength(FIO_Edit, NameLength,
                                                  QStringLiteral("Ф.И.О. может содержать не более 200 символов."));
        Sex_ComboBox = new QComboBox(panel);
        Sex_ComboBox->setObjectName(QStringLiteral("Sex_ComboBox"));
        Sex_ComboBox->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
        // Index -1 leaves no sex chosen. For a new tester the sex stays empty unless the user
        // picks one.
        Sex_ComboBox->setCurrentIndex(-1);
        Age_Edit = new TAgeSpinEdit(panel);
        Age_Edit->setObjectName(QStringLiteral("Age_Edit"));
        Age_Edit->setRange(7, 120);
        Age_Edit->setValue(20);
        Age_Edit->setAlignment(Qt::AlignRight);
        Age_Edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // A refused age is said under the field, not in a message box: the click on OK that
        // took the focus from the field must not be swallowed by a modal box.
        QLabel* ageNote = DialogKit::makeFieldNote(panel, QStringLiteral("Age_EditRefusal_Label"));
        // If 150 is typed, the note names 150 and gives the bounds 7 and 120. The bounds are read
        // from the field itself, so they follow any change of its range.
        connect(Age_Edit, &TAgeSpinEdit::refused, ageNote, [this, ageNote](const QString& typed) {
            ageNote->setText(QStringLiteral("Возраст %1 не принят: допустимо от %2 до %3.")
                                 .arg(typed)
                                 .arg(Age_Edit->minimum())
                                 .arg(Age_Edit->maximum()));
            ageNote->show();
        });
        // Any accepted value, typed or stepped, hides the note again.
        connect(Age_Edit, &QSpinBox::valueChanged, ageNote, &QWidget::hide);
        Group_ComboBox = new QComboBox(panel);
        Group_ComboBox->setObjectName(QStringLiteral("Group_ComboBox"));
        Groups_Button = new QToolButton(panel);
        Groups_Button->setObjectName(QStringLiteral("Groups_Button"));
        Groups_Button->setText(QStringLiteral("..."));
        Groups_Button->setToolTip(QStringLiteral("Управление группами"));
        connect(Groups_Button, &QToolButton::clicked, this, guardedSlot([this] { Groups_ButtonClick(); }));

        auto* grid = new QGridLayout(panel);
        grid->addWidget(label(QStringLiteral("Фамилия, имя, отчество"), FIO_Edit), 0, 0, 1, 3);
        grid->addWidget(FIO_Edit, 1, 0, 1, 3);
        grid->addWidget(nameNote, 2, 0, 1, 3);
        grid->addWidget(label(QStringLiteral("Пол"), Sex_ComboBox), 3, 0);
        grid->addWidget(label(QStringLiteral("Возраст"), Age_Edit), 3, 1);
        grid->addWidget(Sex_ComboBox, 4, 0);
        grid->addWidget(Age_Edit, 4, 1);
        grid->addWidget(ageNote, 5, 0, 1, 3);
        grid->addWidget(label(QStringLiteral("Группа"), Group_ComboBox), 6, 0, 1, 3);
        auto* groupRow = new QHBoxLayout;
        groupRow->addWidget(Group_ComboBox, 1);
        groupRow->addWidget(Groups_Button);
        grid->addLayout(groupRow, 7, 0, 1, 3);

        auto* buttons = DialogKit::okCancelButtons(this, QStringLiteral("Ok_But"), [this] { OK_ButClick(); }).row;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(panel);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // Must run after User is set, because both branches read it. FillGroupsList empties the
    // selection first, and each branch then selects the record's group. findData returns -1 for a
    // group that is not in the list, which leaves no group selected.
    void InitAddTesterForm()
    {
        FillGroupsList();
        if (User.User_ID == NoKey) {
            setWindowTitle(QStringLiteral("Добавление нового тестируемого"));
            // The group the main window shows, when it shows one, is offered.
            if (User.Group_ID != NoKey)
                Group_ComboBox->setCurrentIndex(Group_ComboBox->findData(User.Group_ID));
        } else {
            setWindowTitle(QStringLiteral("Корректировка данных тестируемого"));
            FIO_Edit->setText(User.Name);
            // A tester stored without an age keeps none unless the user gives one: showing the
            // initial 20 would store it on OK without the user ever touching the field.
            if (User.Age != NoAge)
                Age_Edit->setValue(User.Age);
            else
                Age_Edit->clearValue();
            if (User.Sex == SexMale)
                Sex_ComboBox->setCurrentIndex(0);
            else if (User.Sex == SexFemale)
                Sex_ComboBox->setCurrentIndex(1);
            Group_ComboBox->setCurrentIndex(Group_ComboBox->findData(User.Group_ID));
        }
        // Reset last, so a fresh opening reports no group change until the groups dialog itself
        // makes one.
        IsGroupsChanged = false;
    }

    TSevrinApplication* App;
    TUser User;
    bool IsGroupsChanged = false;

    QLineEdit* FIO_Edit;
    QComboBox* Sex_ComboBox;
    TAgeSpinEdit* Age_Edit;
    QComboBox* Group_ComboBox;
    QToolButton* Groups_Button;

private:
    // The label is parented to the field's panel and made the field's buddy, so a mnemonic in its
    // text moves focus to the field.
    QLabel* label(const QString& text, QWidget* buddy)
    {
        auto* result = new QLabel(text, buddy->parentWidget());
        result->setBuddy(buddy);
        return result;
    }

    void FillGroupsList()
    {
        QList<QPair<QString, int>> groups;
        {
            // The list object lives only inside this block and is destroyed once the pairs have
            // been copied out.
            TListGroups list;
            list.GetListGroups(groups);
        }
        Group_ComboBox->clear();
        for (const auto& [name, id] : groups)
            Group_ComboBox->addItem(name, id);
        Group_ComboBox->setCurrentIndex(-1);
    }

    void OK_ButClick()
    {
        // The age is checked first. A refused age keeps the dialog open with the bad number
        // selected for retyping, and no other check runs.
        if (Age_Edit->refuseBeforeStoring()) {
            Age_Edit->setFocus();
            Age_Edit->selectAll();
            return;
        }
        const QString name = FIO_Edit->text();
        if (name.isEmpty()) {
            messageReporter().showMessage(
                QStringLiteral("Не заполнено обязательное для заполнения поле \"Ф.И.О.\"! Повторите ввод."),
                DialogKit::InputErrorCaption, MessageIcon::Information);
            FIO_Edit->setFocus();
            return;
        }
        if (name.size() > NameLength) {
            messageReporter().showMessage(
                QStringLiteral("Ф.И.О. может содержать не более 200 символов! Повторите ввод."),
                DialogKit::InputErrorCaption, MessageIcon::Information);
            return;
        }
        if (!checkStorableText(name, QStringLiteral("Ф.И.О."))) {
            FIO_Edit->setFocus();
            return;
        }
        // This check runs last because it queries the database and may ask the user. A name
        // refused by an earlier check never reaches it.
        if (!sameNameAccepted(name)) {
            FIO_Edit->setFocus();
            return;
        }
        User.Name = name;
        // Indexes 0 and 1 follow the order passed to addItems. With nothing chosen (-1) the stored
        // sex is cleared.
        switch (Sex_ComboBox->currentIndex()) {
        case 0: User.Sex = SexMale; break;
        case 1: User.Sex = SexFemale; break;
        default: User.Sex.clear(); break;
        }
        User.Age = Age_Edit->isEmpty() ? NoAge : Age_Edit->value();
        // With no group chosen, the record gets NoKey and an empty group name.
        const bool hasGroup = Group_ComboBox->currentIndex() >= 0;
        User.Group_ID = hasGroup ? Group_ComboBox->currentData().toInt() : NoKey;
        User.Group_Name = hasGroup ? Group_ComboBox->currentText() : QString();
        accept();
    }

    // A name that a tester of this logical database already has (blanks, letter case and Ё/Е set
    // aside) is named, and stored only when the user says so: two pupils may share a name, but
    // more often the same pupil is about to be added twice and his tests would part.
    bool sameNameAccepted(const QString& name)
    {
        // The query is skipped when there is no data module. It is also skipped for a correction
        // whose name gives the same key as before, such as a change of letter case only. Otherwise
        // the record's own key is passed along with the name.
        if (!Main_DataModule || (User.User_ID != NoKey && sameNameKey(name) == sameNameKey(User.Name)))
            return true;
        const QVector<TUser> same = sameNamedTesters(Main_DataModule->Users_IBQuery, name, User.User_ID);
        if (same.isEmpty())
            return true;
        // With seven namesakes the message lists five of them and adds a line saying there are two
        // more.
        constexpr int Listed = 5;
        QStringList lines;
        for (int i = 0; i < same.size() && i < Listed; ++i) {
            const TUser& user = same.at(i);
            lines.append(QStringLiteral("«%1» (%2)")
                             .arg(user.Name,
                                  user.Group_Name.isEmpty() ? QStringLiteral("без группы")
                                                            : QStringLiteral("группа «%1»").arg(user.Group_Name)));
        }
        if (same.size() > Listed)
            lines.append(QStringLiteral("и ещё %1 с таким же Ф.И.О.").arg(same.size() - Listed));
        const QString text = QStringLiteral(
                                 "В этой базе данных уже есть тестируемый с таким Ф.И.О.:\n%1\n\n"
                                 "Сохранить «%2» всё равно? Двое тестируемых могут носить одно имя; если это тот же "
                                 "человек, ответьте «Нет»: его тестирования не должны разойтись по двум записям.")
                                 .arg(lines.join(QLatin1Char('\n')), name);
        // Only a Yes answer lets the save go on. Any other answer returns false, and the caller
        // keeps the dialog open with focus on the name.
        return messageReporter().askYesNo(text, QStringLiteral("Такой тестируемый уже есть")) == MessageAnswer::Yes;
    }

    void Groups_ButtonClick()
    {
        bool changed = false;
        ShowGroupForm(App, changed);
        // Nothing is reloaded unless ShowGroupForm reports a change through changed.
        if (!changed)
            return;
        IsGroupsChanged = true;
        FillGroupsList();
        // After the reload, the group stored in the record is selected again, not a choice made in
        // the box before the groups dialog opened. A group that no longer exists leaves no group
        // selected.
        if (Group_ComboBox->count() > 0)
            Group_ComboBox->setCurrentIndex(Group_ComboBox->findData(User.Group_ID));
    }
};

} // namespace

bool ShowAddTesterForm(TSevrinApplication* App, TUser& User, bool& IsGroupsChanged)
{
    TAddTester_Form form(App);
    form.User = User;
    form.InitAddTesterForm();
    // The form lives on the stack, so its record and flag are read after exec returns and before
    // the form is destroyed.
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok)
        User = form.User;
    IsGroupsChanged = form.IsGroupsChanged;
    return ok;
}
