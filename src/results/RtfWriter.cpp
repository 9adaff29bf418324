#include "results/RtfWriter.h"

#include "results/DocumentWalk.h"

#include "results/DocumentImages.h"
#include "results/DocumentItems.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>

namespace {

constexpr int TwipsPerPixel = 15;     // 1440 twips per inch at 96 pixels per inch
constexpr int PageWidthTwips = 11906; // A4
constexpr int PageHeightTwips = 16838;
constexpr int MarginTwips = 1134; // 2 cm
// 9638 twips of text between the margins; table widths and the footer's right tab are measured
// against it.
constexpr int TextWidthTwips = PageWidthTwips - 2 * MarginTwips;
constexpr int MaxHeadingLevel = 6;
constexpr int CellGapTwips = 40; // text to cell border, each side
// Room for a cell border, counted once per column together with both cell gaps.
constexpr int BorderTwips = 10;
// Widths use 20 twips per point, while RTF font sizes are in half-points (\fs20 is 10 pt).
constexpr int TwipsPerPoint = 20;
// The width of an average character (Cyrillic letters, digits) in ems, in the widest of the
// fonts a word processor may put in for Arial (DejaVu Sans), so that a word given this room
// never has to break.
constexpr double RegularEm = 0.66;
// Bold text is counted wider, so a bold column asks for more room per character.
constexpr double BoldEm = 0.8;
// tablePoints never shrinks table text below this size, even when the words still do not fit.
constexpr double MinTablePoints = 6;
constexpr int KeptTableRows = 25; // longer tables may run over pages

// Pixels to whole twips: 40 px gives 600.
int twips(double pixels)
{
    return qRound(pixels * TwipsPerPixel);
}

// Holds the state of one conversion: the font and colour lists grow while the body is written, so
// a Writer serves a single run.
class Writer {
public:
    Writer(const QTextDocument& document, const TPageOptions& pages)
        : m_document(document)
        , m_defaultFont(document.defaultFont())
        , m_pages(pages)
    {
        // Text without a size of its own is set as on the printed pages, not as on the screen.
        m_defaultFont.setPointSizeF(PrintBodyPointSize);
        // Registered first, the default family becomes \f0, which the header's \deff0, the style
        // sheet and the footer refer to.
        fontIndex(m_defaultFont.family());
        // Headings and captions stay on the page of what follows them, as on printed pages.
        const QVector<TDocumentItem> items = documentItems(document);
        // Blocks are remembered by number, which writeBlock looks up for every paragraph, in table
        // cells too.
        for (int i = 0; i < items.size(); ++i)
            if (keepsWithNext(items, i))
                m_keepWithNext.insert(items[i].Block.blockNumber());
    }

    QByteArray run()
    {
        // The body must be written before the tables below are built, since writing it adds the
        // fonts and colours they list.
        writeFrame(m_document.rootFrame(), false);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n";
        out += fontTable() + colorTable() + styleSheet();
        out += "\\paperw" + QByteArray::number(PageWidthTwips) + "\\paperh" + QByteArray::number(PageHeightTwips)
            + "\\margl" + QByteArray::number(MarginTwips) + "\\margr" + QByteArray::number(MarginTwips) + "\\margt"
            + QByteArray::number(MarginTwips) + "\\margb" + QByteArray::number(MarginTwips) + "\n";
        out += footer();
        out += m_body;
        out += "}\n";
        return out;
    }

private:
    // The footer of the printed pages: the text on the left, the page number on the right,
    // from FirstFooterPage on (the first page can go without it, later ones cannot).
    QByteArray footer()
    {
        // FirstFooterPage of 0 or less means no footer at all.
        if (m_pages.FirstFooterPage <= 0)
            return {};
        const QByteArray format = "\\pard\\plain\\ql\\tqr\\tx" + QByteArray::number(TextWidthTwips) + "\\f0\\fs16 ";
        QByteArray out;
        // For any value above 1 the first page gets an empty footer through \titlepg; the other
        // pages get the full one.
        if (m_pages.FirstFooterPage > 1)
            out += "\\titlepg{\\footerf" + format + "\\par}\n";
        // The PAGE and NUMPAGES fields carry 2 as their stored result, which a reader shows until
        // it updates the fields; the right tab at the text width puts the page number at the right
        // margin.
        out += "{\\footer" + format + escape(m_pages.FooterText) + "\\tab " + escape(QStringLiteral("Страница "))
            + "{\\field{\\*\\fldinst PAGE}{\\fldrslt 2}}" + escape(QStringLiteral(" из "))
            + "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}}\\par}\n";
        return out;
    }

