#include "results/DocumentExport.h"

#include "results/DocumentImages.h"
#include "results/PlainHtmlWriter.h"
#include "results/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

bool writeText(const QString& fileName, const QString& text, QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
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
                if (!names.contains(name))
                    names.append(name);
            }
        }
    }
    return names;
}

// Writes the pictures beside the HTML file; returns the src to write for each picture name.
bool writeHtmlImages(const QTextDocument& document, const QString& fileName,
                     QHash<QString, QString>* sources, QString* error)
{
    const QFileInfo info(fileName);
    const QStringList names = imageNames(document);
    for (int i = 0; i < names.size(); ++i) {
        const QImage image = documentImage(document, names[i]);
        if (image.isNull())
            continue;
        const QString imageName =
            QStringLiteral("img_%1_%2.png").arg(info.completeBaseName()).arg(i + 1);
        const QString path = info.dir().filePath(imageName);
        if (!image.save(path, "PNG")) {
            if (error)
                *error = QStringLiteral("Cannot write %1").arg(path);
            return false;
        }
        sources->insert(names[i], imageName);
    }
    return true;
}

QString htmlWithStyles(const QTextDocument& document, const QHash<QString, QString>& sources)
{
    QString html = document.toHtml();
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        html.replace(QStringLiteral("src=\"") + it.key().toHtmlEscaped() + QLatin1Char('"'),
                     QStringLiteral("src=\"") + it.value().toHtmlEscaped() + QLatin1Char('"'));
    return html;
}

bool writePdf(const QTextDocument& document, const QString& fileName, const TPageOptions& pages,
              QString* error)
{
    QPdfWriter writer(fileName);
    writer.setPageLayout(conclusionPageLayout());
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Telva"));
    if (!printDocument(document, writer, pages) || !QFileInfo::exists(fileName)) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(fileName);
        return false;
    }
    return true;
}

} // namespace

const QVector<TExportFilter>& exportFilters()
{
    static const QVector<TExportFilter> filters = {
        {TExportFormat::Rtf, QStringLiteral("Файл RTF (*.rtf)"), QStringLiteral("rtf")},
        {TExportFormat::HtmlWithStyles, QStringLiteral("HTML с таблицей стилей (*.htm *.html)"),
         QStringLiteral("htm")},
        {TExportFormat::PlainHtml, QStringLiteral("Простой HTML (*.htm *.html)"), QStringLiteral("htm")},
        {TExportFormat::Pdf, QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")},
    };
    return filters;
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
    for (const TExportFilter& filter : exportFilters())
        if (filter.Filter == filterText)
            return filter.Format;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return TExportFormat::HtmlWithStyles;
    if (suffix == QLatin1String("pdf"))
        return TExportFormat::Pdf;
    return TExportFormat::Rtf;
}

QString withExportSuffix(const QString& fileName, TExportFormat format)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    for (const TExportFilter& filter : exportFilters())
        if (filter.Format == format)
            return fileName + QLatin1Char('.') + filter.Suffix;
    return fileName;
}

bool exportDocument(const QTextDocument& document, const QString& fileName, TExportFormat format,
                    QString* error, const TPageOptions& pages)
{
    switch (format) {
    case TExportFormat::Rtf:
        return TRtfWriter::writeFile(document, fileName, error, pages);
    case TExportFormat::HtmlWithStyles:
    case TExportFormat::PlainHtml: {
        QHash<QString, QString> sources;
        if (!writeHtmlImages(document, fileName, &sources, error))
            return false;
        const QString html = format == TExportFormat::PlainHtml
            ? documentToPlainHtml(document, sources)
            : htmlWithStyles(document, sources);
        return writeText(fileName, html, error);
    }
    case TExportFormat::Pdf:
        return writePdf(document, fileName, pages, error);
    }
    return false;
}
