/*
 * Chooses one of three noun forms from the last two digits of a count. It then returns either the
 * matching UTF-8 text of a RussianNoun or the number followed by it.
 */
#include "platform/RussianPlural.h"

RussianPluralForm russianPluralForm(qint64 count)
{
    // The remainder keeps the sign of count, so it is negated after it is taken. This also works
    // for the smallest qint64. -112 gives -12, then 12, and 12 falls in the 11–14 range, so the
    // form is Many.
    const qint64 n = count < 0 ? -(count % 100) : count % 100;
    const qint64 last = n % 10;
    // The teens are tested before the last digit: 112 ends in 2 but still takes Many.
    if (n >= 11 && n <= 14)
        return RussianPluralForm::Many;
    if (last == 1)
        return RussianPluralForm::One;
    if (last >= 2 && last <= 4)
        return RussianPluralForm::Few;
    return RussianPluralForm::Many;
}

QString pluralWord(qint64 count, const RussianNoun& noun)
{
    switch (russianPluralForm(count)) {
    case RussianPluralForm::One: return QString::fromUtf8(noun.one);
    case RussianPluralForm::Few: return QString::fromUtf8(noun.few);
    case RussianPluralForm::Many: break;
    }
    return QString::fromUtf8(noun.many);
}

QString countWithNoun(qint64 count, const RussianNoun& noun)
{
    return QString::number(count) + QLatin1Char(' ') + pluralWord(count, noun);
}
