// The results window on a real database: list, conclusion view, charts, editing, deleting,
// export and printing, driven through its widgets and actions.
#include "data/RunRecord.h"
#include "program/SevrinApplication.h"
#include "data/MainDataModule.h"
#include "platform/FileWriting.h"
#include "platform/SettingsStore.h"
#include "results/ChartData.h"
#include "results/DocumentExport.h"
#include "results/PagedDocument.h"
#include "results/TestResult.h"
#include "platform/gui/ExportFileDialog.h"
#include "results/ResultLabels.h"
#include "results/gui/ResultCharts.h"
#include "results/gui/ResultForm.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/TinyFilesystem.h"
#include "support/gui/DialogDriver.h"
#include "support/gui/ExportReadBack.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include <cerrno>

namespace {

// Twenty reaction times in milliseconds joined by "/", as the form reads a hand's result. addTest
// passes it as the left hand unless told otherwise; the recorded-square test builds strings of
// this same shape from RightMs and LeftMs.
const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
// The default right hand for addTest, also twenty values. The refused-test case keeps only its
// first nineteen (section '/' 0..18), so the two hands no longer have the same count.
const QString OtherHand = QStringLiteral(
    "236/241/250/256/261/262/266/270/271/276/280/284/288/292/299/308/320/337/356/405");
// WorkedExample with each of its first nineteen values raised by 100 and the last by 80. A test
// with it on both hands is calculated normally; the "385" expected as the first measure in the
// refused-test case is one of its values.
const QString SlowHand = QStringLiteral(
    "331/344/352/355/358/362/365/368/370/374/379/381/385/390/396/405/418/433/452/490");
// The tester's full name. It is looked for in the shown and exported documents and in the page
// footer, and it starts every file name the save dialog proposes.
const QString TesterName = QStringLiteral("Смирнова Ольга Петровна");
// Heading of the detailed part of the conclusion. Its presence in the document is how the tests
// tell whether details are switched on.
const QString DetailsHeading = QStringLiteral("Подробные результаты");

// Turns a stored conclusion, which is HTML, into plain text with runs of whitespace collapsed. The
// result can then be searched for in a document text that has also been simplified. Callers
// compare only its first 60 characters.
QString plain(const QString& html)
{
    // A throwaway QTextDocument does the HTML parsing, so tags and entities do not reach the
    // comparison.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

} // namespace

// Each slot builds its own tester and tests in a fresh database with newTester and addTest, then
// opens the results window with openForm and works it through object names. cleanup then checks
// DialogDriver and drops the database, so no test sees another's rows.
class TestResultForm : public QObject {
    Q_OBJECT

private:
    // Replaced by newTester and reset in cleanup, so each slot that calls newTester starts from an
    // empty database.
    std::unique_ptr<TestDatabase> m_db;
    // Made once in initTestCase and kept for the whole run. Settings written by one slot, such as
    // the window placement or the last export folder and format, are still there for the next
    // slot, which is why saveProposesNameFolderAndFormat clears its keys first.
    std::unique_ptr<SettingsSandbox> m_settings;
    // The tester that newTester fills and openForm hands to every form; its User_ID ties addTest
    // rows to it.
    TUser m_user;

    // Creates a new database with one named database and one female tester aged 34. It copies the
    // ids it gets back into m_user, and a User_ID of zero or less fails the test.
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

    // Stores one test for m_user and returns its id. The database call takes the right hand before
    // the left, so by default OtherHand is the right hand and WorkedExample the left. Passing two
    // empty strings stores a test with no answers.
    int addTest(const QDateTime& date, const QString& note = {}, const QString& right = OtherHand,
                const QString& left = WorkedExample)
    {
        return m_db->addTest(m_user.User_ID, date, right, left, note);
    }

    // Initialize must run before show so the window opens with its list, document and pictures
    // already built. With no application there are no program options; the details box then starts
    // ticked, as detailBoxRebuildsTheDocument expects. The form lives as long as the returned
    // pointer.
    std::unique_ptr<TResult_Form> openForm(TSevrinApplication* app = nullptr)
    {
        auto form = std::make_unique<TResult_Form>(app, m_user);
        form->Initialize();
        form->show();
        return form;
    }

