#pragma once

#include "data/Records.h"
#include "results/PagedDocument.h"
#include "results/PictureFolder.h"

#include <QDate>
#include <QDialog>
#include <QSet>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QTextDocument;
class QToolButton;
class TResultCharts;
class TSevrinApplication;
class TTestResult;
struct ScoreRefusal;

// The results window ("Результаты тестирования"): the stored tests of one tester, newest first;
// for the selected test the statistics, the chart pictures and the conclusion document, shown
// read-only; saving, printing, editing and deleting the test.
class TResult_Form final : public QDialog {
    Q_OBJECT

public:
    TResult_Form(TSevrinApplication* app, const TUser& user, QWidget* parent = nullptr);
    ~TResult_Form() override;

    // Fills the list and shows the newest test. The detail box starts as the settings'
    // IsShowDetailResult says (ticked when there are no settings).
    void Initialize();

    // True when a test was edited or deleted while the window was open.
    bool IsChangedData = false;

    // The document on display (empty when the tester has no tests).
    const QTextDocument* document() const;
    // True when the selected test could not be calculated and the view shows why.
    bool showsRefusal() const { return m_showsRefusal; }
    // The folder of the chart pictures, ending with a separator.
    const QString& TempDir() const { return m_tempDir; }
    const TResultCharts& charts() const { return *m_charts; }
    // How the document goes on paper and into PDF: the footer names the tester and the test.
    TPageOptions pageOptions() const;

    TUser User;
    TSevrinApplication* App = nullptr;
    std::unique_ptr<TTestResult> TestResult;

protected:
    void done(int result) override;

private:
    void FillList();
    void ShowSelectedTest();
    void FillHistograms(bool calculated);
    void FillAllResChart();
    void SaveChartFiles();
    void SaveCourseFile(const TTestData& test);
    void setDocument(const QString& html);
    int selectedTestId() const;
    void restorePlacement();
    void storePlacement();

    void TestList_ComboBoxChange();
    void IsShowDetails_CheckBoxClick();
    void Save_ActionExecute();
    void Print_ActionExecute();
    void EditTest_ActionExecute();
    void DelTest_ActionExecute();
    void Close_ButClick();
    void Dynamics_ActionExecute();

    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* TestList_ComboBox = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QPushButton* Close_But = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* Graph_Tab = nullptr;
    QWidget* Work_Tab = nullptr;
    QTextBrowser* Concl_RichView = nullptr;
    QCheckBox* IsShowDetails_CheckBox = nullptr;
    QLabel* RunCounts_Label = nullptr;
    QAction* Save_Action = nullptr;
    QAction* Print_Action = nullptr;
    QAction* EditTest_Action = nullptr;
    QAction* DelTest_Action = nullptr;
    QAction* Dynamics_Action = nullptr; // the tester's tests over time, with two or more
    QPushButton* Dynamics_But = nullptr;

    TPictureFolder m_pictureFolder;
    QString m_tempDir;
    std::unique_ptr<TResultCharts> m_charts;
    bool m_showsRefusal = false;
    // The list works each test out again on every change of the list, the detail box or the
    // chart: why a test cannot be scored is shown the first time only.
    QSet<int> m_refusalsShown;
    void showRefusalOnce(int testId, const ScoreRefusal& refusal);
    QString m_footerText;
    QDateTime m_shownTestDate;      // of the test on display, for the proposed file name
    QVector<QDateTime> m_testDates; // of every test in the list
};

// Shows the results window modally for the tester; true when a test was edited or deleted.
// The chart pictures and their folder are gone when it returns, also when an error passes.
bool ShowTestResults(TSevrinApplication* App, const TUser& User);
