/*
 * Describes the class glance once as a list of TGlanceTable, in a fixed order, for every output to
 * render. Each cell is a variant: empty (monostate), text, a whole count, or a TGlanceNumber that
 * keeps the unrounded value together with how it should be shown. whole, hundredths and percent
 * only choose that display format. glanceCellText turns a cell into text for the rich-text
 * documents, while the spreadsheet writer reads the same variants and writes raw numbers.
 */
#include "groupwork/ClassGlanceTables.h"

#include "results/ConclusionDocument.h"

#include <QLocale>

namespace {

// Shared by the counts table, the levels table and the table of those tests, so all three use the
// same wording.
const QString TooFewPairsTitle = QStringLiteral("Мало ответов для заключения");

TGlanceNumber whole(double value)
{
    // 0 decimals, shown as whole numbers.
    return {value, 0, false};
}

TGlanceNumber hundredths(double value)
{
    return {value, 2, false};
}

// A share from 0 to 1, shown as per cent with one decimal.
TGlanceNumber percent(double share)
{
    return {share, 1, true};
}

TGlanceTable countsTable(const TClassGlance& g)
{
    // Every value is an int cell, so each is written as a plain count.
    return {QStringLiteral("Тестируемые и тестирования"),
            {QStringLiteral("Показатель"), QStringLiteral("Число")},
            {
                {QStringLiteral("Тестируемых в списке"), g.Testers},
                {QStringLiteral("Протестированы"), g.Tested},
                {QStringLiteral("Не протестированы"), g.NotTested},
                {QStringLiteral("Тестирований в списке"), g.Tests},
                {QStringLiteral("Рассчитано"), g.Calculated},
                {TooFewPairsTitle, g.TooFewPairs},
                {QStringLiteral("Расчёт не выполнен"), g.Refused},
            },
            {}};
}

TGlanceTable measuresTable(const TClassGlance& g)
{
    TGlanceTable table{QStringLiteral("Показатели по рукам"),
                       {QStringLiteral("Показатель"), QStringLiteral("Правая рука: среднее"),
                        QStringLiteral("Правая рука: СО"), QStringLiteral("Правая рука: n"),
                        QStringLiteral("Левая рука: среднее"), QStringLiteral("Левая рука: СО"),
                        QStringLiteral("Левая рука: n")},
                       {},
                       QStringLiteral("Среднее и стандартное отклонение (СО) показателя по рассчитанным тестированиям; "
                                      "n — число тестирований, у которых показатель определён.")};
    for (const TGlanceMeasure& measure : glanceMeasures()) {
        // The pointer-to-member measure.Field picks the same measure from the right-hand and the
        // left-hand spread.
        const TMeasureSpread& right = g.Right.*measure.Field;
        const TMeasureSpread& left = g.Left.*measure.Field;
        // whole and hundredths have the same signature, so auto deduces a single function pointer
        // for either.
        const auto number = measure.Whole ? whole : hundredths;
        // Seven cells per row, matching the seven header captions. Count stays an int cell and is
        // never rounded.
        table.Rows.append({measure.Caption, number(right.Mean), number(right.SD), right.Count, number(left.Mean),
                           number(left.SD), left.Count});
    }
    return table;
}

TGlanceTable levelsTable(const TClassGlance& g)
{
    // The note states the base of the shares, g.Tests, so a reader can check them.
    TGlanceTable table{
        QStringLiteral("Устойчивость реакции"),
        {QStringLiteral("Ключ"), QStringLiteral("Уровень"), QStringLiteral("Тестирований"), QStringLiteral("Доля, %")},
        {},
        QStringLiteral("Доля — от числа тестирований в списке (%1).").arg(g.Tests)};
    // One row per level key from 1 to LevelCount. The key column holds an int; the extra rows
    // below leave it empty with {}.
    for (int key = 1; key <= LevelCount; ++key)
        table.Rows.append({key, conclusionLevelText(key), g.levelCount(key), percent(g.share(g.levelCount(key)))});
    table.Rows.append({{}, QStringLiteral("Не определена"), g.NoConclusion, percent(g.share(g.NoConclusion))});
    table.Rows.append({{}, TooFewPairsTitle, g.TooFewPairs, percent(g.share(g.TooFewPairs))});
    table.Rows.append({{}, QStringLiteral("Расчёт не выполнен"), g.Refused, percent(g.share(g.Refused))});
    // The total row uses the same share computation as the others, with g.Tests as its own count.
    table.Rows.append({{}, QStringLiteral("Всего"), g.Tests, percent(g.share(g.Tests))});
    return table;
}

TGlanceTable runCountsTable(const TClassGlance& g)
{
    TGlanceTable table{QStringLiteral("Пропуски и преждевременные нажатия"),
                       {QStringLiteral("Показатель"), QStringLiteral("Всего"), QStringLiteral("На одно тестирование"),
                        QStringLiteral("Тестирований с подсчётом")},
                       {},
                       QStringLiteral("Тестирования, записанные до того, как эти данные стали сохранять, не учтены.")};
    // Pointers into g, so the four rows share one loop below.
    const std::pair<QString, const TRunCountGlance*> rows[] = {
        {QStringLiteral("Пропуски (пр.)"), &g.MissesRight},
        {QStringLiteral("Пропуски (лев.)"), &g.MissesLeft},
        {QStringLiteral("Преждевременные нажатия (пр.)"), &g.PrematureRight},
        {QStringLiteral("Преждевременные нажатия (лев.)"), &g.PrematureLeft},
    };
    for (const auto& [caption, counts] : rows)
        table.Rows.append({caption, counts->Tests > 0 ? TGlanceCell(counts->Total) : TGlanceCell(),
                           hundredths(counts->perTest()), counts->Tests});
    return table;
}

// The row cells must match the header: one name cell, or name, date and reason when withTest is
// set.
TGlanceTable namesTable(const QString& title, const QVector<TGlanceName>& names, bool withTest)
{
    TGlanceTable table{title, {QStringLiteral("Ф.И.О.")}, {}, {}};
    if (withTest)
        table.Header << QStringLiteral("Дата тестирования") << QStringLiteral("Причина");
    for (const TGlanceName& name : names)
        table.Rows.append(withTest ? QVector<TGlanceCell>{name.Name, name.Date, name.Reason}
                                   : QVector<TGlanceCell>{name.Name});
    return table;
}

} // namespace