    // --- tables of the header ----------------------------------------------------------------

    int fontIndex(const QString& family)
    {
        // A linear search keeps first-seen order, and that position is the \f number written in
        // fontTable.
        int index = m_fonts.indexOf(family);
        if (index < 0) {
            m_fonts.append(family);
            index = m_fonts.size() - 1;
        }
        return index;
    }

    int colorIndex(const QColor& color)
    {
        // Only the RGB part is kept, so colours that differ only in alpha share one entry.
        const QRgb rgb = color.rgb();
        int index = m_colors.indexOf(rgb);
        if (index < 0) {
            m_colors.append(rgb);
            index = m_colors.size() - 1;
        }
        return index + 1; // entry 0 is the automatic colour
    }

    QByteArray fontTable() const
    {
        QByteArray out = "{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + escape(m_fonts[i]) + ";}";
        return out + "}\n";
    }

    QByteArray colorTable() const
    {
        QByteArray out = "{\\colortbl;";
        for (QRgb rgb : m_colors)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
                + QByteArray::number(qBlue(rgb)) + ";";
        return out + "}\n";
    }

    static QByteArray styleSheet()
    {
        QByteArray out = "{\\stylesheet{\\s0\\ql\\f0\\fs20 Normal;}";
        // Heading level n is bold at 36 - 4n half-points: level 1 is 16 pt and level 6 is 6 pt.
        for (int level = 1; level <= MaxHeadingLevel; ++level)
            out += "{\\s" + QByteArray::number(level) + "\\ql\\b\\f0\\fs" + QByteArray::number(36 - 4 * level)
                + "\\sbasedon0\\snext0 heading " + QByteArray::number(level) + ";}";
        out += "{\\*\\cs10 Default Paragraph Font;}";
        out += "{\\*\\cs11\\b\\sbasedon10 Strong;}{\\*\\cs12\\i\\sbasedon10 Emphasis;}";
        return out + "}\n";
    }

    // --- text --------------------------------------------------------------------------------

