/*
 * Runs the modal start prompt, which closes only once both assigned keys have been pressed. The
 * constructor keeps the first character of each key option and builds the three labels.
 * keyPressEvent turns each press into a letter through PhysicalKey and sets FirstBut or SecondBut.
 * Once both are set, it sets IsEnd and accepts the dialog. closeEvent and reject let the dialog
 * close only after IsEnd is set, so before that the close box does nothing.
 */
#include "reaction/gui/BeginForm.h"

#include "program/SevrinApplication.h"
#include "platform/gui/PhysicalKey.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TBegin_Form::TBegin_Form(TSevrinApplication* app, const QString& testerLine, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , App(app)
    , m_leftKey(app->Options->LeftKey.isEmpty() ? QChar() : app->Options->LeftKey.at(0))
    , m_rigthKey(app->Options->RigthKey.isEmpty() ? QChar() : app->Options->RigthKey.at(0))
{
    setObjectName(QStringLiteral("Begin_Form"));
    setWindowTitle(QStringLiteral("Начало тестирования"));

    Tester_Label = new QLabel(testerLine, this);
    Tester_Label->setObjectName(QStringLiteral("Tester_Label"));
    Tester_Label->setAlignment(Qt::AlignCenter);
    Tester_Label->setWordWrap(true);
    Tester_Label->setTextFormat(Qt::PlainText);
    Tester_Label->setVisible(!testerLine.isEmpty());

    Title_Label = new QLabel(QStringLiteral("Приготовьтесь...\nДля начала теста нажмите \nназначенные клавиши..."),
                             this);
    Title_Label->setObjectName(QStringLiteral("Title_Label"));
    Title_Label->setAlignment(Qt::AlignCenter);
    QFont bold = Title_Label->font();
    bold.setBold(true);
    Title_Label->setFont(bold);

    KeysHint_Label = new QLabel(this);
    KeysHint_Label->setObjectName(QStringLiteral("KeysHint_Label"));
    KeysHint_Label->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(Tester_Label);
    layout->addWidget(Title_Label);
    layout->addWidget(KeysHint_Label);

    SetKeysHint();
    setMinimumWidth(320);
    setFocusPolicy(Qt::StrongFocus);
}

void TBegin_Form::SetKeysHint()
{
    KeysHint_Label->setText(QStringLiteral("Подсказка: [") + App->Options->LeftKey + QStringLiteral("] и [")
                            + App->Options->RigthKey + QStringLiteral("]"));
}

void TBegin_Form::keyPressEvent(QKeyEvent* event)
{
    // Every key is taken here: none reaches the dialog's own handling (Escape does nothing).
    event->accept();
    const QChar letter = PhysicalKey::letterOf(*event);
    if (letter.isNull())
        return;
    // The flags only go from false to true, so the two keys may come in either order and with any
    // time between them.
    if (letter == m_leftKey)
        FirstBut = true;
    else if (letter == m_rigthKey)
        SecondBut = true;
    if (FirstBut && SecondBut) {
        IsEnd = true;
        accept();
    }
}

void TBegin_Form::closeEvent(QCloseEvent* event)
{
    if (!IsEnd) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TBegin_Form::reject()
{
    // A reject before both keys were pressed is dropped, so the prompt can only return through the
    // accept() in keyPressEvent.
    if (IsEnd)
        QDialog::reject();
}

void ShowBeginTest(TSevrinApplication* app, const QString& testerLine)
{
    TBegin_Form form(app, testerLine);
    form.exec();
    form.App = nullptr;
}
