/*
 * Turns an exported conclusion back into text, table cells and a picture count so tests can check
 * it. RTF goes through readRtf, HTML through QTextDocument with collectCells walking its frames,
 * and PDF through poppler's command-line tools started via run. readPdfWords parses the -bbox
 * output into pages and word boxes, and measuresRows picks the measures table out of a flat cell
 * list.
 */
#include "support/gui/ExportReadBack.h"

#include "support/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace {

void collectCells(QTextFrame* frame, QStringList* cells)
{
    // Walks child frames only; plain text blocks hold no cells.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame* child = it.currentFrame();
        if (!child)
            continue;
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // A merged cell reports its top-left position at every grid position it spans,
                    // so it is taken only there, once.
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QTextCursor cursor = cell.firstCursorPosition();
                    // Selects from the cell's first to last position to get its whole text.
                    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    cells->append(cursor.selectedText().trimmed());
                }
        } else {
            collectCells(child, cells);
        }
    }
}

QString run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    // findExecutable gives an empty path when the tool is missing, and the start then fails.
    process.start(QStandardPaths::findExecutable(program), arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty();
}

ExportedDocument readExportedDocument(const QString& path, TExportFormat format)
{
    ExportedDocument result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    switch (format) {
    case TExportFormat::Rtf: {
        const RtfContent rtf = readRtf(file.readAll());
        result.read = rtf.wellFormed;
        result.text = rtf.text;
        result.cells = rtf.cells;
        // An embedded picture that does not decode counts as 0.
        for (const QImage& image : rtf.pictures)
            result.pictures += image.isNull() ? 0 : 1;
        break;
    }
    case TExportFormat::HtmlWithStyles:
    case TExportFormat::PlainHtml: {
        QTextDocument document;
        // The base URL is the file's folder, so relative image names resolve beside the exported
        // file.
        document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
        document.setHtml(QString::fromUtf8(file.readAll()));
        result.read = true;
        result.text = document.toPlainText();
        collectCells(document.rootFrame(), &result.cells);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QString name = format.toImageFormat().name();
                // Only relative names starting with "img" count, and such a file must also load
                // from beside the document.
                if (!QFileInfo(name).isRelative() || !QFileInfo(name).fileName().startsWith(QLatin1String("img")))
                    continue; // every picture must be a copy beside the file
                result.pictures += QImage(QFileInfo(path).dir().filePath(name)).isNull() ? 0 : 1;
            }
        break;
    }
    case TExportFormat::Pdf: {
        if (!havePdfTools()) {
            result.error = QStringLiteral("poppler-utils are not installed");
            return result;
        }
        bool ok = false;
        // If pdftotext fails, read stays false and the text may be partial.
        result.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &ok);
        if (!ok)
            return result;
        const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, &ok)
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdfimages -list prints two header lines before one line per image, so 5 non-empty lines
        // mean 3 pictures.
        result.pictures = std::max<qsizetype>(0, images.size() - 2); // two header lines
        // read follows pdfimages alone, since pdftotext has already succeeded here.
        result.read = ok;
        break;
    }
    }
    return result;
}

PdfWords readPdfWords(const QString& path)
{
    PdfWords result;
    if (!havePdfTools())
        return result;
    bool ok = false;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, &ok);
    if (!ok)
        return result;
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            // Only the first page sets pageSize; later pages just add to the count.
            if (result.pages == 0)
                result.pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            ++result.pages;
            continue;
        }
        PdfWord word;
        // Words belong to the latest page seen, counted from 0.
        word.page = result.pages - 1;
        const double x0 = m.captured(3).toDouble(), y0 = m.captured(4).toDouble();
        word.box = QRectF(QPointF(x0, y0), QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        // &amp; is undone last, so "&amp;lt;" becomes "&lt;" and not "<".
        word.text = m.captured(7)
                        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        result.words.append(word);
    }
    // Output with no page element counts as unread, and pdfPageCount then returns 0.
    result.read = result.pages > 0;
    return result;
}

int pdfPageCount(const QString& path)
{
    return readPdfWords(path).pages;
}

QStringList documentTableCells(const QTextDocument& document)
{
    QStringList cells;
    collectCells(document.rootFrame(), &cells);
    return cells;
}

QList<QStringList> measuresRows(const QStringList& cells)
{
    const qsizetype start = cells.indexOf(QStringLiteral("Рука"));
    QList<QStringList> rows;
    // Rows are ten cells wide, a label and nine values, after the header row starting at "Рука";
    // cell start+49 must exist.
    if (start < 0 || start + 50 > cells.size())
        return rows;
    for (int r = 1; r <= 4; ++r)
        rows.append(cells.mid(start + 10 * r + 1, 9));
    return rows;
}
