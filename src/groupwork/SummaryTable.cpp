/*
 * Defines the group summary's columns once (caption, print group and caption, print width,
 * alignment, text getter and sort-value getter) and drives both the on-screen table model and the
 * printed HTML from them. summaryColumns builds the list on first use, and summarySortRanks
 * precomputes collation ranks for text columns, which setRows hands to the model so that SortRole
 * returns ranks instead of raw values. summaryDocumentHtml lays out the same columns as a two-row
 * header in which each print group spans its columns, then a row per summary row and the legend. A
 * row without values or with conclusion key 0 is drawn dark red: the whole row on screen, only the
 * result cell in print.
 */
#include "groupwork/SummaryTable.h"

#include "results/ConclusionDocument.h"
#include "platform/RussianCollation.h"
#include "results/ResultLabels.h"

#include <QCollator>
#include <QColor>
#include <algorithm>
#include <optional>

namespace {

using Row = TSummaryRow;

// The hand captions are print groups; ResultCaption is also how summaryResultColumn finds the
// result column.
const QString RightHand = QStringLiteral("Правая рука");
const QString LeftHand = QStringLiteral("Левая рука");
const QString ResultCaption = QStringLiteral("Устойчивость реакции");
const QString Interval = QStringLiteral("Интервал");
// The short printed captions, written out under the printed table.
const QString SummaryLegend = QStringLiteral(
    "Ср. — среднее время реакции, мс; СО — стандартное отклонение, мс; Мо — мода, с; ФУС — функциональный "
    "уровень системы; УР — устойчивость реакции; УФВ — уровень функциональных возможностей; "
    "Стим. — показано стимулов; "
    "Проп. — пропущено стимулов; Преж. — преждевременных нажатий; Интервал — между стимулами, с; "
    "Показ — наибольшее время показа стимула, мс. Пустые ячейки «Стим.», «Проп.», «Преж.», "
    "«Интервал» и «Показ»: тестирование записано до того, как эти данные стали сохранять.");
// The same dark red as the #800000 used for the result cell in print.
const QColor NoValuesColor(0x80, 0, 0);

// A value failing HasValue becomes a null QVariant, which the model reports as no sort value.
QVariant numberOrNull(double value)
{
    return HasValue(value) ? QVariant(value) : QVariant();
}

// A measure of a calculated test; empty text for a row without values.
TSummaryColumn measure(const QString& caption, const QString& group, const QString& printCaption,
                       std::function<double(const Row&)> value, bool whole)
{
    // Print width 0 keeps the column unbroken in print; right alignment suits numbers.
    return {caption,
            group,
            printCaption,
            0,
            Qt::AlignRight | Qt::AlignVCenter,
            [value, whole](const Row& row) {
                // A row without values gives empty text and a null sort value, never 0.
                if (!row.hasValues())
                    return QString();
                const double v = value(row);
                // Whole numbers for mean and SD, hundredths for the other measures, as addHand
                // chooses.
                return whole ? ConclusionDocument::FormatWhole(v) : ConclusionDocument::FormatHundredths(v);
            },
            [value](const Row& row) { return row.hasValues() ? numberOrNull(value(row)) : QVariant(); }};
}

// A count or setting the run stored with the test, a whole number. Empty for a test stored
// before these were kept (no data is not 0). A refused test shows its counts too: a run whose
// squares went unanswered is where the misses tell most.
TSummaryColumn runValue(const QString& caption, const QString& group, const QString& printCaption,
                        int32_t TTestData::*field)
{
    // No test or the NoData sentinel both give no value, so the cell is empty and sorts as empty.
    const auto value = [field](const Row& row) -> std::optional<int> {
        if (!row.Test || (*row.Test).*field == NoData)
            return std::nullopt;
        return (*row.Test).*field;
    };
    return {caption,
            group,
            printCaption,
            0,
            Qt::AlignRight | Qt::AlignVCenter,
            [value](const Row& row) {
                const std::optional<int> v = value(row);
                return v ? QString::number(*v) : QString();
            },
            [value](const Row& row) {
                const std::optional<int> v = value(row);
                return v ? QVariant(*v) : QVariant();
            }};
}

void addHand(QVector<TSummaryColumn>& columns, const QString& group, const QString& mark, THandValues Row::*hand,
             int32_t TTestData::*misses, int32_t TTestData::*premature)
{
    // Builds a getter for one member of one hand, e.g. field(&THandValues::Mean) with Row::Right
    // reads row.Right.Mean.
    const auto field = [hand](double THandValues::*f) { return [hand, f](const Row& row) { return (row.*hand).*f; }; };
    // Two lines, so that the column is as narrow as its numbers.
    const auto caption = [&mark](const char* name) {
        // For example caption("СО") with mark "пр." gives "СО\n(пр.)".
        return QString::fromUtf8(name) + QStringLiteral("\n(") + mark + u')';
    };
    // Each hand adds eight columns in this order, all in the hand's group so the printed header
    // spans them with one cell.
    columns.append(measure(caption("Среднее"), group, QStringLiteral("Ср."), field(&THandValues::Mean), true));
    columns.append(measure(caption("СО"), group, QStringLiteral("СО"), field(&THandValues::SD), true));
    // Named as the conclusion names them (the research export keeps its ASCII column names).
    columns.append(measure(caption("Мо"), group, QStringLiteral("Мо"), field(&THandValues::Mo), false));
    columns.append(measure(caption("ФУС"), group, QStringLiteral("ФУС"), field(&THandValues::FUS), false));
    columns.append(measure(caption("УР"), group, QStringLiteral("УР"), field(&THandValues::UR), false));
    columns.append(measure(caption("УФВ"), group, QStringLiteral("УФВ"), field(&THandValues::UFV), false));
    columns.append(runValue(caption("Пропуски"), group, QStringLiteral("Проп."), misses));
    columns.append(runValue(caption("Преждевр."), group, QStringLiteral("Преж."), premature));
}

QVector<TSummaryColumn> makeColumns()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    // Name, group and test date get fixed print widths (110, 45, 72) and wrap; sex, age and N have
    // width 0 and stay unbroken.
    QVector<TSummaryColumn> columns = {
        {QStringLiteral("Ф.И.О."),
         {},
         QStringLiteral("Ф.И.О."),
         110,
         left,
         [](const Row& r) { return r.User.Name; },
         [](const Row& r) { return QVariant(r.User.Name); }},
        {QStringLiteral("Группа"),
         {},
         QStringLiteral("Группа"),
         45,
         left,
         [](const Row& r) { return r.User.Group_Name; },
         [](const Row& r) { return r.User.Group_Name.isEmpty() ? QVariant() : QVariant(r.User.Group_Name); }},
        {QStringLiteral("Пол"),
         {},
         QStringLiteral("Пол"),
         0,
         centre,
         [](const Row& r) { return r.User.Sex; },
         [](const Row& r) { return r.User.Sex.isEmpty() ? QVariant() : QVariant(r.User.Sex); }},
        {QStringLiteral("Возраст"),
         {},
         QStringLiteral("Возр."),
         0,
         centre,
         [](const Row& r) { return r.User.Age == NoAge ? QString() : QString::number(r.User.Age); },
         [](const Row& r) { return r.User.Age == NoAge ? QVariant() : QVariant(r.User.Age); }},
        {QStringLiteral("Дата тестирования"),
         {},
         QStringLiteral("Дата тестирования"),
         72,
         centre,
         [](const Row& r) { return r.Test ? testDateTimeLabel(r.Test->DateTest) : QString(); },
         [](const Row& r) { return r.Test ? QVariant(r.Test->DateTest) : QVariant(); }},
        {QStringLiteral("N"),
         {},
         QStringLiteral("N"),
         0,
         centre,
         [](const Row& r) { return r.hasValues() ? QString::number(r.Right.N) : QString(); },
         [](const Row& r) { return r.hasValues() ? QVariant(r.Right.N) : QVariant(); }},
    };
    // N answered of so many shown.
    columns.append(
        runValue(QStringLiteral("Показано\nстимулов"), {}, QStringLiteral("Стим."), &TTestData::StimuliShown));
    // Right-hand columns come before left-hand ones.
    addHand(columns, RightHand, QStringLiteral("пр."), &Row::Right, &TTestData::Misses_RightHand,
            &TTestData::Anticipations_RightHand);
    addHand(columns, LeftHand, QStringLiteral("лев."), &Row::Left, &TTestData::Misses_LeftHand,
            &TTestData::Anticipations_LeftHand);
    columns.append(measure(
        QStringLiteral("УР\nср."), {}, QStringLiteral("УР ср."), [](const Row& r) { return r.MeanUR; }, false));
    // Sorts by ConclusionKey when it is nonzero; otherwise 100 for a row with a test and 101 for
    // one without, after any level key below 100.
    columns.append({ResultCaption,
                    {},
                    ResultCaption,
                    120,
                    left,
                    [](const Row& r) { return summaryResultText(r); },
                    [](const Row& r) {
                        // Levels in their order, then the rows without a level.
                        return r.ConclusionKey ? QVariant(r.ConclusionKey) : QVariant(100 + (r.Test ? 0 : 1));
                    }});
    // The settings the test ran with, least read: last.
    columns.append(
        runValue(QStringLiteral("Интервал\nот, с"), Interval, QStringLiteral("от, с"), &TTestData::BeginInterval));
    columns.append(
        runValue(QStringLiteral("Интервал\nдо, с"), Interval, QStringLiteral("до, с"), &TTestData::EndInterval));
    columns.append(runValue(QStringLiteral("Показ,\nмс"), {}, QStringLiteral("Показ, мс"), &TTestData::TimeStimMs));
    return columns;
}

} // namespace

