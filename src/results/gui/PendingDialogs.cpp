// Stand-in for the test record dialog (see PendingDialogs.h): the same controls and object
// names as the real dialog, without its finish, so that the results window can be used and
// tested before the real dialog is in.
#include "results/gui/PendingDialogs.h"

#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// Builds a modal dialog on the stack with date, time and note editors seeded from ATestData. On
// cancel or closing the window it returns false and leaves ATestData as it was; on OK it writes
// the edited DateTest and Comments back and returns true.
bool ShowDataTestForm(TTestData& ATestData)
{
    QDialog dialog;
    // Each control gets an object name so that it can be looked up by name, for example with
    // findChild.
    dialog.setObjectName(QStringLiteral("DataTest_Form"));
    dialog.setWindowTitle(QStringLiteral("Данные тестирования"));
    // Every widget is parented to the stack dialog, so all of them are deleted when the function
    // returns; their values are read before that.
    auto* layout = new QVBoxLayout(&dialog);
    auto* date = new QDateEdit(ATestData.DateTest.date(), &dialog);
    date->setObjectName(QStringLiteral("DateTest_Edit"));
    date->setCalendarPopup(true);
    auto* time = new QTimeEdit(ATestData.DateTest.time(), &dialog);
    time->setObjectName(QStringLiteral("TimeTest_Edit"));
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* note = new QPlainTextEdit(ATestData.Comments, &dialog);
    note->setObjectName(QStringLiteral("NoteTest_Edit"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("Ok_But"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), &dialog);
    cancel->setObjectName(QStringLiteral("Cancel_But"));
    layout->addWidget(new QLabel(QStringLiteral("Дата тестирования"), &dialog));
    layout->addWidget(date);
    layout->addWidget(new QLabel(QStringLiteral("Время тестирования"), &dialog));
    layout->addWidget(time);
    layout->addWidget(new QLabel(QStringLiteral("Примечание"), &dialog));
    layout->addWidget(note);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Escape and the window's close button also end in reject, so they too return false without
    // touching the record.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The separate date and time editors are joined into one new QDateTime; the displayed time
    // includes seconds.
    ATestData.DateTest = QDateTime(date->date(), time->time());
    ATestData.Comments = note->toPlainText();
    return true;
}
