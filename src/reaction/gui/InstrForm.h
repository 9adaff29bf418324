#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
class TSevrinApplication;
struct TUser;

// The instruction shown to the tester before a test: the instruction file of the program
// folder and the two keys to press. "Начать тестирование" (Enter) goes on to the start prompt;
// "Отмена", Escape or the close box call the test off before it starts. The tester's name (and
// group) stands above the text, so that a wrong tester is seen before the run. A line in small
// type tells the psychologist how to stop a running test.
class TInstr_Form final : public QDialog {
    Q_OBJECT
public:
    explicit TInstr_Form(TSevrinApplication* app, const QString& testerLine = QString(), QWidget* parent = nullptr);

    // The instruction files looked for in the program folder, in this order: the RTF file the
    // installation supplies, then the HTML file shipped with this program.
    static QString instructionPath(const QString& appFolder);

    TSevrinApplication* App = nullptr;

private:
    void LoadInstruction();
    void BeginTest_ButClick();
    void Cancel_ButClick();

    QLabel* Tester_Label = nullptr;
    QTextEdit* Instruct_RichEdit = nullptr;
    QLabel* RigthKey_Label = nullptr;
    QPushButton* BeginTest_But = nullptr;
    QPushButton* Cancel_But = nullptr;
    QLabel* AbortHint_Label = nullptr;
};

// The line for the psychologist under the instruction.
extern const QString AbortHintText;

// The line naming the tester on the instruction window and the start prompt:
// "Тестируемый: <Ф.И.О.>", followed by ", группа <name>" when the tester has a group.
QString testerLineText(const TUser& user);

// Shows the instruction window modally; true when the test is to begin, false when it was
// called off (Escape, "Отмена", the close box). testerLine names the tester (testerLineText).
bool ShowInstruction(TSevrinApplication* app, const QString& testerLine = QString());
