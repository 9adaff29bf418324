#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGrid;

// Finds a tester in the testers grid by the beginning or the whole text of one visible column,
// as the grid shows it, and moves the grid's focus and selection to the row found. It stays
// open after a hit so that the next press goes on after the row found, whatever "Искать от" says
// (the user's choice there is left as it is); a search that reaches the end of the list goes on
// from the top and says so under the fields. Changing what is sought, or a click on "Начала" or
// "Курсора", starts the next search where that choice says.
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
    void startAnew();

    TDBGrid* Grid;
    QLineEdit* Source_Edit;
    QComboBox* SourceField_ComboBox;
    QCheckBox* WordFull_CheckBox;
    QRadioButton* FromBeginning_Radio;
    QRadioButton* FromCursor_Radio;
    QPushButton* OK_Button;
    QPushButton* Cancel_Button;
    QLabel* Wrap_Label;
    QString m_shownGroup;
    bool m_goOnAfterHit = false; // the last press found a row: the next goes on after it
};

void ShowSearchForm(TDBGrid* Grid, const QString& shownGroup = QString());
