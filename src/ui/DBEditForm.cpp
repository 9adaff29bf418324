/*
 * Builds the modal dialog behind EditDatabase. fill loads a record and decides whether it is new
 * (empty name) or protected. The user's own typing marks a password change. Ok_ButClick checks the
 * name, settles the password in one of four ways and accepts. EditDatabase then copies the edited
 * record and the KeepStoredPassword flag back to the caller; nothing is written to storage here.
 */
#include "ui/DBEditForm.h"

#include "platform/MessageReporter.h"
#include "data/gui/StorableTextCheck.h"
#include "platform/gui/DialogKit.h"
#include "ui/InputPasswordForm.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Longest name and password the edits accept. The warning notes spell out the same numbers, so a
// change here needs the note texts changed too.
constexpr int NameLength = 100;
constexpr int PasswordLength = 20;

class TDBEdit_Form final : public QDialog {
public:
    TDBEdit_Form()
    {
        setObjectName(QStringLiteral("DBEdit_Form"));
        DialogKit::setupToolDialog(this, QString());

        DB_Edit = new QLineEdit(this);
        DB_Edit->setObjectName(QStringLiteral("DB_Edit"));
        DB_Edit->setMinimumWidth(260);
        // limitLength returns a hidden note that appears only when typing is refused at the limit;
        // it is placed under its field in the grid.
        QLabel* nameNote = DialogKit::limitLength(
            DB_Edit, NameLength, QStringLiteral("Название базы данных может содержать не более 100 символов."));
        Password_Edit = new QLineEdit(this);
        Password_Edit->setObjectName(QStringLiteral("Password_Edit"));
        Password_Edit->setEchoMode(QLineEdit::Password);
        QLabel* passwordNote = DialogKit::limitLength(Password_Edit, PasswordLength,
                                                      QStringLiteral("Пароль может содержать не более 20 символов."));
        // Only the user's own typing counts as a change, never filling the field from code.
        connect(Password_Edit, &QLineEdit::textEdited, this, [this] { IsPasswordChange = true; });

        // Hidden until fill finds an existing, protected record; a new record never offers
        // removal.
        RemovePassword_CheckBox = new QCheckBox(QStringLiteral("&Снять пароль"), this);
        RemovePassword_CheckBox->setObjectName(QStringLiteral("RemovePassword_CheckBox"));
        RemovePassword_CheckBox->hide();
        // Ticking disables and empties the password field, so a typed password cannot be confirmed
        // alongside a removal. clear() emits textChanged but not textEdited, so it does not set
        // IsPasswordChange.
        connect(RemovePassword_CheckBox, &QCheckBox::toggled, this, [this](bool remove) {
            Password_Edit->setEnabled(!remove);
            if (remove)
                Password_Edit->clear();
        });
        PasswordHint_Label = new QLabel(QStringLiteral("Пустое поле: пароль не меняется."), this);
        PasswordHint_Label->setObjectName(QStringLiteral("PasswordHint_Label"));
        PasswordHint_Label->hide();

        auto* nameLabel = new QLabel(QStringLiteral("Название базы данных:"), this);
        nameLabel->setBuddy(DB_Edit);
        auto* passwordLabel = new QLabel(QStringLiteral("Пароль:"), this);
        passwordLabel->setBuddy(Password_Edit);
        auto* fields = new QGridLayout;
        fields->addWidget(nameLabel, 0, 0);
        fields->addWidget(DB_Edit, 0, 1);
        fields->addWidget(nameNote, 1, 1);
        fields->addWidget(passwordLabel, 2, 0);
        fields->addWidget(Password_Edit, 2, 1);
        fields->addWidget(passwordNote, 3, 1);
        fields->addWidget(PasswordHint_Label, 4, 1);
        fields->addWidget(RemovePassword_CheckBox, 5, 1);

        // OK runs Ok_ButClick, which accepts only after every check passes; only the button row
        // layout is kept.
        auto* buttons = DialogKit::okCancelButtons(this, QStringLiteral("Ok_But"), [this] { Ok_ButClick(); }).row;
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(buttons);
        // The fixed size follows the layout, so the dialog grows and shrinks as the notes, hint
        // and check box show or hide.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void fill(const TDatabase& database)
    {
        Database = database;
        // An empty name means creation: a default TDatabase opens as "Создание", a stored one as
        // "Изменение".
        IsNew = database.DB_Name.isEmpty();
        setWindowTitle(IsNew ? QStringLiteral("Создание базы данных") : QStringLiteral("Изменение данных базы данных"));
        DB_Edit->setText(database.DB_Name);
        // The stored password is a hash and cannot be shown: the field starts empty.
        Password_Edit->clear();
        // Both the hint and the check box depend on this, so they appear only when editing a
        // record that already has a password.
        ProtectedDB = !IsNew && database.isProtected();
        PasswordHint_Label->setVisible(ProtectedDB);
        RemovePassword_CheckBox->setVisible(ProtectedDB);
        // Reset after the field is emptied, so each fill starts with no pending password change.
        IsPasswordChange = false;
    }

    TDatabase Database;
    bool IsNew = true;
    bool ProtectedDB = false;
    bool IsPasswordChange = false;
    // Set only by Ok_ButClick and read by EditDatabase after an accepted dialog.
    bool KeepStoredPassword = false;

    QLineEdit* DB_Edit;
    QLineEdit* Password_Edit;
    QCheckBox* RemovePassword_CheckBox;
    QLabel* PasswordHint_Label;

private:
    // The name is checked first (empty, then characters the database cannot hold), and focus
    // returns to it on failure. The password branches then run in priority order: removal, new
    // typed password, new record, unchanged.
    void Ok_ButClick()
    {
        const QString name = DB_Edit->text();
        if (name.isEmpty()) {
            messageReporter().showMessage(
                QStringLiteral("Не заполнено обязательное поле \"Название базы данных\"! Повторите ввод."),
                DialogKit::InputErrorCaption, MessageIcon::Warning);
            DB_Edit->setFocus();
            return;
        }
        if (!checkStorableText(name, QStringLiteral("Название базы данных"))) {
            DB_Edit->setFocus();
            return;
        }
        const QString typed = Password_Edit->text();
        // Removal wins over anything else; the field was already emptied and disabled when the box
        // was ticked.
        if (ProtectedDB && RemovePassword_CheckBox->isChecked()) {
            Database.DB_Password.clear();
            KeepStoredPassword = false;
        } else if (IsPasswordChange && !typed.isEmpty()) {
            QString confirmed = typed;
            if (!InputPassword(QStringLiteral("Подтверждение пароля"), confirmed, true, false))
                return;
            Database.DB_Password = confirmed;
            KeepStoredPassword = false;
        } else if (IsNew) {
            Database.DB_Password.clear();
            KeepStoredPassword = false;
        } else {
            // An empty field leaves the stored password (or its absence) as it is.
            KeepStoredPassword = true;
        }
        // The name is written into Database only on acceptance, so a cancelled dialog leaves the
        // copy as fill made it.
        Database.DB_Name = name;
        accept();
    }
};

} // namespace

// The form lives only for this call; on cancel neither ADatabase nor AKeepStoredPassword is
// touched.
bool EditDatabase(TDatabase& ADatabase, bool& AKeepStoredPassword)
{
    TDBEdit_Form form;
    form.fill(ADatabase);
    if (form.exec() != QDialog::Accepted)
        return false;
    ADatabase = form.Database;
    AKeepStoredPassword = form.KeepStoredPassword;
    return true;
}
