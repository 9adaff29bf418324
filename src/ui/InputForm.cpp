/*
 * A modal one-line text prompt. InputText builds a TInput_Form on the stack, sets its title,
 * prompt label and starting text, runs it with exec, and copies the edited text back only when OK
 * accepted it.
 */
#include "ui/InputForm.h"

#include "platform/gui/DialogKit.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class TInput_Form final : public QDialog {
public:
    TInput_Form()
    {
        setObjectName(QStringLiteral("Input_Form"));
        // The caption is left empty here because InputText sets the window title after
        // construction.
        DialogKit::setupToolDialog(this, QString());

        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Raised);
        Promt_Label = new QLabel(panel);
        Promt_Label->setObjectName(QStringLiteral("Promt_Label"));
        Text_Edit = new QLineEdit(panel);
        Text_Edit->setObjectName(QStringLiteral("Text_Edit"));
        Text_Edit->setMinimumWidth(300);
        // The buddy lets the label's mnemonic move the keyboard focus into the field.
        Promt_Label->setBuddy(Text_Edit);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->addWidget(Promt_Label);
        panelLayout->addWidget(Text_Edit);

        auto* buttons = DialogKit::okCancelButtons(this, QStringLiteral("OK_But"), [this] { accept(); }).row;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(panel);
        layout->addLayout(buttons);
        // SetFixedSize makes the dialog take the layout's size and cannot be resized.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    QLabel* Promt_Label;
    QLineEdit* Text_Edit;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // Focus is set after the base show, so typing goes into the field at once.
        Text_Edit->setFocus();
    }
};

} // namespace

bool InputText(const QString& ACaption, const QString& APrompt, const QString& ADefault, QString& AText)
{
    TInput_Form form;
    form.setWindowTitle(ACaption);
    form.Promt_Label->setText(APrompt);
    form.Text_Edit->setText(ADefault);
    const bool ok = form.exec() == QDialog::Accepted;
    // On cancel, AText gets ADefault rather than whatever had been typed.
    AText = ok ? form.Text_Edit->text() : ADefault;
    return ok;
}
