/*
 * Builds the messages shown when a run ends. Each hand's answered count is the stimuli shown less
 * that hand's misses when both counts were kept. Otherwise it is the number of entries in that
 * hand's reaction string.
 */
#include "reaction/RunEndText.h"

namespace {

// Entries are '/'-separated: "312/298/405" gives 3, and an empty string gives 0.
int entries(const QString& reactions)
{
    return reactions.isEmpty() ? 0 : int(reactions.count(u'/')) + 1;
}

} // namespace

int answeredStimuli(const TTestData& test, bool rightHand)
{
    const int32_t misses = rightHand ? test.Misses_RightHand : test.Misses_LeftHand;
    // If either count is NoData, the reaction string is used instead.
    if (test.StimuliShown != NoData && misses != NoData)
        return test.StimuliShown - misses;
    return entries(rightHand ? test.Result_RightHand : test.Result_LeftHand);
}

QString finishedRunText(const TTestData& test)
{
    QString text = QStringLiteral("Тестирование завершено.\n\n");
    if (test.StimuliShown != NoData)
        text += QStringLiteral("Показано стимулов: %1.\n").arg(test.StimuliShown);
    text += QStringLiteral("Отвечено стимулов правой рукой: %1, левой рукой: %2.\n\nОткрыть результаты?")
                .arg(answeredStimuli(test, true))
                .arg(answeredStimuli(test, false));
    return text;
}

QString abortedRunText(const TTestData& test)
{
    QString text = QStringLiteral("Тестирование прервано.\n");
    if (test.StimuliShown != NoData)
        text += QStringLiteral("Показано стимулов: %1.\n").arg(test.StimuliShown);
    return text + QStringLiteral("Результаты не сохранены.");
}