    static QByteArray escape(const QString& text)
    {
        // One encoder per thread, because escape is static and the encoder keeps error state
        // between calls.
        static thread_local QStringEncoder ansi("windows-1251");
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            const char16_t code = ch.unicode();
            // The three characters RTF treats as syntax are written with a backslash before them.
            if (code == u'\\' || code == u'{' || code == u'}') {
                out += '\\';
                out += char(code);
            } else if (code == u'\t') {
                out += "\\tab ";
            } else if (code == 0x2028 || code == u'\n') {
                out += "\\line ";
            } else if (code == 0x00A0) {
                out += "\\~";
            } else if (code == 0xFFFC || code == 0x2029) {
                // object replacement and paragraph marks are written by their own code
            } else if (code >= 0x20 && code < 0x80) {
                out += char(code);
            } else if (code < 0x20) {
                // other control characters have no place in the text
            } else {
                out += "\\u" + QByteArray::number(qint16(code));
                const QByteArray fallback = ansi.encode(QString(ch));
                if (ch.isSurrogate() || fallback.size() != 1 || ansi.hasError()) {
                    out += '?';
                    ansi.resetState();
                } else {
                    out += "\\'" + QByteArray::number(uchar(fallback[0]), 16).rightJustified(2, '0');
                }
            }
        }
        return out;
    }

    // maxPoints: when above 0, no text is set larger (a table's text made to fit the page).
    QByteArray characterFormat(const QTextCharFormat& format, double maxPoints = 0)
    {
        // Properties the fragment does not set come from the default font, which already has the
        // print size.
        const QFont font = format.font().resolve(m_defaultFont);
        QByteArray out = "\\f" + QByteArray::number(fontIndex(font.family()));
        double points = font.pointSizeF();
        // Pixel sizes are converted at 96 dpi: 16 px is 12 pt.
        if (points <= 0 && font.pixelSize() > 0)
            points = font.pixelSize() * 0.75;
        // HTML headings and relative sizes carry a size step instead of a size: the steps of
        // Qt's own layout, from "x-small" (-2) to "xxx-large" (4).
        if (format.hasProperty(QTextFormat::FontSizeAdjustment) && !format.hasProperty(QTextFormat::FontPointSize)
            && !format.hasProperty(QTextFormat::FontPixelSize)) {
            static constexpr double steps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
            // Adjustments -2..4 map to steps 0..6, and other values are clamped: adjustment 1
            // picks 1.2, so a 10 pt base gives 12 pt.
            const int step = std::clamp(format.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6);
            double base = m_defaultFont.pointSizeF();
            if (base <= 0)
                base = m_defaultFont.pixelSize() > 0 ? m_defaultFont.pixelSize() * 0.75 : 10;
            points = base * steps[step];
        }
        // Inside tables, text with no size or a larger size is set to the table's size.
        if (maxPoints > 0 && (points <= 0 || points > maxPoints))
            points = maxPoints;
        // \fs counts half-points: 10.5 pt gives \fs21.
        if (points > 0)
            out += "\\fs" + QByteArray::number(qRound(points * 2));
        if (font.bold())
            out += "\\b";
        if (font.italic())
            out += "\\i";
        if (font.underline() || format.fontUnderline())
            out += "\\ul";
        if (font.strikeOut())
            out += "\\strike";
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        // Colours are registered as they are met, which is why this method is not const.
        if (format.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(colorIndex(format.foreground().color()));
        if (format.background().style() != Qt::NoBrush)
            out += "\\highlight" + QByteArray::number(colorIndex(format.background().color()));
        return out;
    }

    QByteArray paragraphFormat(const QTextBlock& block, bool inTable, bool keepWithNext)
    {
        const QTextBlockFormat format = block.blockFormat();
        // \pard\plain resets the formatting left over from the previous paragraph, so each
        // paragraph states all of its own.
        QByteArray out = "\\pard\\plain";
        if (inTable)
            out += "\\intbl";
        if (keepWithNext)
            out += "\\keepn";
        const int heading = format.headingLevel();
        // Only levels 1 to 6 have styles; any other level uses Normal (\s0).
        out += "\\s" + QByteArray::number(heading >= 1 && heading <= MaxHeadingLevel ? heading : 0);
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is tested before right and justify, so a combined flag set takes the first match.
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & Qt::AlignRight)
            out += "\\qr";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        // indent counts levels, each multiplied by the document's indent width: a 10 px margin
        // plus one 40 px level gives \li750.
        const double indent = format.leftMargin() + format.indent() * m_document.indentWidth();
        if (indent > 0)
            out += "\\li" + QByteArray::number(twips(indent));
        if (format.rightMargin() > 0)
            out += "\\ri" + QByteArray::number(twips(format.rightMargin()));
        // A negative first-line indent is kept as well, hence the test for any non-zero value.
        if (format.textIndent() != 0)
            out += "\\fi" + QByteArray::number(twips(format.textIndent()));
        if (format.topMargin() > 0)
            out += "\\sb" + QByteArray::number(twips(format.topMargin()));
        if (format.bottomMargin() > 0)
            out += "\\sa" + QByteArray::number(twips(format.bottomMargin()));
        if (format.background().style() != Qt::NoBrush)
            out += "\\cbpat" + QByteArray::number(colorIndex(format.background().color()));
        return out;
    }

    QByteArray picture(const QTextImageFormat& format)
    {
        const QImage image = documentImage(m_document, format.name());
        // An image that cannot be found is left out, with no placeholder.
        if (image.isNull())
            return {};
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QSize shown = documentImageSize(format, image);
        // \picw and \pich give the PNG's pixel size; the goal values give the size shown in the
        // document, in twips.
        QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich"
            + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips(shown.width()))
            + "\\pichgoal" + QByteArray::number(twips(shown.height())) + "\n";
        const QByteArray hex = png.toHex();
        // The hex dump is split into lines of 128 digits; the line breaks inside \pict carry no
        // meaning.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + "\n";
        return out + "}";
    }

    // One paragraph; ends with \par, or with nothing when the caller closes it (table cells).
    void writeBlock(const QTextBlock& block, bool inTable, bool closeParagraph, bool keepWithNext = false,
                    double maxPoints = 0)
    {
        // A paragraph stays with the next one when the caller asks for it (kept table rows) or
        // when the constructor marked its block.
        m_body += paragraphFormat(block, inTable, keepWithNext || m_keepWithNext.contains(block.blockNumber())) + "\n";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                // An image run holds one object replacement character per image, so each character
                // yields one picture of the same format.
                for (int n = 0; n < fragment.length(); ++n)
                    m_body += picture(image);
                continue;
            }
            // Each fragment is its own group, so its character formatting ends at the closing
            // brace.
            m_body += "{" + characterFormat(format, maxPoints) + " " + escape(fragment.text()) + "}";
        }
        if (closeParagraph)
            m_body += "\\par\n";
    }

    void writeFrame(QTextFrame* frame, bool inTable)
    {
        // Tables go to writeTable unless the walk is already inside one; nested frames are walked
        // with the same inTable flag.
        visitParts(
            frame->begin(),
            [this, inTable](QTextTable* table) {
                if (inTable)
                    writeFrame(table, inTable); // a table inside a table: its text as paragraphs
                else
                    writeTable(table);
            },
            [this, inTable](QTextFrame* child) { writeFrame(child, inTable); },
            [this, inTable](const QTextBlock& block) { writeBlock(block, inTable, true); });
    }

    // What a column's text asks for, in ems of its font: its longest word (less room would
    // break it) and its text up to a short line (the room it is given when there is more).
    struct ColumnText {
        double longestWord = 1;
        double shortLine = 1;
    };

    ColumnText columnText(QTextTable* table, int column, bool naturalWidth) const
    {
        // Outside natural-width tables, this many characters is as much line length as a cell is
        // counted for.
        constexpr int ShortLine = 12;
        ColumnText text;
        for (int row = 0; row < table->rows(); ++row) {
            const QTextTableCell cell = table->cellAt(row, column);
            // Cells that span several columns, and positions covered by a span, are skipped, so
            // they neither widen nor narrow this column.
            if (cell.column() != column || cell.columnSpan() > 1 || cell.row() != row)
                continue;
            QTextCursor cursor = cell.firstCursorPosition();
            // The whole cell is judged by the boldness at its first position.
            const double em = cursor.charFormat().font().resolve(m_defaultFont).bold() ? BoldEm : RegularEm;
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            const QString content = cursor.selectedText();
            qsizetype longestCell = 0;
            // Lines are split at paragraph separators, which selectedText puts between blocks.
            for (const QString& line : content.split(QChar(0x2029)))
                longestCell = std::max(longestCell, line.size());
            for (const QString& word :
                 content.split(QRegularExpression(QStringLiteral("[\\s\\x{2029}]+")), Qt::SkipEmptyParts))
                text.longestWord = std::max(text.longestWord, word.size() * em);
            // Unless the table has natural width, a line counts only up to 12 characters: a
            // 30-character line asks for 12 × 0.66 = 7.92 ems.
            text.shortLine = std::max(text.shortLine,
                                      (naturalWidth ? longestCell : std::min<qsizetype>(longestCell, ShortLine)) * em);
        }
        // A column never asks for less than its longest word.
        text.shortLine = std::max(text.shortLine, text.longestWord);
        return text;
    }

    // The point size of the table's text: the document's, or less (down to 6 points) where its
    // longest words would not fit the page's width otherwise.
    double tablePoints(const QVector<ColumnText>& texts, double width) const
    {
        // Starts from the document's print size, or 10 when it has none.
        double points = m_defaultFont.pointSizeF() > 0 ? m_defaultFont.pointSizeF() : 10;
        const auto needed = [&](double size) {
            double sum = 0;
            // Each column needs its longest word plus two cell gaps and a border: 5.28 ems at 10
            // pt is 1056 + 90 = 1146 twips.
            for (const ColumnText& text : texts)
                sum += text.longestWord * size * TwipsPerPoint + 2 * CellGapTwips + BorderTwips;
            return sum;
        };
        // Shrinks in steps of half a point, stopping at 6 pt even when the words still overflow.
        while (needed(points) > width && points - 0.5 >= MinTablePoints)
            points -= 0.5;
        return points;
    }

    struct TableLayout {
        QVector<int> edges; // right edges of the columns, twips
        double points = 0;  // the size of the table's text
    };

    // Fixed and percentage widths as given; the other columns get room for their longest word,
    // and what is left of the table's width is shared by how much text they hold.
    TableLayout tableLayout(QTextTable* table) const
    {
        const int columns = table->columns();
        const QTextTableFormat format = table->format();
        const QVector<QTextLength> constraints = format.columnWidthConstraints();
        const bool naturalWidth = format.width().type() == QTextLength::VariableLength;
        // -1 marks a column without a given width.
        QVector<double> widths(columns, -1);
        QVector<ColumnText> texts;
        QVector<int> free;
        double fixed = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
            // Fixed widths are taken as pixels; percentages are of the page's text width, not of
            // the table's, so 25% is 2409.5 twips.
            if (length.type() == QTextLength::FixedLength)
                widths[c] = twips(length.rawValue());
            else if (length.type() == QTextLength::PercentageLength)
                widths[c] = TextWidthTwips * length.rawValue() / 100.0;
            if (widths[c] >= 0) {
                fixed += widths[c];
            } else {
                free.append(c);
                texts.append(columnText(table, c, naturalWidth));
            }
        }
        TableLayout layout;
        // Only the free columns compete for the width the fixed ones leave.
        layout.points = tablePoints(texts, std::max(TextWidthTwips - fixed, 0.0));
        QVector<double> least, wanted;
        double leastSum = 0, wantedSum = 0;
        for (const ColumnText& text : texts) {
            const double gaps = 2 * CellGapTwips + BorderTwips;
            least.append(text.longestWord * layout.points * TwipsPerPoint + gaps);
            wanted.append(text.shortLine * layout.points * TwipsPerPoint + gaps);
            leastSum += least.last();
            wantedSum += wanted.last();
        }
        double total = TextWidthTwips;
        // A variable-width table is as wide as its fixed columns plus what its text asks for,
        // capped at the text width.
        if (format.width().type() == QTextLength::FixedLength)
            total = twips(format.width().rawValue());
        else if (format.width().type() == QTextLength::PercentageLength)
            total = TextWidthTwips * format.width().rawValue() / 100.0;
        else // as wide as the text asks, at most the page
            total = std::min<double>(TextWidthTwips, fixed + wantedSum);
        const double rest = std::max(total - fixed, 0.0);
        // With rest 3000, least 1000 and 1000 and wanted 1500 and 2500, rest lies between 2000 and
        // 4000, so the columns get 1000 + 1000 × 500 / 2000 = 1250 and 1000 + 1000 × 1500 / 2000 =
        // 1750.
        for (int i = 0; i < free.size(); ++i) {
            if (rest < leastSum) // squeezed: each column by its share of the least room
                widths[free[i]] = leastSum > 0 ? rest * least[i] / leastSum : 0;
            else if (rest < wantedSum) // words fit; the rest goes where lines are longer
                widths[free[i]] = least[i] + (rest - leastSum) * (wanted[i] - least[i]) / (wantedSum - leastSum);
            else
                widths[free[i]] = wanted[i] + (wantedSum > 0 ? (rest - wantedSum) * wanted[i] / wantedSum : 0);
        }
        double position = 0;
        for (int c = 0; c < columns; ++c) {
            position += widths[c];
            // No edge is set below 100 twips per column up to it: three columns squeezed to
            // nothing get edges 100, 200 and 300.
            layout.edges.append(qRound(std::max(position, 100.0 * (c + 1))));
        }
        return layout;
    }

    void writeTable(QTextTable* table)
    {
        const TableLayout layout = tableLayout(table);
        // Any border width above zero gives every cell single 0.5-point borders; the document's
        // own width is not carried over.
        const bool bordered = table->format().border() > 0;
        // A table that fits on a page is kept on one page, a longer one keeps its first two
        // rows together; no row is split.
        const int keptRows = table->rows() <= KeptTableRows ? table->rows() : 2;
        for (int row = 0; row < table->rows(); ++row) {
            // \trkeep keeps each row on one page; \trleft0 starts rows at the left margin.
            QByteArray rowHeader = "\\trowd\\trgaph" + QByteArray::number(CellGapTwips) + "\\trleft0\\trkeep";
            QVector<QTextTableCell> cells;
            for (int column = 0; column < table->columns();) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (bordered)
                    rowHeader += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                 "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                // A cell whose top row is above this one is covered by a vertical span and is
                // marked as merged into the cell above; the top row of a span is marked \clvmgf.
                if (cell.row() < row)
                    rowHeader += "\\clvmrg";
                else if (cell.rowSpan() > 1)
                    rowHeader += "\\clvmgf";
                const QBrush background = cell.format().background();
                if (background.style() != Qt::NoBrush)
                    rowHeader += "\\clcbpat" + QByteArray::number(colorIndex(background.color()));
                // The right edge is that of the last column the cell spans, clamped to the table;
                // the loop then jumps past the span, so one \cellx is written per cell, not per
                // column.
                const int last = std::min(cell.column() + std::max(cell.columnSpan(), 1), table->columns()) - 1;
                rowHeader += "\\cellx" + QByteArray::number(layout.edges[last]);
                cells.append(cell);
                column = last + 1;
            }
            m_body += rowHeader + "\n";
            // Every row before the last kept row carries \keepn, tying it to the next.
            const bool keepWithNext = row + 1 < keptRows;
            for (const QTextTableCell& cell : cells) {
                if (cell.row() < row) {
                    // Covered cells get an empty cell so that the number of \cell marks matches
                    // the \cellx entries.
                    m_body += "\\pard\\intbl\\cell\n";
                    continue;
                }
                writeCell(cell, keepWithNext, layout.points);
            }
            m_body += "\\row\n";
        }
        // Ends the table paragraph so that what follows is not read as part of the table.
        m_body += "\\pard\n";
    }

    void writeCell(const QTextTableCell& cell, bool keepWithNext, double points)
    {
        QVector<QTextBlock> blocks;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            // Frames inside a cell, nested tables among them, are flattened into their blocks by
            // position; their layout is lost and their text becomes paragraphs of the cell.
            if (QTextFrame* child = it.currentFrame()) {
                for (QTextBlock b = child->firstCursorPosition().block();
                     b.isValid() && b.position() < child->lastPosition(); b = b.next())
                    blocks.append(b);
            } else {
                blocks.append(it.currentBlock());
            }
        }
        // The last block ends without \par because \cell closes it; a \par there would add an
        // empty line to the cell.
        for (int i = 0; i < blocks.size(); ++i)
            writeBlock(blocks[i], true, i + 1 < blocks.size(), keepWithNext, points);
        // An empty cell still needs a table paragraph before \cell.
        if (blocks.isEmpty())
            m_body += "\\pard\\intbl";
        m_body += "\\cell\n";
    }

    // A reference, so the document must outlive the Writer, as it does within toRtf.
    const QTextDocument& m_document;
    QFont m_defaultFont;
    TPageOptions m_pages;
    QSet<int> m_keepWithNext; // numbers of the blocks that stay with what follows them
    // A family's position in this list is its \f number.
    QStringList m_fonts;
    QVector<QRgb> m_colors;
    // Filled by writeFrame before the header is put together.
    QByteArray m_body;
};

} // namespace

// A new Writer per call, so font and colour lists never carry over between documents.
QByteArray TRtfWriter::toRtf(const QTextDocument& document, const TPageOptions& pages)
{
    return Writer(document, pages).run();
}
