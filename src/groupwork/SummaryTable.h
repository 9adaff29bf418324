#pragma once

#include "groupwork/GroupSummary.h"
#include "results/ConclusionHead.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// The group summary as a table: the columns the window shows and prints, and the model the
// window sorts. Values are the calculator's, formatted as the conclusion formats them (times in
// whole ms, the other measures with two decimals in the user's locale).

struct TSummaryColumn {
    QString Caption; // on screen
    QString PrintGroup; // "Правая рука", "Левая рука", "Интервал" or empty: the printed header's upper row
    QString PrintCaption;
    int PrintWidth; // printed width in pixels for a text column that wraps; 0: numbers kept unbroken
    Qt::Alignment Alignment;
    std::function<QString(const TSummaryRow&)> Text;
    // What the column sorts by: numbers as numbers; null (no value) sorts last.
    std::function<QVariant(const TSummaryRow&)> SortValue;
};

// Ф.И.О., group, sex, age, test date, N, stimuli shown, per hand (right, left) mean, SD, Mo,
// FUS, UR, UFV, misses and premature presses, the mean UR, the conclusion level (or why there is
// none), and the run's interval range and display time. What the run counted and its settings
// are empty for tests stored before they were kept.
const QVector<TSummaryColumn>& summaryColumns();

// The index of the column holding the level or the reason.
int summaryResultColumn();

// The rank of each row in the order of each text column (letter case ignored, in the user's
// language), -1 for a row without a value; no ranks for the other columns. Worked out where
// the rows are made (a worker), so that sorting a large table by a text column compares whole
// numbers on the window's thread instead of collating texts.
using TSummarySortRanks = QVector<QVector<int>>;
TSummarySortRanks summarySortRanks(const QVector<TSummaryRow>& rows);

class TGroupSummaryModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit TGroupSummaryModel(QObject* parent = nullptr);

    // With the ranks of summarySortRanks(rows), the sort value of a text column is its rank.
    void setRows(QVector<TSummaryRow> rows, TSummarySortRanks ranks = {});
    const QVector<TSummaryRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display text; the sort value under SortRole; the full result text as tool tip; rows
    // without values (no test, a refused test) in dark red.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<TSummaryRow> m_rows;
    TSummarySortRanks m_ranks;
};

// The printed summary: the institution when set, a heading, the line below it (group, logical
// database, date, the psychologist when set), the table of the given rows in their order with
// the hand and interval columns under a two-row header, and a line explaining the short captions.
QString summaryDocumentHtml(const QVector<TSummaryRow>& rows, const QString& heading, const QString& subheading,
                            const TConclusionHead& head = {});
