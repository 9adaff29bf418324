#include "ScoreOutput.h"

#include <charconv>

namespace {

// The shortest text that reads back as the same double; no value prints as `none`.
QString number(double value, const QString& none)
{
    if (!HasValue(value))
        return none;
    char buffer[32];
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

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

struct Hand {
    const TDistribTime& bins;
    double mean, sd, mo, pmax, deltaT, t, fus, ur, ufv;
};

Hand rightHand(const TTestResult& r)
{
    return {r.RightHandDistribTime, r.AvgRight, r.DevRight, r.ModaRight, r.PmaxRight,
            r.DeltaTRight,          r.TRigth,   r.FUSRight, r.URRight,   r.UFVRight};
}

Hand leftHand(const TTestResult& r)
{
    return {r.LeftHandDistribTime, r.AvgLeft, r.DevLeft, r.ModaLeft, r.PmaxLeft,
            r.DeltaTLeft,          r.TLeft,   r.FUSLeft, r.URLeft,   r.UFVLeft};
}

const char* const ValueNames[] = {"mean", "sd", "mo", "pmax", "dT", "T", "FUS", "UR", "UFV"};

QList<double> values(const Hand& h)
{
    return {h.mean, h.sd, h.mo, h.pmax, h.deltaT, h.t, h.fus, h.ur, h.ufv};
}

QString jsonHand(const Hand& hand, int count)
{
    QStringList bins;
    for (int32_t b : hand.bins)
        bins << QString::number(b);
    QString out = QStringLiteral("{\"N\":%1,\"bins\":[%2]").arg(count).arg(bins.join(u','));
    const QList<double> v = values(hand);
    for (int i = 0; i < v.size(); ++i)
        out += QStringLiteral(",\"%1\":%2").arg(QLatin1String(ValueNames[i]), number(v[i], QStringLiteral("null")));
    return out + u'}';
}

QStringList csvHand(const Hand& hand, int count)
{
    QStringList fields{QString::number(count)};
    for (int32_t b : hand.bins)
        fields << QString::number(b);
    for (double v : values(hand))
        fields << number(v, QString());
    return fields;
}

} // namespace

QString JsonLine(const ScoredTest& test, const TTestResult& result)
{
    QString out = QStringLiteral("{\"test\":%1,\"ok\":%2")
                      .arg(jsonString(test.name), test.ok ? QStringLiteral("true") : QStringLiteral("false"));
    if (!test.ok)
        return out + QStringLiteral(",\"error\":%1}").arg(jsonString(test.error));
    const int key = result.conclusionKey();
    out += QStringLiteral(",\"right\":%1,\"left\":%2,\"conclusion\":%3")
               .arg(jsonHand(rightHand(result), result.countStim()), jsonHand(leftHand(result), result.countStim()),
                    key ? QString::number(key) : QStringLiteral("null"));
    if (key == 0)
        out += QStringLiteral(",\"no_conclusion\":%1").arg(jsonString(result.noConclusionReason()));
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

QString CsvLine(const ScoredTest& test, const TTestResult& result)
{
    QStringList fields{csvField(test.name), test.ok ? QStringLiteral("1") : QStringLiteral("0")};
    const int handColumns = 1 + DistribBins + 9;
    if (test.ok) {
        fields << csvHand(rightHand(result), result.countStim()) << csvHand(leftHand(result), result.countStim());
        const int key = result.conclusionKey();
        fields << (key ? QString::number(key) : QString()) << csvField(key ? QString() : result.noConclusionReason());
    } else {
        for (int i = 0; i < 2 * handColumns + 1; ++i)
            fields << QString();
        fields << csvField(test.error);
    }
    return fields.join(u',');
}
