/*
 * Saves a conclusion QTextDocument as RTF, HTML with styles, plain HTML or PDF, and maps between
 * file dialog filters, file suffixes and formats. exportDocument gathers every file of one export
 * in a single FileWriteBatch and commits it only after each add succeeded. For HTML, the pictures
 * are added before the page that refers to them. exportFormatFor, exportFilterOf and
 * withExportSuffix all read the static table from exportFilters, so its entries decide their
 * results.
 */
#include "results/DocumentExport.h"

#include "platform/FileWriting.h"
#include "results/DocumentImages.h"
#include "results/PlainHtmlWriter.h"
#include "results/RtfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <QHash>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The names of the document's pictures, each once, in document order.
QStringList imageNames(const QTextDocument& document)
{
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                // Only the first place of a repeated name is kept, so the numbering in
                // writeHtmlImages follows each picture's first appearance.
                if (!names.contains(name))
                    names.append(name);
            }
        }
    }
    return names;
}

// Adds the pictures beside the HTML file to the batch; returns the src to write for each
// picture name.
bool writeHtmlImages(const QTextDocument& document, const QString& fileName, FileWriteBatch& batch,
                     QHash<QString, QString>* sources)
{
    const QFileInfo info(fileName);
    const QStringList names = imageNames(document);
    // Pictures are numbered from 1 by their place in the list, so the second picture of
    // "Иванов.htm" becomes "img_Иванов_2.png" beside it. A picture that cannot be loaded gets no
    // file and no entry in sources, and its number is not reused.
    for (int i = 0; i < names.size(); ++i) {
        const QImage image = documentImage(document, names[i]);
        if (image.isNull())
            continue;
        const QString imageName = QStringLiteral("img_%1_%2.png").arg(info.completeBaseName()).arg(i + 1);
        // A failed add stops the export before the page is added, and exportDocument then reports
        // the batch's error.
        if (!batch.add(info.dir().filePath(imageName), pngBytes(image)))
            return false;
        sources->insert(names[i], imageName);
    }
    return true;
}

QString htmlWithStyles(const QTextDocument& document, const QHash<QString, QString>& sources)
{
    QString html = document.toHtml();
    // Each src naming a document picture is rewritten to the PNG file's name. Both sides are
    // compared in HTML-escaped form.
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        html.replace(QStringLiteral("src=\"") + it.key().toHtmlEscaped() + QLatin1Char('"'),
                     QStringLiteral("src=\"") + it.value().toHtmlEscaped() + QLatin1Char('"'));
    return html;
}

// Renders the document into the PDF file at path, laid out as the printed pages.
QString renderPdf(const QTextDocument& document, const QString& fileName, const TPageOptions& pages)
{
    QPdfWriter writer(fileName);
    writer.setPageLayout(conclusionPageLayout());
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Telva"));
    // Returns empty text on success, else the Russian reason for the failure.
    if (!printDocument(document, writer, pages))
        return QStringLiteral("документ PDF не удалось сформировать");
    return {};
}

} // namespace

QString checkPdfComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("документ PDF не создан");
    // Only the last 1024 bytes are read, since that is where the %%EOF trailer must be; a smaller
    // file is read whole.
    if (file.size() > 1024)
        file.seek(file.size() - 1024);
    if (!file.readAll().contains("%%EOF"))
        return QStringLiteral("документ PDF записан не полностью");
    return {};
}

