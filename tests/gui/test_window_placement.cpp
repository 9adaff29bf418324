// Every window whose place is kept comes back on a screen, whatever place was stored: the main
// window (its place kept as numbers) and the results window (kept as Qt's geometry).
#include "data/Records.h"
#include "platform/FormPlacement.h"
#include "platform/SettingsStore.h"
#include "results/gui/ResultForm.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "ui/MainForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <memory>

// Each data row stores a place off every screen for both windows, then opens each window and
// checks that its frame lies inside the primary screen's available area.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<TestDatabase> db;
    int dbId = -1;

    // Only the primary screen's available area is checked, so a window restored onto some other
    // screen would fail here.
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    // Runs before every data row, so each row starts with a fresh settings sandbox and a database
    // that holds one entry, whose id is kept in dbId.
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        dbId = db->addDatabase(QStringLiteral("Школа"));
    }

    // The database is dropped before the sandbox, the reverse of the order in which init creates
    // them.
    void cleanup()
    {
        db.reset();
        sandbox.reset();
    }

    void storedPlaceOffTheScreens_data()
    {
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("size");
        // clang-format off
        QTest::newRow("far right and below") << QPoint(100000, 100000) << QSize(700, 450);
        QTest::newRow("far left and above") << QPoint(-100000, -50000) << QSize(700, 450);
        // Here the top-left corner is already on the screen but the size can never fit, so the
        // window has to be shrunk, not just moved.
        QTest::newRow("absurd size") << QPoint(10, 10) << QSize(1000000, 800000);
        // clang-format on
    }

    void storedPlaceOffTheScreens()
    {
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, size);
        const QString program = SettingsStore::currentProgramName();

        // The placement is written before the form is created, so the form finds the off-screen
        // values when it opens.
        writeFormPlacement(program, QStringLiteral("MainForm"),
                           {topLeft.x(), topLeft.y(), size.width(), size.height(), 0});
        TDatabase database;
        database.DB_ID = dbId;
        database.DB_Name = QStringLiteral("Школа");
        {
            TMain_Form form(nullptr, database);
            form.show();
            QVERIFY2(screenArea().contains(form.frameGeometry()),
                     qPrintable(QStringLiteral("main window at %1,%2 %3x%4 on %5,%6 %7x%8")
                                    .arg(form.x())
                                    .arg(form.y())
                                    .arg(form.width())
                                    .arg(form.height())
                                    .arg(screenArea().x())
                                    .arg(screenArea().y())
                                    .arg(screenArea().width())
                                    .arg(screenArea().height())));
            // Closing inside the block makes the form store its placement again before
            // readFormPlacement runs below, and leaving the block destroys the form.
            form.close();
        }
        // What is kept on closing is on the screen too.
        const std::optional<TFormPlacement> kept = readFormPlacement(program, QStringLiteral("MainForm"));
        QVERIFY(kept);
        QVERIFY(screenArea().contains(QRect(kept->Left, kept->Top, kept->Width, kept->Height)));

        // The results window's geometry as Qt stores it, made on a screen that is gone.
        QWidget far;
        // The size is capped at 4000x3000 so that an ordinary widget can take the geometry; the
        // first two rows keep their off-screen corner.
        far.setGeometry(QRect(topLeft, size.boundedTo(QSize(4000, 3000))));
        {
            SettingsStore settings(program);
            settings.beginGroup(QStringLiteral("ResForm"));
            settings.writeBinary(QStringLiteral("Placement"), far.saveGeometry());
            // Syncing writes the geometry out before TResult_Form opens its own SettingsStore for
            // the same program.
            settings.sync();
        }
        TUser user;
        // The results window needs a user that exists in the test database, so its id comes from
        // addUser.
        user.User_ID = db->addUser(dbId, QStringLiteral("Иванов Иван"));
        user.DB_ID = dbId;
        user.Name = QStringLiteral("Иванов Иван");
        TResult_Form results(nullptr, user);
        results.Initialize();
        results.show();
        QVERIFY2(screenArea().contains(results.frameGeometry()),
                 qPrintable(QStringLiteral("results window at %1,%2 %3x%4")
                                .arg(results.x())
                                .arg(results.y())
                                .arg(results.width())
                                .arg(results.height())));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "test_window_placement.moc"
