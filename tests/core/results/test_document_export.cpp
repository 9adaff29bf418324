// Export of a conclusion-like document to every offered format, each file read back again.
#include "results/DocumentExport.h"
#include "results/ExportPlace.h"
#include "results/RtfWriter.h"
#include "support/RtfReader.h"
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString PictureName = QStringLiteral("pictures/chart.bmp");

// A heading, styled Cyrillic text, a 3 x 4 table whose first row spans two columns, and one
// picture (a resource of the document, as a chart picture loaded from a file would be).
std::unique_ptr<QTextDocument> sampleDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QImage picture(62, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    document->addResource(QTextDocument::ImageResource, QUrl(PictureName), picture);
    document->setHtml(
        QStringLiteral("<h1 align=\"center\" style=\"color:#0000ff\">Заключение</h1>"
                       "<p>Ф.И.О.: <b>Иванова Анна</b>, <i>курсив</i> {скобки} \\ обратная черта</p>"
                       "<table border=\"1\"><tr><td colspan=\"2\">Левая и правая</td><td>UR</td><td>FUS</td></tr>"
                       "<tr><td>Среднее</td><td>289</td><td>1,61</td><td>2,58</td></tr>"
                       "<tr><td>Разность</td><td>-3</td><td>0,00</td><td>0,12</td></tr></table>"
                       "<p><img src=\"pictures/chart.bmp\" width=\"62\" height=\"20\"></p>"
                       "<p>Конец — ё</p>"));
    return document;
}

QString readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(RtfWriter, readsBackTextCellsAndPicture)
{
    const auto document = sampleDocument();
    const RtfContent rtf = readRtf(TRtfWriter::toRtf(*document));
    ASSERT_TRUE(rtf.wellFormed);
    EXPECT_TRUE(rtf.text.contains(QStringLiteral("Заключение")));
    EXPECT_TRUE(rtf.text.contains(QStringLiteral("Ф.И.О.: Иванова Анна, курсив {скобки} \\ обратная черта")));
    EXPECT_TRUE(rtf.text.contains(QStringLiteral("Конец — ё")));
    // The spanned first cell is written once: 3 + 4 + 4 cells.
    EXPECT_EQ(rtf.rows, 3);
    EXPECT_EQ(rtf.cells,
              (QStringList{QStringLiteral("Левая и правая"), QStringLiteral("UR"), QStringLiteral("FUS"),
                           QStringLiteral("Среднее"), QStringLiteral("289"), QStringLiteral("1,61"),
                           QStringLiteral("2,58"), QStringLiteral("Разность"), QStringLiteral("-3"),
                           QStringLiteral("0,00"), QStringLiteral("0,12")}));
    ASSERT_EQ(rtf.pictures.size(), 1);
    EXPECT_EQ(rtf.pictures[0].size(), QSize(62, 20));
    EXPECT_EQ(rtf.pictures[0].pixelColor(5, 5), QColor(Qt::blue));
}

TEST(RtfWriter, writesStylesAndCyrillicFallback)
{
    const auto document = sampleDocument();
    const QByteArray rtf = TRtfWriter::toRtf(*document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.contains("{\\stylesheet"));
    EXPECT_TRUE(rtf.contains("\\s1")) << "the heading keeps its paragraph style";
    EXPECT_TRUE(rtf.contains("\\qc")) << "the centred heading";
    EXPECT_TRUE(rtf.contains("\\b"));
    EXPECT_TRUE(rtf.contains("\\i"));
    EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255;"));
    // The heading's run is written larger than the body text.
    const auto runSize = [&rtf](const QByteArray& textStart) {
        const qsizetype text = rtf.indexOf(textStart);
        const qsizetype size = rtf.lastIndexOf("\\fs", text);
        return rtf.mid(size + 3, 2).toInt();
    };
    EXPECT_GT(runSize("\\u1047\\'c7"), runSize("\\u1060\\'d4")) << "\"Заключение\" against \"Ф.И.О.\"";
    // "З" is U+0417, 0xC7 in code page 1251: readers without Unicode see the fallback.
    EXPECT_TRUE(rtf.contains("\\u1047\\'c7"));
    // Nothing outside ASCII is written raw.
    for (char c : rtf)
        ASSERT_GE(uchar(c), 0) << "raw byte";
    for (char c : rtf)
        ASSERT_LT(uchar(c), 0x80);
}

