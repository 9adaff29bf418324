#pragma once

#include "data/Records.h"
#include "groupwork/BatchConclusions.h"
#include "groupwork/GroupFilter.h"

#include <QDialog>
#include <QVector>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSevrinApplication;

// "Заключения группы": the latest test's conclusion of each selected tester or of each tester
// of a group, saved as one PDF or as one file per tester in a folder, with a progress window
// that can cancel; testers left out are listed in the closing report.
class TBatchConclusions_Form final : public QDialog {
    Q_OBJECT

public:
    // selectedUserIds: the testers selected in the main window's list, in its order.
    TBatchConclusions_Form(TSevrinApplication* app, const TDatabase& database, const QVector<TGroupChoice>& choices,
                           const TGroupFilter& filter, const QVector<int>& selectedUserIds, QWidget* parent = nullptr);
    ~TBatchConclusions_Form() override;

    // The options as the dialog holds them.
    TBatchOptions options() const;
    // The outcome of the last run (empty before one).
    const TBatchOutcome& outcome() const { return m_outcome; }

protected:
    // "Сохранить": checks the place, asks before replacing files, runs and reports; the window
    // closes after a run and stays open when something must be corrected.
    void accept() override;

private:
    void updateState();
    void Browse_ButClick();
    QString defaultPdfName() const;
    // The plan of the chosen testers, read and worked out on a worker; none when cancelled.
    std::optional<TBatchPlan> makePlan();

    TSevrinApplication* App = nullptr;
    TDatabase Database;
    QVector<TGroupChoice> m_choices;
    QVector<int> m_selected;
    TBatchOutcome m_outcome;

    QRadioButton* Selected_RadioButton = nullptr;
    QRadioButton* Group_RadioButton = nullptr;
    QComboBox* Group_ComboBox = nullptr;
    QRadioButton* OnePdf_RadioButton = nullptr;
    QRadioButton* Files_RadioButton = nullptr;
    QComboBox* Format_ComboBox = nullptr;
    QLabel* Path_Label = nullptr;
    QLineEdit* Path_Edit = nullptr;
    QPushButton* Browse_But = nullptr;
    QCheckBox* Details_CheckBox = nullptr;
    QPushButton* Ok_But = nullptr;
    QPushButton* Cancel_But = nullptr;
    QString m_folder;  // the folder for separate files
    QString m_pdfFile; // the file for one PDF
};

void ShowBatchConclusions(TSevrinApplication* App, const TDatabase& Database, const QVector<TGroupChoice>& Choices,
                          const TGroupFilter& Filter, const QVector<int>& SelectedUserIds);
