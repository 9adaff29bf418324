// The class at a glance in "Сводка по группе" on real database files: the "Итоги" tab following
// the chosen group, its charts' bars, and the printout's glance page read back from the PDF and
// from its rendered pages. With TELVA_PAGES_PICTURES=<folder> the printed pages are kept as PNG.
#include "data/MainDataModule.h"
#include "groupwork/ClassGlanceCharts.h"
#include "groupwork/ClassGlanceDocument.h"
#include "groupwork/SummaryPages.h"
#include "groupwork/gui/ClassGlanceView.h"
#include "groupwork/gui/GroupSummaryForm.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "support/gui/ExportReadBack.h"

#include <QComboBox>
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

namespace {

// Slash-separated values passed to addTest as both hands' results; init gives this string to Вера
// in 5А and to Кира in 5Б, and both land at level 3 in the glance checks.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
// Given to Анна; the test expects exactly one 5А pupil at each of levels 1 to 4, so each of these
// four strings puts its pupil at a different level.
const QString Level1 = QStringLiteral("130/150/170/190/210/230/250/270/290/310");
const QString Level2 = QStringLiteral("225/230/245/250/265/270/285/290/305/310");
const QString Level4 = QStringLiteral("245/247/249/251/253/265/267/269/271/273");
// Used twice in init, for the pupils at indexes 4 and 5, which is why levelCount(5) is expected to
// be 2.
const QString Level5 = QStringLiteral("245/246/247/248/249/250/251/252/253/254");
// The bar colour the charts are checked for, in the PNG chart and in the pages rendered from the
// PDF.
const QColor BarColor(0x20, 0x9f, 0xdf);

// Whether the picture holds the bars' colour in the column range [left, right).
bool hasBarColour(const QImage& image, int left, int right)
{
    // The column range is clamped to the image, so a slot near an edge or an empty range simply
    // yields false.
    for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by less than 12 from BarColor, which tolerates antialiasing
            // and PDF rendering shifts without matching the background.
            if (std::abs(c.red() - BarColor.red()) < 12 && std::abs(c.green() - BarColor.green()) < 12
                && std::abs(c.blue() - BarColor.blue()) < 12)
                return true;
        }
    return false;
}

} // namespace

// init builds a fresh database before every test slot, and cleanup tears it down, so no slot sees
// another's data.
class TestClassGlance : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    std::unique_ptr<TestDatabase> db;
    int dbId = -1, groupA = -1, groupB = -1;
    // Group choices read from the refreshed users query; every form opened by openForm offers them
    // in its group box.
    QVector<TGroupChoice> choices;

    std::unique_ptr<TGroupSummary_Form> openForm(const TGroupFilter& filter)
    {
        // The form gets the sandboxed database id under the name "Школа", the group choices from
        // init and a filter naming the shown group.
        auto form = std::make_unique<TGroupSummary_Form>(nullptr, TDatabase{dbId, QStringLiteral("Школа"), {}}, choices,
                                                         filter);
        // Reload fills the form before it is shown, so the glance tab already holds figures when
        // the test reads it.
        form->Reload();
        form->show();
        return form;
    }

    // Stores a test with 12 stimuli and the same misses and anticipations on both hands, so misses
    // and anticipations appear in the tested group's figures.
    void addCountedTest(int userId, const QString& hand, int misses, int premature)
    {
        TTestData test;
        test.User_ID = userId;
        test.DateTest = QDateTime(QDate(2025, 3, 15), QTime(10, 0));
        test.Result_RightHand = test.Result_LeftHand = hand;
        test.StimuliShown = 12;
        test.Misses_RightHand = test.Misses_LeftHand = misses;
        test.Anticipations_RightHand = test.Anticipations_LeftHand = premature;
        // A zero or negative id from the insert fails the test at once, inside this helper.
        QVERIFY(Main_DataModule->UpdateTestData(TypeActionInsert, test) > 0);
    }

