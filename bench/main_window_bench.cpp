// Reload and sort times of the main window's testers list with 10,000 testers in one logical
// database, on real database files made from the db/ scripts in a temporary folder.
//
//   build/bench/bench_main_window_bench [testers]     (QT_QPA_PLATFORM=offscreen works)
#include "app/SevrinApplication.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/MainDataModule.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/GridFunctions.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

template <typename F>
std::vector<double> timeRuns(int runs, F step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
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
    const int testers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath("settings"));
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        QDir().mkpath(folder.filePath("locks"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder.filePath("locks")));
    }
    try {
        DatabaseCreator::createMissingDatabases(DatabaseFolder(folder.path()), DatabaseCreator::defaultScriptsFolder());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot create the database files: %s\n", error.what());
        return 1;
    }
    if (!ConnectDatabases(folder.path())) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    const int dbId = Main_DataModule->UpdateDatabase(TypeActionInsert, -1, QStringLiteral("Большая"), QString());
    TGroup group;
    group.Group_Name = QStringLiteral("Группа");
    const int groupId = Main_DataModule->UpdateGroup(TypeActionInsert, group);

    static const char* const surnames[] = {"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Васильев"};
    QElapsedTimer filling;
    filling.start();
    int lastUser = -1;
    for (int i = 0; i < testers; ++i) {
        TUser user;
        user.DB_ID = dbId;
        user.Name = QStringLiteral("%1 %2").arg(QString::fromUtf8(surnames[i % 7])).arg(i);
        user.Sex = i % 2 ? QStringLiteral("Ж") : QStringLiteral("М");
        user.Age = i % 3 ? 7 + i % 60 : -1;
        user.Group_ID = i % 4 ? groupId : -1;
        lastUser = Main_DataModule->UpdateUser(TypeActionInsert, user);
        if (i % 10 == 0) {
            TTestData test;
            test.User_ID = lastUser;
            test.DateTest = QDateTime(QDate(2024, 1, 1).addDays(i % 300), QTime(10, i % 60));
            test.Result_RightHand = QStringLiteral("250/260/270");
            test.Result_LeftHand = QStringLiteral("255/265/275");
            Main_DataModule->UpdateTestData(TypeActionInsert, test);
        }
    }
    std::printf("stored %d testers (%d with a test) in %.1f s\n", testers, (testers + 9) / 10, filling.elapsed() / 1000.0);

    TSevrinApplication app(folder.filePath("bin/telva"));
    TDatabase database;
    database.DB_ID = dbId;
    database.DB_Name = QStringLiteral("Большая");
    QElapsedTimer opening;
    opening.start();
    TMain_Form form(&app, database);
    std::printf("main window set up with its first reload: %.1f ms\n", opening.nsecsElapsed() / 1e6);
    form.show();
    QApplication::processEvents();

    report("RefreshUsersGrid (focus the first row)", timeRuns(7, [&](int) { form.RefreshUsersGrid(-1); }));
    report("RefreshUsersGrid (focus the last tester)", timeRuns(7, [&](int) { form.RefreshUsersGrid(lastUser); }));
    report("RefreshUsersGrid + paint", timeRuns(7, [&](int) {
               form.RefreshUsersGrid(lastUser);
               form.repaint();
           }));
    report("  of which RefreshUsers (data module)", timeRuns(7, [&](int) { Main_DataModule->RefreshUsers(-1, dbId, QString()); }));
    TDBGrid* grid = form.usersGrid();
    for (int column : {1, 3, 5, 6}) {
        const QByteArray label = QStringLiteral("header click sort, column %1").arg(column).toUtf8();
        report(label.constData(), timeRuns(6, [&](int) {
                   VTHeaderClick(grid, column, Qt::LeftButton);
                   grid->repaint();
               }));
    }
    form.close();
    DestroyDataModule();
    return 0;
}
