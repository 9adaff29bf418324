#pragma once

#include "data/Records.h"
#include "groupwork/GroupFilter.h"
#include "groupwork/GroupSummary.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class TClassGlanceView;
class TGroupSummaryModel;
class TSevrinApplication;
enum class SquareFormat;

// "Сводка по группе": one row per tester of the chosen group (or of the whole logical
// database) with their latest test, or one row per test with "Все тесты"; sortable by any
// column; printing and the research export.
class TGroupSummary_Form final : public QDialog {
    Q_OBJECT

public:
    TGroupSummary_Form(TSevrinApplication* app, const TDatabase& database, const QVector<TGroupChoice>& choices,
                       const TGroupFilter& filter, QWidget* parent = nullptr);
    ~TGroupSummary_Form() override;

    // Reads the chosen group's testers and tests again and works them out.
    void Reload();

    // The rows in the order shown (the sort the user chose).
    QVector<TSummaryRow> rowsInViewOrder() const;
    QTableView* grid() const { return Summary_Grid; }
    TClassGlanceView* glanceView() const { return Glance_View; }
    const TGroupSummaryModel& summaryModel() const { return *m_model; }
    QString countText() const;
    // The heading of the printed summary and the line under it.
    QString heading() const;
    QString subheading() const;

    void Print_ButClick();
    void Export_ButClick();
    void exportSquares(const QString& chosenName, SquareFormat format);

protected:
    void done(int result) override;

private:
    TGroupFilter chosenFilter() const;
    void restorePlacement();
    void storePlacement();

    TSevrinApplication* App = nullptr;
    TDatabase Database;
    QVector<TGroupChoice> m_choices;

    QComboBox* Group_ComboBox = nullptr;
    QCheckBox* AllTests_CheckBox = nullptr;
    QPushButton* Print_But = nullptr;
    QPushButton* Export_But = nullptr;
    QPushButton* Close_But = nullptr;
    QTableView* Summary_Grid = nullptr;
    QTabWidget* Summary_Tabs = nullptr; // the rows, and "Итоги"
    TClassGlanceView* Glance_View = nullptr;
    QLabel* Count_Label = nullptr;
    TGroupSummaryModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
};

void ShowGroupSummary(TSevrinApplication* App, const TDatabase& Database, const QVector<TGroupChoice>& Choices,
                      const TGroupFilter& Filter);