// The pages a word processor lays out follow the printed ones: a 21-column table of 3-digit
// values set small enough for its words to fit the width, headings and captions kept with the
// table, the table kept together, the footer from page 2 on.
TEST(RtfWriter, laysOutPagesAsPrinted)
{
    QString row = QStringLiteral("<tr><th>Стимулы</th>");
    for (int c = 1; c <= 20; ++c)
        row += QStringLiteral("<th>%1</th>").arg(c);
    QString html = QStringLiteral("<h3>Подробные результаты</h3><p><b>Время реакции</b></p>"
                                  "<table border=\"1\" width=\"100%\">")
        + row + QStringLiteral("</tr>");
    for (int r = 0; r < 5; ++r) {
        html += QStringLiteral("<tr><th>81–100</th>");
        for (int c = 1; c <= 20; ++c)
            html += QStringLiteral("<td>%1</td>").arg(100 + r * 20 + c * 17);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>Психолог</p>");
    QTextDocument document;
    document.setHtml(html);
    TPageOptions pages;
    pages.FooterText = QStringLiteral("Иванова Анна, 12.03.2024");
    const QByteArray rtf = TRtfWriter::toRtf(document, pages);
    ASSERT_TRUE(readRtf(rtf).wellFormed);

    const qsizetype tableStart = rtf.indexOf("\\trowd");
    ASSERT_GT(tableStart, 0);
    const QByteArray table = rtf.mid(tableStart, rtf.lastIndexOf("\\row") - tableStart);
    // The text before the table: the heading and the caption stay with it, the last paragraph not.
    EXPECT_EQ(rtf.left(tableStart).count("\\keepn"), 2);
    EXPECT_FALSE(rtf.mid(rtf.lastIndexOf("\\row")).contains("\\keepn"));
    // Rows 1-5 keep with the next, the last row ends the table; no row is split.
    EXPECT_EQ(table.count("\\keepn"), 5 * 21);
    EXPECT_EQ(table.count("\\trkeep"), 6);

    // One smaller size for the whole table, and room for every word at that size.
    QSet<int> sizes;
    for (auto it = QRegularExpression(QStringLiteral("\\\\fs(\\d+)")).globalMatch(QString::fromLatin1(table));
         it.hasNext();)
        sizes.insert(it.next().captured(1).toInt());
    ASSERT_EQ(sizes.size(), 1);
    const double points = *sizes.begin() / 2.0;
    EXPECT_LT(points, 10.5);
    EXPECT_GE(points, 6);
    QList<int> edges;
    const QByteArray firstRow = table.left(table.indexOf("\\cell\n"));
    for (auto it = QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).globalMatch(QString::fromLatin1(firstRow));
         it.hasNext();)
        edges << it.next().captured(1).toInt();
    ASSERT_EQ(edges.size(), 21);
    EXPECT_LE(edges.last(), 11906 - 2 * 1134) << "within the page's text width";
    const auto roomFor = [&](int characters, double em) { return characters * em * points * 20 + 90; };
    EXPECT_GE(edges[0], roomFor(7, 0.8)) << "\"Стимулы\" in bold";
    for (int c = 1; c < 21; ++c)
        EXPECT_GE(edges[c] - edges[c - 1], roomFor(3, 0.66)) << c;

    // The footer: none on the title page, the text and the page number on the others.
    EXPECT_TRUE(rtf.contains("\\titlepg{\\footerf"));
    EXPECT_TRUE(rtf.contains("{\\footer\\pard"));
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst PAGE}"));
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst NUMPAGES}"));
    pages.FirstFooterPage = 0;
    EXPECT_FALSE(TRtfWriter::toRtf(document, pages).contains("{\\footer")) << "no footer asked for, none written";
}

