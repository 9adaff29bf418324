// The program's application object is the last guard: an error that a window's own event
// handler lets escape is reported once (caption "Ошибка") and the window goes on.
#include "app/gui/GuardedApplication.h"
#include "data/DatabaseError.h"
#include "platform/CNumericLocale.h"
#include "support/RecordingReporter.h"

#include <QWidget>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <memory>

namespace {

class FailingWindow final : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        if (++presses == 1)
            throw DatabaseError(QStringLiteral("Соединение с базой данных потеряно.\nconnection shutdown"));
    }
};

} // namespace

class GuardedApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Run under ru_RU.UTF-8 as well: the application object keeps the user's locale for text,
    // but the C library prints numbers with a dot (spreadsheet cells, widths, dates).
    void numbersLeaveWithADotWhateverTheLocale()
    {
        QVERIFY(cNumericFormattingHolds());
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
        const QByteArray language = qgetenv("LC_ALL").isEmpty() ? qgetenv("LANG") : qgetenv("LC_ALL");
        if (language.startsWith("ru_RU"))
            QVERIFY(QByteArray(std::setlocale(LC_CTYPE, nullptr)).startsWith("ru_RU"));
    }

    void errorFromAWindowsOwnHandlerIsReportedAndTheWindowGoesOn()
    {
        ScopedRecordingReporter reporter;
        FailingWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages.first().caption, QStringLiteral("Ошибка"));
        QCOMPARE(reporter->messages.first().icon, MessageIcon::Error);
        QVERIFY(reporter->messages.first().text.contains("connection shutdown"));
        QVERIFY(window.isVisible());
        // The next event is delivered as usual.
        QTest::keyClick(&window, Qt::Key_B);
        QCOMPARE(window.presses, 2);
        QCOMPARE(reporter->messages.size(), 1);
    }
};

int main(int argc, char* argv[])
{
    TGuardedApplication application(argc, argv);
    GuardedApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guarded_application.moc"
