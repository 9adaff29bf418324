/*
 * Name comparison and sort keys share one Russian collator that each thread builds once:
 * case-insensitive and numeric. sameNameKey uses no collator, only simplification, lowering and
 * folding ё to е.
 */
#include "platform/RussianCollation.h"

#include <QLocale>

const QCollator& russianCollator()
{
    thread_local const QCollator collator = [] {
        QCollator made{QLocale(QLocale::Russian, QLocale::Russia)};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator;
}

int compareNames(const QString& a, const QString& b)
{
    const int order = russianCollator().compare(a, b);
    // Collator results can have any magnitude, so they are clamped to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QCollatorSortKey nameSortKey(const QString& text)
{
    return russianCollator().sortKey(text);
}

QString sameNameKey(const QString& name)
{
    // Lowering runs before the replacements so that a capital Ё has already become ё when both its
    // decomposed and its single-character form are folded to е.
    QString key = name.simplified().toLower();
    key.replace(QStringLiteral("\u0435\u0308"), QStringLiteral("\u0435"));
    key.replace(QChar(0x0451), QChar(0x0435));
    return key;
}
