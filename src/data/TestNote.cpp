#include "data/TestNote.h"

namespace TestNote {

QString countText(qsizetype count)
{
    // Groups of three digits with a no-break space, whatever the locale.
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

QString tooLongReason(qsizetype length)
{
    return QStringLiteral("примечание длиннее %1 знаков (%2)").arg(countText(MaxLength), countText(length));
}

QString cutMark(qsizetype length)
{
    return QStringLiteral(" … [примечание сокращено: показаны %1 знаков из %2]")
        .arg(countText(MaxLength), countText(length));
}

QString shown(const QString& note)
{
    if (fits(note))
        return note;
    return note.left(MaxLength) + cutMark(note.size());
}

QString shown(const QString& note, qint64 storedLength)
{
    if (storedLength <= note.size())
        return shown(note);
    return note.left(MaxLength) + cutMark(storedLength);
}

QString cutNoteColumns(const QString& column)
{
    // For a one-byte character set the engine takes both from the start of the stored text
    // without reading the rest of it.
    return QStringLiteral("substring(%1 from 1 for %2) comments, char_length(%1) comments_length")
        .arg(column)
        .arg(ReadLength);
}

} // namespace TestNote
