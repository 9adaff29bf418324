/*
 * Turns a QTextDocument into a standalone HTML page made only of attribute-style tags.
 * documentToPlainHtml builds a Writer, whose run writes the head and then walks the root frame.
 * writeParts sends each child to writeTable, writeFrame or writeBlock, and each table cell goes
 * back through writeParts. Everything is appended to the one string m_out, so the output follows
 * document order.
 */
#include "results/PlainHtmlWriter.h"

#include "results/DocumentWalk.h"

#include "results/DocumentImages.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

class Writer {
public:
    Writer(const QTextDocument& document, const QHash<QString, QString>& sources)
        : m_document(document)
        , m_sources(sources)
        , m_defaultFont(document.defaultFont())
    {
    }

    QString run()
    {
        m_out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
        const QString title = m_document.metaInformation(QTextDocument::DocumentTitle);
        // The title element is written only when the document has a title; it is escaped, so
        // markup in it shows as text.
        if (!title.isEmpty())
            m_out += QStringLiteral("<title>") + title.toHtmlEscaped() + QStringLiteral("</title>\n");
        m_out += QStringLiteral("</head>\n<body>\n");
        writeFrame(m_document.rootFrame());
        m_out += QStringLiteral("</body>\n</html>\n");
        return m_out;
    }

private:
    static QString alignAttribute(Qt::Alignment alignment)
    {
        // Only the horizontal bits are kept, so AlignCenter, which includes AlignVCenter, still
        // gives center. Left or unset alignment writes no attribute.
        alignment &= Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            return QStringLiteral(" align=\"center\"");
        if (alignment & Qt::AlignRight)
            return QStringLiteral(" align=\"right\"");
        if (alignment & Qt::AlignJustify)
            return QStringLiteral(" align=\"justify\"");
        return {};
    }