const QVector<TSummaryColumn>& summaryColumns()
{
    // Built once on first call; the model, the ranks and the HTML all index into this same list.
    static const QVector<TSummaryColumn> columns = makeColumns();
    return columns;
}

int summaryResultColumn()
{
    // Found by caption once and cached; if no column has ResultCaption, the last column is used.
    static const int column = [] {
        const QVector<TSummaryColumn>& columns = summaryColumns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].Caption == ResultCaption)
                return c;
        return static_cast<int>(columns.size()) - 1;
    }();
    return column;
}

TGroupSummaryModel::TGroupSummaryModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Ranks only columns where at least one sort value is a string; other columns keep an empty vector
// and the model falls back to their raw sort values.
TSummarySortRanks summarySortRanks(const QVector<TSummaryRow>& rows)
{
    const QVector<TSummaryColumn>& columns = summaryColumns();
    TSummarySortRanks ranks(columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        QVector<int> order;
        QVector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        bool text = false;
        for (int r = 0; r < rows.size(); ++r) {
            const QVariant value = columns[c].SortValue(rows[r]);
            text = text || value.typeId() == QMetaType::QString;
            // A non-null value that is not a string sorts as an empty text; a null value gets no
            // place in the order and keeps rank -1.
            keys.append(nameSortKey(value.typeId() == QMetaType::QString ? value.toString() : QString()));
            if (!value.isNull())
                order.append(r);
        }
        if (!text)
            continue;
        // Stable, so rows with equal keys stay in row order.
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
        QVector<int>& rank = ranks[c];
        rank.fill(-1, rows.size());
        for (int i = 0; i < order.size(); ++i)
            // Equal texts share a rank, so that a stable sort keeps their order.
            rank[order[i]] = i > 0 && keys[order[i]].compare(keys[order[i - 1]]) == 0 ? rank[order[i - 1]] : i;
    }
    return ranks;
}

