#include "results/RunTimingText.h"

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
    return QStringLiteral("Компьютер был занят во время тестирования: %1 стимулов показаны с задержкой")
        .arg(test.LateStimuli);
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
