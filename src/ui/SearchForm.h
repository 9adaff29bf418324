#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGrid;

// Finds a tester in the testers grid by the beginning or the whole text of one visible column,
// as the grid shows it, and moves the grid's focus and selection to the row found. It stays
// open after a hit so that the next press goes on from there.
class TSearch_Form final : public QDialog {
    Q_OBJECT

public:
    enum TypeSearch { FromBeginning = 0, FromCursor = 1 };

    explicit TSearch_Form(TDBGrid* Grid, QWidget* parent = nullptr);

    int typeSearch() const;
    void OK_ButtonClick();
    // The group the grid is narrowed to ("5Б", "Без группы"); a search that finds nothing says it
    // looked there only. Empty: every tester is shown.
    void setShownGroup(const QString& group) { m_shownGroup = group; }

private:
    void InitSearchForm();

    TDBGrid* Grid;
    QLineEdit* Source_Edit;
    QComboBox* SourceField_ComboBox;
    QCheckBox* WordFull_CheckBox;
    QRadioButton* FromBeginning_Radio;
    QRadioButton* FromCursor_Radio;
    QPushButton* OK_Button;
    QPushButton* Cancel_Button;
    QString m_shownGroup;
};

void ShowSearchForm(TDBGrid* Grid, const QString& shownGroup = QString());
