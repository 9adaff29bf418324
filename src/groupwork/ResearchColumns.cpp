/*
 * Builds the one ordered table of research-export columns; each column has a name, a Russian
 * caption and a function from a summary row and the conclusion texts to a cell. makeColumns lays
 * out the tester and test fields first, then both hands' measures and histogram bins through
 * addHand. After those come the conclusion, the reason, the stored run counts and the raw reaction
 * strings. Every caption is derived from its name by captionOf. researchColumns builds the table
 * once in a static, and the name and caption lists read from it. plainTextOfHtml turns stored HTML
 * conclusion texts into plain lines for TConclusionTexts.
 */
#include "groupwork/ResearchColumns.h"

#include "data/TestNote.h"
#include "results/ReferenceData.h"

#include <QRegularExpression>

namespace {

using Row = TSummaryRow;
using Texts = TConclusionTexts;

// Widened to qint64 so the variant holds the whole-number alternative, not double.
TResearchValue integer(int value)
{
    return static_cast<qint64>(value);
}

TResearchValue text(const QString& value)
{
    // An empty string becomes the empty cell (monostate), so an empty name and a missing one
    // export alike.
    return value.isEmpty() ? TResearchValue() : TResearchValue(value);
}

// A value of a calculated test; empty for a row without values.
template <typename F>
auto calculated(F value)
{
    // Every calculated column gives an empty cell when the row has no test or the scorer refused
    // it; the conclusion texts are not used.
    return [value](const Row& row, const Texts&) -> TResearchValue {
        if (!row.hasValues())
            return {};
        return value(row);
    };
}

// A count or setting the run stored with the test; empty for a test stored before these were
// kept (no data, not 0), and shown for a refused test too.
TResearchColumn runValue(const QString& name, int32_t TTestData::*field)
{
    // field points to a TTestData member, so one helper serves every run count. The check uses
    // Test, not hasValues, so a refused test still shows these values. NoData or a missing test
    // gives an empty cell.
    return {name, [field](const Row& r, const Texts&) {
                return r.Test && (*r.Test).*field != NoData ? integer((*r.Test).*field) : TResearchValue();
            }};
}

void addHand(QVector<TResearchColumn>& columns, const QString& prefix, THandValues Row::*hand)
{
    // Makes a calculated column for one double member of the chosen hand. The double goes into the
    // cell as is, with no NoValue check here.
    const auto real = [hand](double THandValues::*field) {
        return calculated([hand, field](const Row& row) { return TResearchValue((row.*hand).*field); });
    };
    columns.append(
        {prefix + QStringLiteral("_N"), calculated([hand](const Row& row) { return integer((row.*hand).N); })});
    columns.append({prefix + QStringLiteral("_mean"), real(&THandValues::Mean)});
    columns.append({prefix + QStringLiteral("_sd"), real(&THandValues::SD)});
    columns.append({prefix + QStringLiteral("_mo"), real(&THandValues::Mo)});
    columns.append({prefix + QStringLiteral("_pmax"), real(&THandValues::Pmax)});
    columns.append({prefix + QStringLiteral("_dT"), real(&THandValues::DeltaT)});
    columns.append({prefix + QStringLiteral("_T"), real(&THandValues::T)});
    columns.append({prefix + QStringLiteral("_FUS"), real(&THandValues::FUS)});
    columns.append({prefix + QStringLiteral("_UR"), real(&THandValues::UR)});
    columns.append({prefix + QStringLiteral("_UFV"), real(&THandValues::UFV)});
    // One column per histogram bin, named by its upper edge from BinUpperEdge. captionOf reads
    // that edge back out of the name to build the range caption.
    for (int bin = 0; bin < DistribBins; ++bin)
        columns.append({prefix + QStringLiteral("_bin") + QString::number(BinUpperEdge(bin)),
                        calculated([hand, bin](const Row& row) { return integer((row.*hand).Bins[bin]); })});
}

// The Russian header of a column, with the words and marks the summary uses.
QString captionOf(const QString& name)
{
    // Captions for names that are not hand measures. They are looked up first, so right_hand and
    // left_hand get their own captions instead of being split into a hand prefix and the measure
    // "hand".
    static const QHash<QString, QString> plain = {
        {QStringLiteral("user_id"), QStringLiteral("Код тестируемого")},
        {QStringLiteral("test_id"), QStringLiteral("Код тестирования")},
        {QStringLiteral("fio"), QStringLiteral("Ф.И.О.")},
        {QStringLiteral("group"), QStringLiteral("Группа")},
        {QStringLiteral("sex"), QStringLiteral("Пол")},
        {QStringLiteral("age"), QStringLiteral("Возраст")},
        {QStringLiteral("test_datetime"), QStringLiteral("Дата тестирования")},
        {QStringLiteral("note"), QStringLiteral("Примечание")},
        {QStringLiteral("mean_UR"), QStringLiteral("УР ср.")},
        {QStringLiteral("conclusion_key"), QStringLiteral("Уровень устойчивости реакции")},
        {QStringLiteral("conclusion_text"), QStringLiteral("Заключение")},
        {QStringLiteral("reason"), QStringLiteral("Причина")},
        {QStringLiteral("stimuli_shown"), QStringLiteral("Показано стимулов")},
        {QStringLiteral("interval_from_s"), QStringLiteral("Интервал от, с")},
        {QStringLiteral("interval_to_s"), QStringLiteral("Интервал до, с")},
        {QStringLiteral("display_ms"), QStringLiteral("Показ, мс")},
        {QStringLiteral("right_hand"), QStringLiteral("Ответы правой руки, мс")},
        {QStringLiteral("left_hand"), QStringLiteral("Ответы левой руки, мс")},
    };
    // Captions for the part after the hand prefix, run counts such as right_misses and
    // left_premature included.
    static const QHash<QString, QString> handMeasures = {
        {QStringLiteral("N"), QStringLiteral("N")},
        {QStringLiteral("mean"), QStringLiteral("Среднее, мс")},
        {QStringLiteral("sd"), QStringLiteral("СО, мс")},
        {QStringLiteral("mo"), QStringLiteral("Мо, с")},
        {QStringLiteral("pmax"), QStringLiteral("Pmax")},
        {QStringLiteral("dT"), QStringLiteral("ΔT, с")},
        {QStringLiteral("T"), QStringLiteral("T, с")},
        {QStringLiteral("FUS"), QStringLiteral("ФУС")},
        {QStringLiteral("UR"), QStringLiteral("УР")},
        {QStringLiteral("UFV"), QStringLiteral("УФВ")},
        {QStringLiteral("misses"), QStringLiteral("Пропуски")},
        {QStringLiteral("premature"), QStringLiteral("Преждевременные нажатия")},
    };
    if (const auto it = plain.find(name); it != plain.end())
        return *it;
    const bool right = name.startsWith(QLatin1String("right_"));
    // A name with no plain caption and no hand prefix keeps itself as its caption.
    if (!right && !name.startsWith(QLatin1String("left_")))
        return name;
    const QString mark = right ? QStringLiteral(" (пр.)") : QStringLiteral(" (лев.)");
    // Everything after the first underscore: right_mean gives "mean" and left_bin219 gives
    // "bin219".
    const QString measure = name.mid(name.indexOf(u'_') + 1);
    if (const auto it = handMeasures.find(measure); it != handMeasures.end())
        return *it + mark;
    if (measure.startsWith(QLatin1String("bin"))) {
        const int upper = measure.mid(3).toInt();
        // The range runs from upper - 19 to upper, so bin219 gives "200–219 мс" followed by the
        // hand mark.
        return QStringLiteral("%1–%2 мс").arg(upper - 19).arg(upper) + mark;
    }
    return name;
}

QVector<TResearchColumn> makeColumns()
{
    // These columns come from the tester and, where there is one, the test; a row without a test
    // leaves test_id, the date and the note empty.
    QVector<TResearchColumn> columns = {
        {QStringLiteral("user_id"), [](const Row& r, const Texts&) { return integer(r.User.User_ID); }},
        {QStringLiteral("test_id"),
         [](const Row& r, const Texts&) { return r.Test ? integer(r.Test->Test_ID) : TResearchValue(); }},
        {QStringLiteral("fio"), [](const Row& r, const Texts&) { return text(r.User.Name); }},
        {QStringLiteral("group"), [](const Row& r, const Texts&) { return text(r.User.Group_Name); }},
        {QStringLiteral("sex"), [](const Row& r, const Texts&) { return text(r.User.Sex); }},
        {QStringLiteral("age"),
         [](const Row& r, const Texts&) { return r.User.Age == NoAge ? TResearchValue() : integer(r.User.Age); }},
        {QStringLiteral("test_datetime"),
         [](const Row& r, const Texts&) { return r.Test ? TResearchValue(r.Test->DateTest) : TResearchValue(); }},
        // A note longer than a note may be is cut with a mark, as everywhere it is shown.
        {QStringLiteral("note"),
         [](const Row& r, const Texts&) {
             return r.Test ? text(TestNote::shown(r.Test->Comments, r.Test->CommentsLength)) : TResearchValue();
         }},
    };
    addHand(columns, QStringLiteral("right"), &Row::Right);
    addHand(columns, QStringLiteral("left"), &Row::Left);
    // conclusion_key and conclusion_text test the key, not hasValues, so they are empty whenever
    // the key is 0. reason shows whatever summaryRow stored, including for rows with values.
    columns += QVector<TResearchColumn>{
        {QStringLiteral("mean_UR"), calculated([](const Row& r) { return TResearchValue(r.MeanUR); })},
        {QStringLiteral("conclusion_key"),
         [](const Row& r, const Texts&) { return r.ConclusionKey ? integer(r.ConclusionKey) : TResearchValue(); }},
        {QStringLiteral("conclusion_text"),
         [](const Row& r, const Texts& t) { return r.ConclusionKey ? text(t.of(r.ConclusionKey)) : TResearchValue(); }},
        {QStringLiteral("reason"), [](const Row& r, const Texts&) { return text(r.Reason); }},
        // What was stored of the run: its counts and settings, then its reaction strings.
        runValue(QStringLiteral("stimuli_shown"), &TTestData::StimuliShown),
        runValue(QStringLiteral("right_misses"), &TTestData::Misses_RightHand),
        runValue(QStringLiteral("left_misses"), &TTestData::Misses_LeftHand),
        runValue(QStringLiteral("right_premature"), &TTestData::Anticipations_RightHand),
        runValue(QStringLiteral("left_premature"), &TTestData::Anticipations_LeftHand),
        runValue(QStringLiteral("interval_from_s"), &TTestData::BeginInterval),
        runValue(QStringLiteral("interval_to_s"), &TTestData::EndInterval),
        runValue(QStringLiteral("display_ms"), &TTestData::TimeStimMs),
        {QStringLiteral("right_hand"),
         [](const Row& r, const Texts&) { return r.Test ? text(r.Test->Result_RightHand) : TResearchValue(); }},
        {QStringLiteral("left_hand"),
         [](const Row& r, const Texts&) { return r.Test ? text(r.Test->Result_LeftHand) : TResearchValue(); }},
    };
    // Captions are derived once all columns exist. A new column needs a name captionOf knows;
    // otherwise its caption is the name itself.
    for (TResearchColumn& column : columns)
        column.Caption = captionOf(column.Name);
    return columns;
}

} // namespace

