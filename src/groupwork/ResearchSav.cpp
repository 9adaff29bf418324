/*
 * Builds the SPSS table of the research export. A fixed table keyed by column name gives each
 * variable its Russian label, measurement level and display width, with the right- and left-hand
 * columns generated by one helper per hand. researchSavTable walks researchColumns() in order,
 * inserts reason_code just before reason, and returns a table whose Row callback builds the values
 * of one test row on demand by index. The callback holds rows, texts and the column list by
 * reference, so all three must stay alive while the table is written. Sex is written as numeric
 * codes only when every test's sex is empty or one of the two known signs; otherwise it stays
 * text.
 */
#include "groupwork/ResearchSav.h"

#include "data/Records.h"

#include <QHash>

namespace {

// The SPSS presentation of one column: its variable label, measurement level, and the width and
// decimals of its F display format.
struct Description {
    QString Label;
    SavMeasure Measure = SavMeasure::Scale;
    int Width = 8;
    int Decimals = 0;
};

// One name shared by the description table and researchSavTable, so that the inserted code
// variable finds its label and measure.
const QString ReasonCodeName = QStringLiteral("reason_code");

// Adds the descriptions of one hand's columns, named prefix plus a suffix and labelled with the
// hand text in front. Each bin label spans 20 ms ending at the bin's upper edge: an edge of 219
// would give "от 200 до 219 мс".
void addHand(QHash<QString, Description>& d, const QString& prefix, const QString& hand)
{
    const auto put = [&](const char* suffix, const QString& label, int width, int decimals) {
        d.insert(prefix + QString::fromLatin1(suffix), {hand + label, SavMeasure::Scale, width, decimals});
    };
    put("_N", QStringLiteral("число реакций"), 4, 0);
    put("_mean", QStringLiteral("среднее время реакции, мс"), 8, 2);
    put("_sd", QStringLiteral("стандартное отклонение, мс"), 8, 2);
    put("_mo", QStringLiteral("Мо (мода распределения), с"), 6, 3);
    put("_pmax", QStringLiteral("Pmax (доля реакций в наиболее заполненном интервале)"), 6, 3);
    put("_dT", QStringLiteral("dT (ширина центральной части распределения), с"), 6, 3);
    put("_T", QStringLiteral("T (середина центральной части распределения), с"), 6, 3);
    put("_FUS", QStringLiteral("ФУС (функциональный уровень системы)"), 8, 3);
    put("_UR", QStringLiteral("УР (устойчивость реакции)"), 8, 3);
    put("_UFV", QStringLiteral("УФВ (уровень функциональных возможностей)"), 8, 3);
    for (int bin = 0; bin < DistribBins; ++bin) {
        const int upper = BinUpperEdge(bin);
        d.insert(prefix + QStringLiteral("_bin") + QString::number(upper),
                 {hand + QStringLiteral("реакций от %1 до %2 мс").arg(upper - 19).arg(upper), SavMeasure::Scale, 4, 0});
    }
    d.insert(prefix + QStringLiteral("_misses"), {hand + QStringLiteral("пропуски"), SavMeasure::Scale, 4, 0});
    d.insert(prefix + QStringLiteral("_premature"),
             {hand + QStringLiteral("преждевременные нажатия"), SavMeasure::Scale, 4, 0});
    // Nominal because the cell holds the reaction times joined into one text.
    d.insert(prefix + QStringLiteral("_hand"),
             {hand + QStringLiteral("времена реакций, мс (через /)"), SavMeasure::Nominal, 8, 0});
}

// Built once, on the first call, as a function-local static; later calls return the same table.
const QHash<QString, Description>& descriptions()
{
    static const QHash<QString, Description> d = [] {
        QHash<QString, Description> d = {
            {QStringLiteral("user_id"), {QStringLiteral("Номер тестируемого"), SavMeasure::Nominal, 8, 0}},
            {QStringLiteral("test_id"), {QStringLiteral("Номер тестирования"), SavMeasure::Nominal, 8, 0}},
            {QStringLiteral("fio"), {QStringLiteral("Ф.И.О."), SavMeasure::Nominal, 8, 0}},
            {QStringLiteral("group"), {QStringLiteral("Группа"), SavMeasure::Nominal, 8, 0}},
            {QStringLiteral("sex"), {QStringLiteral("Пол"), SavMeasure::Nominal, 1, 0}},
            {QStringLiteral("age"), {QStringLiteral("Возраст, лет"), SavMeasure::Scale, 3, 0}},
            {QStringLiteral("test_datetime"), {QStringLiteral("Дата и время тестирования"), SavMeasure::Scale, 20, 0}},
            {QStringLiteral("note"), {QStringLiteral("Примечание"), SavMeasure::Nominal, 8, 0}},
            {QStringLiteral("mean_UR"), {QStringLiteral("УР, среднее правой и левой руки"), SavMeasure::Scale, 8, 3}},
            {QStringLiteral("conclusion_key"), {QStringLiteral("Устойчивость реакции"), SavMeasure::Ordinal, 1, 0}},
            {QStringLiteral("conclusion_text"), {QStringLiteral("Текст заключения"), SavMeasure::Nominal, 8, 0}},
            {ReasonCodeName, {QStringLiteral("Почему нет значений или заключения"), SavMeasure::Nominal, 1, 0}},
            {QStringLiteral("reason"),
             {QStringLiteral("Почему нет значений или заключения (текст)"), SavMeasure::Nominal, 8, 0}},
            {QStringLiteral("stimuli_shown"), {QStringLiteral("Показано стимулов"), SavMeasure::Scale, 4, 0}},
            {QStringLiteral("interval_from_s"),
             {QStringLiteral("Интервал между стимулами: от, с"), SavMeasure::Scale, 3, 0}},
            {QStringLiteral("interval_to_s"),
             {QStringLiteral("Интервал между стимулами: до, с"), SavMeasure::Scale, 3, 0}},
            {QStringLiteral("display_ms"), {QStringLiteral("Время показа стимула, мс"), SavMeasure::Scale, 5, 0}},
        };
        addHand(d, QStringLiteral("right"), QStringLiteral("Правая рука: "));
        addHand(d, QStringLiteral("left"), QStringLiteral("Левая рука: "));
        return d;
    }();
    return d;
}

// A column this table does not describe (added later) keeps its name as its label.
SavVariable variableOf(const QString& name)
{
    // A name missing from the table gets a scale variable in F12.3 with no value labels.
    const auto found = descriptions().constFind(name);
    if (found == descriptions().constEnd())
        return {name, name, SavMeasure::Scale, 12, 3, {}};
    return {name, found->Label, found->Measure, found->Width, found->Decimals, {}};
}

// Code 1 is checked before code 2, so a test that was not calculated gets 1 even when its
// conclusion key is also 0. A calculated test with a conclusion, and a row without a test, get no
// value (missing).
TResearchValue reasonCode(const TSummaryRow& row)
{
    if (!row.Test)
        return {};
    if (!row.Calculated)
        return static_cast<qint64>(SavNotCalculated);
    if (row.ConclusionKey == 0)
        return static_cast<qint64>(SavNoConclusion);
    return {};
}

} // namespace

