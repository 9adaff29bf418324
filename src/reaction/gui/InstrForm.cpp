/*
 * Builds and runs the instruction dialog shown before a test, and supplies the tester line shared
 * with the start prompt. The constructor lays out the tester label, a read-only text view, the key
 * hint, the two buttons and the grey abort hint, then calls LoadInstruction to fill the hint and
 * the text. The text comes from the first file instructionPath finds: RTF content is turned into
 * plain text by RtfText, and anything else is read as UTF-8 HTML. ShowInstruction runs the dialog
 * modally and returns whether it was accepted.
 */
#include "reaction/gui/InstrForm.h"

#include "program/SevrinApplication.h"
#include "data/Records.h"
#include "reaction/RtfText.h"

#include <QFile>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString RtfName = QStringLiteral("Instruct.rtf");
const QString HtmlName = QStringLiteral("Instruct.html");

} // namespace

const QString AbortHintText = QStringLiteral(
    "Для психолога: прервать начатое тестирование — Ctrl+Alt+End (при заданном пароле "
    "психолога он будет запрошен).");

QString testerLineText(const TUser& user)
{
    QString line = QStringLiteral("Тестируемый: ") + user.Name;
    if (!user.Group_Name.isEmpty())
        line += QStringLiteral(", группа ") + user.Group_Name;
    return line;
}

TInstr_Form::TInstr_Form(TSevrinApplication* app, const QString& testerLine, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , App(app)
{
    setObjectName(QStringLiteral("Instr_Form"));
    setWindowTitle(QStringLiteral("Инструкция"));
    resize(425, 483);

    Tester_Label = new QLabel(testerLine, this);
    Tester_Label->setObjectName(QStringLiteral("Tester_Label"));
    Tester_Label->setAlignment(Qt::AlignCenter);
    Tester_Label->setWordWrap(true);
    // Plain text, so a name holding markup characters is shown as typed rather than read as rich
    // text.
    Tester_Label->setTextFormat(Qt::PlainText);
    QFont strong = Tester_Label->font();
    strong.setBold(true);
    Tester_Label->setFont(strong);
    // With no tester line the label is hidden and takes no room in the layout.
    Tester_Label->setVisible(!testerLine.isEmpty());

    Instruct_RichEdit = new QTextEdit(this);
    Instruct_RichEdit->setObjectName(QStringLiteral("Instruct_RichEdit"));
    Instruct_RichEdit->setReadOnly(true);
    Instruct_RichEdit->setMinimumSize(393, 361);
    // The text view never takes focus, so the keyboard stays with the buttons and Enter reaches
    // the default start button.
    Instruct_RichEdit->setFocusPolicy(Qt::NoFocus);

    RigthKey_Label = new QLabel(this);
    RigthKey_Label->setObjectName(QStringLiteral("RigthKey_Label"));
    RigthKey_Label->setAlignment(Qt::AlignCenter);

    BeginTest_But = new QPushButton(QStringLiteral("Начать тестирование"), this);
    BeginTest_But->setObjectName(QStringLiteral("BeginTest_But"));
    BeginTest_But->setDefault(true);
    BeginTest_But->setAutoDefault(true);
    connect(BeginTest_But, &QPushButton::clicked, this, &TInstr_Form::BeginTest_ButClick);
    Cancel_But = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel_But->setObjectName(QStringLiteral("Cancel_But"));
    // Not auto-default, so Enter still starts the test even while focus sits on this button.
    Cancel_But->setAutoDefault(false);
    connect(Cancel_But, &QPushButton::clicked, this, &TInstr_Form::Cancel_ButClick);

    // Small and grey: meant for the psychologist, not for the tester reading the instruction.
    AbortHint_Label = new QLabel(AbortHintText, this);
    AbortHint_Label->setObjectName(QStringLiteral("AbortHint_Label"));
    AbortHint_Label->setWordWrap(true);
    AbortHint_Label->setAlignment(Qt::AlignCenter);
    QFont small = AbortHint_Label->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    AbortHint_Label->setFont(small);
    QPalette grey = AbortHint_Label->palette();
    // Borrows the palette's disabled text colour instead of a fixed grey, so the hint follows the
    // style in use.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    AbortHint_Label->setPalette(grey);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BeginTest_But);
    buttons->addWidget(Cancel_But);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(Tester_Label);
    // Stretch factor 1 gives the text view all spare height when the dialog is resized.
    layout->addWidget(Instruct_RichEdit, 1);
    layout->addWidget(RigthKey_Label);
    layout->addLayout(buttons);
    layout->addWidget(AbortHint_Label);

    LoadInstruction();
    BeginTest_But->setFocus();
}

QString TInstr_Form::instructionPath(const QString& appFolder)
{
    // Beside the program first; an installed program finds the shipped text under share/telva.
    const QString installed = appFolder + QStringLiteral("../share/telva/");
    // Folder order wins over file order: an HTML file beside the program is taken before an RTF
    // file under share/telva. An empty result means neither folder holds either file.
    for (const QString& folder : {appFolder, installed}) {
        for (const QString& name : {RtfName, HtmlName}) {
            const QFileInfo file(folder + name);
            if (file.isFile())
                return file.filePath();
        }
    }
    return QString();
}

void TInstr_Form::LoadInstruction()
{
    // Set before the file lookup, so the key hint shows even when no instruction is found.
    RigthKey_Label->setText(QStringLiteral("Нажимайте на клавиши [") + App->Options->LeftKey + QStringLiteral("] и [")
                            + App->Options->RigthKey + QStringLiteral("]"));

    const QString path = instructionPath(App->AppFolder());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // an unreadable instruction is like a missing one: the test goes on without it
    const QByteArray data = file.readAll();
    // The format is judged by the content, not the file name: a file named .html that holds RTF is
    // still converted.
    if (RtfText::isRtf(data))
        Instruct_RichEdit->setPlainText(RtfText::toPlainText(data));
    else
        Instruct_RichEdit->setHtml(QString::fromUtf8(data));
}

void TInstr_Form::BeginTest_ButClick()
{
    accept();
}

void TInstr_Form::Cancel_ButClick()
{
    reject();
}

bool ShowInstruction(TSevrinApplication* app, const QString& testerLine)
{
    TInstr_Form form(app, testerLine);
    const bool begin = form.exec() == QDialog::Accepted;
    form.App = nullptr;
    return begin;
}
