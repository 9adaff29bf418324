#pragma once

#include "data/Records.h"
#include "results/PagedDocument.h"
#include "results/TesterDynamics.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTextDocument;
class TSevrinApplication;

// The window "Динамика показателей" of one tester: the document with the table of every test in
// date order, the charts and two tests compared (chosen at the top: the first and the last test
// at opening); printing and saving it as the conclusion is printed and saved.
class TDynamics_Form final : public QDialog {
    Q_OBJECT

public:
    TDynamics_Form(TSevrinApplication* app, const TUser& user, QWidget* parent = nullptr);
    ~TDynamics_Form() override;

    // Reads and scores the tester's tests and shows the document.
    void Initialize();

    const QTextDocument* document() const;
    const QVector<TDynamicsRow>& rows() const { return m_rows; }
    const TDynamicsComparison& comparison() const { return m_comparison; }
    TPageOptions pageOptions() const;

private:
    void showDocument();
    void Save_ActionExecute();
    void Print_ActionExecute();

    TSevrinApplication* App = nullptr;
    TUser User;

    QPushButton* Save_But = nullptr;
    QPushButton* Print_But = nullptr;
    QLabel* Compare_Label = nullptr;
    QComboBox* First_ComboBox = nullptr;
    QComboBox* Second_ComboBox = nullptr;
    QPushButton* Close_But = nullptr;
    QTextBrowser* Dynamics_View = nullptr;
    QAction* Save_Action = nullptr;
    QAction* Print_Action = nullptr;

    QVector<TDynamicsRow> m_rows;
    TDynamicsComparison m_comparison;
    QTextDocument* m_document = nullptr; // owned by the window
};

// Shows the window modally for the tester.
void ShowTesterDynamics(TSevrinApplication* App, const TUser& User, QWidget* parent = nullptr);
