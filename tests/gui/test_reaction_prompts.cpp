// The instruction window, the start prompt and the physical key letters.
#include "program/SevrinApplication.h"
#include "platform/gui/PhysicalKey.h"
#include "reaction/gui/BeginForm.h"
#include "data/Records.h"
#include "reaction/gui/InstrForm.h"
#include "support/SettingsSandbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

template <typename T>
T* findVisible()
{
    // Walks the top-level widgets in the order QApplication lists them and returns the first one
    // that is both a T and visible. The callers run it from a zero timer inside the function under
    // test, while that function waits on its form.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<T*>(widget); form && form->isVisible())
            return form;
    }
    // A null result makes the calling lambda return at once, so the strings it would have filled
    // stay empty and the comparisons after the call fail.
    return nullptr;
}

// Sends only a KeyPress, with no release. sendEvent delivers it synchronously, so the form's key
// handler has already run when this returns and the caller can check isVisible() straight after.
void pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// Every test function gets a new TSevrinApplication whose program path points into a temporary
// directory holding a "portable" marker, with A as the left key and L as the right.
class ReactionPromptsTest : public QObject {
    Q_OBJECT

private:
    SettingsSandbox m_sandbox;
    QTemporaryDir m_programDir;
    std::unique_ptr<TSevrinApplication> m_app;

    // Writes `content` under `name` in the program directory. A failing QVERIFY only returns from
    // this helper, so the calling test goes on running but is still marked failed.
    void writeProgramFile(const QString& name, const QByteArray& content)
    {
        QFile file(m_programDir.path() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private Q_SLOTS:
    void init()
    {
        // Removing the old directory and assigning a new QTemporaryDir gives every test an empty
        // directory. Without this, an Instruct.rtf or Instruct.html written by one data row would
        // still be there for the "no file" row.
        m_programDir.remove();
        m_programDir = QTemporaryDir();
        // The empty marker is written before the application is built from a path inside the same
        // directory. The "Telva" file itself is never created.
        writeProgramFile(QStringLiteral("portable"), QByteArray());
        m_app = std::make_unique<TSevrinApplication>(m_programDir.path() + QStringLiteral("/Telva"));
        // These two keys are what the expected texts "[A] и [L]" in the hint and in the
        // instruction label are built from.
        m_app->Options->LeftKey = QStringLiteral("A");
        m_app->Options->RigthKey = QStringLiteral("L");
    }

    // Destroying the application here means the next init() always builds a fresh one over a fresh
    // directory.
    void cleanup() { m_app.reset(); }

    void startPromptClosesOnlyOnBothKeys_data()
    {
        // Each row gives the keys in the order they are pressed and the 1-based count of keys
        // pressed when the prompt closed, or 0 if it stayed open.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("closesAfter"); // keys pressed when it closed; 0: never
        // clang-format off
        QTest::newRow("left then right") << QList<int> {Qt::Key_A, Qt::Key_L} << 2;
        QTest::newRow("right then left") << QList<int> {Qt::Key_L, Qt::Key_A} << 2;
        // The two assigned keys need not follow each other: Q and Return in between do not reset
        // anything, and the prompt closes on the fourth key, A.
        QTest::newRow("other keys between") << QList<int> {Qt::Key_L, Qt::Key_Q, Qt::Key_Return, Qt::Key_A} << 4;
        // Pressing the left key twice does not count as both keys, and Escape does not close the
        // prompt either.
        QTest::newRow("one key twice") << QList<int> {Qt::Key_A, Qt::Key_A, Qt::Key_Escape} << 0;
        QTest::newRow("Escape and other letters") << QList<int> {Qt::Key_Escape, Qt::Key_Q, Qt::Key_P} << 0;
        // clang-format on
    }

    // Checks the start prompt's texts and that only the left key plus the right key, in either
    // order, close it. A plain close() must be refused.
    void startPromptClosesOnlyOnBothKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, closesAfter);
        int closedAfter = 0;
        bool closeRefused = false;
        QString hint;
        QString caption;
        QString title;
        QString testerLine;
        // The lambda captures the locals by reference and runs inside ShowBeginTest's wait once
        // the prompt is shown. It is the only thing that closes the prompt, so ShowBeginTest
        // returns only after it has run.
        QTimer::singleShot(0, [&] {
            auto* form = findVisible<TBegin_Form>();
            if (!form)
                return;
            caption = form->windowTitle();
            hint = form->findChild<QLabel*>(QStringLiteral("KeysHint_Label"))->text();
            title = form->findChild<QLabel*>(QStringLiteral("Title_Label"))->text();
            auto* tester = form->findChild<QLabel*>(QStringLiteral("Tester_Label"));
            // The tester line is read only while its label is visible. A hidden label leaves the
            // string empty and fails the comparison below.
            testerLine = tester->isVisible() ? tester->text() : QString();
            // close() is tried first. closeRefused is true only when the prompt is still visible
            // afterwards.
            form->close();
            closeRefused = form->isVisible();
            // The loop stops as soon as the prompt hides, so closedAfter holds the position of the
            // key that closed it. For "right then left" that is the A at index 1, giving 2.
            for (int i = 0; i < keys.size() && form->isVisible(); ++i) {
                pressKey(form, static_cast<Qt::Key>(keys[i]));
                if (!form->isVisible())
                    closedAfter = i + 1;
            }
            // Rows that never close the prompt still have to let ShowBeginTest return. Both
            // assigned keys are pressed here, and closedAfter is left at 0 for the comparison.
            if (form->isVisible()) { // let the prompt go so the test can go on
                pressKey(form, Qt::Key_A);
                pressKey(form, Qt::Key_L);
            }
        });
        ShowBeginTest(m_app.get(), QStringLiteral("Тестируемый: Белова Анна, группа 7А"));
        QCOMPARE(caption, QStringLiteral("Начало тестирования"));
        // The tester's name comes first, so a wrong tester is seen before the run.
        QCOMPARE(testerLine, QStringLiteral("Тестируемый: Белова Анна, группа 7А"));
        QCOMPARE(title, QStringLiteral("Приготовьтесь...\nДля начала теста нажмите \nназначенные клавиши..."));
        // The hint names the keys set in init(), left first.
        QCOMPARE(hint, QStringLiteral("Подсказка: [A] и [L]"));
        QVERIFY(closeRefused);
        QCOMPARE(closedAfter, closesAfter);
    }

