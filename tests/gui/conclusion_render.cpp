// The conclusion document as Qt's rich-text view shows it: the program's own templates, the
// tables laid out as tables, and the chart pictures found by their file URLs.
#include "results/TestResult.h"
#include "support/FakeReferenceData.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace {

// Twenty reactions, used for both hands so the counts agree; their sum is 5728, and 5728 / 20 =
// 286.4.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

// Collects every table in document order, nested ones included: each frame taken from the front
// has its children put before the frames still waiting, which makes a depth-first walk; the test
// indexes the result by position, so this order matters.
QList<QTextTable*> tables(QTextDocument& document)
{
    QList<QTextTable*> found;
    QList<QTextFrame*> frames{document.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        if (auto* table = qobject_cast<QTextTable*>(frame))
            found << table;
        frames = frame->childFrames() + frames;
    }
    return found;
}

// Selects from the cell's first to its last cursor position, so text spread over several blocks of
// one cell is read in full, then trims it.
QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().trimmed();
}

} // namespace

class ConclusionRenderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentShowsTablesAndPictures();
};

void ConclusionRenderTest::documentShowsTablesAndPictures()
{
    // Spaces and an ampersand in the folder name make the pictures reachable only if their file
    // URLs are escaped correctly.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/telva render & test XXXXXX"));
    QVERIFY(dir.isValid());
    const QString pictureDir = dir.path() + u'/';
    // Three BMP charts, all 620 pixels wide, each filled with one colour; the width and the count
    // are checked at the end.
    const struct {
        const char* name;
        int height;
        Qt::GlobalColor color;
    } pictures[] = {{"TmpTelvaRHand.bmp", 200, Qt::red},
                    {"TmpTelvaLHand.bmp", 200, Qt::green},
                    {"TmpTelvaAllRes.bmp", 380, Qt::blue}};
    for (const auto& p : pictures) {
        QImage image(620, p.height, QImage::Format_RGB32);
        image.fill(p.color);
        QVERIFY(image.save(pictureDir + QLatin1String(p.name), "BMP"));
    }

    FakeReferenceData data;
    QVERIFY(data.loadScript(FakeReferenceData::scriptPath()));
    TTestResult result;
    QVERIFY(result.DoCalculation(WorkedExample, WorkedExample));
    TUser user;
    // Angle brackets and an ampersand in the name must come back as plain text, not be read as
    // markup.
    user.Name = QStringLiteral("Петров <Пётр> & сын");
    user.Age = 41;
    TTestData test;
    test.DateTest = QDateTime(QDate(2024, 3, 12), QTime(9, 0));

    QTextDocument document;
    document.setHtml(result.CreateConcusionFile(user, test, pictureDir, true, data));
    const QString text = document.toPlainText();
    QVERIFY(text.contains(QStringLiteral("Петров <Пётр> & сын")));
    QVERIFY(text.contains(QStringLiteral("средняя")));
    QVERIFY(!text.contains(u'$'));

    const QList<QTextTable*> found = tables(document);
    // The indexes used below depend on this order of the six tables.
    QCOMPARE(found.size(), 6); // tester data, two reaction tables, two distributions, measures
    QTextTable* react = found[1];
    // One header row and one row holding all twenty reactions; an extra empty row would make this
    // 3.
    QCOMPARE(react->rows(), 2); // the header and the row 1–20: twenty reactions, no empty rows
    QCOMPARE(react->columns(), 21);
    QCOMPARE(cellText(react, 1, 1), QStringLiteral("231"));
    QCOMPARE(cellText(react, 1, 20), QStringLiteral("410"));
    QTextTable* distr = found[3];
    QCOMPARE(distr->rows(), 2);
    QCOMPARE(distr->columns(), 19);
    QCOMPARE(cellText(distr, 0, 18), QStringLiteral("500"));
    QCOMPARE(cellText(distr, 1, 7), QStringLiteral("6"));
    QTextTable* meas = found[5];
    QCOMPARE(meas->rows(), 5);
    QCOMPARE(meas->columns(), 10);
    // The worked mean 286.4 rounded to whole milliseconds gives 286.
    QCOMPARE(cellText(meas, 3, 1), QStringLiteral("286"));

    // Every picture is found through its file URL and has the chart's size.
    int images = 0;
    // Walks every block, table cells included, and every fragment in it, so images inside tables
    // are found too.
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            // The document loads the resource from the file URL; it may come back as a QImage or
            // as raw bytes, and both forms are accepted.
            const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
            const QImage image = resource.value<QImage>().isNull() ? QImage::fromData(resource.toByteArray())
                                                                   : resource.value<QImage>();
            QVERIFY2(!image.isNull(), qPrintable(name));
            QCOMPARE(image.width(), 620);
            ++images;
        }
    }
    // Exactly one image per saved picture: none missing and none repeated.
    QCOMPARE(images, 3);
}

QTEST_MAIN(ConclusionRenderTest)
#include "conclusion_render.moc"
