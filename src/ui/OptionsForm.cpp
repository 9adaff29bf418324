/*
 * This is the settings dialog behind the psychologist's password. ShowOptions asks for the
 * password, builds the dialog, gives it the application, copies the stored options into the fields
 * of its four tabs and runs it modally. On OK, each numeric field is checked for a refused entry;
 * the first one found switches to the Testing tab and keeps the dialog open. Only when none is
 * pending are the field values written back into the application's options and saved. The two key
 * fields take single letters through an event filter. The Security tab's button stores a new
 * password at once, apart from OK or Cancel.
 */
#include "ui/OptionsForm.h"

#include "program/SevrinApplication.h"
#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"
#include "ui/ChangePasswordForm.h"
#include "ui/ColorButton.h"
#include "platform/gui/DialogKit.h"
#include "ui/InputPasswordForm.h"
#include "ui/RangeSpinBox.h"
#include "platform/gui/PhysicalKey.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every widget pointer is set by the page builders that the constructor calls. So by the time
// LoadOptions or any slot runs, each field exists.
class TOptions_Form final : public QDialog {
public:
    TOptions_Form()
    {
        setObjectName(QStringLiteral("Options_Form"));
        DialogKit::setupToolDialog(this, QStringLiteral("Настройка"));

        Options_PageControl = new QTabWidget(this);
        Options_PageControl->setObjectName(QStringLiteral("Options_PageControl"));
        Options_PageControl->addTab(interfacePage(), QStringLiteral("Интерфейс"));
        Options_PageControl->addTab(securityPage(), QStringLiteral("Безопасность"));
        Options_PageControl->addTab(testingPage(), QStringLiteral("Тестирование"));
        Options_PageControl->addTab(resultsPage(), QStringLiteral("Результаты"));

        // OK is routed to OK_ButClick rather than straight to accept, so the dialog closes only
        // after the refusal check passes and the options are saved.
        auto* buttons = DialogKit::okCancelButtons(this, QStringLiteral("OK_But"), [this] { OK_ButClick(); }).row;

        // Every tab's caption in view, none behind scroll arrows: the dialog is as wide as they need.
        Options_PageControl->setUsesScrollButtons(false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Options_PageControl);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        setMinimumSize(362, 363);
    }

    // Needs App to be set first, since it reads App->Options. Each colour is also added as a
    // custom colour of its button. Every load starts on the first tab.
    void LoadOptions()
    {
        const TApplicationOptions& options = *App->Options;
        FirstColor_Edit->setColorValue(options.FirstLineColor);
        FirstColor_Edit->addCustomColor(options.FirstLineColor);
        SecondColor_Edit->setColorValue(options.SecondLineColor);
        SecondColor_Edit->addCustomColor(options.SecondLineColor);
        NumStim_Edit->setValue(options.NumStim);
        BeginInterval_Edit->setValue(options.BeginInterval);
        EndInterval_Edit->setValue(options.EndInterval);
        LeftKey_Edit->setText(options.LeftKey);
        RigthKey_Edit->setText(options.RigthKey);
        TimeStim_Edit->setValue(options.TimeStim);
        PracticeStim_Edit->setValue(options.PracticeStim);
        MinPairs_Edit->setValue(options.MinPairs);
        IsShowDetailResult_CheckBox->setChecked(options.IsShowDetailResult);
        Institution_Edit->setText(options.Institution);
        Psychologist_Edit->setText(options.Psychologist);
        IsPrintComments_CheckBox->setChecked(options.IsPrintComments);
        Options_PageControl->setCurrentIndex(0);
    }

    // Not owned. ShowOptions sets it before LoadOptions and clears it once exec returns.
    TSevrinApplication* App = nullptr;

    QTabWidget* Options_PageControl;
    TColorButton* FirstColor_Edit;
    TColorButton* SecondColor_Edit;
    QPushButton* ChangePsyPassword_But;
    TRangeSpinBox* NumStim_Edit;
    TRangeDoubleSpinBox* TimeStim_Edit;
    TRangeSpinBox* BeginInterval_Edit;
    TRangeSpinBox* EndInterval_Edit;
    TRangeSpinBox* PracticeStim_Edit;
    TRangeSpinBox* MinPairs_Edit;
    // A single note on the Testing tab shared by every numeric field. A refusal shows it, and any
    // value change in one of those fields hides it again.
    QLabel* Refusal_Label;
    QLineEdit* LeftKey_Edit;
    QLineEdit* RigthKey_Edit;
    QCheckBox* IsShowDetailResult_CheckBox;
    QLineEdit* Institution_Edit;
    QLineEdit* Psychologist_Edit;
    QCheckBox* IsPrintComments_CheckBox;

protected:
    // Installed only on the two key fields by keyEdit. Their key presses go to
    // LeftKey_EditKeyDown, and a true result stops the press before the line edit sees it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && (watched == LeftKey_Edit || watched == RigthKey_Edit))
            return LeftKey_EditKeyDown(static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event));
        return QDialog::eventFilter(watched, event);
    }

