#pragma once

#include <QString>
#include <QtGlobal>

// The note of a stored test is what a person writes about it: a few lines, at most MaxLength
// characters. Longer text (a pasted file, a hostile pending file) would block the results window
// while it is laid out, so it is refused where a note comes in, and a longer note stored before
// is shown cut to the limit with a mark.
namespace TestNote {

inline constexpr qsizetype MaxLength = 10000;

inline bool fits(const QString& note)
{
    return note.size() <= MaxLength;
}

// "примечание длиннее 10 000 знаков (12 345)"
QString tooLongReason(qsizetype length);

// The note as shown and printed: unchanged within the limit, else its first MaxLength characters
// followed by cutMark().
QString shown(const QString& note);
// " … [примечание сокращено: показаны 10 000 знаков из 12 345]"
QString cutMark(qsizetype length);

// The same for a note read cut: storedLength is the stored note's whole length (-1 or anything
// not above the note's own size when the note is whole).
QString shown(const QString& note, qint64 storedLength);

// How much of a stored note is read with a test: as much as is ever shown. The rest stays in
// the database; TTestData::CommentsLength tells that there is more.
inline constexpr qsizetype ReadLength = MaxLength;
// The SQL that reads the note of column (e.g. "t.comments") cut, with its whole length beside it,
// as the columns "comments" and "comments_length" the record readers take.
QString cutNoteColumns(const QString& column);

// "10 000", "12 345": a count of characters as messages write it.
QString countText(qsizetype count);

} // namespace TestNote
