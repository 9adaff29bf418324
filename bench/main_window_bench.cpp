// Reload and sort times of the main window's testers list with 10,000 testers in one logical
// database, on real database files made from the db/ scripts in a temporary folder, where a
// reload's time goes, and the longest stall of the window's event loop (a 5 ms heartbeat timer)
// while the window opens the database and while it reloads (target: none above 100 ms).
//
//   build/bench/bench_main_window_bench [testers]     (QT_QPA_PLATFORM=offscreen works)
#include "RunTimes.h"
#include "Heartbeat.h"
#include "program/SevrinApplication.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "data/WorkerAttachment.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/GridFunctions.h"
#include "groupwork/GroupFilter.h"
#include "grid/ColumnSets.h"
#include "platform/CNumericLocale.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 10,000 testers in logical database 1, every fourth without a group, every third without an
// age, every tenth with one test.
void fill(const QString& mainFile, int testers)
{
    static const char* const surnames[] = {"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Васильев"};
    fb::Attachment attachment = fb::Attachment::open(mainFile, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    fb::Statement(transaction,
                  QStringLiteral("insert into DATABASES (DB_ID, DB_NAME, DB_PASSWORD) values (1, 'Большая', '')"))
        .execute();
    fb::Statement(transaction, QStringLiteral("insert into GROUPS (GROUP_ID, GROUP_NAME) values (1, 'Группа')"))
        .execute();
    fb::Statement user(
        transaction,
        QStringLiteral(
            "insert into USERS (USER_ID, DB_ID, FIO, SEX, AGE, GROUP_ID) values (:id, 1, :fio, :sex, :age, :grp)"));
    fb::Statement test(
        transaction,
        QStringLiteral(
            "insert into TESTEDUSERS (TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS) "
            "values (:id, :user, :date, '250/260/270', '255/265/275', null)"));
    for (int i = 1; i <= testers; ++i) {
        user.bind(QStringLiteral("id"), i);
        user.bind(QStringLiteral("fio"), QStringLiteral("%1 %2").arg(QString::fromUtf8(surnames[i % 7])).arg(i));
        user.bind(QStringLiteral("sex"), i % 2 ? QStringLiteral("Ж") : QStringLiteral("М"));
        user.bind(QStringLiteral("age"), i % 3 ? QVariant(7 + i % 60) : QVariant());
        user.bind(QStringLiteral("grp"), i % 4 ? QVariant(1) : QVariant());
        user.execute();
        if (i % 10 == 0) {
            test.bind(QStringLiteral("id"), i / 10);
            test.bind(QStringLiteral("user"), i);
            test.bind(QStringLiteral("date"), QDateTime(QDate(2024, 1, 1).addDays(i % 300), QTime(10, i % 60)));
            test.execute();
        }
    }
    transaction.commit();
}

// Runs the event loop until done() holds or the time is up; false when the time ran out.
template <typename F>
bool spinUntil(F done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void reportStall(const char* what, double stallMs)
{
    std::printf("  %-44s %8.1f ms%s\n", what, stallMs, stallMs > 100 ? "   above 100 ms" : "");
}

void report(const char* what, const std::vector<double>& times)
{
    std::printf("%-46s median %8.1f ms   min %8.1f ms   max %8.1f ms   (%zu runs)\n", what, median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                times.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    restoreCNumericLocale();
    const int testers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    QTemporaryDir folder;
    sandboxSettingsAndLocks(folder);
    try {
        DatabaseCreator::createMissingDatabases(DatabaseFolder(folder.path()), DatabaseCreator::defaultScriptsFolder());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot create the database files: %s\n", error.what());
        return 1;
    }
    // The testers go in through one transaction (one commit per tester would take minutes).
    QElapsedTimer filling;
    filling.start();
    try {
        fill(QDir(DatabaseFolder(folder.path())).filePath(DatabaseCreator::MainFileName), testers);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot fill the database: %s\n", error.what());
        return 1;
    }
    if (!ConnectDatabases(folder.path())) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    const int dbId = 1;
    std::printf("stored %d testers (%d with a test) in %.1f s\n", testers, (testers + 9) / 10,
                filling.elapsed() / 1000.0);
    const int lastUser = testers;

    TSevrinApplication app(folder.filePath("bin/telva"));
    TDatabase database;
    database.DB_ID = dbId;
    database.DB_Name = QStringLiteral("Большая");
    Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer opening;
    opening.start();
    // As the program's start does: the window shown first, the testers read with it live.
    TMain_Form form(&app, database, nullptr, false);
    form.show();
    form.loadFirstTesters();
    std::printf("main window set up with its first reload: %.1f ms\n", opening.nsecsElapsed() / 1e6);
    QApplication::processEvents();
    const double openingStall = heartbeat.stop();

    report("RefreshUsersGrid (focus the first row)", timeRuns(7, [&](int) { form.RefreshUsersGrid(-1); }));
    report("RefreshUsersGrid (focus the last tester)", timeRuns(7, [&](int) { form.RefreshUsersGrid(lastUser); }));
    report("RefreshUsersGrid + paint", timeRuns(7, [&](int) {
               form.RefreshUsersGrid(lastUser);
               form.repaint();
           }));
    heartbeat.start();
    for (int run = 0; run < 7; ++run) {
        form.RefreshUsersGrid(run % 2 ? lastUser : -1);
        // The event loop runs between reloads, as between a user's actions.
        QApplication::processEvents();
    }
    const double refreshStall = heartbeat.stop();

    // Where a reload's time goes, piece by piece.
    report("  of which RefreshUsers (data module)",
           timeRuns(7, [&](int) { Main_DataModule->RefreshUsers(-1, dbId, QString()); }));
    const WorkerTarget target = workerTargetOf(*Main_DataModule);
    report("  a worker's own attachments (open + close)", timeRuns(7, [&](int) { openWorkerDataModule(target); }));
    report("  group choices of the testers", timeRuns(7, [&](int) { groupChoices(Main_DataModule->Users_IBQuery); }));
    report("  the shown group's testers (all groups)",
           timeRuns(7, [&](int) { filteredUsers(Main_DataModule->Users_IBQuery, TGroupFilter::allGroups()); }));
    TDataset shown = filteredUsers(Main_DataModule->Users_IBQuery, TGroupFilter::allGroups());
    report("  grid rows from the dataset (nodes, no sort)", timeRuns(7, [&](int) {
               form.usersGrid()->setSortState({-1, Qt::AscendingOrder});
               form.usersGrid()->fillFromDataset(shown, lastUser, Users_PK_Def);
           }));
    report("  grid rows from the dataset, sorted by name", timeRuns(7, [&](int) {
               form.usersGrid()->setSortState({1, Qt::AscendingOrder});
               form.usersGrid()->fillFromDataset(shown, lastUser, Users_PK_Def);
           }));
    report("  focus the last tester's row",
           timeRuns(7, [&](int run) { form.usersGrid()->focusRow(run % 2 ? 0 : testers - 1); }));
    form.RefreshUsersGrid(-1);
    TDBGrid* grid = form.usersGrid();
    for (int column : {1, 3, 5, 6}) {
        const QByteArray label = QStringLiteral("header click sort, column %1").arg(column).toUtf8();
        report(label.constData(), timeRuns(6, [&](int) {
                   VTHeaderClick(grid, column, Qt::LeftButton);
                   grid->repaint();
               }));
    }
    std::printf("\nlongest event-loop stall (target: none above 100 ms):\n");
    reportStall("opening the database (window, first reload)", openingStall);
    reportStall("RefreshUsersGrid, 7 reloads", refreshStall);
    form.close();
    DestroyDataModule();
    return 0;
}