private:
    QWidget* interfacePage()
    {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Interface_Page"));
        auto* box = new QGroupBox(QStringLiteral("Цвет строк таблицы "), page);
        FirstColor_Edit = new TColorButton(box);
        FirstColor_Edit->setObjectName(QStringLiteral("FirstColor_Edit"));
        SecondColor_Edit = new TColorButton(box);
        SecondColor_Edit->setObjectName(QStringLiteral("SecondColor_Edit"));
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("Нечётные строки:"), box), 0, 0);
        grid->addWidget(FirstColor_Edit, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Чётные строки:"), box), 1, 0);
        grid->addWidget(SecondColor_Edit, 1, 1);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(box);
        layout->addStretch();
        return page;
    }

    QWidget* securityPage()
    {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Security_Page"));
        ChangePsyPassword_But = DialogKit::makeButton(page, QStringLiteral("ChangePsyPassword_But"),
                                                      QStringLiteral("Изменить..."));
        connect(ChangePsyPassword_But, &QPushButton::clicked, this,
                guardedSlot([this] { ChangePsyPassword_ButClick(); }));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Пароль психолога:"), page));
        row->addWidget(ChangePsyPassword_But);
        row->addStretch();
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(row);
        layout->addStretch();
        return page;
    }

    // Wires each integer field to the shared note. A refusal shows this field's name, the typed
    // text and the field's own range, and any accepted value change hides the note. fieldName is
    // captured by value because the lambda outlives this call.
    TRangeSpinBox* spin(QWidget* parent, const QString& name, int min, int max, Qt::Alignment alignment,
                        const QString& fieldName)
    {
        auto* edit = new TRangeSpinBox(min, max, parent);
        edit->setObjectName(name);
        edit->setAlignment(alignment);
        connect(edit, &TRangeSpinBox::refused, this,
                [this, edit, fieldName](const QString& typed) { showRefusal(fieldName, typed, edit->rangeText()); });
        connect(edit, &QSpinBox::valueChanged, this, [this] { Refusal_Label->hide(); });
        return edit;
    }

    // The allowed range beside a field, in grey.
    static QLabel* rangeLabel(QWidget* parent, const QString& range, const QString& name)
    {
        auto* label = new QLabel(QStringLiteral("(") + range + QStringLiteral(")"), parent);
        label->setObjectName(name);
        // Uses the palette's disabled text colour for normal text, so the range reads as greyed in
        // whatever style is active.
        QPalette grey = label->palette();
        grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
        label->setPalette(grey);
        return label;
    }

    void showRefusal(const QString& fieldName, const QString& typed, const QString& range)
    {
        // For example, typing 500 into the stimulus count gives a line naming «Количество
        // стимулов», the number 500 and that field's rangeText.
        Refusal_Label->setText(QStringLiteral("«%1»: число %2 не принято, допустимо %3.").arg(fieldName, typed, range));
        Refusal_Label->show();
    }

    // Read-only, so ordinary typing never edits the text. The only way in is SetKeyText, reached
    // through the dialog's event filter installed here.
    QLineEdit* keyEdit(QWidget* parent, const QString& name)
    {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaximumWidth(40);
        edit->installEventFilter(this);
        return edit;
    }

    QWidget* testingPage()
    {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Testing_Page"));
        Refusal_Label = DialogKit::makeFieldNote(page, QStringLiteral("Refusal_Label"));
        NumStim_Edit = spin(page, QStringLiteral("NumStim_Edit"), TApplicationOptions::MinNumStim,
                            TApplicationOptions::MaxNumStim, Qt::AlignRight, QStringLiteral("Количество стимулов"));
        // Built by hand rather than through spin, because spin only makes integer TRangeSpinBox
        // fields. Its refusal and hide connections repeat spin's, using the QDoubleSpinBox signal.
        TimeStim_Edit = new TRangeDoubleSpinBox(TApplicationOptions::MinTimeStim, TApplicationOptions::MaxTimeStim, 1,
                                                page);
        TimeStim_Edit->setObjectName(QStringLiteral("TimeStim_Edit"));
        TimeStim_Edit->setSingleStep(0.1);
        TimeStim_Edit->setAlignment(Qt::AlignRight);
        connect(TimeStim_Edit, &TRangeDoubleSpinBox::refused, this, [this](const QString& typed) {
            showRefusal(QStringLiteral("Продолжительность стимула"), typed, TimeStim_Edit->rangeText());
        });
        connect(TimeStim_Edit, &QDoubleSpinBox::valueChanged, this, [this] { Refusal_Label->hide(); });

        auto* top = new QGridLayout;
        top->addWidget(new QLabel(QStringLiteral("Количество стимулов:"), page), 0, 0);
        top->addWidget(NumStim_Edit, 0, 1);
        // The label takes its text from the field's rangeText, so the range shown always matches
        // the range that field refuses against.
        top->addWidget(rangeLabel(page, NumStim_Edit->rangeText(), QStringLiteral("NumStim_Range")), 0, 2);
        top->addWidget(new QLabel(QStringLiteral("Продолжительность стимула (сек):"), page), 1, 0);
        top->addWidget(TimeStim_Edit, 1, 1);
        top->addWidget(rangeLabel(page, TimeStim_Edit->rangeText(), QStringLiteral("TimeStim_Range")), 1, 2);
        PracticeStim_Edit = spin(page, QStringLiteral("PracticeStim_Edit"), TApplicationOptions::MinPracticeStim,
                                 TApplicationOptions::MaxPracticeStim, Qt::AlignRight,
                                 QStringLiteral("Пробные стимулы"));
        top->addWidget(new QLabel(QStringLiteral("Пробные стимулы:"), page), 2, 0);
        top->addWidget(PracticeStim_Edit, 2, 1);
        top->addWidget(rangeLabel(page, PracticeStim_Edit->rangeText(), QStringLiteral("PracticeStim_Range")), 2, 2);
        // Below this many answered pairs the results show their values but no conclusion.
        MinPairs_Edit = spin(page, QStringLiteral("MinPairs_Edit"), TApplicationOptions::MinMinPairs,
                             TApplicationOptions::MaxMinPairs, Qt::AlignRight,
                             QStringLiteral("Минимум ответов для заключения"));
        MinPairs_Edit->setToolTip(QStringLiteral("Если обеими руками отвечено меньше стимулов, показатели "
                                                 "тестирования видны, но уровень и заключение не выводятся"));
        auto* minPairsLabel = new QLabel(QStringLiteral("Минимум ответов для заключения:"), page);
        minPairsLabel->setBuddy(MinPairs_Edit);
        top->addWidget(minPairsLabel, 3, 0);
        top->addWidget(MinPairs_Edit, 3, 1);
        top->addWidget(rangeLabel(page, MinPairs_Edit->rangeText(), QStringLiteral("MinPairs_Range")), 3, 2);

        auto* intervalBox = new QGroupBox(QStringLiteral("Межстимульный интервал (сек):"), page);
        BeginInterval_Edit = spin(intervalBox, QStringLiteral("BeginInterval_Edit"),
                                  TApplicationOptions::MinBeginInterval, TApplicationOptions::MaxBeginInterval,
                                  Qt::AlignCenter, QStringLiteral("Межстимульный интервал от"));
        EndInterval_Edit = spin(intervalBox, QStringLiteral("EndInterval_Edit"), TApplicationOptions::MinEndInterval,
                                TApplicationOptions::MaxEndInterval, Qt::AlignCenter,
                                QStringLiteral("Межстимульный интервал до"));
        auto* intervals = new QHBoxLayout(intervalBox);
        intervals->addWidget(new QLabel(QStringLiteral("От"), intervalBox));
        intervals->addWidget(BeginInterval_Edit);
        // These two labels are built from the option limits directly rather than from rangeText.
        // If the limits were 1 and 10, the label would read (1–10).
        intervals->addWidget(rangeLabel(intervalBox,
                                        QStringLiteral("%1–%2")
                                            .arg(TApplicationOptions::MinBeginInterval)
                                            .arg(TApplicationOptions::MaxBeginInterval),
                                        QStringLiteral("BeginInterval_Range")));
        intervals->addSpacing(8);
        intervals->addWidget(new QLabel(QStringLiteral("до"), intervalBox));
        intervals->addWidget(EndInterval_Edit);
        intervals->addWidget(rangeLabel(
            intervalBox,
            QStringLiteral("%1–%2").arg(TApplicationOptions::MinEndInterval).arg(TApplicationOptions::MaxEndInterval),
            QStringLiteral("EndInterval_Range")));
        intervals->addStretch();

        auto* keysBox = new QGroupBox(QStringLiteral("Клавиши для нажатия"), page);
        LeftKey_Edit = keyEdit(keysBox, QStringLiteral("LeftKey_Edit"));
        RigthKey_Edit = keyEdit(keysBox, QStringLiteral("RigthKey_Edit"));
        auto* keys = new QHBoxLayout(keysBox);
        keys->addWidget(new QLabel(QStringLiteral("Левая"), keysBox));
        keys->addWidget(LeftKey_Edit);
        keys->addSpacing(20);
        keys->addWidget(new QLabel(QStringLiteral("Правая"), keysBox));
        keys->addWidget(RigthKey_Edit);
        keys->addStretch();

        auto* layout = new QVBoxLayout(page);
        layout->addLayout(top);
        layout->addWidget(intervalBox);
        layout->addWidget(keysBox);
        layout->addWidget(Refusal_Label);
        layout->addStretch();
        return page;
    }

    QWidget* resultsPage()
    {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Results_Page"));
        IsShowDetailResult_CheckBox = new QCheckBox(QStringLiteral("Всегда отображать подробное заключение"), page);
        IsShowDetailResult_CheckBox->setObjectName(QStringLiteral("IsShowDetailResult_CheckBox"));
        // The head of the printed conclusion.
        const auto headEdit = [page](const QString& name) {
            auto* edit = new QLineEdit(page);
            edit->setObjectName(name);
            edit->setMaxLength(TApplicationOptions::MaxHeadTextLength);
            return edit;
        };
        Institution_Edit = headEdit(QStringLiteral("Institution_Edit"));
        Psychologist_Edit = headEdit(QStringLiteral("Psychologist_Edit"));
        IsPrintComments_CheckBox = new QCheckBox(QStringLiteral("Печатать примечание"), page);
        IsPrintComments_CheckBox->setObjectName(QStringLiteral("IsPrintComments_CheckBox"));
        auto* head = new QGridLayout;
        auto* institutionLabel = new QLabel(QStringLiteral("Учреждение:"), page);
        institutionLabel->setBuddy(Institution_Edit);
        auto* psychologistLabel = new QLabel(QStringLiteral("Психолог:"), page);
        psychologistLabel->setBuddy(Psychologist_Edit);
        head->addWidget(institutionLabel, 0, 0);
        head->addWidget(Institution_Edit, 0, 1);
        head->addWidget(psychologistLabel, 1, 0);
        head->addWidget(Psychologist_Edit, 1, 1);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(IsShowDetailResult_CheckBox);
        layout->addLayout(head);
        layout->addWidget(IsPrintComments_CheckBox);
        layout->addStretch();
        return page;
    }

    // Takes a letter key for the field; every other key is swallowed, except the keys that move
    // through the dialog or close it.
    bool LeftKey_EditKeyDown(QLineEdit* field, const QKeyEvent& event)
    {
        // These keys return false so that they keep their normal dialog handling: moving focus,
        // pressing the default button, or cancelling.
        switch (event.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: return false;
        default: break;
        }
        // A key with no letter gives a null QChar and changes nothing, but it is still consumed by
        // the true return below.
        const QChar letter = PhysicalKey::letterOf(event);
        if (!letter.isNull())
            SetKeyText(field, QString(letter));
        return true;
    }

    // A letter already given to the other hand is ignored, so the two keys never coincide.
    void SetKeyText(QLineEdit* field, const QString& letter)
    {
        // For example, if the left field holds Z and Z is pressed in the right field, the right
        // field's text stays as it was.
        QLineEdit* other = field == LeftKey_Edit ? RigthKey_Edit : LeftKey_Edit;
        if (other->text() != letter)
            field->setText(letter);
    }

    // An existing password must be confirmed before it can be changed. Leaving ChangePassword by
    // its cancel path (false) stops here. A new password is stored immediately, so cancelling the
    // Options dialog afterwards does not undo it.
    void ChangePsyPassword_ButClick()
    {
        TAdminsSecurity& holder = *App->AdminsPassword;
        if (holder.hasPassword() && !AskPsychologistPassword(App, QStringLiteral("сменить его")))
            return;
        QString password;
        if (!ChangePassword(password, true))
            return;
        // Two empty fields remove the password: asked first, since settings and stopping a run
        // are then open to anyone at the computer.
        const bool removing = password.isEmpty() && holder.hasPassword();
        if (removing
            && messageReporter().askYesNo(QStringLiteral("Новый пароль пуст: пароль психолога будет снят, и настройки, "
                                                         "а также прерывание тестирования станут доступны без пароля. "
                                                         "Снять пароль?"),
                                          QStringLiteral("Смена пароля"), MessageIcon::Question)
                != MessageAnswer::Yes)
            return;
        // The holder takes the new password only once it is stored, so that a failed write
        // (reported by the store) leaves the old password in force everywhere.
        TAdminsSecurity candidate;
        candidate.setPsychologistPassword(password);
        if (!candidate.SaveInDB())
            return;
        holder = candidate;
        messageReporter().showMessage(removing ? QStringLiteral("Пароль психолога снят.")
                                               : QStringLiteral("Пароль успешно изменен!"),
                                      QStringLiteral("Пароль изменен"), MessageIcon::Information);
    }

    // Every field checked on OK lives on the Testing tab, so that tab is found by its object name
    // and brought forward. Selecting all lets the next typing replace the refused text.
    void refocus(QAbstractSpinBox* edit)
    {
        Options_PageControl->setCurrentWidget(Options_PageControl->findChild<QWidget*>(QStringLiteral("Testing_Page")));
        edit->setFocus();
        edit->selectAll();
    }

    // The head texts are simplified, which trims them and collapses inner runs of whitespace: "
    // City   Clinic " is stored as "City Clinic". Write then stores the whole options set.
    void SaveOptions()
    {
        TApplicationOptions& options = *App->Options;
        options.FirstLineColor = FirstColor_Edit->colorValue();
        options.SecondLineColor = SecondColor_Edit->colorValue();
        options.NumStim = NumStim_Edit->value();
        options.BeginInterval = BeginInterval_Edit->value();
        options.EndInterval = EndInterval_Edit->value();
        options.LeftKey = LeftKey_Edit->text();
        options.RigthKey = RigthKey_Edit->text();
        options.TimeStim = TimeStim_Edit->value();
        options.PracticeStim = PracticeStim_Edit->value();
        options.MinPairs = MinPairs_Edit->value();
        options.IsShowDetailResult = IsShowDetailResult_CheckBox->isChecked();
        options.Institution = Institution_Edit->text().simplified();
        options.Psychologist = Psychologist_Edit->text().simplified();
        options.IsPrintComments = IsPrintComments_CheckBox->isChecked();
        options.Write();
    }

    // Fields are checked in this order, and the first one still refusing is the one focused.
    // TimeStim_Edit is checked on its own because its type differs from the others, so it cannot
    // share their braced list.
    void OK_ButClick()
    {
        // A number just refused (the click on OK took the focus from its field) keeps the
        // dialog open, so that the refusal is read before anything is stored.
        for (auto* edit : {NumStim_Edit, PracticeStim_Edit, MinPairs_Edit, BeginInterval_Edit, EndInterval_Edit}) {
            if (edit->refuseBeforeStoring()) {
                refocus(edit);
                return;
            }
        }
        if (TimeStim_Edit->refuseBeforeStoring()) {
            refocus(TimeStim_Edit);
            return;
        }
        // Saving comes before accept, so an Accepted result from exec means the options were
        // already written.
        SaveOptions();
        accept();
    }
};

} // namespace

// Returns false both when the password is declined and when the dialog is cancelled. It returns
// true only after OK has stored the options. App is cleared from the form before it goes out of
// scope.
bool ShowOptions(TSevrinApplication* App)
{
    if (!AskPsychologistPassword(App, QStringLiteral("открыть настройку")))
        return false;
    TOptions_Form form;
    form.App = App;
    form.LoadOptions();
    const bool ok = form.exec() == QDialog::Accepted;
    form.App = nullptr;
    return ok;
}
