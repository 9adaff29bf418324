#include "results/gui/DataTestForm.h"

#include "data/StorableText.h"
#include "platform/MessageReporter.h"
#include "platform/gui/DialogKit.h"

#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

class TDataTest_Form final : public QDialog {
public:
    TDataTest_Form()
    {
        setObjectName(QStringLiteral("DataTest_Form"));
        DialogKit::setupToolDialog(this, QStringLiteral("Данные тестирования"));

        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Raised);
        DateTest_Edit = new QDateEdit(panel);
        DateTest_Edit->setObjectName(QStringLiteral("DateTest_Edit"));
        DateTest_Edit->setCalendarPopup(true);
        DateTest_Edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        TimeTest_Edit = new QTimeEdit(panel);
        TimeTest_Edit->setObjectName(QStringLiteral("TimeTest_Edit"));
        TimeTest_Edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        NoteTest_Edit = new QPlainTextEdit(panel);
        NoteTest_Edit->setObjectName(QStringLiteral("NoteTest_Edit"));
        NoteTest_Edit->setTabChangesFocus(true);

        auto* dateLabel = new QLabel(QStringLiteral("Дата тестирования"), panel);
        dateLabel->setBuddy(DateTest_Edit);
        auto* timeLabel = new QLabel(QStringLiteral("Время тестирования"), panel);
        timeLabel->setBuddy(TimeTest_Edit);
        auto* noteLabel = new QLabel(QStringLiteral("Примечание"), panel);
        noteLabel->setBuddy(NoteTest_Edit);
        auto* grid = new QGridLayout(panel);
        grid->addWidget(dateLabel, 0, 0);
        grid->addWidget(timeLabel, 0, 1);
        grid->addWidget(DateTest_Edit, 1, 0);
        grid->addWidget(TimeTest_Edit, 1, 1);
        grid->addWidget(noteLabel, 2, 0, 1, 2);
        grid->addWidget(NoteTest_Edit, 3, 0, 1, 2);

        auto* buttons = DialogKit::okCancelButtons(this, QStringLiteral("Ok_But"), [this] { OK_ButClick(); }).row;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(panel);
        layout->addLayout(buttons);
        setFixedSize(360, 300);
    }

    TTestData TestData;
    QDateEdit* DateTest_Edit;
    QTimeEdit* TimeTest_Edit;
    QPlainTextEdit* NoteTest_Edit;

private:
    void OK_ButClick()
    {
        // A test cannot have been taken on a day still to come.
        if (DateTest_Edit->date() > QDate::currentDate()) {
            messageReporter().showMessage(
                QStringLiteral("Дата тестирования (%1) позже сегодняшней (%2). Повторите ввод.")
                    .arg(DateTest_Edit->date().toString(QStringLiteral("dd.MM.yyyy")),
                         QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
                DialogKit::InputErrorCaption, MessageIcon::Information);
            DateTest_Edit->setFocus();
            return;
        }
        const QString note = NoteTest_Edit->toPlainText();
        if (!checkStorableText(note, QStringLiteral("Примечание")))
            return;
        TestData.DateTest = QDateTime(DateTest_Edit->date(), TimeTest_Edit->time());
        TestData.Comments = note;
        accept();
    }
};

} // namespace

bool ShowDataTestForm(TTestData& ATestData)
{
    TDataTest_Form form;
    form.TestData = ATestData;
    const QDateTime when = ATestData.DateTest.isValid() ? ATestData.DateTest : QDateTime::currentDateTime();
    form.DateTest_Edit->setDate(when.date());
    form.TimeTest_Edit->setTime(when.time());
    form.NoteTest_Edit->setPlainText(ATestData.Comments);
    if (form.exec() != QDialog::Accepted)
        return false;
    ATestData = form.TestData;
    return true;
}