const QVector<TExportFilter>& exportFilters()
{
    // The function-local static is built once, on the first call, and every caller shares it.
    static const QVector<TExportFilter> filters = {
        {TExportFormat::Rtf, QStringLiteral("Файл RTF (*.rtf)"), QStringLiteral("rtf")},
        {TExportFormat::HtmlWithStyles, QStringLiteral("HTML с таблицей стилей (*.htm *.html)"), QStringLiteral("htm")},
        {TExportFormat::PlainHtml, QStringLiteral("Простой HTML (*.htm *.html)"), QStringLiteral("htm")},
        {TExportFormat::Pdf, QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")},
    };
    return filters;
}

QString saveDocumentToolTip()
{
    return QStringLiteral("Сохранить в файле: RTF, HTML (с таблицей стилей или простой) или PDF");
}

QStringList exportFilterTexts()
{
    QStringList texts;
    for (const TExportFilter& filter : exportFilters())
        texts.append(filter.Filter);
    return texts;
}

TExportFormat exportFormatFor(const QString& filterText, const QString& fileName)
{
    std::optional<TExportFormat> chosen;
    for (const TExportFilter& filter : exportFilters())
        if (filter.Filter == filterText)
            chosen = filter.Format;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    std::optional<TExportFormat> typed;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        typed = TExportFormat::HtmlWithStyles;
    else if (suffix == QLatin1String("pdf"))
        typed = TExportFormat::Pdf;
    else if (suffix == QLatin1String("rtf"))
        typed = TExportFormat::Rtf;
    // A typed suffix of ours wins over the filter, except between the two HTML kinds. For example,
    // "a.htm" with "Простой HTML" chosen stays PlainHtml, but with PDF chosen it becomes
    // HtmlWithStyles. "a.txt" falls back to the chosen filter, or to RTF when no filter text
    // matched.
    if (typed) {
        const bool bothHtml = chosen && *chosen != TExportFormat::Rtf && *chosen != TExportFormat::Pdf
            && *typed == TExportFormat::HtmlWithStyles;
        return bothHtml ? *chosen : *typed;
    }
    return chosen.value_or(TExportFormat::Rtf);
}

QString exportFilterOf(TExportFormat format)
{
    for (const TExportFilter& filter : exportFilters())
        if (filter.Format == format)
            return filter.Filter;
    return {};
}

QString withExportSuffix(const QString& fileName, TExportFormat format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const auto isHtml = [](TExportFormat f) {
        return f == TExportFormat::HtmlWithStyles || f == TExportFormat::PlainHtml;
    };
    QString formatSuffix;
    bool otherFormat = false; // the name ends in the suffix of another format
    // One pass both checks for a fitting suffix and notes any suffix of another format. For
    // PlainHtml, "a.html" matches the HTML entry and is kept. For Pdf, "a.rtf" matches only the
    // RTF entry, so otherFormat is set and the stem "a" gets ".pdf".
    for (const TExportFilter& filter : exportFilters()) {
        const bool same = filter.Format == format || (isHtml(filter.Format) && isHtml(format));
        const bool matches = suffix == filter.Suffix || (isHtml(filter.Format) && suffix == QLatin1String("html"));
        if (same && matches)
            return fileName;
        if (filter.Format == format)
            formatSuffix = filter.Suffix;
        otherFormat = otherFormat || matches;
    }
    // "Иванов_05.03.2026" has no suffix of ours: the date's last part is not one.
    const QString stem = otherFormat ? fileName.left(fileName.size() - suffix.size() - 1) : fileName;
    return stem + QLatin1Char('.') + formatSuffix;
}

bool exportDocument(const QTextDocument& document, const QString& fileName, TExportFormat format, QString* error,
                    const TPageOptions& pages)
{
    // commit runs only when every add reported success; otherwise the batch's error text is handed
    // to the caller.
    FileWriteBatch batch;
    bool written = false;
    switch (format) {
    case TExportFormat::Rtf: written = batch.add(fileName, TRtfWriter::toRtf(document, pages)); break;
    case TExportFormat::HtmlWithStyles:
    case TExportFormat::PlainHtml: {
        QHash<QString, QString> sources;
        if (!writeHtmlImages(document, fileName, batch, &sources))
            break;
        const QString html = format == TExportFormat::PlainHtml ? documentToPlainHtml(document, sources)
                                                                : htmlWithStyles(document, sources);
        written = batch.add(fileName, html.toUtf8()); // last: it refers to the pictures
        break;
    }
    case TExportFormat::Pdf:
        // Unlike the other formats, the PDF is not handed over as bytes. The batch gets a function
        // that renders to a path, and checkPdfComplete to test the written file.
        written = batch.addThroughPath(
            fileName, [&](const QString& path) { return renderPdf(document, path, pages); }, checkPdfComplete);
        break;
    }
    if (written && batch.commit())
        return true;
    // error may be null when the caller does not want the reason.
    if (error)
        *error = batch.errorText();
    return false;
}