TEST(DocumentExport, offersFormatsAndAddsSuffix)
{
    ASSERT_EQ(exportFilters().size(), 4);
    EXPECT_EQ(exportFilters()[0].Format, TExportFormat::Rtf);
    struct Case {
        QString filter, file;
        TExportFormat format;
        QString saved;
    };
    const QList<Case> cases = {
        {exportFilters()[0].Filter, "a", TExportFormat::Rtf, "a.rtf"},
        {exportFilters()[1].Filter, "a", TExportFormat::HtmlWithStyles, "a.htm"},
        {exportFilters()[2].Filter, "a.html", TExportFormat::PlainHtml, "a.html"},
        {exportFilters()[3].Filter, "a", TExportFormat::Pdf, "a.pdf"},
        {QString(), "b.pdf", TExportFormat::Pdf, "b.pdf"},
        {QString(), "b.HTML", TExportFormat::HtmlWithStyles, "b.HTML"},
        {QString(), "b", TExportFormat::Rtf, "b.rtf"},
        // The proposed "<Ф.И.О.>_<дата>" ends in the date's year, which is no suffix of ours.
        {exportFilters()[0].Filter, "Иванов_05.03.2026", TExportFormat::Rtf, "Иванов_05.03.2026.rtf"},
        // A suffix of ours typed in the name chooses the format, whatever filter is chosen (the
        // dialog changes the suffix itself when the user changes the filter).
        {exportFilters()[3].Filter, "Иванов_05.03.2026.rtf", TExportFormat::Rtf, "Иванов_05.03.2026.rtf"},
        {exportFilters()[0].Filter, "a.htm", TExportFormat::HtmlWithStyles, "a.htm"},
        {exportFilters()[3].Filter, "x.htm", TExportFormat::HtmlWithStyles, "x.htm"},
        {exportFilters()[0].Filter, "x.PDF", TExportFormat::Pdf, "x.PDF"},
        {exportFilters()[1].Filter, "a.html", TExportFormat::HtmlWithStyles, "a.html"},
        // Between the two HTML kinds the chosen one stays.
        {exportFilters()[2].Filter, "a.htm", TExportFormat::PlainHtml, "a.htm"},
        // Another ending keeps the chosen format and gets its suffix.
        {exportFilters()[3].Filter, "a.txt", TExportFormat::Pdf, "a.txt.pdf"},
    };
    for (const Case& c : cases) {
        const TExportFormat format = exportFormatFor(c.filter, c.file);
        EXPECT_EQ(format, c.format) << c.file.toStdString();
        EXPECT_EQ(withExportSuffix(c.file, format), c.saved);
    }
}

