/*
 * Builds the HTML conclusion of a test from the conclusion, details and table templates held by
 * ReferenceData. CreateConcusionFile drives it in a fixed order. It first adds head lines the
 * template lacks, then drops the optional parts whose value is blank, then replaces each
 * placeholder once, and last assembles the details section. The react, distr and meas tables are
 * parsed as XML and filled by cell position, where child 0 of the root is the header row and child
 * 0 of a row is its label. The chart pictures are only referenced by file URL in the directory
 * given, so they must already be written there.
 */
#include "results/ConclusionDocument.h"

#include "data/TestNote.h"

#include "results/ChartData.h"
#include "results/ReferenceData.h"
#include "results/Rounding.h"
#include "results/RunCountsText.h"
#include "results/RunTimingText.h"
#include "results/SquareRecord.h"
#include "results/TestResult.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace ConclusionDocument {

// Replaces only the first case-insensitive occurrence and leaves any later ones as text. The empty
// check is needed because indexOf finds an empty placeholder at 0, which would insert value at the
// start.
QString ReplaceFirst(const QString& text, const QString& placeholder, const QString& value)
{
    const qsizetype pos = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (pos < 0 || placeholder.isEmpty())
        return text;
    QString result = text;
    result.replace(pos, placeholder.size(), value);
    return result;
}

// The stored SexMale and SexFemale values become Russian words, and any other value is shown as it
// is.
QString SexText(const QString& sex)
{
    if (sex == SexMale)
        return QStringLiteral("мужской");
    if (sex == SexFemale)
        return QStringLiteral("женский");
    return sex;
}