QString plainTextOfHtml(const QString& html)
{
    using RE = QRegularExpression;
    static const RE space(QStringLiteral("\\s+"));
    static const RE lineBreak(QStringLiteral("<\\s*br\\s*/?\\s*>"), RE::CaseInsensitiveOption);
    static const RE blockEnd(QStringLiteral("<\\s*/\\s*(p|div|li|h[1-6]|tr|table)\\s*>"), RE::CaseInsensitiveOption);
    static const RE tag(QStringLiteral("<[^>]*>"));
    static const RE entity(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("laquo"), QStringLiteral("«")}, {QStringLiteral("raquo"), QStringLiteral("»")},
        {QStringLiteral("mdash"), QStringLiteral("—")}, {QStringLiteral("ndash"), QStringLiteral("–")},
    };
    QString text = html;
    // Whitespace, source newlines included, is collapsed first, so afterwards only br and closing
    // block tags make line breaks.
    text.replace(space, QStringLiteral(" "));
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    // Tags are removed before entities are decoded, so an encoded "&lt;b&gt;" ends up as the text
    // "<b>" instead of being stripped as a tag.
    text.remove(tag);

    QString decoded;
    qsizetype last = 0;
    // Rebuilds the text piece by piece around each entity match. An unknown name or an unusable
    // code keeps the entity exactly as written.
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        decoded += text.mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        QString replacement = match.captured(0);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            // Decimal or hex: "&#171;" and "&#xAB;" both give code 171. A code of zero or one
            // above 0x10FFFF leaves the entity as written.
            const char32_t code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                replacement = QString::fromUcs4(&code, 1);
        } else if (named.contains(name)) {
            replacement = named.value(name);
        }
        decoded += replacement;
        last = match.capturedEnd();
    }
    decoded += text.mid(last);

    QStringList lines;
    // Each line is trimmed and blank lines are dropped. For example, "<p>A</p><p> B</p>" becomes
    // "A\n B\n" after the tags go, and ends up as "A\nB".
    for (const QString& line : decoded.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(u'\n');
}

TConclusionTexts TConclusionTexts::read(ReferenceData& data)
{
    TConclusionTexts texts;
    // Keys 1 to 5, the range ConclusionKey takes. of() gives an empty text for any other key,
    // since QHash::value returns a default.
    for (int key = 1; key <= 5; ++key)
        texts.Texts.insert(key, plainTextOfHtml(data.GetConlText(key)));
    return texts;
}

const QVector<TResearchColumn>& researchColumns()
{
    // Initialised on the first call, once even if several threads call at the same moment; every
    // later call returns the same table.
    static const QVector<TResearchColumn> columns = makeColumns();
    return columns;
}

QStringList researchColumnNames()
{
    QStringList names;
    // Names follow the table's order, the order in which each row's values are written.
    for (const TResearchColumn& column : researchColumns())
        names.append(column.Name);
    return names;
}

QStringList researchColumnCaptions()
{
    QStringList captions;
    for (const TResearchColumn& column : researchColumns())
        captions.append(column.Caption);
    return captions;
}
