#pragma once

#include <QChar>
#include <QDialog>

class QLabel;
class TSevrinApplication;

// The start prompt: closes only when the tester has pressed both assigned keys. The tester's
// name (and group) is its first line.
class TBegin_Form final : public QDialog {
    Q_OBJECT
public:
    explicit TBegin_Form(TSevrinApplication* app, const QString& testerLine = QString(), QWidget* parent = nullptr);

    TSevrinApplication* App = nullptr;
    bool FirstBut = false;
    bool SecondBut = false;
    bool IsEnd = false;

protected:
    void keyPressEvent(QKeyEvent* event) override; // FormKeyDown
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
    void reject() override;

private:
    void SetKeysHint();

    QLabel* Tester_Label = nullptr;
    QLabel* Title_Label = nullptr;
    QLabel* KeysHint_Label = nullptr;
    QChar m_leftKey;
    QChar m_rigthKey;
};

// Shows the start prompt modally; returns after both keys were pressed. testerLine names the
// tester (testerLineText of InstrForm.h).
void ShowBeginTest(TSevrinApplication* app, const QString& testerLine = QString());
