/*
 * Formats one scored test as a JSON object or a CSV row. Both are built from the same per-hand
 * list: a count, the distribution bins and nine values in ValueNames order. Missing values become
 * null in JSON and an empty field in CSV. A refused test keeps the row shape but carries only its
 * refusal text.
 */
#include "ScoreOutput.h"

#include "groupwork/ResearchExport.h"

#include <charconv>

namespace {

// Declared ahead because csvField, defined first, calls it.
QString quotedCsvField(const QString& text);

// The shortest text that reads back as the same double; no value prints as `none`.
QString number(double value, const QString& none)
{
    if (!HasValue(value))
        return none;
    // -0 compares equal to 0, so this assignment stores +0.
    if (value == 0)
        value = 0; // never "-0"
    char buffer[32];
    // std::to_chars without a format gives the shortest text that reads back exactly, so 0.1
    // prints as "0.1".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

QString jsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// A text cell as the summary's CSV writes it: on one line, and with a leading apostrophe when a
// spreadsheet would take it for a formula (=, +, -, @, a tab or a carriage return first); then
// quoted when it holds a separator or a quote.
QString csvField(const QString& text)
{
    return quotedCsvField(researchCsvText(text));
}

QString quotedCsvField(const QString& text)
{
    // Text without a comma, quote or line break is returned as is; otherwise inner quotes are
    // doubled, so a"b becomes "a""b".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The order must match values() below; CsvLine counts nine of these per hand.
const char* const ValueNames[] = {"mean", "sd", "mo", "pmax", "dT", "T", "FUS", "UR", "UFV"};

QList<double> values(const HandScore& h)
{
    return {h.Avg, h.Dev, h.Moda, h.Pmax, h.DeltaT, h.T, h.FUS, h.UR, h.UFV};
}

QString jsonHand(const HandScore& hand, int count)
{
    QStringList bins;
    for (int32_t b : hand.Distrib)
        bins << QString::number(b);
    QString out = QStringLiteral("{\"N\":%1,\"bins\":[%2]").arg(count).arg(bins.join(u','));
    const QList<double> v = values(hand);
    for (int i = 0; i < v.size(); ++i)
        out += QStringLiteral(",\"%1\":%2").arg(QLatin1String(ValueNames[i]), number(v[i], QStringLiteral("null")));
    return out + u'}';
}

QStringList csvHand(const HandScore& hand, int count)
{
    QStringList fields{QString::number(count)};
    for (int32_t b : hand.Distrib)
        fields << QString::number(b);
    for (double v : values(hand))
        fields << number(v, QString());
    return fields;
}

} // namespace

QString JsonLine(const QString& name, const ScoreResult& result)
{
    QString out = QStringLiteral("{\"test\":%1,\"ok\":%2")
                      .arg(jsonString(name), result.ok() ? QStringLiteral("true") : QStringLiteral("false"));
    if (!result.ok())
        return out + QStringLiteral(",\"error\":%1}").arg(jsonString(result.Refusal.Text));
    const TestScore& score = *result.Score;
    // A key of 0 means no conclusion: it is written as null and the reason is added under
    // no_conclusion.
    const int key = score.conclusionKey();
    out += QStringLiteral(",\"right\":%1,\"left\":%2,\"conclusion\":%3")
               .arg(jsonHand(score.Right, score.CountStim), jsonHand(score.Left, score.CountStim),
                    key ? QString::number(key) : QStringLiteral("null"));
    if (key == 0)
        out += QStringLiteral(",\"no_conclusion\":%1").arg(jsonString(score.noConclusionReason()));
    return out + u'}';
}

QString CsvHeader()
{
    QStringList names{QStringLiteral("test"), QStringLiteral("ok")};
    for (const QString& hand : {QStringLiteral("right"), QStringLiteral("left")}) {
        names << hand + QStringLiteral("_N");
        for (int i = 0; i < DistribBins; ++i)
            names << hand + QStringLiteral("_bin") + QString::number(BinUpperEdge(i));
        for (const char* name : ValueNames)
            names << hand + u'_' + QLatin1String(name);
    }
    names << QStringLiteral("conclusion") << QStringLiteral("error");
    return names.join(u',');
}

QString CsvLine(const QString& name, const ScoreResult& result)
{
    QStringList fields{csvField(name), result.ok() ? QStringLiteral("1") : QStringLiteral("0")};
    // Per hand: the count, DistribBins bins and nine values, the same columns CsvHeader names.
    const int handColumns = 1 + DistribBins + 9;
    if (result.ok()) {
        const TestScore& score = *result.Score;
        fields << csvHand(score.Right, score.CountStim) << csvHand(score.Left, score.CountStim);
        const int key = score.conclusionKey();
        // The reason for no conclusion goes into the last column, which CsvHeader names error.
        fields << (key ? QString::number(key) : QString()) << csvField(key ? QString() : score.noConclusionReason());
    } else {
        // Filling both hands and the conclusion with empty fields keeps the column count equal to
        // the header's, 2 + 2 × handColumns + 2, with the refusal text in the final column.
        for (int i = 0; i < 2 * handColumns + 1; ++i)
            fields << QString();
        fields << csvField(result.Refusal.Text);
    }
    return fields.join(u',');
}