    QString text(const QTextCharFormat& format, const QString& plain) const
    {
        // Escaping comes first so that the <br> and &nbsp; added next are not escaped themselves;
        // U+2028 is the line separator QTextDocument uses for a line break inside a block.
        QString escaped = plain.toHtmlEscaped();
        escaped.replace(QChar(0x2028), QStringLiteral("<br>"));
        escaped.replace(QChar(0x00A0), QStringLiteral("&nbsp;"));
        // Resolving against the default font fills in what the fragment leaves unset, so bold or
        // italic inherited from the document still gets its tags.
        const QFont font = format.font().resolve(m_defaultFont);
        QString open, close;
        // Each opening tag goes after those already open and each closing tag before those queued,
        // so tags nest properly: bold italic text becomes <b><i>text</i></b>.
        const auto wrap = [&](const QString& tag, const QString& attributes = {}) {
            open += QLatin1Char('<') + tag + attributes + QLatin1Char('>');
            close.prepend(QStringLiteral("</") + tag + QLatin1Char('>'));
        };
        QString fontAttributes;
        // A face is written only when the fragment sets a family itself, so text in the default
        // font gets no face attribute.
        if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily))
            fontAttributes += QStringLiteral(" face=\"") + font.family().toHtmlEscaped() + QLatin1Char('"');
        if (format.foreground().style() != Qt::NoBrush)
            fontAttributes += QStringLiteral(" color=\"") + format.foreground().color().name() + QLatin1Char('"');
        if (!fontAttributes.isEmpty())
            wrap(QStringLiteral("font"), fontAttributes);
        if (font.bold())
            wrap(QStringLiteral("b"));
        if (font.italic())
            wrap(QStringLiteral("i"));
        if (font.underline())
            wrap(QStringLiteral("u"));
        if (font.strikeOut())
            wrap(QStringLiteral("s"));
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            wrap(QStringLiteral("sup"));
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            wrap(QStringLiteral("sub"));
        if (format.isAnchor() && !format.anchorHref().isEmpty())
            wrap(QStringLiteral("a"),
                 QStringLiteral(" href=\"") + format.anchorHref().toHtmlEscaped() + QLatin1Char('"'));
        return open + escaped + close;
    }

    QString image(const QTextImageFormat& format) const
    {
        const QString name = format.name();
        // When the size worked out is not valid, width and height are left out and the browser
        // uses the picture's own size.
        const QSize size = documentImageSize(format, documentImage(m_document, name));
        // The src comes from imageSources when the name is in it; otherwise the name itself is
        // written, escaped for the attribute.
        QString out = QStringLiteral("<img src=\"") + m_sources.value(name, name).toHtmlEscaped() + QLatin1Char('"');
        if (size.isValid())
            out += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
        return out + QStringLiteral(">");
    }

    void writeBlock(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        const int heading = format.headingLevel();
        // Levels 1 to 6 become h1 to h6; level 0 or anything outside that range, such as 7,
        // becomes a plain paragraph.
        const QString tag = heading >= 1 && heading <= 6 ? QStringLiteral("h%1").arg(heading) : QStringLiteral("p");
        m_out += QLatin1Char('<') + tag + alignAttribute(format.alignment()) + QLatin1Char('>');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat charFormat = fragment.charFormat();
            if (charFormat.isImageFormat()) {
                // Identical pictures next to each other can share one fragment, one character
                // each, so the img tag is repeated fragment.length() times.
                for (int n = 0; n < fragment.length(); ++n)
                    m_out += image(charFormat.toImageFormat());
            } else {
                m_out += text(charFormat, fragment.text());
            }
        }
        m_out += QStringLiteral("</") + tag + QStringLiteral(">\n");
    }

    void writeFrame(QTextFrame* frame) { writeParts(frame->begin()); }

    void writeParts(QTextFrame::iterator begin)
    {
        // Nested frames are written inline through writeFrame, with no element of their own around
        // them.
        visitParts(
            begin, [this](QTextTable* table) { writeTable(table); }, [this](QTextFrame* frame) { writeFrame(frame); },
            [this](const QTextBlock& block) { writeBlock(block); });
    }

    void writeTable(QTextTable* table)
    {
        const QTextTableFormat format = table->format();
        // Border, spacing and padding are rounded to whole pixels; a border of 0.5, for example,
        // gives border="1".
        m_out += QStringLiteral("<table border=\"%1\" cellspacing=\"%2\" cellpadding=\"%3\"%4>\n")
                     .arg(qRound(format.border()))
                     .arg(qRound(format.cellSpacing()))
                     .arg(qRound(format.cellPadding()))
                     .arg(alignAttribute(format.alignment()));
        for (int row = 0; row < table->rows(); ++row) {
            m_out += QStringLiteral("<tr>\n");
            for (int column = 0; column < table->columns();) {
                const QTextTableCell cell = table->cellAt(row, column);
                // The column advances by the span of the cell found, so a cell covering three
                // columns is written once. std::max with 1 keeps the loop moving even if a span of
                // 0 came back.
                column = cell.column() + std::max(cell.columnSpan(), 1);
                if (cell.row() != row)
                    continue; // covered by a cell spanning from a row above
                m_out += QStringLiteral("<td");
                if (cell.rowSpan() > 1)
                    m_out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
                if (cell.columnSpan() > 1)
                    m_out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
                const QBrush background = cell.format().background();
                if (background.style() != Qt::NoBrush)
                    m_out += QStringLiteral(" bgcolor=\"") + background.color().name() + QLatin1Char('"');
                m_out += QLatin1Char('>');
                // Cell contents go back through writeParts, so blocks, nested tables and frames in
                // a cell follow the same rules as the body.
                writeParts(cell.begin());
                m_out += QStringLiteral("</td>\n");
            }
            m_out += QStringLiteral("</tr>\n");
        }
        m_out += QStringLiteral("</table>\n");
    }

    const QTextDocument& m_document;
    // Held by reference: the Writer lives only for one documentToPlainHtml call, while the map it
    // was given outlives it.
    const QHash<QString, QString>& m_sources;
    QFont m_defaultFont;
    QString m_out;
};

} // namespace

QString documentToPlainHtml(const QTextDocument& document, const QHash<QString, QString>& imageSources)
{
    return Writer(document, imageSources).run();
}
