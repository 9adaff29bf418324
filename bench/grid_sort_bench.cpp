// Sorting the testers grid by name: the grid's own sort (collation keys made once per row) beside,
// in the same run, the two ways it could be done without them: the comparison of character codes
// the grid once used (fast, but Ё before А and small letters after every capital), and the Russian
// collator asked at every comparison (right order, slow). Rows held in memory, no database, no
// window: the figure is the sort alone, as a header click on "Ф.И.О." pays it.
//
//   build/bench/bench_grid_sort_bench [testers]     (100,000 when not given)
#include "RunTimes.h"
#include "data/Dataset.h"
#include "grid/ColumnSets.h"
#include "grid/GridNodes.h"
#include "grid/gui/DBGridModel.h"
#include "platform/RussianCollation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

void report(const char* what, const std::vector<double>& times)
{
    std::printf("%-58s median %8.1f ms   min %8.1f ms   max %8.1f ms   (%zu runs)\n", what, median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                times.size());
}

// Full names of a district's pupils, in the order they were entered: many share a surname, some
// are typed in small letters, some with Ё.
QVector<QVector<QVariant>> testers(int count)
{
    static const char* const surnames[] = {
        "Иванов",   "Петров",  "Сидоров", "Ёлкин",    "Елисеев",  "Андреев",  "Ёжиков",    "Яковлев",   "Смирнов",
        "Кузнецов", "Попов",   "Соколов", "Лебедев",  "Козлов",   "Новиков",  "Морозов",   "Волков",    "Алексеев",
        "Лебедев",  "Семёнов", "Егоров",  "Павлов",   "Степанов", "Николаев", "Орлов",     "Андреев",   "Макаров",
        "Никитин",  "Захаров", "Зайцев",  "Соловьёв", "Борисов",  "Королёв",  "Герасимов", "Пономарёв", "Фёдоров"};
    static const char* const names[] = {"Александр", "Алёна", "Анна",  "Артём",  "Дарья", "Дмитрий", "Егор",
                                        "Ева",       "Иван",  "Ирина", "Кирилл", "Мария", "Максим",  "Пётр",
                                        "Полина",    "Семён", "Софья", "Фёдор",  "Юлия",  "Ярослав"};
    static const char* const patronymics[] = {"Александрович", "Андреевна", "Сергеевич", "Игоревна",
                                              "Петрович",      "Олеговна",  "Фёдорович", "Ивановна"};
    std::mt19937 random(20261218);
    QVector<QVector<QVariant>> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        QString name = QStringLiteral("%1 %2 %3")
                           .arg(QString::fromUtf8(surnames[random() % std::size(surnames)]),
                                QString::fromUtf8(names[random() % std::size(names)]),
                                QString::fromUtf8(patronymics[random() % std::size(patronymics)]));
        if (random() % 20 == 0)
            name = name.toLower();
        rows.append({i, 1, name, i % 2 ? QStringLiteral("Ж") : QStringLiteral("М"), 7 + i % 60, 1,
                     QStringLiteral("%1А").arg(1 + i % 11), qlonglong(i % 7), QVariant()});
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    TDataset dataset;
    dataset.open({"USER_ID", "DB_ID", "FIO", "SEX", "AGE", "GROUP_ID", "GROUP_NAME", "TEST_COUNT", "LAST_TEST"},
                 testers(count));
    TVTDBColumns columns;
    addColumnSet(columns, Users_Columns_Def);
    TDBGridModel model;
    model.setColumns(columns);
    model.fill(dataset, QVariant(), Users_PK_Def, -1, Qt::AscendingOrder);
    std::printf("sorting %d testers by name (grid column 1), each figure the median of its runs\n\n", count);

    // The rows' name values, as a sort sees them.
    std::vector<QVariant> values;
    values.reserve(count);
    for (int row = 0; row < model.rowCount(); ++row)
        values.push_back(model.record(row).Values.at(0));
    std::vector<int> order(values.size());
    const auto sortBy = [&](auto less) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), less);
    };
    report("before: character codes (QVariant::toString, QString::compare)", timeRuns(5, [&](int) {
               sortBy([&](int a, int b) {
                   return QString::compare(values[a].toString(), values[b].toString(), Qt::CaseSensitive) < 0;
               });
           }));
    report("Russian collator at every comparison (compareNames)", timeRuns(3, [&](int) {
               sortBy([&](int a, int b) { return compareNames(values[a].toString(), values[b].toString()) < 0; });
           }));
    report("after: the grid's sort (collation keys once per row)",
           timeRuns(6, [&](int run) { model.sortRows(1, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder); }));
    report("  of which the keys alone", timeRuns(5, [&](int) {
               for (const QVariant& value : values)
                   (void)nameSortKey(value.toString());
           }));
    report("the grid's sort by group (text, numbers by value)",
           timeRuns(4, [&](int run) { model.sortRows(4, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder); }));
    report("the grid's sort by age (integers)",
           timeRuns(4, [&](int run) { model.sortRows(3, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder); }));
    return 0;
}
