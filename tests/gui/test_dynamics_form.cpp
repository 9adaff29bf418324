// "Динамика" of the results window on a real database: the button with one and with two tests,
// the window's document with its charts and the compared tests, and the document saved in every
// format and read back.
#include "data/MainDataModule.h"
#include "platform/gui/ExportFileDialog.h"
#include "results/ConclusionDocument.h"
#include "results/DocumentExport.h"
#include "results/DynamicsChart.h"
#include "results/DynamicsDocument.h"
#include "results/gui/DynamicsForm.h"
#include "results/gui/ResultForm.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "support/gui/ExportReadBack.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

namespace {

// Each string is a series of twenty slash-separated values for one hand. The tests pass them to
// addTest, or to TTestData, as the right-hand and left-hand results of a test.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
const QString OtherHand = QStringLiteral(
    "236/241/250/256/261/262/266/270/271/276/280/284/288/292/299/308/320/337/356/405");
const QString SlowHand = QStringLiteral(
    "331/344/352/355/358/362/365/368/370/374/379/381/385/390/396/405/418/433/452/490");
const QString WideHand = QStringLiteral(
    "231/264/282/305/328/352/365/388/410/434/459/481/255/290/316/345/378/433/472/498");
const QString TesterName = QStringLiteral("Смирнова Ольга Петровна");

// Builds a timestamp in one fixed month where only the day and the time vary, so the order of the
// tests follows the day number.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

} // namespace

class TestDynamicsForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SettingsSandbox> m_settings;
    // Filled by newTester() and handed to every form, so the forms read this tester's tests.
    TUser m_user;

    // Replaces any previous database with a new one that holds one logical database and a single
    // tester. The id returned by addUser is stored in m_user.
    void newTester()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
        const int dbId = m_db->addDatabase(QStringLiteral("Школа"));
        m_user = TUser();
        m_user.Name = TesterName;
        m_user.Sex = QStringLiteral("Ж");
        m_user.Age = 34;
        m_user.DB_ID = dbId;
        m_user.User_ID = m_db->addUser(dbId, TesterName, m_user.Sex, m_user.Age);
        QVERIFY(m_user.User_ID > 0);
    }

    // Three tests, the middle one refused (unequal numbers of answers), stored out of date order.
    void threeTests()
    {
        // Stored in the order day 12, day 3, day 7. The day-7 test has three values for one hand
        // and one for the other, so it is refused. In date order the window shows day 3, then day
        // 7, then day 12.
        newTester();
        QVERIFY(m_db->addTest(m_user.User_ID, at(12, 9, 30), SlowHand, WideHand) > 0);
        QVERIFY(m_db->addTest(m_user.User_ID, at(3, 14, 7), OtherHand, WorkedExample) > 0);
        QVERIFY(m_db->addTest(m_user.User_ID, at(7, 11), QStringLiteral("250/260/270"), QStringLiteral("250")) > 0);
    }

    std::unique_ptr<TDynamics_Form> openDynamics()
    {
        // Initialize() is called before show(), so the window opens with its rows and document
        // already built.
        auto form = std::make_unique<TDynamics_Form>(nullptr, m_user);
        form->Initialize();
        form->show();
        return form;
    }

    // Formats the date with the default locale's short date and time formats and a space between
    // them. The expected combo box texts are built this way.
    static QString dateText(const QDateTime& date)
    {
        const QLocale locale;
        return locale.toString(date.date(), QLocale::ShortFormat) + u' '
            + locale.toString(date.time(), QLocale::ShortFormat);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the default locale so that date texts and labels do not depend on the machine's
        // settings.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_settings = std::make_unique<SettingsSandbox>();
    }

    void cleanup()
    {
        // Any onModal or onDialog handler left unused fails the slot.
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        m_db.reset();
    }

    // With one test there is nothing to follow over time; with two the window opens on both.
    void buttonNeedsTwoTests()
    {
        newTester();
        m_db->addTest(m_user.User_ID, at(3, 10), OtherHand, WorkedExample);
        {
            // The first form is created inside a block, so it is destroyed before the second test
            // is added and a new form reads both tests.
            TResult_Form results(nullptr, m_user);
            results.Initialize();
            results.show();
            auto* action = results.findChild<QAction*>(QStringLiteral("Dynamics_Action"));
            auto* button = results.findChild<QPushButton*>(QStringLiteral("Dynamics_But"));
            QVERIFY(action && button);
            QCOMPARE(button->text(), QStringLiteral("Динамика"));
            QVERIFY(!action->isEnabled());
            QVERIFY(!button->isEnabled());
        }
        m_db->addTest(m_user.User_ID, at(4, 10), SlowHand, SlowHand);
        TResult_Form results(nullptr, m_user);
        results.Initialize();
        results.show();
        auto* button = results.findChild<QPushButton*>(QStringLiteral("Dynamics_But"));
        QVERIFY(button->isEnabled());
        int shownRows = 0;
        // Runs when the button opens the dynamics window modally. It records the number of rows
        // and closes the window, so the mouse click below returns.
        DialogDriver::onModal<TDynamics_Form>([&](TDynamics_Form* form) {
            shownRows = int(form->rows().size());
            DialogDriver::click(form, QStringLiteral("Close_But"));
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shownRows, 2);
    }

    // The document of the window: every test in date order, the refused one with its reason,
    // both charts, and the first and the last test compared until others are chosen.
    void windowShowsTableChartsAndChosenComparison()
    {
        ScopedRecordingReporter reporter;
        threeTests();
        auto form = openDynamics();
        QCOMPARE(form->rows().size(), 3);
        auto* first = DialogDriver::child<QComboBox>(form.get(), QStringLiteral("First_ComboBox"));
        auto* second = DialogDriver::child<QComboBox>(form.get(), QStringLiteral("Second_ComboBox"));
        // The three tests are listed in date order, and the refused one has a marker after its
        // date. By default the first and the last test are compared.
        QCOMPARE(first->count(), 3);
        QCOMPARE(first->itemText(0), dateText(at(3, 14, 7)));
        QCOMPARE(first->itemText(1), dateText(at(7, 11)) + QStringLiteral(" (нет расчёта)"));
        QCOMPARE(first->currentIndex(), 0);
        QCOMPARE(second->currentIndex(), 2);
        QCOMPARE(form->comparison().Earlier, 0);
        QCOMPARE(form->comparison().Later, 2);

        const QString text = form->document()->toPlainText();
        QVERIFY(text.contains(DynamicsTitle));
        QVERIFY(text.contains(TesterName));
        QVERIFY(text.contains(QStringLiteral("Нет расчёта: Не совпадение количества попыток")));
        const QStringList cells = documentTableCells(*form->document());
        QVERIFY(cells.contains(dateText(at(3, 14, 7))));
        QVERIFY(cells.contains(dateText(at(12, 9, 30))));
        // The signed difference of each compared measure, formatted with signedDifferenceText,
        // must appear in a table cell.
        for (const TComparedMeasure& m : form->comparison().Measures)
            QVERIFY2(cells.contains(signedDifferenceText(m.Difference, m.Whole)), qPrintable(m.Name));
        for (const QString& name : {MeanReactionPictureName, StabilityPictureName}) {
            const QImage picture = form->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            // Each chart picture is stored at twice its nominal size.
            QCOMPARE(picture.size(), QSize(DynamicsChartWidth, DynamicsChartHeight) * 2);
        }
        // Choosing the refused test as the later one: no difference is made up.
        second->setCurrentIndex(1);
        QCOMPARE(form->comparison().Later, 1);
        const QStringList changed = documentTableCells(*form->document());
        QVERIFY(changed.count(NoValueText) >= 12);
        QVERIFY(form->document()->toPlainText().contains(QStringLiteral("разности не определены")));
        // Chosen the other way round, the earlier test still comes first.
        first->setCurrentIndex(2);
        second->setCurrentIndex(0);
        QCOMPARE(form->comparison().Earlier, 0);
        QCOMPARE(form->comparison().Later, 2);
        QVERIFY(reporter->messages.isEmpty());
    }

    // Charts with no line to draw: every test refused, a single test, no test.
    void chartsWithoutLinesAreStillDrawn()
    {
        // A default TTestData has no answers, so its row is not scored. For every set of rows
        // tried (all refused, a single test, none), each chart must still be drawn at full size
        // with a white corner.
        TTestData empty;
        empty.DateTest = at(3, 10);
        TTestData one = empty;
        one.Result_RightHand = OtherHand;
        one.Result_LeftHand = WorkedExample;
        const TDynamicsRow refused = dynamicsRow(empty);
        QVERIFY(!refused.Scored);
        for (const QVector<TDynamicsRow>& rows : {QVector<TDynamicsRow>{refused, refused},
                                                  QVector<TDynamicsRow>{dynamicsRow(one)}, QVector<TDynamicsRow>{}}) {
            for (const TLineChart& chart : {meanReactionChart(rows), stabilityChart(rows)}) {
                const QImage image = drawLineChart(chart);
                QCOMPARE(image.size(), QSize(DynamicsChartWidth, DynamicsChartHeight) * 2);
                QVERIFY(image.pixelColor(0, 0) == Qt::white);
            }
        }
    }

    void exportIsReadBack_data()
    {
        QTest::addColumn<int>("format");
        // clang-format off
        QTest::newRow("rtf")        << int(TExportFormat::Rtf);
        QTest::newRow("html")       << int(TExportFormat::HtmlWithStyles);
        QTest::newRow("plain html") << int(TExportFormat::PlainHtml);
        QTest::newRow("pdf")        << int(TExportFormat::Pdf);
        // clang-format on
    }

    void exportIsReadBack()
    {
        QFETCH(int, format);
        const auto exportFormat = TExportFormat(format);
        threeTests();
        auto form = openDynamics();
        const QStringList shownCells = documentTableCells(*form->document());
        QTemporaryDir dir;
        // The typed name has no suffix. withExportSuffix adds the format's suffix, and the saved
        // file is looked for at that path.
        const QString typed = dir.filePath(QStringLiteral("динамика"));
        // Preloads the answer of the export file dialog, so saving runs without a real dialog.
        TExportFileDialog::setNextAnswer(typed, exportFilterOf(exportFormat));
        ScopedRecordingReporter reporter;
        DialogDriver::click(form.get(), QStringLiteral("Save_But"));
        const QString path = withExportSuffix(typed, exportFormat);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].text,
                 QStringLiteral("Динамика показателей сохранена в файле ") + QDir::toNativeSeparators(path));
        QCOMPARE(reporter->messages[0].savedFile, path);
        // The proposed name is the tester's with "_динамика".
        QCOMPARE(QFileInfo(TExportFileDialog::lastRequest().Path).completeBaseName(),
                 TesterName + QStringLiteral("_динамика"));
        // Reading a PDF back needs external tools. The skip comes after the checks on saving, so
        // the file and the message are checked in every case.
        if (exportFormat == TExportFormat::Pdf && !havePdfTools())
            QSKIP("poppler-utils are not installed");

        const ExportedDocument exported = readExportedDocument(path, exportFormat);
        QVERIFY2(exported.read, qPrintable(exported.error));
        const QString content = exported.text.simplified();
        QVERIFY(content.contains(DynamicsTitle));
        QVERIFY(content.contains(TesterName));
        QVERIFY(content.contains(QStringLiteral("Нет расчёта")));
        QCOMPARE(exported.pictures, 2);
        // For PDF, only word containment is checked: every word of every shown cell must appear in
        // the extracted text. The other formats must give back exactly the cells the window shows.
        if (exportFormat == TExportFormat::Pdf) {
            for (const QString& cell : shownCells)
                for (const QString& word : cell.split(u' ', Qt::SkipEmptyParts))
                    QVERIFY2(content.contains(word), qPrintable(word));
        } else {
            // Every cell of the tables as the window shows them (RTF writes the lower half of a
            // cell spanning two rows as an empty continuation cell).
            QStringList cells = exported.cells;
            if (exportFormat == TExportFormat::Rtf)
                cells.removeAll(QString());
            QCOMPARE(cells, shownCells);
        }
        // TELVA_DYNAMICS_KEEP=<folder> keeps the file, for a look at its pages.
        if (const QString keep = qEnvironmentVariable("TELVA_DYNAMICS_KEEP"); !keep.isEmpty())
            QFile::copy(path, QDir(keep).filePath(QFileInfo(path).fileName()));
    }

    // Not a check: with TELVA_DYNAMICS_PDF=<file.pdf> the document of a tester with five tests
    // (one refused) is saved as PDF, for the pictures of the documentation.
    void documentForTheDocs()
    {
        const QString file = qEnvironmentVariable("TELVA_DYNAMICS_PDF");
        if (file.isEmpty())
            QSKIP("TELVA_DYNAMICS_PDF is not set");
        // Five tests a week apart, the third refused because its two hands have unequal numbers of
        // values.
        newTester();
        m_db->addTest(m_user.User_ID, at(2, 9, 10), SlowHand, WideHand);
        m_db->addTest(m_user.User_ID, at(9, 9, 5), WideHand, SlowHand);
        m_db->addTest(m_user.User_ID, at(16, 9, 20), QStringLiteral("250/260/270"), QStringLiteral("250"));
        m_db->addTest(m_user.User_ID, at(23, 9, 0), OtherHand, SlowHand);
        m_db->addTest(m_user.User_ID, at(30, 9, 15), OtherHand, WorkedExample);
        auto form = openDynamics();
        // With TELVA_DYNAMICS_SCREENSHOT set, the window is also grabbed once it has been exposed
        // on screen.
        if (const QString shot = qEnvironmentVariable("TELVA_DYNAMICS_SCREENSHOT"); !shot.isEmpty()) {
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(form->grab().save(shot));
        }
        // Saves the document as PDF to the file named in TELVA_DYNAMICS_PDF, without a real file
        // dialog.
        TExportFileDialog::setNextAnswer(file, exportFilterOf(TExportFormat::Pdf));
        ScopedRecordingReporter reporter;
        DialogDriver::click(form.get(), QStringLiteral("Save_But"));
        QVERIFY(QFileInfo::exists(file));
    }
};

QTEST_MAIN(TestDynamicsForm)
#include "test_dynamics_form.moc"
