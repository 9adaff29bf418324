#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
class TSevrinApplication;

// The instruction shown to the tester before a test: the instruction file of the program
// folder and the two keys to press.
class TInstr_Form final : public QDialog {
    Q_OBJECT
public:
    explicit TInstr_Form(TSevrinApplication* app, QWidget* parent = nullptr);

    // The instruction files looked for in the program folder, in this order: the RTF file the
    // installation supplies, then the HTML file shipped with this program.
    static QString instructionPath(const QString& appFolder);

    TSevrinApplication* App = nullptr;

private:
    void LoadInstruction();
    void BeginTest_ButClick();

    QTextEdit* Instruct_RichEdit = nullptr;
    QLabel* RigthKey_Label = nullptr;
    QPushButton* BeginTest_But = nullptr;
};

// Shows the instruction window modally; returns when it was closed in any way.
void ShowInstruction(TSevrinApplication* app);