    void instructionShowsTheFileAndTheKeys_data()
    {
        // An empty fileName means no instruction file is written, and the shown text is then
        // expected to be empty.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("no file") << QString() << QByteArray() << QString();
        QTest::newRow("RTF file")
            << "Instruct.rtf"
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cd\\'e0\\'e6\\'e8\\'ec\\'e0\\'e9\\'f2\\'e5\\par}")
            << QStringLiteral("Нажимайте");
        // toPlainText drops the markup, so the bold part appears as plain words between the
        // others.
        QTest::newRow("HTML file") << "Instruct.html" << QStringLiteral("<p>Смотрите <b>в центр</b></p>").toUtf8()
                                   << QStringLiteral("Смотрите в центр");
        // clang-format on
    }

    // Checks the instruction window's caption, the tester line, the text loaded from the file, and
    // the label naming the keys. The window is left with Enter.
    void instructionShowsTheFileAndTheKeys()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        if (!fileName.isEmpty())
            writeProgramFile(fileName, content);
        QString text;
        QString label;
        QString caption;
        QString testerLine;
        QTimer::singleShot(0, [&] {
            auto* form = findVisible<TInstr_Form>();
            if (!form)
                return;
            caption = form->windowTitle();
            text = form->findChild<QTextEdit*>(QStringLiteral("Instruct_RichEdit"))->toPlainText();
            label = form->findChild<QLabel*>(QStringLiteral("RigthKey_Label"))->text();
            auto* tester = form->findChild<QLabel*>(QStringLiteral("Tester_Label"));
            testerLine = tester->isVisible() ? tester->text() : QString();
            auto* button = form->findChild<QPushButton*>(QStringLiteral("BeginTest_But"));
            // Enter is sent only when the start button has this caption and is the default button.
            // The QVERIFY on ShowInstruction's result then also checks that Enter counts as
            // starting the test.
            if (button->text() == QStringLiteral("Начать тестирование") && button->isDefault())
                QTest::keyClick(form, Qt::Key_Return); // Enter presses the default button
        });
        // Only Name is set; the comparison below expects testerLineText to put "Тестируемый: "
        // before it.
        TUser tester;
        tester.Name = QStringLiteral("Абрамов Олег");
        QVERIFY(ShowInstruction(m_app.get(), testerLineText(tester))); // returns only when the window closed
        QCOMPARE(caption, QStringLiteral("Инструкция"));
        QCOMPARE(testerLine, QStringLiteral("Тестируемый: Абрамов Олег"));
        // The text is trimmed, so whitespace around the converted document does not count; only
        // the visible words are compared.
        QCOMPARE(text.trimmed(), shown);
        QCOMPARE(label, QStringLiteral("Нажимайте на клавиши [A] и [L]"));
    }

    // Escape, "Отмена" and the close box call the test off before it starts; Enter and
    // "Начать тестирование" go on. The psychologist's line names the keys that stop a run.
    void instructionGoesOnOrCallsTheTestOff_data()
    {
        // "Enter", "Escape" and "close" are handled by name in the lambda. Any other value is
        // taken as the object name of a button to click.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("begins");
        // clang-format off
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("start button") << "BeginTest_But" << true;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("cancel button") << "Cancel_But" << false;
        QTest::newRow("close box") << "close" << false;
        // clang-format on
    }

    void instructionGoesOnOrCallsTheTestOff()
    {
        QFETCH(QString, how);
        QFETCH(bool, begins);
        QString hint;
        QString cancelText;
        QTimer::singleShot(0, [&] {
            auto* form = findVisible<TInstr_Form>();
            if (!form)
                return;
            auto* label = form->findChild<QLabel*>(QStringLiteral("AbortHint_Label"));
            hint = label->text();
            // The abort hint must be set in a smaller point size than the form's own font.
            QVERIFY(label->font().pointSizeF() < form->font().pointSizeF()); // small type
            cancelText = form->findChild<QPushButton*>(QStringLiteral("Cancel_But"))->text();
            if (how == "Enter")
                QTest::keyClick(form, Qt::Key_Return);
            else if (how == "Escape")
                QTest::keyClick(form, Qt::Key_Escape);
            else if (how == "close")
                form->close();
            else
                form->findChild<QPushButton*>(how)->click();
            // If the chosen way left the window open, it is rejected here. ShowInstruction then
            // returns false and the comparison with `begins` reports the wrong result instead of
            // the test waiting forever.
            if (form->isVisible())
                form->done(QDialog::Rejected);
        });
        // This call passes no tester line.
        QCOMPARE(ShowInstruction(m_app.get()), begins);
        QCOMPARE(cancelText, QStringLiteral("Отмена"));
        // On failure the whole hint is printed.
        QVERIFY2(hint.contains(QStringLiteral("Ctrl+Alt+End")), qPrintable(hint));
        QVERIFY(hint.contains(QStringLiteral("психолог")));
    }

    // Runs only when TELVA_BIN_DIR names a build directory. It checks that an instruction file is
    // found beside the binary and that its text is shown.
    void shippedInstructionIsBesideTheProgram()
    {
        const QString binDir = qEnvironmentVariable("TELVA_BIN_DIR");
        if (binDir.isEmpty())
            QSKIP("TELVA_BIN_DIR is not set");
        // instructionPath is handed the directory with a trailing slash. An empty result fails the
        // test and prints the directory.
        const QString path = TInstr_Form::instructionPath(binDir + QLatin1Char('/'));
        QVERIFY2(!path.isEmpty(), qPrintable(binDir));
        TSevrinApplication app(binDir + QStringLiteral("/telva"));
        QString text;
        QTimer::singleShot(0, [&] {
            if (auto* form = findVisible<TInstr_Form>()) {
                text = form->findChild<QTextEdit*>(QStringLiteral("Instruct_RichEdit"))->toPlainText();
                form->close();
            }
        });
        // The result is not checked: the lambda closes the window after reading the text.
        ShowInstruction(&app);
        QVERIFY2(text.contains(QStringLiteral("белый квадрат")), qPrintable(text.left(200)));
    }

    void physicalKeyIgnoresTheLayout_data()
    {
        // Each row gives a Qt platform name, the event's Qt key code, its native scan code and
        // virtual key, and the Latin letter expected. An empty letter means letterOf must return a
        // null QChar.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<quint32>("virtualKey");
        QTest::addColumn<QString>("letter");
        // Qt's key code of a Cyrillic letter is the capital letter's code: the Q key under a
        // Russian layout gives "Й" (and its keysym as virtual key on X11), P gives "З", M "Ь".
        constexpr int ShortI = 0x0419, Ze = 0x0417, SoftSign = 0x042C;
        // clang-format off
        QTest::newRow("X11, Russian layout, Q key") << "xcb" << ShortI << 24u << 0x6eau << "Q";
        QTest::newRow("X11, Russian layout, P key") << "xcb" << Ze << 33u << 0x6dau << "P";
        QTest::newRow("X11, US layout, A key") << "xcb" << int(Qt::Key_A) << 38u << 0x61u << "A";
        QTest::newRow("X11, Z and M keys") << "xcb" << int(Qt::Key_Z) << 52u << 0x7au << "Z";
        // This row has the same scan code as the one before but the key code Y, and it still
        // expects Z. The letter follows the physical key, not the layout's symbol.
        QTest::newRow("X11, German layout, Z key is Y") << "xcb" << int(Qt::Key_Y) << 52u << 0x79u << "Z";
        // A digit key gives no letter.
        QTest::newRow("X11, digit key") << "xcb" << int(Qt::Key_1) << 10u << 0x31u << "";
        // The virtual key is 0 here, and the M is still expected.
        QTest::newRow("Wayland, Russian layout, M key") << "wayland" << SoftSign << 58u << 0u << "M";
        // With both native codes at 0, the only information left is the Qt key code, and Q is
        // expected from it.
        QTest::newRow("event made in the program") << "xcb" << int(Qt::Key_Q) << 0u << 0u << "Q";
        QTest::newRow("Windows, Russian layout, Q key") << "windows" << ShortI << 16u << 0x51u << "Q";
        // A function key gives no letter on Windows either.
        QTest::newRow("Windows, F1") << "windows" << int(Qt::Key_F1) << 59u << 0x70u << "";
        // On offscreen, with no native codes, a Latin key code gives its letter, while a Cyrillic
        // one (next row) gives none.
        QTest::newRow("offscreen") << "offscreen" << int(Qt::Key_P) << 0u << 0u << "P";
        QTest::newRow("offscreen, Cyrillic key") << "offscreen" << ShortI << 0u << 0u << "";
        // clang-format on
    }

    void physicalKeyIgnoresTheLayout()
    {
        QFETCH(QString, platform);
        QFETCH(int, qtKey);
        QFETCH(quint32, scanCode);
        QFETCH(quint32, virtualKey);
        QFETCH(QString, letter);
        // Shift is held in every row, so the letter must come out the same whatever the modifiers
        // are.
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::ShiftModifier, scanCode, virtualKey, 0);
        const QChar got = PhysicalKey::letterOf(event, platform);
        // A null QChar is turned into an empty string so that it matches an empty letter column.
        QCOMPARE(got.isNull() ? QString() : QString(got), letter);
    }
};

// QTEST_MAIN creates the QApplication that the forms and topLevelWidgets() need.
QTEST_MAIN(ReactionPromptsTest)
#include "test_reaction_prompts.moc"