    // Finds a child by object name. It aborts the whole run with qFatal, naming the child, when
    // none is found. QVERIFY cannot be used here because on failure it returns without a value,
    // which a function returning T* does not allow. Callers can therefore use the pointer without
    // checking it.
    template <typename T>
    static T* child(QWidget* form, const char* name)
    {
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

    // A disabled action fails the check with the action's name as the message, rather than having
    // trigger() called on it. QVERIFY only leaves this helper; QtTest still marks the test as
    // failed.
    static void trigger(QWidget* form, const char* name)
    {
        auto* action = child<QAction>(form, name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }

    // The whole plain text of the form's document, not simplified. Tests that need whitespace
    // collapsed call simplified() themselves.
    static QString text(const TResult_Form& form) { return form.document()->toPlainText(); }

private Q_SLOTS:
    // With the Russian locale, dates and numbers come out as the expected strings, e.g.
    // "05.03.2026 14:07:09". The settings sandbox is made here once, before any form reads or
    // writes settings.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_settings = std::make_unique<SettingsSandbox>();
    }

    // Whatever DialogDriver reports as missed must be an empty list, so a modal handler left over
    // from a slot fails that slot. Resetting the database afterwards leaves nothing for the next
    // slot.
    void cleanup()
    {
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        m_db.reset();
    }

    void threeTestsNewestFirstWithNotesAndPictures()
    {
        ScopedRecordingReporter reporter;
        newTester();
        const QDateTime day(QDate(2026, 3, 5), QTime(14, 7, 9));
        // A test without a note is listed by date and time alone, with no parentheses.
        addTest(day.addDays(-2));                                                       // oldest
        // A note of exactly 12 characters is listed whole.
        addTest(day.addDays(-1), QStringLiteral("ровно12симв."));                       // 12 characters
        // A 27-character note is cut to its first 12 characters plus "...": "Повторный те" is 9
        // letters, a space and 2 letters.
        const int newest = addTest(day, QStringLiteral("Повторный тест после отдыха")); // 27
        auto form = openForm();
        auto* list = child<QComboBox>(form.get(), "TestList_ComboBox");
        QCOMPARE(form->windowTitle(), QStringLiteral("Результаты тестирования"));
        // The list holds one entry per test, newest first. The newest is selected, and its item
        // data is the test id.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("05.03.2026 14:07 (Повторный те...)"));
        QCOMPARE(list->itemText(1), QStringLiteral("04.03.2026 14:07 (ровно12симв.)"));
        QCOMPARE(list->itemText(2), QStringLiteral("03.03.2026 14:07"));
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->itemData(0).toInt(), newest);

        // The newest test is shown: tester, date, its conclusion text.
        const QString shown = text(*form).simplified();
        QVERIFY(shown.contains(TesterName));
        QVERIFY(shown.contains(QStringLiteral("05.03.2026 14:07:09")));
        // The expected text is looked up by the conclusion key that the form's TestResult computed
        // for the shown test. Only its first 60 characters are compared, because the document may
        // wrap or format the rest differently.
        const QString conclusion = plain(Main_DataModule->GetConlText(form->TestResult->conclusionKey()));
        QVERIFY(!conclusion.isEmpty());
        QVERIFY(shown.contains(conclusion.left(60)));
        // A valid test pair gives no message to the user.
        QVERIFY(reporter->messages.isEmpty());

        // Three bars, the newest at the left and selected.
        const QVector<TTestBar>& bars = form->charts().allResBars();
        // Bars come in the same order as the list, newest first, and only the shown test's bar is
        // selected.
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars[0].Test_ID, newest);
        QVERIFY(bars[0].Selected && !bars[1].Selected && !bars[2].Selected);
        // The two hand histograms are 620 by 200 and the all-results chart is 620 by 380. All
        // three are written into the form's TempDir.
        QCOMPARE(QImage(form->TempDir() + "TmpTelvaLHand.bmp").size(), QSize(620, 200));
        QCOMPARE(QImage(form->TempDir() + "TmpTelvaRHand.bmp").size(), QSize(620, 200));
        QCOMPARE(QImage(form->TempDir() + "TmpTelvaAllRes.bmp").size(), QSize(620, 380));

        // Another selection moves the selected bar and shows that test.
        list->setCurrentIndex(2);
        // Choosing the third entry moves the selection to the third bar and rebuilds the document
        // for that test.
        QVERIFY(form->charts().allResBars()[2].Selected && !form->charts().allResBars()[0].Selected);
        QVERIFY(text(*form).contains(QStringLiteral("03.03.2026 14:07:09")));
        // Only browsing the list does not count as a change to the data.
        QVERIFY(!form->IsChangedData);
    }

