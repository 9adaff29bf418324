/*
 * Turns a stored test's count of squares shown and each hand's misses and premature presses into
 * Russian text. handCountsText builds one hand's sentence, and handCountsParagraph and
 * runCountsLines wrap it as a document paragraph or as the window's labelled lines.
 */
#include "results/RunCountsText.h"

namespace {

int32_t misses(const TTestData& test, THand hand)
{
    return hand == THand::Right ? test.Misses_RightHand : test.Misses_LeftHand;
}

int32_t anticipations(const TTestData& test, THand hand)
{
    return hand == THand::Right ? test.Anticipations_RightHand : test.Anticipations_LeftHand;
}

} // namespace

QString handCountsText(const TTestData& test, THand hand)
{
    // A single NoData among the three counts empties the whole hand's text, so no partial sentence
    // with a placeholder number is ever produced.
    if (test.StimuliShown == NoData || misses(test, hand) == NoData || anticipations(test, hand) == NoData)
        return {};
    return QStringLiteral("Показано стимулов %1, пропущено %2, преждевременных нажатий %3")
        .arg(test.StimuliShown)
        .arg(misses(test, hand))
        .arg(anticipations(test, hand));
}

QString handCountsParagraph(const TTestData& test, THand hand)
{
    const QString text = handCountsText(test, hand);
    return text.isEmpty() ? QString() : QStringLiteral("\n<p>%1</p>").arg(text);
}

QString runCountsLines(const TTestData& test)
{
    QStringList lines;
    for (const auto& [hand, name] : {std::pair{THand::Right, QStringLiteral("Правая рука")},
                                     std::pair{THand::Left, QStringLiteral("Левая рука")}}) {
        const QString text = handCountsText(test, hand);
        // A hand without counts is skipped: with one hand's data the result is a single line with
        // no newline, and with neither it is empty.
        if (!text.isEmpty())
            lines.append(name + QStringLiteral(". ") + text);
    }
    return lines.join(u'\n');
}