// The ranks should be computed from the same rows; data uses a column's ranks only when their
// count equals the row count.
void TGroupSummaryModel::setRows(QVector<TSummaryRow> rows, TSummarySortRanks ranks)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_ranks = std::move(ranks);
    endResetModel();
}

int TGroupSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TGroupSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(summaryColumns().size());
}

QVariant TGroupSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= summaryColumns().size())
        return {};
    const TSummaryRow& row = m_rows.at(index.row());
    const TSummaryColumn& column = summaryColumns().at(index.column());
    switch (role) {
    case Qt::DisplayRole: return column.Text(row);
    case SortRole:
        // A rank of -1 gives a null sort value; without usable ranks the column's own sort value
        // is returned.
        if (index.column() < m_ranks.size() && m_ranks[index.column()].size() == m_rows.size()) {
            const int rank = m_ranks[index.column()][index.row()];
            return rank < 0 ? QVariant() : QVariant(rank);
        }
        return column.SortValue(row);
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment);
    case Qt::ToolTipRole:
        // Only the result column and column 0, the name, have a tooltip, repeating the cell text.
        if (index.column() == summaryResultColumn() || index.column() == 0)
            return column.Text(row);
        return {};
    case Qt::ForegroundRole:
        // The whole row is dark red when it has no values or no conclusion level.
        if (!row.hasValues() || row.ConclusionKey == 0)
            return NoValuesColor;
        return {};
    default: return {};
    }
}

QVariant TGroupSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= summaryColumns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return summaryColumns().at(section).Caption;
    return {};
}

