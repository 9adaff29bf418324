/*
 * Builds the Russian notes on how a stored test's run was timed. They cover how stimulus onsets
 * were taken, how many squares were timed by frames or by the program timer and why some were
 * shown again, how many stimuli came late, and how many answers came under FastAnswerMs. Each of
 * the four builders returns empty text when it has nothing to report. runTimingLines and
 * runTimingParagraphs gather the non-empty ones in the same fixed order, as lines or as HTML
 * paragraphs.
 */
#include "results/RunTimingText.h"

#include "data/OnsetMethods.h"
#include "results/ReactionMeasures.h"
#include "results/SquareRecord.h"
#include "platform/RussianPlural.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

int fastAnswers(const TTestData& test)
{
    int count = 0;
    for (const QString* reactions : {&test.Result_RightHand, &test.Result_LeftHand}) {
        TReactions values;
        // A hand's string that fails to parse adds nothing instead of stopping the count, and the
        // other hand is still counted.
        if (ParseReactions(*reactions, values) < 0)
            continue;
        // The comparison is strict, so an answer of exactly 100 ms is not counted as fast.
        count += static_cast<int>(
            std::count_if(values.begin(), values.end(), [](int32_t ms) { return ms < FastAnswerMs; }));
    }
    return count;
}

QString fastAnswersText(const TTestData& test)
{
    const int n = fastAnswers(test);
    if (n == 0)
        return {};
    return QStringLiteral("%1 быстрее 100 мс: вероятно, нажатие до появления квадрата")
        .arg(countWithNoun(n, Nouns::answer));
}

QString onsetTimingText(const TTestData& test)
{
    if (test.OnsetMethod.isEmpty())
        return {};
    // The rate is the reciprocal of the frame interval in microseconds, rounded: 16667 µs gives
    // 1e6 / 16667 ≈ 60.0, shown as 60 Гц. A frame-based method without a positive interval falls
    // through to the timer wording.
    if (test.OnsetMethod == OnsetFromFrames && test.FrameIntervalUs > 0)
        return QStringLiteral("Время предъявления стимулов: по кадру экрана (%1 Гц)")
            .arg(std::lround(1e6 / test.FrameIntervalUs));
    if (test.OnsetMethod == OnsetMixed)
        return QStringLiteral("Время предъявления стимулов: часть стимулов по кадру экрана, часть по программному "
                              "таймеру");
    return QStringLiteral("Время предъявления стимулов: по программному таймеру");
}

QString lateStimuliText(const TTestData& test)
{
    // Text appears only when late stimuli exceed a tenth of those shown. With 30 shown, 3 late
    // gives 30 <= 30 and stays silent, while 4 late gives 40 > 30 and is reported.
    if (test.LateStimuli == NoData || test.StimuliShown == NoData || test.LateStimuli * 10 <= test.StimuliShown)
        return {};
    // "1 стимул показан", "3 стимула показаны", "5 стимулов показаны".
    return QStringLiteral("Компьютер был занят во время тестирования: %1 %2 с задержкой")
        .arg(countWithNoun(test.LateStimuli, Nouns::stimulus),
             russianPluralForm(test.LateStimuli) == RussianPluralForm::One ? QStringLiteral("показан")
                                                                           : QStringLiteral("показаны"));
}

QString squareTimingText(const TTestData& test)
{
    const std::optional<RunRecord> record = shownRunRecord(test);
    if (!record)
        return {};
    const int frames = record->squaresTimed(SquareFromFrame);
    const int roundTrips = record->squaresTimed(SquareFromRoundTrip);
    const int takenBack = static_cast<int>(record->TakenBack.size());
    // Nothing is said when all timed squares came from one source (or neither count is set) and
    // none was shown again.
    if ((frames == 0 || roundTrips == 0) && takenBack == 0)
        return {};
    QString text =
        QStringLiteral("Стимулов по кадру экрана: %1, по программному таймеру: %2").arg(frames).arg(roundTrips);
    if (takenBack > 0) {
        QStringList why;
        const std::pair<QString, QString> reasons[] = {
            {TakenBackNoReport, QStringLiteral("кадр не подтверждён экраном")},
            {TakenBackOverstayed, QStringLiteral("программа была задержана")},
            {TakenBackInterrupted, QStringLiteral("тестирование прерывалось")},
        };
        // Each reason is listed only with a non-zero count and in this order, so the bracket names
        // just the reasons that occurred.
        for (const auto& [mark, words] : reasons)
            if (const int n = record->takenBack(mark); n > 0)
                why.append(QStringLiteral("%1: %2").arg(words).arg(n));
        text += QStringLiteral("; показаны повторно: %1 (%2)").arg(takenBack).arg(why.join(QStringLiteral("; ")));
    }
    return text;
}

QString runTimingLines(const TTestData& test)
{
    QStringList lines{onsetTimingText(test), squareTimingText(test), lateStimuliText(test), fastAnswersText(test)};
    // Dropping the empty texts keeps blank lines out from between the remaining ones.
    lines.removeAll(QString());
    return lines.join(u'\n');
}

QString runTimingParagraphs(const TTestData& test)
{
    QString paragraphs;
    for (const QString& text :
         {onsetTimingText(test), squareTimingText(test), lateStimuliText(test), fastAnswersText(test)})
        if (!text.isEmpty())
            paragraphs += QStringLiteral("\n<p>%1</p>").arg(text);
    return paragraphs;
}
