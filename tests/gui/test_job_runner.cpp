// Long jobs run on a worker thread while the window's loop goes on: the value comes back, a
// failure reaches the window as one message through the guard, "Отмена" in the progress window
// stops the job at its next row, and a worker reads the database through its own attachment.
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "data/WorkerAttachment.h"
#include "platform/SlotGuard.h"
#include "platform/gui/JobRunner.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace DialogDriver;

class JobRunnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedRecordingReporter> reporter;

private Q_SLOTS:
    void init() { reporter = std::make_unique<ScopedRecordingReporter>(); }
    void cleanup()
    {
        reporter.reset();
        QVERIFY2(takeMissed().isEmpty(), qPrintable(takeMissed().join(", ")));
    }

    void valueComesBackFromAnotherThread()
    {
        QWidget window;
        window.show();
        const Qt::HANDLE windowThread = QThread::currentThreadId();
        const std::optional<bool> other = JobRunner::run(&window, QStringLiteral("Проверка"), [&](JobContext&) {
            return QThread::currentThreadId() != windowThread;
        });
        QVERIFY(other.has_value());
        QVERIFY(*other);
        QVERIFY((**reporter).messages.isEmpty());
    }

    // The window keeps handling its events while the job runs: a timer of the window's thread
    // ticks, and the job waits for it.
    void loopRunsDuringTheJob()
    {
        QWidget window;
        window.show();
        std::atomic<int> ticks{0};
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        const std::optional<int> seen = JobRunner::run(&window, QStringLiteral("Проверка"), [&](JobContext& job) {
            while (ticks.load() < 5) {
                job.checkCancelled();
                QThread::msleep(1);
            }
            return ticks.load();
        });
        QVERIFY(seen.has_value());
        QCOMPARE_GE(*seen, 5);
    }

    // "Отмена" in the progress window stops a job that would never end by itself; the runner
    // reports nothing and hands back no value.
    void cancelStopsTheJob()
    {
        QWidget window;
        window.show();
        QString step;
        onDialog(JobRunner::progressName(), [&step](QDialog* progress) {
            QTRY_VERIFY(!child<QLabel>(progress, QStringLiteral("Step_Label"))->text().isEmpty());
            step = child<QLabel>(progress, QStringLiteral("Step_Label"))->text();
            click(progress, QStringLiteral("Cancel_But"));
        });
        qint64 rows = 0;
        const std::optional<int> value = JobRunner::run(&window, QStringLiteral("Проверка"), [&](JobContext& job) {
            job.setTotal(1000000);
            job.setStep(QStringLiteral("Строки"));
            for (;; ++rows) {
                job.checkCancelled();
                job.setDone(rows % 1000000);
                QThread::usleep(100);
            }
            return 0;
        });
        QVERIFY(!value.has_value());
        QCOMPARE(step, QStringLiteral("Строки"));
        QVERIFY(rows > 0);
        QVERIFY((**reporter).messages.isEmpty());
    }

    // A database error on the worker reaches the window once, as the guarded slot reports it.
    void failureIsReportedOnce()
    {
        TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.errorString()));
        const WorkerTarget target = workerTargetOf(*Main_DataModule);
        QWidget window;
        window.show();
        bool returned = false;
        runGuarded([&] {
            JobRunner::run(&window, QStringLiteral("Проверка"), [&](JobContext&) {
                fb::Attachment own = openWorkerAttachment(target);
                fb::Transaction read(own, fb::Transaction::Mode::ReadOnly);
                fb::Statement(read, QStringLiteral("select no_such_column from USERS")).fetchAll();
                return 0;
            });
            returned = true;
        });
        QVERIFY(!returned);
        QCOMPARE((**reporter).messages.size(), 1);
        QCOMPARE((**reporter).messages[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2((**reporter).messages[0].text.contains(QStringLiteral("NO_SUCH_COLUMN")),
                 qPrintable((**reporter).messages[0].text));
    }

    // A worker's own data module reads what the program's stored, on the worker's thread.
    void workerReadsThroughItsOwnAttachment()
    {
        TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.errorString()));
        const int dbId = db.addDatabase(QStringLiteral("Школа"));
        db.addUser(dbId, QStringLiteral("Иванова Анна"));
        const WorkerTarget target = workerTargetOf(*Main_DataModule);
        const std::optional<int> count = JobRunner::run(nullptr, QStringLiteral("Проверка"), [&](JobContext&) {
            std::unique_ptr<TMain_DataModule> own = openWorkerDataModule(target);
            own->RefreshUsers(NoKey, dbId, QString());
            return own->Users_IBQuery.RecordCount();
        });
        QCOMPARE(count, std::optional<int>(1));
    }
};

QTEST_MAIN(JobRunnerTest)
#include "test_job_runner.moc"