QVector<TGlanceTable> classGlanceTables(const TClassGlance& glance)
{
    // The four summary tables always come first, in this order. classGlanceHtml and the
    // spreadsheet sheet both follow this order.
    QVector<TGlanceTable> tables{countsTable(glance), measuresTable(glance), levelsTable(glance),
                                 runCountsTable(glance)};
    // Each list of names becomes a table only when it has entries, so an empty list adds no
    // heading.
    if (!glance.RefusedTests.isEmpty())
        tables.append(namesTable(QStringLiteral("Расчёт не выполнен"), glance.RefusedTests, true));
    if (!glance.TooFewPairsTests.isEmpty())
        tables.append(namesTable(TooFewPairsTitle, glance.TooFewPairsTests, true));
    if (!glance.UndeterminedTests.isEmpty())
        tables.append(namesTable(QStringLiteral("Уровень не определён"), glance.UndeterminedTests, true));
    if (!glance.NotTestedNames.isEmpty())
        tables.append(namesTable(QStringLiteral("Не протестированы"), glance.NotTestedNames, false));
    return tables;
}

QString levelsTableTitle()
{
    // This must equal the title set in levelsTable: classGlanceHtml finds the table by this string
    // to place the charts after it.
    return QStringLiteral("Устойчивость реакции");
}

QString glanceCellText(const TGlanceCell& cell)
{
    // A monostate cell falls through all branches and gives empty text.
    if (const auto* text = std::get_if<QString>(&cell))
        return *text;
    if (const auto* count = std::get_if<int>(&cell))
        return QString::number(*count);
    if (const auto* number = std::get_if<TGlanceNumber>(&cell)) {
        // No value is checked before any format, so a missing percent or hundredths value shows as
        // NoValueText.
        if (!HasValue(number->Value))
            return NoValueText;
        if (number->Percent)
            return QString::number(number->Value * 100, 'f', 1).replace(u'.', QLocale().decimalPoint());
        return number->Decimals == 0 ? ConclusionDocument::FormatWhole(number->Value)
                                     : ConclusionDocument::FormatHundredths(number->Value);
    }
    return {};
}