// Each element whose tag carries class="optional" is matched up to the first closing tag of the
// same name, with the blanks and one line break after it. It is removed when it contains any of
// the empty placeholders and kept otherwise. For example, with $AGE$ in the list, `<p
// class="optional">Возраст: $AGE$</p>` and its line break disappear. An empty list removes
// nothing.
QString DropOptionalParts(const QString& text, const QStringList& emptyPlaceholders)
{
    static const QRegularExpression optional(
        QStringLiteral("<(\\w+)\\b[^>]*\\bclass\\s*=\\s*\"optional\"[^>]*>.*?</\\1\\s*>[ \\t]*(\\r?\\n)?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString result;
    qsizetype copied = 0;
    for (auto it = optional.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString part = match.captured(0);
        const bool empty = std::any_of(emptyPlaceholders.begin(), emptyPlaceholders.end(),
                                       [&](const QString& p) { return part.contains(p, Qt::CaseInsensitive); });
        if (!empty)
            continue;
        // Copies the text between the end of the previous removed part and the start of this one.
        result += QStringView(text).mid(copied, match.capturedStart(0) - copied);
        copied = match.capturedEnd(0);
    }
    // Copies the rest after the last removed part, or the whole text when nothing was removed.
    result += QStringView(text).mid(copied);
    return result;
}

namespace {

// Position at, moved past blanks and one line break that follow it (when nothing else does).
qsizetype pastLineBreak(const QString& text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && (text[end] == u' ' || text[end] == u'\t'))
        ++end;
    if (end < text.size() && text[end] == u'\r')
        ++end;
    if (end < text.size() && text[end] == u'\n')
        return end + 1;
    // Blanks followed by other text are not skipped, so an insertion lands right after the tag and
    // not in the middle of that line's content.
    return at;
}

// Where a head line goes when the template has no place for it: just before the closing body
// tag, else at the end.
qsizetype beforeBodyEnd(const QString& text)
{
    const qsizetype end = text.indexOf(QStringLiteral("</body"), 0, Qt::CaseInsensitive);
    return end < 0 ? text.size() : end;
}

// The new line is optional, so DropOptionalParts will also remove it if its value turns blank. It
// goes before the first h1, else right after the opening body tag and its line break, else at the
// very start.
QString withInstitutionLine(const QString& text)
{
    const QString line = QStringLiteral("<p align=\"center\" class=\"optional\"><b>$Institution$</b></p>\n");
    QString result = text;
    static const QRegularExpression heading(QStringLiteral("<h1\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>[ \\t]*\\r?\\n?"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = heading.match(text); match.hasMatch())
        result.insert(match.capturedStart(), line);
    else if (const QRegularExpressionMatch open = body.match(text); open.hasMatch())
        result.insert(open.capturedEnd(), line);
    else
        result.prepend(line);
    return result;
}

// Anchors on the test date row, or on the name when there is no date. The psychologist goes after
// the anchor's table row, else after the block holding the anchor, else before the end of body.
QString withPsychologistLine(const QString& text)
{
    const QString row = QStringLiteral(
        "<tr class=\"optional\"><td><b>Психолог:</b></td><td>$Psychologist$</td></tr>\n");
    const QString paragraph = QStringLiteral("<p class=\"optional\"><b>Психолог:</b> $Psychologist$</p>\n");
    QString result = text;
    qsizetype anchor = text.indexOf(QStringLiteral("$DateT$"), 0, Qt::CaseInsensitive);
    if (anchor < 0)
        anchor = text.indexOf(QStringLiteral("$FIO$"), 0, Qt::CaseInsensitive);
    if (anchor < 0) {
        result.insert(beforeBodyEnd(text), paragraph);
        return result;
    }
    // A row of the tester's data table: the new row after it.
    const qsizetype rowEnd = text.indexOf(QStringLiteral("</tr"), anchor, Qt::CaseInsensitive);
    const qsizetype tableEnd = text.indexOf(QStringLiteral("</table"), anchor, Qt::CaseInsensitive);
    const qsizetype nextRow = text.indexOf(QStringLiteral("<tr"), anchor, Qt::CaseInsensitive);
    // The anchor counts as being in a table row only when the next "</tr" comes before both the
    // table's end and the next row's start. Otherwise the anchor sits outside a row, for instance
    // in a paragraph after the table.
    if (rowEnd >= 0 && (tableEnd < 0 || rowEnd < tableEnd) && (nextRow < 0 || rowEnd < nextRow)) {
        const qsizetype close = text.indexOf(u'>', rowEnd);
        // The row is placed after the closing ">" of "</tr" and its line break. A "</tr" without
        // ">" puts it at the end of the text.
        result.insert(close < 0 ? text.size() : pastLineBreak(text, close + 1), row);
        return result;
    }
    // Otherwise a paragraph after the element holding it.
    static const QRegularExpression blockEnd(QStringLiteral("</(p|div|h[1-6]|li)\\s*>[ \\t]*\\r?\\n?"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = blockEnd.match(text, anchor); match.hasMatch())
        result.insert(match.capturedEnd(), paragraph);
    else
        result.insert(beforeBodyEnd(text), paragraph);
    return result;
}

} // namespace

// An empty template stays empty. A line is added only when its value is not blank and the template
// has no placeholder for it, so a template that places the placeholder itself is left unchanged.
// The psychologist search runs on the text after the institution line has been added.
QString AddMissingHeadLines(const QString& concl, const QString& institution, const QString& psychologist)
{
    if (concl.isEmpty())
        return concl;
    QString result = concl;
    if (!institution.trimmed().isEmpty() && !result.contains(QStringLiteral("$Institution$"), Qt::CaseInsensitive))
        result = withInstitutionLine(result);
    if (!psychologist.trimmed().isEmpty() && !result.contains(QStringLiteral("$Psychologist$"), Qt::CaseInsensitive))
        result = withPsychologistLine(result);
    return result;
}

// The name's runs of whitespace collapse to single spaces, and the date goes through
// FormatTestDate.
QString FooterText(const QString& name, const QDateTime& date)
{
    return QStringLiteral("%1, %2").arg(name.simplified(), FormatTestDate(date));
}

// CRLF must be turned into LF before lone CR is, or one Windows line break would become two <br/>.
QString EscapeText(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(u'\r', u'\n');
    escaped.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
    return escaped;
}

namespace {

// The locale's long time format without its time-zone fields ("t"), which a report of a test
// taken here and now does not need.
QString longTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // Text inside single quotes is literal in Qt formats, so a quoted "t" is kept. The quote
    // characters themselves stay in the result.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

// The time is appended only when it is not exactly midnight, so a value that holds only a date
// prints only the date.
QString FormatTestDate(const QDateTime& date, const QLocale& locale)
{
    QString text = locale.toString(date.date(), QLocale::ShortFormat);
    if (date.time() != QTime(0, 0))
        text += u' ' + locale.toString(date.time(), longTimeFormat(locale));
    return text;
}

// A missing value gives NoValueText. Otherwise there are two decimals with the locale's separator,
// so 1.5 becomes "1,50" in a locale with a decimal comma. Small negatives such as -0.004 print
// "-0.00", which is shown as "0.00".
QString FormatHundredths(double value, const QLocale& locale)
{
    if (!HasValue(value))
        return NoValueText;
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text.replace(u'.', locale.decimalPoint());
}

// A missing value gives NoValueText, and any other value is shown as the whole number that
// RoundToWhole gives.
QString FormatWhole(double value)
{
    if (!HasValue(value))
        return NoValueText;
    return QString::number(RoundToWhole(value));
}

// dir is joined to the name with no separator added, so it must end with one. The encoded URL is
// HTML-escaped so that it can go inside an attribute.
QString PictureUrl(const QString& dir, const QString& fileName)
{
    return QUrl::fromLocalFile(dir + fileName).toString(QUrl::FullyEncoded).toHtmlEscaped();
}

namespace {

// Child element k of an element, counted from 0; null when there is none.
QDomElement childElement(const QDomElement& parent, int k)
{
    // Only element children are counted, so text and comment nodes between cells do not shift the
    // index. An index past the last child gives a null element.
    if (parent.isNull() || k < 0)
        return {};
    QDomElement child = parent.firstChildElement();
    for (int i = 0; i < k && !child.isNull(); ++i)
        child = child.nextSiblingElement();
    return child;
}

// Writes text as the value of a cell: the text of the cell's child 0.
void setCellText(const QDomElement& cell, const QString& text)
{
    // A cell without a child element is left unchanged. All content of the child is replaced by
    // the one text node.
    QDomElement value = childElement(cell, 0);
    if (value.isNull())
        return;
    while (value.hasChildNodes())
        value.removeChild(value.firstChild());
    value.appendChild(value.ownerDocument().createTextNode(text));
}

// A row label "A–B" (a range of reaction numbers) that ends past last becomes "A–last" ("A" when
// last is A). Any other label is left as the template has it.
void relabelRange(const QDomElement& label, int last)
{
    static const QRegularExpression range(QStringLiteral("^\\s*(\\d+)\\s*([–-])\\s*(\\d+)\\s*$"));
    // Only a label that holds plain text is relabelled, and a label with markup inside is left as
    // it is.
    if (label.isNull() || !label.firstChildElement().isNull())
        return;
    const QRegularExpressionMatch match = range.match(label.text());
    if (!match.hasMatch())
        return;
    const int first = match.captured(1).toInt();
    // For example, "41–60" with last 50 becomes "41–50" and with last 41 becomes "41". A label
    // with "81–100" and last 50 has last below first and stays unchanged. The dash keeps the
    // template's own character.
    if (match.captured(3).toInt() <= last || last < first)
        return;
    const QString text = last == first ? QString::number(first)
                                       : QString::number(first) + match.captured(2) + QString::number(last);
    QDomElement target = label;
    while (target.hasChildNodes())
        target.removeChild(target.firstChild());
    target.appendChild(target.ownerDocument().createTextNode(text));
}

// Parses the table template, lets fill write its cells and serialises the table.
QString fillTable(const QString& tableTemplate, const QString& key,
                  const std::function<void(const QDomElement& root)>& fill)
{
    // A blank template gives an empty string. A template that does not parse gives a paragraph
    // naming the template key and the parser's line, column and escaped message in place of the
    // table.
    if (tableTemplate.trimmed().isEmpty())
        return QString();
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(tableTemplate, &error, &line, &column)) {
        return QStringLiteral("<p>Таблица не построена: шаблон «%1» повреждён (строка %2, "
                              "позиция %3: %4).</p>")
            .arg(key)
            .arg(line)
            .arg(column)
            .arg(error.toHtmlEscaped());
    }
    fill(document.documentElement());
    // The XML declaration that setContent may keep is removed so that the serialised table can sit
    // inside the HTML body.
    for (QDomNode node = document.firstChild(); !node.isNull();) {
        const QDomNode next = node.nextSibling();
        if (node.isProcessingInstruction() && node.toProcessingInstruction().target() == u"xml")
            document.removeChild(node);
        node = next;
    }
    return document.toString(1);
}

} // namespace

// Root child 0 is the header, and rows 1 to 5 hold 20 reactions each in cells 1 to 20. Reaction k
// goes to row (k+19)/20, cell (k-1)%20+1, so reaction 21 lands in row 2, cell 1. Only min(count,
// reactions.size()) reactions are written.
QString FillReactTable(const QString& tableTemplate, const TReactions& reactions, int count)
{
    constexpr int MaxReactRows = 5; // 100 reactions, 20 a row
    return fillTable(tableTemplate, QStringLiteral("react"), [&](const QDomElement& root) {
        const int n = std::min<int>(count, static_cast<int>(reactions.size()));
        for (int k = 1; k <= n; ++k) {
            const QDomElement row = childElement(root, (k + 19) / 20);
            setCellText(childElement(row, (k - 1) % 20 + 1), QString::number(reactions[k - 1]));
        }
        // Only the rows the test has: a 30-stimulus test shows rows 1-20 and 21-40, not five.
        const int rowsUsed = std::max(1, (n + 19) / 20);
        // The last row is named by the reactions it holds: "41–50" for 50, not the template's "41–60".
        if (n > 0)
            relabelRange(childElement(childElement(root, rowsUsed), 0), n);
        // Rows are removed from the last one downwards to rowsUsed+1, so a template with fewer
        // than five rows only skips the indices it lacks.
        for (int k = MaxReactRows; k > rowsUsed; --k) {
            const QDomElement unused = childElement(root, k);
            if (!unused.isNull())
                QDomElement(root).removeChild(unused); // a handle on the same node
        }
    });
}

// Times are placed by square number, not by position in the record, and a square this hand did not
// answer shows "—". A run longer than the template gets copies of the template's last data row.
// For 130 squares and five template rows, rows "101–120" and "121–140" are added. Rows past the
// last used one are then removed.
QString FillSquareReactTable(const QString& tableTemplate, const RunRecord& record, bool rightHand)
{
    return fillTable(tableTemplate, QStringLiteral("react"), [&](const QDomElement& root) {
        const int n = static_cast<int>(record.Squares.size());
        const int rowsUsed = std::max(1, (n + 19) / 20);
        // The template's rows of 20, then copies of its last row for a longer run.
        int rows = 0;
        // Counts the data rows after the header. With none there is nothing to extend or fill, so
        // the parsed table is returned as it is.
        while (!childElement(root, rows + 1).isNull())
            ++rows;
        if (rows == 0)
            return;
        QDomElement rootElement = root; // a handle on the same node
        for (int k = rows + 1; k <= rowsUsed; ++k) {
            // Each copy is taken from the template's last row, whose cells hold the structure
            // setCellText expects, and its values are then cleared.
            const QDomElement copy = childElement(root, rows).cloneNode(true).toElement();
            rootElement.appendChild(copy);
            for (int c = 1; !childElement(copy, c).isNull(); ++c)
                setCellText(childElement(copy, c), QString());
            // The label cell holds its text directly: "101–120".
            QDomElement label = childElement(copy, 0);
            while (label.hasChildNodes())
                label.removeChild(label.firstChild());
            label.appendChild(
                label.ownerDocument().createTextNode(QStringLiteral("%1–%2").arg((k - 1) * 20 + 1).arg(k * 20)));
        }
        for (const RecordedSquare& square : record.Squares) {
            const std::optional<int> ms = square.handMs(rightHand);
            const QDomElement row = childElement(root, (square.Number + 19) / 20);
            setCellText(childElement(row, (square.Number - 1) % 20 + 1),
                        ms ? QString::number(*ms) : QStringLiteral("—"));
        }
        // The index stays the same on every pass because each removal moves the next row into that
        // place.
        for (QDomElement unused = childElement(root, rowsUsed + 1); !unused.isNull();
             unused = childElement(root, rowsUsed + 1))
            rootElement.removeChild(unused);
    });
}

// Builds at most two sentences. The first lists the squares this hand missed. The second lists the
// squares this hand answered while the other hand missed, and says those times do not count in the
// measures. The nouns and verb change between one square and several. The text is escaped and set
// in italics, and it is empty when neither sentence applies.
QString SquareTableNote(const RunRecord& record, bool rightHand)
{
    QStringList sentences;
    const QString missed = missedSquaresText(record, rightHand);
    if (!missed.isEmpty())
        sentences.append(QStringLiteral("«—» — пропуск, ответа этой рукой не было (квадраты: %1).").arg(missed));
    QStringList alone;
    for (const RecordedSquare& square : record.Squares)
        if (square.handMs(rightHand) && !square.handMs(!rightHand))
            alone.append(QString::number(square.Number));
    if (!alone.isEmpty())
        sentences.append(
            (alone.size() == 1
                 ? QStringLiteral("Квадрат %1 пропущен %2 рукой: время %3 руки на нём в показатели не входит.")
                 : QStringLiteral("Квадраты %1 пропущены %2 рукой: время %3 руки на них в показатели не входит."))
                .arg(alone.join(QStringLiteral(", ")), rightHand ? QStringLiteral("левой") : QStringLiteral("правой"),
                     rightHand ? QStringLiteral("правой") : QStringLiteral("левой")));
    if (sentences.isEmpty())
        return QString();
    return QStringLiteral("<p><i>%1</i></p>").arg(sentences.join(u' ').toHtmlEscaped());
}

// The image uses CoursePictureName in dir at the fixed course picture size, so writeCourseFile
// must have written that picture into the same directory. The closing sentence gives the half
// means of hand 0 and hand 1 as courseHalvesText writes them.
QString CourseSection(const RunRecord& record, const QString& dir)
{
    const CourseHalves halves = courseHalves(record);
    return QStringLiteral("<p><b>Ход теста</b> (время реакции каждой руки по номеру квадрата; отмечены "
                          "пропуски и преждевременные нажатия)</p>\n"
                          "<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"Ход теста\"/></p>\n"
                          "<p>Среднее время реакции по ответам в первой и второй половине теста. %4 %5</p>\n")
        .arg(PictureUrl(dir, CoursePictureName))
        .arg(CoursePictureWidth)
        .arg(CoursePictureHeight)
        .arg(courseHalvesText(halves, 0).toHtmlEscaped(), courseHalvesText(halves, 1).toHtmlEscaped());
}

// The distribution sits in data row 1, starting from cell 0 because this table has no label cell.
// Cells past the row's end are skipped by setCellText.
QString FillDistrTable(const QString& tableTemplate, const TDistribTime& distrib)
{
    return fillTable(tableTemplate, QStringLiteral("distr"), [&](const QDomElement& root) {
        const QDomElement row = childElement(root, 1);
        for (int i = 0; i < DistribBins; ++i)
            setCellText(childElement(row, i), QString::number(distrib[i]));
    });
}

// Columns 1 to 9 are the measures in this order, and rows 1 to 4 are left, right, their mean and
// left minus right. Mean time and deviation are shown whole, and the rest in hundredths.
QString FillMeasTable(const QString& tableTemplate, const TTestResult& r, const QLocale& locale)
{
    struct Column {
        double left;
        double right;
        bool whole;
    };
    const Column columns[9] = {
        {r.AvgLeft, r.AvgRight, true},    {r.DevLeft, r.DevRight, true},        {r.ModaLeft, r.ModaRight, false},
        {r.PmaxLeft, r.PmaxRight, false}, {r.DeltaTLeft, r.DeltaTRight, false}, {r.TLeft, r.TRigth, false},
        {r.FUSLeft, r.FUSRight, false},   {r.URLeft, r.URRight, false},         {r.UFVLeft, r.UFVRight, false},
    };
    return fillTable(tableTemplate, QStringLiteral("meas"), [&](const QDomElement& root) {
        for (int c = 1; c <= 9; ++c) {
            const Column& column = columns[c - 1];
            // The mean and the difference are taken in long double before they are converted back
            // for formatting.
            const long double left = column.left;
            const long double right = column.right;
            // Rows: left hand, right hand, their mean, left minus right.
            const double rows[4] = {column.left, column.right, static_cast<double>((left + right) / 2),
                                    static_cast<double>(left - right)};
            for (int row = 1; row <= 4; ++row) {
                const double value = rows[row - 1];
                setCellText(childElement(childElement(root, row), c),
                            column.whole ? FormatWhole(value) : FormatHundredths(value, locale));
            }
        }
    });
}

// The reason is escaped and placed between the fixed sentences that say no conclusion was made.
QString NoConclusionText(const QString& reason)
{
    return QStringLiteral("<p><b>Результаты тестирования не могут быть интерпретированы.</b> %1 "
                          "Заключение об устойчивости реакции не составлено.</p>")
        .arg(reason.toHtmlEscaped());
}

} // namespace ConclusionDocument

using namespace ConclusionDocument;

// The head placeholders are filled first, then the conclusion text, then the details section.
// Dropping optional parts must come before the replacements, because once a placeholder is
// replaced it can no longer be found.
QString TTestResult::CreateConcusionFile(const TUser& User, const TTestData& ATestData, const QString& ADir,
                                         bool IsShowDetail, ReferenceData& data, const TConclusionHead& Head)
{
    // An age of NoAge becomes blank, so its optional part is dropped from the document.
    const QString age = User.Age == NoAge ? QString() : QString::number(User.Age);
    // A note stored before notes had a limit is shown cut, with a mark, not laid out whole.
    const QString comments = Head.PrintComments ? TestNote::shown(ATestData.Comments, ATestData.CommentsLength)
                                                : QString();
    // The placeholders whose optional parts go when their value is blank or only whitespace.
    const std::pair<QString, QString> optionalValues[] = {
        {QStringLiteral("$Institution$"), Head.Institution},
        {QStringLiteral("$Psychologist$"), Head.Psychologist},
        {QStringLiteral("$AGE$"), age},
        {QStringLiteral("$Group$"), User.Group_Name},
        {QStringLiteral("$Sex$"), User.Sex},
        {QStringLiteral("$Comments$"), comments},
    };
    QStringList empty;
    for (const auto& [placeholder, value] : optionalValues)
        if (value.trimmed().isEmpty())
            empty << placeholder;

    // Head lines are added only for a filled institution or psychologist, so DropOptionalParts
    // never has to remove them for being empty.
    const QString concl = AddMissingHeadLines(data.GetHTMLTemplates(QStringLiteral("concl")), Head.Institution,
                                              Head.Psychologist);
    QString document = DropOptionalParts(concl, empty);
    document = ReplaceFirst(document, QStringLiteral("$Institution$"), EscapeText(Head.Institution.trimmed()));
    document = ReplaceFirst(document, QStringLiteral("$Psychologist$"), EscapeText(Head.Psychologist.trimmed()));
    document = ReplaceFirst(document, QStringLiteral("$FIO$"), EscapeText(User.Name));
    // The age is a number or blank and is inserted without escaping.
    document = ReplaceFirst(document, QStringLiteral("$AGE$"), age);
    document = ReplaceFirst(document, QStringLiteral("$Group$"), EscapeText(User.Group_Name));
    document = ReplaceFirst(document, QStringLiteral("$Sex$"), EscapeText(SexText(User.Sex)));
    document = ReplaceFirst(document, QStringLiteral("$DateT$"), EscapeText(FormatTestDate(ATestData.DateTest)));
    document = ReplaceFirst(document, QStringLiteral("$Comments$"), EscapeText(comments));

    // Without a successful last calculation, or when conclusionKey gives 0, the document says why
    // no conclusion was made instead of showing a stored text.
    const int key = m_lastSucceeded ? conclusionKey() : 0;
    // The stored conclusion text is inserted as HTML, unescaped.
    const QString conclusion = key != 0 ? data.GetConlText(key) : NoConclusionText(noConclusionReason());
    document = ReplaceFirst(document, QStringLiteral("$Concl$"), conclusion);

    QString details;
    // Values left by a refused calculation belong to another test: no tables of them.
    if (IsShowDetail && m_lastSucceeded) {
        details = data.GetHTMLTemplates(QStringLiteral("d_con"));
        // Each hand's reaction table is followed by what the run counted for that hand. With the
        // run's record every square stands in its place and the course of the test follows.
        const std::optional<RunRecord> record = shownRunRecord(ATestData);
        details = ReplaceFirst(
            details, QStringLiteral("$RReactTbl$"),
            (record ? FillSquareReactTable(data.GetHTMLTemplates(QStringLiteral("react")), *record, true)
                     + SquareTableNote(*record, true)
                    : FillReactTable(data.GetHTMLTemplates(QStringLiteral("react")), RightHandReactions, CountStim))
                + handCountsParagraph(ATestData, THand::Right));
        details = ReplaceFirst(
            details, QStringLiteral("$LReactTbl$"),
            (record ? FillSquareReactTable(data.GetHTMLTemplates(QStringLiteral("react")), *record, false)
                     + SquareTableNote(*record, false)
                    : FillReactTable(data.GetHTMLTemplates(QStringLiteral("react")), LeftHandReactions, CountStim))
                + handCountsParagraph(ATestData, THand::Left) + (record ? CourseSection(*record, ADir) : QString()));
        details = ReplaceFirst(details, QStringLiteral("$RDistTbl$"),
                               FillDistrTable(data.GetHTMLTemplates(QStringLiteral("distr")), RightHandDistribTime));
        details = ReplaceFirst(details, QStringLiteral("$LDistTbl$"),
                               FillDistrTable(data.GetHTMLTemplates(QStringLiteral("distr")), LeftHandDistribTime));
        // Only the URLs are written here, and the BMP files must be written in ADir under these
        // names.
        details = ReplaceFirst(details, QStringLiteral("$RightHCh$"),
                               PictureUrl(ADir, QStringLiteral("TmpTelvaRHand.bmp")));
        details = ReplaceFirst(details, QStringLiteral("$LeftHCh$"),
                               PictureUrl(ADir, QStringLiteral("TmpTelvaLHand.bmp")));
        details = ReplaceFirst(details, QStringLiteral("$MeasTbl$"),
                               FillMeasTable(data.GetHTMLTemplates(QStringLiteral("meas")), *this)
                                   + runTimingParagraphs(ATestData));
        details = ReplaceFirst(details, QStringLiteral("$AllCh$"),
                               PictureUrl(ADir, QStringLiteral("TmpTelvaAllRes.bmp")));
    }
    // When details are off or the calculation was refused, $Details$ is replaced with nothing.
    return ReplaceFirst(document, QStringLiteral("$Details$"), details);
}