QString summaryDocumentHtml(const QVector<TSummaryRow>& rows, const QString& heading, const QString& subheading,
                            const TConclusionHead& head)
{
    const QVector<TSummaryColumn>& columns = summaryColumns();
    QString html = QStringLiteral("<html><head><title>%1</title><style type=\"text/css\">"
                                  "body { font-family: Arial; font-size: 8pt }"
                                  "h2 { color: #000080; font-size: 12pt }"
                                  "th { background-color: #e6e6f0; font-weight: bold }"
                                  "</style></head><body>")
                       .arg(heading.toHtmlEscaped());
    // The head says who made the summary, as the conclusion's head does.
    if (!head.Institution.trimmed().isEmpty())
        html += QStringLiteral("<p align=\"center\"><b>%1</b></p>").arg(head.Institution.trimmed().toHtmlEscaped());
    html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(heading.toHtmlEscaped());
    QString below = subheading;
    // The psychologist follows the subheading after a space, as "Психолог: " and the name, with a
    // period added unless the name ends with one.
    if (const QString name = head.Psychologist.trimmed(); !name.isEmpty())
        below += (below.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("Психолог: ") + name
            + (name.endsWith(u'.') ? QString() : QStringLiteral("."));
    // The assembled line is escaped as a whole, subheading included.
    if (!below.isEmpty())
        html += QStringLiteral("<p align=\"center\">%1</p>").arg(below.toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\">");

    // Text columns get a fixed width and wrap; the others are never broken (the rich-text table
    // layout would otherwise squeeze them and split numbers).
    const auto width = [](const TSummaryColumn& column) {
        // A fixed width lets text wrap; otherwise nowrap keeps numbers from being split.
        return column.PrintWidth > 0 ? QStringLiteral(" width=\"%1\"").arg(column.PrintWidth)
                                     : QStringLiteral(" style=\"white-space: nowrap\"");
    };
    // Header: columns outside a group span both rows; each group's columns share one cell
    // above. Both rows are the table's header, repeated on every page it runs onto.
    QString upper = QStringLiteral("<tr>");
    QString lower = QStringLiteral("<tr>");
    // The loop advances c itself: by one for an ungrouped column, by the group's span otherwise.
    for (int c = 0; c < columns.size();) {
        const QString& group = columns[c].PrintGroup;
        if (group.isEmpty()) {
            upper += QStringLiteral("<th rowspan=\"2\"%1>%2</th>")
                         .arg(width(columns[c]), columns[c].PrintCaption.toHtmlEscaped());
            ++c;
            continue;
        }
        int span = 0;
        // Only consecutive columns with the same group share an upper cell; a group appearing
        // again later would get a second cell.
        for (; c + span < columns.size() && columns[c + span].PrintGroup == group; ++span)
            lower += QStringLiteral("<th%1>%2</th>")
                         .arg(width(columns[c + span]), columns[c + span].PrintCaption.toHtmlEscaped());
        upper += QStringLiteral("<th colspan=\"%1\">%2</th>").arg(span).arg(group.toHtmlEscaped());
        c += span;
    }
    // Both header rows sit in thead, so they repeat on every printed page.
    html += QStringLiteral("<thead>") + upper + QStringLiteral("</tr>") + lower + QStringLiteral("</tr></thead>");

    for (const TSummaryRow& row : rows) {
        html += QStringLiteral("<tr>");
        // The same test as the model's ForegroundRole, but only the result cell is coloured here.
        const bool noValues = !row.hasValues() || row.ConclusionKey == 0;
        for (int c = 0; c < columns.size(); ++c) {
            const TSummaryColumn& column = columns[c];
            // Only horizontal alignment is carried into the HTML; the vertical part is ignored.
            const char* align = column.Alignment & Qt::AlignRight ? "right"
                : column.Alignment & Qt::AlignHCenter             ? "center"
                                                                  : "left";
            const bool mark = noValues && c == summaryResultColumn();
            const QString style = mark  ? QStringLiteral(" style=\"color: #800000\"")
                : column.PrintWidth > 0 ? QString()
                                        : QStringLiteral(" style=\"white-space: nowrap\"");
            // Text is escaped first, then its line breaks become <br>.
            html += QStringLiteral("<td align=\"%1\"%2>%3</td>")
                        .arg(QLatin1String(align), style,
                             column.Text(row).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // The legend explains the short print captions and the empty run-data cells.
    html += QStringLiteral("<p>%1</p></body></html>").arg(SummaryLegend.toHtmlEscaped());
    return html;
}