// The save dialog starts in the last folder while it exists, else in the documents folder when
// it exists, else at home; it proposes "<Ф.И.О.>_<дата теста>" with the chosen format's suffix.
TEST(ExportPlace, startFolderAndProposedName)
{
    QTemporaryDir root;
    const QString last = root.filePath("last"), documents = root.filePath("Documents"), home = root.path();
    struct Case {
        bool lastExists, documentsExist;
        QString expected;
    };
    for (const Case& c :
         {Case{true, true, last}, Case{false, true, documents}, Case{false, false, home}, Case{true, false, last}}) {
        QDir(root.path()).rmpath("last");
        QDir(root.path()).rmpath("Documents");
        if (c.lastExists)
            QDir(root.path()).mkpath("last");
        if (c.documentsExist)
            QDir(root.path()).mkpath("Documents");
        EXPECT_EQ(exportStartFolder(last, documents, home), c.expected);
    }
    EXPECT_EQ(exportStartFolder(QString(), documents, home), home) << "no save yet, no documents folder";
    QFile plain(root.filePath("file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_EQ(exportStartFolder(plain.fileName(), documents, home), home) << "a file is not a folder";

    EXPECT_EQ(proposedExportPath(home, "Иванов И.И.", QDate(2026, 3, 5), exportFilters()[3].Filter),
              home + "/Иванов И.И._05.03.2026.pdf");
    EXPECT_EQ(proposedExportPath(home, "Петров: 1/2", QDate(2026, 3, 5), "unknown"),
              home + "/Петров_ 1_2_05.03.2026.rtf");
    // A second test the same day: the time keeps the two files apart.
    EXPECT_EQ(proposedExportPath(home, "Иванов И.И.", QDate(2026, 3, 5), exportFilters()[3].Filter, QTime(9, 5, 40)),
              home + "/Иванов И.И._05.03.2026_09-05.pdf");
}

TEST(DocumentExport, htmlFormatsWritePicturesBesideTheFile)
{
    QTemporaryDir dir;
    const auto document = sampleDocument();
    for (const TExportFormat format : {TExportFormat::HtmlWithStyles, TExportFormat::PlainHtml}) {
        const bool styled = format == TExportFormat::HtmlWithStyles;
        const QString path = dir.filePath(styled ? "styled.htm" : "plain.htm");
        QString error;
        ASSERT_TRUE(exportDocument(*document, path, format, &error)) << error.toStdString();
        const QString html = readAll(path);
        EXPECT_TRUE(html.contains(QStringLiteral("Иванова Анна")));
        EXPECT_TRUE(html.contains(QStringLiteral("<td>UR</td>")) || html.contains(QStringLiteral(">UR<")));
        EXPECT_TRUE(html.contains(QStringLiteral("colspan=\"2\"")));
        EXPECT_EQ(html.contains(QStringLiteral("style=")), styled);
        EXPECT_FALSE(html.contains(PictureName)) << "the picture is referred to by its copy";
        const QString imageName = styled ? "img_styled_1.png" : "img_plain_1.png";
        EXPECT_TRUE(html.contains(QStringLiteral("src=\"") + imageName + '"'));
        EXPECT_EQ(QImage(dir.filePath(imageName)).size(), QSize(62, 20));
    }
}

TEST(DocumentExport, rtfFileReadsBack)
{
    QTemporaryDir dir;
    const auto document = sampleDocument();
    QString error;
    const QString rtfPath = dir.filePath("conclusion.rtf");
    ASSERT_TRUE(exportDocument(*document, rtfPath, TExportFormat::Rtf, &error));
    QFile rtfFile(rtfPath);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    const RtfContent rtf = readRtf(rtfFile.readAll());
    EXPECT_TRUE(rtf.text.contains(QStringLiteral("Иванова Анна")));
    EXPECT_EQ(rtf.pictures.size(), 1);
}

// PDF needs fonts, hence a GUI application: its checks are in the results window's tests.
const TExportFormat AllFormats[] = {TExportFormat::Rtf, TExportFormat::HtmlWithStyles, TExportFormat::PlainHtml};

TEST(DocumentExport, unwritableFileIsReportedInRussianWithTheReason)
{
    const auto document = sampleDocument();
    for (const TExportFormat format : AllFormats) {
        QString error;
        EXPECT_FALSE(exportDocument(*document, "/nonexistent-folder/x.out", format, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл /nonexistent-folder/")))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral(": папка не найдена."))) << error.toStdString();
    }
}

TEST(DocumentExport, exportedFilesArePrivate)
{
    QTemporaryDir dir;
    const auto document = sampleDocument();
    for (const TExportFormat format : AllFormats) {
        const QString path = withExportSuffix(dir.filePath(QStringLiteral("private%1").arg(int(format))), format);
        QString error;
        ASSERT_TRUE(exportDocument(*document, path, format, &error)) << error.toStdString();
    }
    const QFileInfoList files = QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 3 + 2) << "three documents and the pictures of the two HTML pages";
    for (const QFileInfo& file : files)
        EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << file.fileName().toStdString();
}

// On a real file system with little room left: no format leaves a cut-off file (or pictures
// without their page) behind, each says why, and an older export of the same name stays whole.
TEST(DocumentExport, aFullDiskLeavesNoCutOffFileInAnyFormat)
{
    TinyFilesystem disk(512);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const auto document = sampleDocument();
    // A picture of noise does not compress: far more than the room left.
    QImage noise(400, 300, QImage::Format_RGB32);
    QRandomGenerator random(13);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate());
    document->addResource(QTextDocument::ImageResource, QUrl(PictureName), noise);

    const QString older = disk.filePath(QStringLiteral("older.rtf"));
    QString error;
    ASSERT_TRUE(exportDocument(*sampleDocument(), older, TExportFormat::Rtf, &error)) << error.toStdString();
    const qint64 olderSize = QFileInfo(older).size();
    disk.fillLeaving(64 * 1024);
    for (const TExportFormat format : AllFormats) {
        const QString path = format == TExportFormat::Rtf
            ? older
            : withExportSuffix(disk.filePath(QStringLiteral("заключение")), format);
        EXPECT_FALSE(exportDocument(*document, path, format, &error)) << int(format);
        // An HTML page's pictures are written first: the first of them is what did not fit.
        const bool html = format == TExportFormat::HtmlWithStyles || format == TExportFormat::PlainHtml;
        const QString failed = html ? disk.filePath(QStringLiteral("img_заключение_1.png")) : path;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл %1: на диске нет свободного места")
                                         .arg(QDir::toNativeSeparators(failed))))
            << error.toStdString();
        EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("older.rtf")}) << int(format);
    }
    EXPECT_EQ(QFileInfo(older).size(), olderSize);
}