SavTable researchSavTable(const QVector<TSummaryRow>& rows, const TConclusionTexts& texts)
{
    const QVector<TResearchColumn>& columns = researchColumns();
    // Indices into rows, so Row(index) maps the table's row numbers onto tests only.
    QVector<int> tests; // the rows with a test, as the other formats write them
    bool sexCoded = true;
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows[r].Test)
            continue;
        tests.append(r);
        const QString& sex = rows[r].User.Sex;
        // One test with an unknown sign turns off the coding for the whole column, keeping the sex
        // column the same kind for every case.
        if (!sex.isEmpty() && sex != SexMale && sex != SexFemale)
            sexCoded = false; // a sign the codes do not know: kept as the text it is
    }

    SavTable table;
    // Kept parallel to table.Variables: entry i says where variable i takes its value.
    QVector<int> sources; // the research column of each variable; -1 for reason_code
    for (int c = 0; c < columns.size(); ++c) {
        const QString& name = columns[c].Name;
        // reason_code is appended first, so it lands immediately before reason in the variable
        // order.
        if (name == u"reason") {
            SavVariable code = variableOf(ReasonCodeName);
            code.ValueLabels = {{SavNotCalculated, QStringLiteral("Расчёт не выполнен")},
                                {SavNoConclusion, QStringLiteral("Устойчивость реакции не определена")}};
            table.Variables.append(code);
            sources.append(-1);
        }
        SavVariable variable = variableOf(name);
        if (name == u"sex" && sexCoded)
            variable.ValueLabels = {{SavMale, QStringLiteral("мужской")}, {SavFemale, QStringLiteral("женский")}};
        // conclusion_key gets value labels for keys 1 to 5, taken from conclusionLevelText.
        if (name == u"conclusion_key")
            for (int key = 1; key <= 5; ++key)
                variable.ValueLabels.append({key, conclusionLevelText(key)});
        table.Variables.append(variable);
        sources.append(c);
    }
    // Compared against each source index inside Row, to pick the column whose values are replaced
    // by codes.
    const int sexColumn = researchColumnNames().indexOf(QStringLiteral("sex"));

    table.RowCount = tests.size();
    // tests and sources are copied into the callback, while rows, texts and columns are captured
    // by reference. Each call returns one value per variable, in variable order.
    table.Row = [&rows, &texts, &columns, tests, sources, sexColumn, sexCoded](qint64 index) {
        const TSummaryRow& row = rows[tests[index]];
        QVector<TResearchValue> values;
        values.reserve(sources.size());
        for (const int source : sources) {
            if (source < 0) {
                values.append(reasonCode(row));
            } else if (source == sexColumn && sexCoded) {
                values.append(row.User.Sex == SexMale         ? TResearchValue(static_cast<qint64>(SavMale))
                                  : row.User.Sex == SexFemale ? TResearchValue(static_cast<qint64>(SavFemale))
                                                              : TResearchValue());
            } else {
                values.append(columns[source].Value(row, texts));
            }
        }
        return values;
    };
    return table;
}
