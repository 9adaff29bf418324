#include "results/RunTimingText.h"

#include "platform/RussianPlural.h"

#include <QStringList>
#include <cmath>

QString onsetTimingText(const TTestData& test)
{
    if (test.OnsetMethod.isEmpty())
        return {};
    if (test.OnsetMethod == OnsetFromFrames && test.FrameIntervalUs > 0)
        return QStringLiteral("Время предъявления стимулов: по кадру экрана (%1 Гц)")
            .arg(std::lround(1e6 / test.FrameIntervalUs));
    return QStringLiteral("Время предъявления стимулов: по программному таймеру");
}

QString lateStimuliText(const TTestData& test)
{
    if (test.LateStimuli == NoData || test.StimuliShown == NoData || test.LateStimuli * 10 <= test.StimuliShown)
        return {};
    // "1 стимул показан", "3 стимула показаны", "5 стимулов показаны".
    return QStringLiteral("Компьютер был занят во время тестирования: %1 %2 с задержкой")
        .arg(countWithNoun(test.LateStimuli, Nouns::stimulus),
             russianPluralForm(test.LateStimuli) == RussianPluralForm::One ? QStringLiteral("показан")
                                                                           : QStringLiteral("показаны"));
}

QString runTimingLines(const TTestData& test)
{
    QStringList lines{onsetTimingText(test), lateStimuliText(test)};
    lines.removeAll(QString());
    return lines.join(u'\n');
}

QString runTimingParagraphs(const TTestData& test)
{
    QString paragraphs;
    for (const QString& text : {onsetTimingText(test), lateStimuliText(test)})
        if (!text.isEmpty())
            paragraphs += QStringLiteral("\n<p>%1</p>").arg(text);
    return paragraphs;
}
