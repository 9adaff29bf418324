#pragma once

#include "data/RunRecord.h"
#include "results/ReactionMeasures.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class TTestResult;

// Pieces of the conclusion document (TTestResult::CreateConcusionFile).
namespace ConclusionDocument {

// Replaces the first occurrence of the placeholder, letter case ignored; the value goes in
// unchanged. Text without the placeholder comes back as it was.
QString ReplaceFirst(const QString& text, const QString& placeholder, const QString& value);

// The tester's sex written out: "мужской" for "М", "женский" for "Ж"; any other text unchanged.
QString SexText(const QString& sex);

// Leaves out the optional parts of a template: every element marked class="optional" (a row
// of the tester's data, the institution's line) that holds one of the given placeholders
// (letter case ignored) is removed whole, with the line break after it.
QString DropOptionalParts(const QString& text, const QStringList& emptyPlaceholders);

// A "concl" template stored before the head showed the institution and the psychologist lacks
// their placeholders: the lines are put in here (the stored template stays as it is), for a value
// that is set and whose placeholder the template lacks. The institution's line goes above the
// first top heading (else at the start of the body); the psychologist's row follows the row of
// the test date in the tester's data (else a paragraph after the element holding the date or the
// name, else before the end of the body). Both are marked optional like the template's own.
QString AddMissingHeadLines(const QString& concl, const QString& institution, const QString& psychologist);

// The footer of the printed conclusion's pages: the tester's name and the test's date.
QString FooterText(const QString& name, const QDateTime& date);

// Outside text (tester and test data) made safe for the document: HTML special characters
// escaped, line breaks kept.
QString EscapeText(const QString& text);

// The test's date in the locale's short date format, a blank and the long time format (without
// a time zone); the time and the blank are left out at exactly midnight.
QString FormatTestDate(const QDateTime& date, const QLocale& locale = QLocale());

// A measure with two decimals and the locale's decimal separator ("0.27" or "0,27"), a whole
// number of milliseconds ("289", "-3"); "—" for a value that has none.
QString FormatHundredths(double value, const QLocale& locale = QLocale());
QString FormatWhole(double value);

// The picture dir + fileName as a file URL, ready for an attribute of the document.
QString PictureUrl(const QString& dir, const QString& fileName);

// The table templates filled with one hand's reactions or distribution, or with the measures
// of both hands; serialised without an XML declaration, indented. An empty template gives
// empty text; cells the template lacks are left out; a template that is not well-formed XML
// gives a short note in place of the table. The reaction table keeps only the rows of 20 that
// hold the test's reactions (at least one).
QString FillReactTable(const QString& tableTemplate, const TReactions& reactions, int count);
QString FillDistrTable(const QString& tableTemplate, const TDistribTime& distrib);

// The reaction table of a test with the run's record: each square's time of the hand stands
// under the square's number, a miss of that hand is "—"; 20 squares a row, as many rows as the
// squares need (rows beyond the template's are made like its last one). The note under it names
// the missed squares and the squares the other hand missed, whose times the measures leave out;
// empty when there are neither.
QString FillSquareReactTable(const QString& tableTemplate, const RunRecord& record, bool rightHand);
QString SquareTableNote(const RunRecord& record, bool rightHand);

// The course of the test ("Ход теста") after the reaction tables: a heading, the chart picture of
// dir and each hand's mean reaction time in the first and the second half of the squares.
QString CourseSection(const RunRecord& record, const QString& dir);
QString FillMeasTable(const QString& tableTemplate, const TTestResult& result, const QLocale& locale = QLocale());

// The conclusion shown when the test cannot be interpreted.
QString NoConclusionText(const QString& reason);

} // namespace ConclusionDocument