    // Two tests of one day are told apart by their time.
    void testsOfOneDayShowTheirTime()
    {
        newTester();
        // Both tests fall on one day, so only the time tells them apart; it is written with two
        // digits, 09:05. The later test is listed first.
        addTest(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 0)));
        addTest(QDateTime(QDate(2026, 12, 15), QTime(13, 40, 0)), QStringLiteral("после обеда"));
        auto form = openForm();
        auto* list = child<QComboBox>(form.get(), "TestList_ComboBox");
        QCOMPARE(list->itemText(0), QStringLiteral("15.12.2026 13:40 (после обеда)"));
        QCOMPARE(list->itemText(1), QStringLiteral("15.12.2026 09:05"));
    }

    // A test with no answers is reported once, not again at every change of the window.
    void emptyAnswersAreReportedOncePerTest()
    {
        ScopedRecordingReporter reporter;
        newTester();
        // Two tests with empty answers for both hands, on consecutive days.
        addTest(QDateTime(QDate(2026, 3, 4), QTime(9, 0)), {}, QString(), QString());
        addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), {}, QString(), QString());
        auto form = openForm();
        auto* details = child<QCheckBox>(form.get(), "IsShowDetails_CheckBox");
        auto* list = child<QComboBox>(form.get(), "TestList_ComboBox");
        // The details box is clicked twice, the selection goes to the other test and back, and the
        // box is clicked once more. The document is rebuilt several times, yet exactly one "empty
        // answers" message is expected for each of the two tests.
        QTest::mouseClick(details, Qt::LeftButton);
        QTest::mouseClick(details, Qt::LeftButton);
        list->setCurrentIndex(1);
        list->setCurrentIndex(0);
        QTest::mouseClick(details, Qt::LeftButton);
        QStringList shown;
        for (const auto& message : reporter->messages)
            shown << message.caption + ": " + message.text;
        QCOMPARE(shown, QStringList({"Ошибка расчёта: Ответы пустые!", "Ошибка расчёта: Ответы пустые!"}));
        // After all that, the window still shows the test as refused.
        QVERIFY(form->showsRefusal());
    }

    void detailBoxRebuildsTheDocument()
    {
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        auto form = openForm();
        auto* details = child<QCheckBox>(form.get(), "IsShowDetails_CheckBox");
        // Opened without an application, so no saved option decides the box, and it starts ticked.
        QVERIFY(details->isChecked()); // no settings: ticked, as at every opening
        QVERIFY(text(*form).contains(DetailsHeading));
        // With details on, the document has exactly one table cell reading "Рука".
        QCOMPARE(documentTableCells(*form->document()).count(QStringLiteral("Рука")), 1);
        // Clicked near the left edge at mid-height, where the check indicator is drawn in a
        // left-to-right layout.
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, details->height() / 2));
        QVERIFY(!details->isChecked());
        QVERIFY(!text(*form).contains(DetailsHeading));
        // With details off, no measures rows are left in the document's tables, not just the
        // heading.
        QVERIFY(measuresRows(documentTableCells(*form->document())).isEmpty());
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, details->height() / 2));
        QVERIFY(text(*form).contains(DetailsHeading));
    }

    // What the run counted is shown for tests stored with it, under the document and under each
    // hand's reaction table; tests stored before it was kept show nothing of it.
    void runCountsShownForTestsThatHaveThem()
    {
        newTester();
        // An older test stored by addTest, which has no run counts.
        const int old = addTest(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        TTestData counted;
        counted.User_ID = m_user.User_ID;
        counted.DateTest = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
        counted.Result_RightHand = OtherHand;
        counted.Result_LeftHand = WorkedExample;
        // 22 stimuli are counted while each hand has twenty reactions. The label shows 22 as
        // stored, for both hands.
        counted.StimuliShown = 22;
        counted.Misses_RightHand = 1;
        counted.Misses_LeftHand = 2;
        counted.Anticipations_RightHand = 0;
        counted.Anticipations_LeftHand = 3;
        counted.BeginInterval = 3;
        counted.EndInterval = 5;
        counted.TimeStimMs = 1000;
        // An insert returns the new test's id, which must be above the older one; the later date
        // makes this test first in the list.
        QVERIFY(Main_DataModule->UpdateTestData(TypeActionInsert, counted) > old);

        auto form = openForm();
        auto* label = child<QLabel>(form.get(), "RunCounts_Label");
        QVERIFY(label->isVisible());
        // One line per hand, right hand first, joined by a newline.
        QCOMPARE(label->text(),
                 QStringLiteral("Правая рука. Показано стимулов 22, пропущено 1, преждевременных нажатий 0\n"
                                "Левая рука. Показано стимулов 22, пропущено 2, преждевременных нажатий 3"));
        const QString shown = text(*form);
        // Each hand's counts line sits after that hand's reaction-time heading and before the next
        // heading. The right hand's line comes before the left reaction heading, and the left
        // hand's line before the right hand's distribution heading.
        const qsizetype right = shown.indexOf(
            QStringLiteral("Показано стимулов 22, пропущено 1, преждевременных нажатий 0"));
        const qsizetype leftHeading = shown.indexOf(QStringLiteral("Время реакции левой руки"));
        const qsizetype left = shown.indexOf(
            QStringLiteral("Показано стимулов 22, пропущено 2, преждевременных нажатий 3"));
        QVERIFY(right > shown.indexOf(QStringLiteral("Время реакции правой руки")));
        QVERIFY(right < leftHeading);
        QVERIFY(left > leftHeading);
        QVERIFY(left < shown.indexOf(QStringLiteral("Распределение времени реакции правой руки")));

        // The older test, second in the list, has no counts. The label hides and the document
        // keeps its details without any counts line.
        child<QComboBox>(form.get(), "TestList_ComboBox")->setCurrentIndex(1);
        QVERIFY(label->isHidden());
        QVERIFY(text(*form).contains(DetailsHeading));
        QVERIFY(!text(*form).contains(QStringLiteral("Показано стимулов")));
    }

    // A test with the run's record shows its squares in place and the course of the test in the
    // window; an older test next to it shows neither, and its course picture is gone.
    void recordedTestShowsSquaresInPlaceAndTheCourse()
    {
        ScopedRecordingReporter reporter;
        newTester();
        addTest(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        RunRecord record;
        QStringList right, left;
        // Twenty squares, numbered from 1, starting 3000 apart; every square after the first also
        // carries 3000 in its third field.
        for (int k = 1; k <= 20; ++k) {
            RecordedSquare square{k,
                                  (k - 1) * 3000LL,
                                  k > 1 ? std::optional<qint64>(3000) : std::nullopt,
                                  std::nullopt,
                                  std::nullopt,
                                  SquareFromFrame};
            // Squares 7 and 14 get no answer on either hand and are left out of the result
            // strings. Each hand therefore has 18 reactions, equal counts, so no mismatch message
            // is expected.
            if (k != 7 && k != 14) {
                square.RightMs = 230 + k;
                square.LeftMs = 250 + k;
                right << QString::number(230 + k);
                left << QString::number(250 + k);
            }
            record.Squares.append(square);
        }
        TTestData recorded;
        recorded.User_ID = m_user.User_ID;
        recorded.DateTest = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
        recorded.Result_RightHand = right.join(u'/');
        recorded.Result_LeftHand = left.join(u'/');
        recorded.RunRecordText = record.toText();
        QVERIFY(Main_DataModule->UpdateTestData(TypeActionInsert, recorded) > 0);

        auto form = openForm();
        auto* details = child<QCheckBox>(form.get(), "IsShowDetails_CheckBox");
        // Details are switched on whatever the settings say, since the course section is part of
        // the details.
        if (!details->isChecked())
            details->click();
        QVERIFY(text(*form).contains(QStringLiteral("Ход теста")));
        // The unanswered squares are named in the document: 7 and 14.
        QVERIFY(text(*form).contains(QStringLiteral("(квадраты: 7, 14)")));
        // The course picture is written into TempDir at the size its own constants give.
        QCOMPARE(QImage(form->TempDir() + CoursePictureName).size(), QSize(CoursePictureWidth, CoursePictureHeight));

        // The older test has no record. Showing it drops the course section and the missed-square
        // text and deletes the course picture from TempDir.
        child<QComboBox>(form.get(), "TestList_ComboBox")->setCurrentIndex(1);
        QVERIFY(!text(*form).contains(QStringLiteral("Ход теста")));
        QVERIFY(!text(*form).contains(QStringLiteral("пропуск, ответа этой рукой не было")));
        QVERIFY(!QFileInfo::exists(form->TempDir() + CoursePictureName));
        QVERIFY(reporter->messages.isEmpty());
    }

    // How the run was timed shows under the counts and in the details; a busy computer is told;
    // older tests say nothing of it.
    void runTimingShownForTestsThatHaveIt()
    {
        newTester();
        const int old = addTest(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        TTestData timed;
        timed.User_ID = m_user.User_ID;
        timed.Result_RightHand = OtherHand;
        timed.Result_LeftHand = WorkedExample;
        timed.StimuliShown = 20;
        // One TTestData is reused for two inserts, so only the fields changed between the two
        // calls differ between the rows.
        timed.Misses_RightHand = timed.Misses_LeftHand = 0;
        timed.Anticipations_RightHand = timed.Anticipations_LeftHand = 0;
        timed.KeyTimeMethod = KeyTimeFromEvents;
        // By the program's timer, two late squares of 20 (a tenth): no warning.
        timed.DateTest = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
        timed.OnsetMethod = OnsetFromRoundTrip;
        // 2 late stimuli of 20 is exactly a tenth, and the "busy computer" line must not appear.
        timed.LateStimuli = 2;
        QVERIFY(Main_DataModule->UpdateTestData(TypeActionInsert, timed) > old);
        // By the screen's frames at 60 Hz, three late squares of 20: more than a tenth.
        timed.DateTest = QDateTime(QDate(2026, 3, 6), QTime(9, 0));
        timed.OnsetMethod = OnsetFromFrames;
        // A frame interval of 16667 microseconds shows as 60 Hz: 1 000 000 / 16667 is about
        // 59.9988, which rounds to 60.
        timed.FrameIntervalUs = 16667;
        // 3 late stimuli of 20 is more than a tenth, so the busy line appears.
        timed.LateStimuli = 3;
        QVERIFY(Main_DataModule->UpdateTestData(TypeActionInsert, timed) > old);

        // The counts part of the label ends with a newline, so the timing line follows it
        // directly.
        const QString counts = QStringLiteral(
            "Правая рука. Показано стимулов 20, пропущено 0, преждевременных нажатий 0\n"
            "Левая рука. Показано стимулов 20, пропущено 0, преждевременных нажатий 0\n");
        const QString frames = QStringLiteral("Время предъявления стимулов: по кадру экрана (60 Гц)");
        const QString timer = QStringLiteral("Время предъявления стимулов: по программному таймеру");
        const QString busy = QStringLiteral(
            "Компьютер был занят во время тестирования: 3 стимула показаны с задержкой");
        auto form = openForm();
        auto* label = child<QLabel>(form.get(), "RunCounts_Label");
        auto* tests = child<QComboBox>(form.get(), "TestList_ComboBox");
        // For the newest test, shown first, the label is counts, then the frames line, then the
        // busy line.
        QCOMPARE(label->text(), counts + frames + u'\n' + busy);
        QVERIFY(text(*form).contains(frames));
        QVERIFY(text(*form).contains(busy));
        // In the document the timing line comes after the details heading.
        QVERIFY(text(*form).indexOf(frames) > text(*form).indexOf(DetailsHeading));

        tests->setCurrentIndex(1);
        // The timer-timed test gets the timer line and no busy line.
        QCOMPARE(label->text(), counts + timer);
        QVERIFY(text(*form).contains(timer));
        QVERIFY(!text(*form).contains(QStringLiteral("Компьютер был занят")));

        tests->setCurrentIndex(2);
        // The test stored by addTest has no timing fields. The label hides and no timing line
        // appears.
        QVERIFY(label->isHidden());
        QVERIFY(!text(*form).contains(QStringLiteral("Время предъявления стимулов")));
    }

    void detailSettingDecidesTheInitialState()
    {
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        QTemporaryDir programDir;
        // The application is given a program path inside a temporary folder.
        TSevrinApplication app(programDir.filePath(QStringLiteral("telva")));
        // For each option value a fresh form is opened, and both the box and the details heading
        // must follow the option.
        for (const bool setting : {false, true}) {
            app.Options->IsShowDetailResult = setting;
            auto form = openForm(&app);
            QCOMPARE(child<QCheckBox>(form.get(), "IsShowDetails_CheckBox")->isChecked(), setting);
            QCOMPARE(text(*form).contains(DetailsHeading), setting);
        }
    }

    // The head of the document follows the psychologist's settings: institution and
    // psychologist when set, the note only when it is to be printed; sex written out.
    void headFollowsTheSettings()
    {
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), QStringLiteral("личное наблюдение"));
        QTemporaryDir programDir;
        TSevrinApplication app(programDir.filePath(QStringLiteral("telva")));
        {
            auto form = openForm(&app);
            // With default options the stored sex "Ж" is written out as "женский" and the note is
            // printed. There is no psychologist line.
            const QString shown = text(*form);
            QVERIFY(shown.contains(QStringLiteral("женский")));
            QVERIFY(shown.contains(QStringLiteral("личное наблюдение")));
            QVERIFY(!shown.contains(QStringLiteral("Психолог:")));
        }
        // An institution and a psychologist are set, and note printing is turned off.
        app.Options->Institution = QStringLiteral("ЦППМСП «Ладога»");
        app.Options->Psychologist = QStringLiteral("Иванова И. И.");
        app.Options->IsPrintComments = false;
        auto form = openForm(&app);
        const QString shown = text(*form);
        // The document opens with the institution text. The note and its heading are gone.
        QVERIFY(shown.startsWith(QStringLiteral("ЦППМСП «Ладога»")));
        QVERIFY(shown.contains(QStringLiteral("Психолог:")));
        QVERIFY(shown.contains(QStringLiteral("Иванова И. И.")));
        QVERIFY(!shown.contains(QStringLiteral("личное наблюдение")));
        QVERIFY(!shown.contains(QStringLiteral("Примечание")));
        // The page footer carries the tester's name and the test date.
        QVERIFY(form->pageOptions().FooterText.contains(TesterName));
        QVERIFY(form->pageOptions().FooterText.contains(QStringLiteral("05.03.2026")));
    }

    void editingSecondTestKeepsItSelected()
    {
        newTester();
        const QDateTime day(QDate(2026, 3, 5), QTime(14, 7, 9));
        addTest(day.addDays(-2));
        // The middle test, with note "до". It is chosen below and moved to before all the others.
        const int second = addTest(day.addDays(-1), QStringLiteral("до"));
        addTest(day);
        auto form = openForm();
        auto* list = child<QComboBox>(form.get(), "TestList_ComboBox");
        list->setCurrentIndex(1);
        bool answered = false;
        // The handler is registered before the action is triggered, because the edit dialog is
        // modal and trigger() returns only after it closes. It sets only the date and presses OK.
        DialogDriver::onModal<QDialog>([&answered](QDialog* dialog) {
            dialog->findChild<QDateEdit*>(QStringLiteral("DateTest_Edit"))->setDate(QDate(2025, 12, 31));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Ok_But")), Qt::LeftButton);
            answered = true;
        });
        trigger(form.get(), "EditTest_Action");
        QVERIFY(answered);
        QVERIFY(form->IsChangedData);
        // Now the oldest test, it moves to the end of the list and stays the one shown.
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(list->itemData(2).toInt(), second);
        QCOMPARE(list->itemText(2), QStringLiteral("31.12.2025 14:07 (до)"));
        // The time 14:07:09 stays as it was; only the date changes, both in the document and in
        // the stored row.
        QVERIFY(text(*form).contains(QStringLiteral("31.12.2025 14:07:09")));
        QCOMPARE(m_db->mainValue(QStringLiteral("select datetest from testedusers where test_id = %1").arg(second))
                     .toDateTime(),
                 QDateTime(QDate(2025, 12, 31), QTime(14, 7, 9)));
        QVERIFY(form->charts().allResBars()[2].Selected);

        // Cancelling the dialog changes nothing.
        auto* other = openForm().release();
        std::unique_ptr<TResult_Form> owner(other);
        // Rejecting the dialog leaves IsChangedData false on this second form.
        DialogDriver::onModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
        trigger(other, "EditTest_Action");
        QVERIFY(!other->IsChangedData);
    }

    void deletingTheOnlyTestEmptiesTheWindow()
    {
        newTester();
        const int only = addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        auto form = openForm();
        // The reporter is created after the form has opened, so only the two delete questions are
        // recorded. It answers No to the first and Yes to the second, in that order.
        ScopedRecordingReporter reporter;
        reporter->answers = {MessageAnswer::No, MessageAnswer::Yes};
        trigger(form.get(), "DelTest_Action"); // answered No
        QCOMPARE(child<QComboBox>(form.get(), "TestList_ComboBox")->count(), 1);
        QVERIFY(!form->IsChangedData);
        trigger(form.get(), "DelTest_Action"); // answered Yes
        QCOMPARE(reporter->messages.size(), 2);
        // The test is named by its date and time.
        QCOMPARE(reporter->messages[0].text,
                 QStringLiteral("Вы действительно желаете удалить результаты тестирования от %1?")
                     .arg(testDateTimeLabel(QDateTime(QDate(2026, 3, 5), QTime(9, 0)))));
        QCOMPARE(reporter->messages[0].caption, QStringLiteral("Подтверждение удаления результатов тестирования"));
        QCOMPARE(reporter->messages[0].icon, MessageIcon::Question);
        QVERIFY(reporter->messages[0].question);

        // After the Yes, the row is gone from the database.
        QCOMPARE(
            m_db->mainValue(QStringLiteral("select count(*) from testedusers where test_id = %1").arg(only)).toInt(),
            0);
        QCOMPARE(child<QComboBox>(form.get(), "TestList_ComboBox")->count(), 0);
        QVERIFY(form->document()->isEmpty());
        // With no test left, saving, printing, editing and deleting are disabled, along with the
        // list and both BitBtn buttons. Only Close stays enabled, and IsChangedData is true.
        for (const char* name : {"Save_Action", "Print_Action", "EditTest_Action", "DelTest_Action"})
            QVERIFY2(!child<QAction>(form.get(), name)->isEnabled(), name);
        QVERIFY(!child<QComboBox>(form.get(), "TestList_ComboBox")->isEnabled());
        QVERIFY(!child<QPushButton>(form.get(), "BitBtn1")->isEnabled());
        QVERIFY(!child<QPushButton>(form.get(), "BitBtn2")->isEnabled());
        QVERIFY(child<QPushButton>(form.get(), "Close_But")->isEnabled());
        QVERIFY(form->IsChangedData);
    }

    void closingReturnsTheChangeAndLeavesNoPicture_data()
    {
        // Each row closes the window one way (Escape or the Close button) and may first delete a
        // test.
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("deleteFirst");
        // clang-format off
        QTest::newRow("close button, no change") << false << false;
        QTest::newRow("escape, no change") << true << false;
        QTest::newRow("close button after deleting") << false << true;
        // clang-format on
    }

    // ShowTestResults runs the form modally, so everything inside the window happens in the
    // onModal handler: the TempDir is read while the window is open, a test may be deleted (the
    // reporter answers Yes), then the window is closed.
    void closingReturnsTheChangeAndLeavesNoPicture()
    {
        QFETCH(bool, escape);
        QFETCH(bool, deleteFirst);
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        addTest(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
        ScopedRecordingReporter reporter;
        reporter->answers = {MessageAnswer::Yes};
        QString pictureFolder;
        bool pictures = false;
        DialogDriver::onModal<TResult_Form>([&](TResult_Form* form) {
            pictureFolder = form->TempDir();
            pictures = QFileInfo::exists(pictureFolder + "TmpTelvaAllRes.bmp");
            if (deleteFirst)
                form->findChild<QAction*>(QStringLiteral("DelTest_Action"))->trigger();
            if (escape)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Close_But")), Qt::LeftButton);
        });
        // The return value is whether data changed, true only in the row that deletes.
        QCOMPARE(ShowTestResults(nullptr, m_user), deleteFirst);
        QVERIFY(pictures);
        QVERIFY(!pictureFolder.isEmpty());
        // Closing removes the whole picture folder, not just its files.
        QVERIFY(!QFileInfo::exists(pictureFolder));

        // The placement is kept under "ResForm".
        SettingsStore settings(SettingsStore::currentProgramName());
        settings.beginGroup(QStringLiteral("ResForm"));
        QVERIFY(settings.readBinary(QStringLiteral("Placement")).has_value());
    }

    void refusedTestIsShownAsRefused()
    {
        ScopedRecordingReporter reporter;
        newTester();
        const QDateTime day(QDate(2026, 3, 5), QTime(9, 0));
        // The older test uses SlowHand for both hands and is calculated normally.
        addTest(day.addDays(-1), {}, SlowHand, SlowHand);
        // The newest test holds 19 right-hand reactions and 20 left-hand ones.
        addTest(day, {}, OtherHand.section('/', 0, 18), WorkedExample);
        auto form = openForm();
        // The mismatched counts make the newest test a refusal. The document shows "не выполнен",
        // no details and no measures of any test, and the first message reports the mismatch.
        QVERIFY(form->showsRefusal());
        const QString shown = text(*form);
        QVERIFY(shown.contains(TesterName));
        QVERIFY(shown.contains(QStringLiteral("не выполнен")));
        QVERIFY(!shown.contains(DetailsHeading));
        QVERIFY2(measuresRows(documentTableCells(*form->document())).isEmpty(), "no values of any test");
        QVERIFY(!reporter->messages.isEmpty());
        QCOMPARE(reporter->messages[0].text, QStringLiteral("Не совпадение количества попыток левой и правой руки!"));
        // Only the refused test's bar is marked refused.
        QVERIFY(form->charts().allResBars()[0].Refused);
        QVERIFY(!form->charts().allResBars()[1].Refused);

        // The next test is calculated again and shown with its own values.
        child<QComboBox>(form.get(), "TestList_ComboBox")->setCurrentIndex(1);
        QVERIFY(!form->showsRefusal());
        QVERIFY(text(*form).contains(DetailsHeading));
        QCOMPARE(measuresRows(documentTableCells(*form->document())).value(0).value(0), QStringLiteral("385"));
    }

    // One row per export filter, named by its suffix plus its index, so two filters with the same
    // suffix still get distinct row names.
    void exportWritesEveryFormat_data()
    {
        QTest::addColumn<int>("format");
        for (int i = 0; i < exportFilters().size(); ++i)
            // clang-format off
            QTest::newRow(qPrintable(exportFilters()[i].Suffix + QString::number(i))) << int(exportFilters()[i].Format);
        // clang-format on
    }

    void exportWritesEveryFormat()
    {
        QFETCH(int, format);
        // The format arrives as an int and is cast back, so the row data stays a plain column
        // type.
        const auto exportFormat = TExportFormat(format);
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), QStringLiteral("после отдыха"));
        auto form = openForm();
        const QList<QStringList> measures = measuresRows(documentTableCells(*form->document()));
        // The document shows four measures rows; these are compared with the exported file below.
        QCOMPARE(measures.size(), 4);
        const QString conclusion = plain(Main_DataModule->GetConlText(form->TestResult->conclusionKey())).left(60);

        QTemporaryDir dir;
        QString filter;
        for (const TExportFilter& f : exportFilters())
            if (f.Format == exportFormat)
                filter = f.Filter;
        // The answer path has no suffix; withExportSuffix gives the name the export must have
        // written.
        TExportFileDialog::setNextAnswer(dir.filePath(QStringLiteral("заключение")), filter);
        ScopedRecordingReporter reporter;
        trigger(form.get(), "Save_Action");
        const QString path = withExportSuffix(dir.filePath(QStringLiteral("заключение")), exportFormat);
        QVERIFY(QFileInfo::exists(path));
        // The user is told where the file went, with a way to open its folder.
        QCOMPARE(reporter->messages.size(), 1);
        // The message shows the path with native separators, while savedFile keeps it as written.
        QCOMPARE(reporter->messages[0].text,
                 QStringLiteral("Заключение сохранено в файле ") + QDir::toNativeSeparators(path));
        QCOMPARE(reporter->messages[0].caption, QStringLiteral("Сохранение заключения"));
        QCOMPARE(reporter->messages[0].savedFile, path);
        // The user bits are masked out because they follow the current user. What is left must be
        // owner read and write only, so group and others get nothing.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The checks above run for every format. Only reading a PDF back needs the poppler tools,
        // so a missing tool skips just the content checks.
        if (exportFormat == TExportFormat::Pdf && !havePdfTools())
            QSKIP("poppler-utils are not installed");
        const ExportedDocument exported = readExportedDocument(path, exportFormat);
        QVERIFY2(exported.read, qPrintable(exported.error));
        const QString content = exported.text.simplified();
        QVERIFY(content.contains(TesterName));
        QVERIFY2(content.contains(conclusion), qPrintable(conclusion));
        // All three chart pictures are in the exported document.
        QCOMPARE(exported.pictures, 3);
        // Twenty reactions: each hand's table has the row 1–20 only, no empty rows 21–100.
        QVERIFY(content.contains(QStringLiteral("1–20")));
        QVERIFY(!content.contains(QStringLiteral("21–40")));
        QVERIFY(!content.contains(QStringLiteral("81–100")));
        // TELVA_EXPORT_KEEP=<folder> keeps the file, for a look at it.
        if (const QString keep = qEnvironmentVariable("TELVA_EXPORT_KEEP"); !keep.isEmpty())
            QFile::copy(path, QDir(keep).filePath(QFileInfo(path).fileName()));
        // PDF text loses table structure, so for PDF each measure value only has to appear. The
        // other formats give back table cells, which are compared row by row.
        if (exportFormat == TExportFormat::Pdf) {
            for (const QStringList& row : measures)
                for (const QString& value : row)
                    QVERIFY2(content.contains(value), qPrintable(value));
        } else {
            QCOMPARE(measuresRows(exported.cells), measures);
        }
    }

    // A suffix of ours typed in the save dialog chooses the format, whatever filter is chosen;
    // the format written is the one proposed next time.
    void typedSuffixChoosesTheFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("nextFilter");
        // clang-format off
        QTest::newRow("htm with PDF")     << "x.htm"    << 3 << "x.htm"      << QByteArray("<")      << 1;
        QTest::newRow("rtf with PDF")     << "x.rtf"    << 3 << "x.rtf"      << QByteArray("{\\rtf") << 0;
        QTest::newRow("pdf with RTF")     << "x.PDF"    << 0 << "x.PDF"      << QByteArray("%PDF")   << 3;
        QTest::newRow("html with RTF")    << "x.html"   << 0 << "x.html"     << QByteArray("<")      << 1;
        QTest::newRow("htm, plain HTML")  << "x.htm"    << 2 << "x.htm"      << QByteArray("<")      << 2;
        QTest::newRow("txt with PDF")     << "x.txt"    << 3 << "x.txt.pdf"  << QByteArray("%PDF")   << 3;
        // clang-format on
    }

    void typedSuffixChoosesTheFormat()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, saved);
        QFETCH(QByteArray, start);
        QFETCH(int, nextFilter);
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        auto form = openForm();
        QTemporaryDir dir;
        TExportFileDialog::setNextAnswer(dir.filePath(typed), exportFilters()[filter].Filter);
        ScopedRecordingReporter reporter;
        trigger(form.get(), "Save_Action");
        // One document (an HTML one has its pictures beside it).
        QStringList documents = QDir(dir.path()).entryList(QDir::Files);
        // HTML exports write their pictures beside the document as img_ files. They are removed
        // from the listing so exactly one document must be left.
        documents.removeIf([](const QString& name) { return name.startsWith(QLatin1String("img_")); });
        QCOMPARE(documents, QStringList{saved});
        QFile file(dir.filePath(saved));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first bytes show which format was written, e.g. "%PDF" or "{\rtf".
        QVERIFY2(file.read(start.size()) == start, qPrintable(saved));
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].savedFile, dir.filePath(saved));
        // An empty path and filter answer the next dialog as cancelled. The request it records
        // shows the filter proposed after this save.
        TExportFileDialog::setNextAnswer(QString(), QString()); // cancelled
        trigger(form.get(), "Save_Action");
        QCOMPARE(TExportFileDialog::lastRequest().Filter, exportFilters()[nextFilter].Filter);
    }

    // The save dialog proposes "<Ф.И.О.>_<дата теста>" in the documents folder (the home folder
    // when there is none), never a folder as the file; then the folder and the format of the last
    // save, also in a new window.
    void saveProposesNameFolderAndFormat()
    {
        {
            // Earlier slots share the settings sandbox, so the last export folder and filter are
            // removed to start as if no save had been made.
            SettingsStore settings(SettingsStore::currentProgramName()); // no save made before
            settings.beginGroup(QStringLiteral("ExportConclusion"));
            settings.remove(QStringLiteral("Folder"));
            settings.remove(QStringLiteral("Filter"));
            settings.sync();
        }
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder is used when it exists, the home folder otherwise.
        const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        const QString name = TesterName + QStringLiteral("_05.03.2026");
        QTemporaryDir dir;
        const QString pdf = exportFilters()[3].Filter;
        {
            auto form = openForm();
            TExportFileDialog::setNextAnswer(dir.filePath(name + QStringLiteral(".pdf")), pdf);
            ScopedRecordingReporter reporter;
            trigger(form.get(), "Save_Action");
            // The first proposal is the RTF filter and the name with .rtf in that folder, and it
            // is a file path, not the folder.
            QCOMPARE(TExportFileDialog::lastRequest().Path, QDir(first).filePath(name + QStringLiteral(".rtf")));
            QCOMPARE(TExportFileDialog::lastRequest().Filter, exportFilters()[0].Filter);
            QVERIFY(!QFileInfo(TExportFileDialog::lastRequest().Path).isDir());
            QVERIFY(QFileInfo::exists(dir.filePath(name + QStringLiteral(".pdf"))));
        }
        // A new window proposes the folder and PDF format of the last save, with the name given a
        // .pdf suffix.
        auto form = openForm();
        TExportFileDialog::setNextAnswer(QString(), QString()); // cancelled
        trigger(form.get(), "Save_Action");
        QCOMPARE(TExportFileDialog::lastRequest().Path, QDir(dir.path()).filePath(name + QStringLiteral(".pdf")));
        QCOMPARE(TExportFileDialog::lastRequest().Filter, pdf);

        // The folder of the last save is gone: back to the first choice.
        dir.remove();
        TExportFileDialog::setNextAnswer(QString(), QString());
        trigger(form.get(), "Save_Action");
        QCOMPARE(TExportFileDialog::lastRequest().Path, QDir(first).filePath(name + QStringLiteral(".pdf")));
    }

    // Two tests of one day propose two names: the time follows the date ("_ЧЧ-ММ"); a test
    // alone on its day keeps the plain name.
    void sameDayTestsProposeNamesWithTheTime()
    {
        newTester();
        // Two tests on 5 March and one on 2 March. Only the same-day pair get the time, with a
        // dash and without seconds: 09:05:40 becomes "_09-05".
        addTest(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 40)));
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        addTest(QDateTime(QDate(2026, 3, 2), QTime(11, 0)));
        auto form = openForm();
        auto* list = child<QComboBox>(form.get(), "TestList_ComboBox");
        QStringList proposed;
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            TExportFileDialog::setNextAnswer(QString(), QString()); // cancelled
            trigger(form.get(), "Save_Action");
            proposed << QFileInfo(TExportFileDialog::lastRequest().Path).completeBaseName();
        }
        // The list runs newest first; sorting makes the comparison independent of that order.
        proposed.sort();
        QCOMPARE(proposed,
                 QStringList(
                     {TesterName + "_02.03.2026", TesterName + "_05.03.2026_09-05", TesterName + "_05.03.2026_14-07"}));
    }

    // A save that cannot be written says why, in Russian, and leaves no file: with a failure
    // injected in the middle of writing, and on a real file system with no room left.
    void failedExportSaysWhyAndLeavesNoFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<int>("format");
        // clang-format off
        QTest::newRow("RTF, write fails") << false << int(TExportFormat::Rtf);
        QTest::newRow("HTML, write fails") << false << int(TExportFormat::HtmlWithStyles);
        QTest::newRow("PDF, disk full") << true << int(TExportFormat::Pdf);
        QTest::newRow("RTF, disk full") << true << int(TExportFormat::Rtf);
        // clang-format on
    }

    void failedExportSaysWhyAndLeavesNoFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(int, format);
        const auto exportFormat = TExportFormat(format);
        // Constructed in every row, but only the full-disk rows use it; they are skipped, with its
        // reason, when it cannot be mounted.
        TinyFilesystem disk(512);
        if (fullDisk && !disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        QTemporaryDir ordinary;
        const QString folder = fullDisk ? disk.path() : ordinary.path();
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), QStringLiteral("после отдыха"));
        auto form = openForm();
        QString filter;
        for (const TExportFilter& f : exportFilters())
            if (f.Format == exportFormat)
                filter = f.Filter;
        // The final name of the export, and the only target the injected fault applies to.
        const QString path = withExportSuffix(QDir(folder).filePath(QStringLiteral("заключение")), exportFormat);
        if (fullDisk)
            disk.fillLeaving(8 * 1024);
        else
            setFileWriteFault([path](FileWriteStep step, const QString& target) {
                return step == FileWriteStep::Write && target == path ? ENOSPC : 0;
            });
        TExportFileDialog::setNextAnswer(QDir(folder).filePath(QStringLiteral("заключение")), filter);
        ScopedRecordingReporter reporter;
        trigger(form.get(), "Save_Action");
        // The fault is cleared right after the save and before any check that could end the test
        // early, so later tests write normally.
        setFileWriteFault({});
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(reporter->messages[0].icon, MessageIcon::Error);
        QVERIFY2(reporter->messages[0].text.startsWith(QStringLiteral("Не удалось записать файл ")),
                 qPrintable(reporter->messages[0].text));
        QVERIFY2(reporter->messages[0].text.contains(QStringLiteral(": на диске нет свободного места")),
                 qPrintable(reporter->messages[0].text));
        // Nothing may be left behind, including hidden temporary files in the ordinary folder.
        const QStringList left = fullDisk
            ? disk.entries()
            : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // Print preview and PDF export share one layout: A4 with 20 mm margins, the same pages.
    void previewShowsThePagesOfThePdf()
    {
        newTester();
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        auto form = openForm();
        int pages = 0;
        QPageLayout layout;
        const QString previewPicture = qEnvironmentVariable("TELVA_PREVIEW_SCREENSHOT");
        // The preview is modal. The handler reads the page count and the printer's page layout,
        // may save a picture, then rejects the dialog so trigger() returns.
        DialogDriver::onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            pages = widget->pageCount();
            layout = preview->printer()->pageLayout();
            if (!previewPicture.isEmpty()) {
                // For the docs: the preview of the first two pages side by side.
                widget->setViewMode(QPrintPreviewWidget::FacingPagesView);
                widget->fitInView();
                // The wait lets the preview draw its pages before the grab.
                QTest::qWait(300);
                preview->grab().save(previewPicture);
            }
            preview->reject();
        });
        trigger(form.get(), "Print_Action");
        // The conclusion with details takes at least two pages, laid out on A4 portrait with 20 mm
        // margins on every side.
        QVERIFY2(pages >= 2, "the whole conclusion with its details is laid out on pages");
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));

        // Paging the form's document with the same layout and page options gives the preview's
        // page count, and so does the exported PDF.
        const TPagedDocument paged(*form->document(), layout, form->pageOptions());
        QCOMPARE(paged.pageCount(), pages);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("заключение.pdf"));
        TExportFileDialog::setNextAnswer(pdf, exportFilters()[3].Filter);
        ScopedRecordingReporter reporter;
        trigger(form.get(), "Save_Action");
        if (!havePdfTools())
            QSKIP("poppler-utils are not installed");
        QCOMPARE(pdfPageCount(pdf), pages);
    }

    // Not a check: with TELVA_RESULTS_SCREENSHOT=<file.png> (run under a real X display) the
    // window with a real conclusion is saved as a picture.
    void screenshot()
    {
        // Runs only when the variable names a file; otherwise the slot is skipped.
        const QString file = qEnvironmentVariable("TELVA_RESULTS_SCREENSHOT");
        if (file.isEmpty())
            QSKIP("TELVA_RESULTS_SCREENSHOT is not set");
        newTester();
        // Three tests, the oldest slow on both hands, so the window shows a full list and a varied
        // all-results chart.
        addTest(QDateTime(QDate(2026, 3, 3), QTime(10, 15, 0)), {}, SlowHand, SlowHand);
        addTest(QDateTime(QDate(2026, 3, 4), QTime(11, 30, 0)), QStringLiteral("утро"));
        addTest(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), QStringLiteral("Повторный тест после отдыха"), OtherHand,
                WorkedExample);
        auto form = openForm();
        form->resize(900, 700);
        // The window must be exposed and given time to paint before grab(), or the picture may be
        // blank.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(200);
        QVERIFY(form->grab().save(file));
        // A second picture further down, at the per-test chart.
        auto* view = child<QTextBrowser>(form.get(), "Concl_RichView");
        // Finding the chart heading selects it and moves the cursor there, and ensureCursorVisible
        // scrolls to it. The selection is then cleared so no highlight appears in the picture, and
        // the view is scrolled 260 more to bring the chart into view.
        QVERIFY(view->find(QStringLiteral("Устойчивость реакции по всем тестированиям")));
        view->ensureCursorVisible();
        QTextCursor cursor = view->textCursor();
        cursor.clearSelection();
        view->setTextCursor(cursor);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 260);
        QTest::qWait(200);
        // The second picture is saved next to the first, with ".png" replaced by "_charts.png".
        QVERIFY(form->grab().save(QString(file).replace(QStringLiteral(".png"), QStringLiteral("_charts.png"))));
    }
};

// Creates the application object the widgets need and runs each slot in order. The Q_OBJECT class
// is defined in this .cpp, so its moc output is included at the end.
QTEST_MAIN(TestResultForm)
#include "test_result_form.moc"