private Q_SLOTS:
    // 5А: one pupil at each level (Дина twice at level 5), one refused, one not tested; 5Б: one.
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        dbId = db->addDatabase(QStringLiteral("Школа"));
        groupA = db->addGroup(QStringLiteral("5А"));
        groupB = db->addGroup(QStringLiteral("5Б"));
        const QDateTime day(QDate(2025, 3, 14), QTime(9, 30));
        const QString hands[] = {Level1, Level2, WorkedExample, Level4, Level5, Level5};
        const char* names[] = {"Анна", "Борис", "Вера", "Глеб", "Дина", "Евгений"};
        for (int i = 0; i < 6; ++i) {
            const int id = db->addUser(dbId, QString::fromUtf8(names[i]), QString(), NoAge, groupA);
            // Only Анна's test carries counted misses and anticipations; the other five use the
            // database helper with the same string for both hands.
            if (i == 0)
                addCountedTest(id, hands[i], 2, 1);
            else
                db->addTest(id, day, hands[i], hands[i]);
        }
        const int zoya = db->addUser(dbId, QStringLiteral("Зоя Отказова"), QString(), NoAge, groupA);
        // Зоя is tested but is the pupil the tab is expected to name as refused, giving Tested 7
        // and Refused 1.
        db->addTest(zoya, day, QStringLiteral("250/2x0"), QStringLiteral("250/260"));
        // Игорь has no test, so 5А holds 8 testers but only 7 tested.
        db->addUser(dbId, QStringLiteral("Игорь Неявкин"), QString(), NoAge, groupA);
        const int kira = db->addUser(dbId, QStringLiteral("Кира"), QString(), NoAge, groupB);
        db->addTest(kira, day, WorkedExample, WorkedExample);
        // groupChoices reads the refreshed users query, so the refresh runs only after every pupil
        // and group has been added.
        Main_DataModule->RefreshUsers(NoKey, dbId, QString());
        choices = groupChoices(Main_DataModule->Users_IBQuery);
    }

    void cleanup()
    {
        // Any entries DialogDriver reports as missed fail the test; the resets then run in the
        // reverse order of creation in init.
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        db.reset();
        reporter.reset();
        sandbox.reset();
    }

    // The tab shows the chosen group's figures, names the refused and untested pupils, and
    // follows another group.
    void glanceTabFollowsTheGroup()
    {
        auto form = openForm(TGroupFilter::group(groupA));
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("Summary_Tabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Итоги"));
        QTabBar* bar = tabs->tabBar();
        // The tab is opened by a mouse click on its tab rectangle, as a user would, not by setting
        // the index.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(tabs->currentWidget(), form->glanceView());
        QTextBrowser* browser = form->glanceView()->browser();
        QVERIFY(browser->isVisible());

        const TClassGlance& glance = form->glanceView()->glance();
        QCOMPARE(glance.Testers, 8);
        QCOMPARE(glance.Tested, 7);
        QCOMPARE(glance.Refused, 1);
        // Levels 1 to 4 hold one pupil each and level 5 holds two, which adds up to the 6 pupils
        // with level strings.
        for (int key = 1; key <= 5; ++key)
            QCOMPARE(glance.levelCount(key), key == 5 ? 2 : 1);
        const QString text = browser->toPlainText();
        for (const QString& expected :
             {QStringLiteral("Тестируемых в списке"), QStringLiteral("Зоя Отказова"), QStringLiteral("Игорь Неявкин"),
              QStringLiteral("очень высокая"), QStringLiteral("Пропуски (пр.)")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // Two of seven tests at level 5.
        QVERIFY(text.contains(QStringLiteral("28") + QLocale().decimalPoint() + u'6'));
        // The level chart is an image resource of the browser's document under this name, and it
        // must have the chart's fixed size.
        const QVariant chart = browser->document()->resource(QTextDocument::ImageResource,
                                                             QUrl(QStringLiteral("glance-levels.png")));
        QCOMPARE(chart.value<QImage>().size(), QSize(GlanceChartWidth, GlanceChartHeight));

        // Choosing 5Б in the group box must rebuild the glance: one tester, Кира at level 3, and
        // Зоя no longer listed.
        form->findChild<QComboBox*>(QStringLiteral("Group_ComboBox"))
            ->setCurrentIndex(form->findChild<QComboBox*>(QStringLiteral("Group_ComboBox"))->findText("5Б"));
        QCOMPARE(form->glanceView()->glance().Testers, 1);
        QCOMPARE(form->glanceView()->glance().levelCount(3), 1);
        QVERIFY(!form->glanceView()->browser()->toPlainText().contains(QStringLiteral("Зоя Отказова")));
    }

    // A bar stands over every level that has pupils, and none over an empty one.
    void chartBarsStandWhereThereArePupils()
    {
        TClassGlance glance;
        glance.Levels = {0, 3, 0, 1, 6};
        // Level keys run from "очень низкая" at index 0, so Levels[i] maps to the chart's slot i
        // from the left.
        const TBarChart chart = levelsChart(glance);
        QCOMPARE(chart.Labels.first(), QStringLiteral("очень низкая"));
        const QImage image = drawBarChart(chart);
        // The plot's slots share the width right of the count labels (about 22 px with the
        // margin); look at each slot's middle.
        const int plotLeft = 22, plotRight = GlanceChartWidth - 10;
        // Five equal slots between plotLeft and plotRight; slot i's middle is plotLeft + slot·i +
        // slot/2, and only the middle 6 columns are searched.
        const double slot = double(plotRight - plotLeft) / 5;
        for (int i = 0; i < 5; ++i) {
            const int middle = plotLeft + int(slot * i + slot / 2);
            // With Levels {0, 3, 0, 1, 6}, bars are expected in slots 1, 3 and 4 and none in slots
            // 0 and 2.
            QCOMPARE(hasBarColour(image, middle - 3, middle + 3), glance.Levels[i] > 0);
        }
    }

    // Printed, the glance starts a page of its own after the table, inside the printable area,
    // with both charts drawn on it.
    void printoutEndsWithTheGlance()
    {
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        auto form = openForm(TGroupFilter::group(groupA));
        QTextDocument document;
        setSummaryDocument(document, form->rowsInViewOrder(), form->heading(), form->subheading());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("summary.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageLayout(summaryPageLayout(document));
            QVERIFY(printDocument(document, writer, summaryPageOptions(form->heading(), QDate(2025, 3, 14))));
        }
        const PdfWords words = readPdfWords(path);
        QVERIFY(words.read);
        // One empty string per page; each word's text is appended to the string of its zero-based
        // page.
        QStringList pages(words.pages);
        for (const PdfWord& word : words.words) {
            pages[word.page] += word.text + u' ';
            // Every word box must lie at least 56 units inside the left, right and bottom edges of
            // the page.
            QVERIFY2(word.box.left() >= 56 && word.box.right() <= words.pageSize.width() - 56, qPrintable(word.text));
            QVERIFY2(word.box.bottom() <= words.pageSize.height() - 56, qPrintable(word.text));
        }
        int glancePage = -1;
        for (int p = 0; p < pages.size() && glancePage < 0; ++p)
            if (pages[p].startsWith(QStringLiteral("Итоги ")))
                glancePage = p;
        // glancePage must be above 0: the glance starts its own page after at least one page of
        // table.
        QVERIFY2(glancePage > 0, qPrintable(pages.join(u'\n')));
        const QString glance = pages.mid(glancePage).join(u' ');
        for (const QString& expected : {QStringLiteral("Тестируемых в списке 8"), QStringLiteral("очень высокая 2"),
                                        QStringLiteral("Зоя Отказова"), QStringLiteral("Игорь Неявкин")})
            QVERIFY2(glance.contains(expected), qPrintable(expected + u'\n' + glance));

        const QString pictures = qEnvironmentVariable("TELVA_PAGES_PICTURES");
        const QString prefix = (pictures.isEmpty() ? dir.path() : pictures) + QStringLiteral("/class-glance");
        // pdftoppm at 60 dpi writes prefix-N.png with N counted from 1, hence p + 1 when the pages
        // are loaded below.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), path, prefix}),
                 0);
        bool drawn = false;
        for (int p = glancePage; p < words.pages; ++p) {
            const QImage page(QStringLiteral("%1-%2.png").arg(prefix).arg(p + 1));
            QVERIFY(!page.isNull());
            // A bar colour anywhere on the glance pages counts; at least one page must show a
            // chart bar.
            drawn = drawn || hasBarColour(page, 0, page.width());
        }
        QVERIFY(drawn);
    }

    // Saves the window on its "Итоги" tab when TELVA_SCREENSHOT names a file.
    void screenshot()
    {
        const QString target = qEnvironmentVariable("TELVA_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TELVA_SCREENSHOT is not set");
        auto form = openForm(TGroupFilter::group(groupA));
        form->resize(1000, 700);
        form->findChild<QTabWidget*>(QStringLiteral("Summary_Tabs"))->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The wait lets the tab's document and images finish painting before the window is
        // grabbed.
        QTest::qWait(300);
        QVERIFY(form->grab().save(target));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init before it and
// cleanup after it.
QTEST_MAIN(TestClassGlance)
#include "test_class_glance.moc"
