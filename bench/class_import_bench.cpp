// The class list import on a district-sized database: how long the import window takes to open
// beside 100,000 testers, a 10,000-row list pasted into it (the testers of the logical database
// read with it on a worker), typing in its group field with that list shown, and the check of
// lists of 10,000 to 50,000 rows (each with a group of its own) with the time per row, which
// stays flat when the cost is linear. The longest stall of the window's event loop (a 5 ms
// heartbeat timer) is printed for each window step (target: none above 100 ms).
//
//   build/bench/bench_class_import_bench [testers] [list rows]   (QT_QPA_PLATFORM=offscreen works)
#include "RunTimes.h"
#include "Heartbeat.h"
#include "data/DatabaseCreator.h"
#include "data/DataStartup.h"
#include "data/FbStatement.h"
#include "data/ListGroups.h"
#include "data/MainDataModule.h"
#include "groupwork/ClassList.h"
#include "groupwork/gui/ClassImportForm.h"
#include "platform/CNumericLocale.h"
#include "program/SevrinApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

void fill(const QString& mainFile, int testers)
{
    fb::Attachment attachment = fb::Attachment::open(mainFile, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    fb::Statement(transaction,
                  QStringLiteral("insert into DATABASES (DB_ID, DB_NAME, DB_PASSWORD) values (1, 'Район', '')"))
        .execute();
    fb::Statement user(transaction,
                       QStringLiteral("insert into USERS (USER_ID, DB_ID, FIO, SEX, AGE) "
                                      "values (:id, 1, :fio, 'М', 12)"));
    for (int i = 1; i <= testers; ++i) {
        user.bind(QStringLiteral("id"), i);
        user.bind(QStringLiteral("fio"), QStringLiteral("Тестируемый %1").arg(i));
        user.execute();
    }
    transaction.commit();
}

// A class list of rows pupils, each with a group of his own when ownGroups, else ten groups.
QString classList(int rows, bool ownGroups)
{
    QString text = QStringLiteral("Ф.И.О.\tПол\tВозраст\tГруппа\n");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("Ученик %1 Иван\t%2\t%3\tГруппа %4\n")
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("м") : QStringLiteral("ж"))
                    .arg(7 + i % 10)
                    .arg(ownGroups ? i : i % 10);
    return text;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A key typed as the keyboard gives it: press and release through the window's event path.
void type(QWidget* target, QChar c)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &key);
    }
}

template <typename F>
double timed(F step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

void line(const char* what, double ms, double stallMs)
{
    std::printf("  %-52s %9.1f ms   longest stall %7.1f ms%s\n", what, ms, stallMs,
                stallMs > 100 ? "   above 100 ms" : "");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    restoreCNumericLocale();
    const int testers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int listRows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;

    QTemporaryDir folder;
    sandboxSettingsAndLocks(folder);
    try {
        DatabaseCreator::createMissingDatabases(DatabaseFolder(folder.path()), DatabaseCreator::defaultScriptsFolder());
        fill(QDir(DatabaseFolder(folder.path())).filePath(DatabaseCreator::MainFileName), testers);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot make the database: %s\n", error.what());
        return 1;
    }
    if (!ConnectDatabases(folder.path())) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    TSevrinApplication app(folder.filePath("bin/telva"));
    TDatabase database;
    database.DB_ID = 1;
    database.DB_Name = QStringLiteral("Район");
    std::printf("class import with %d testers in the logical database, a list of %d rows\n", testers, listRows);

    // The window's steps, driven once the form is up.
    Heartbeat heartbeat;
    QElapsedTimer opening;
    double openMs = 0;
    double openStall = 0;
    QTimer::singleShot(0, [&] {
        openMs = opening.nsecsElapsed() / 1e6;
        openStall = heartbeat.stop();
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!form) {
            std::fprintf(stderr, "the import window did not open\n");
            QApplication::exit(1);
            return;
        }
        line("import window open (to its first event)", openMs, openStall);

        QApplication::clipboard()->setText(classList(listRows, false));
        auto* paste = form->findChild<QPushButton*>(QStringLiteral("Paste_But"));
        heartbeat.start();
        double ms = timed([&] {
            paste->click();
            QApplication::processEvents();
        });
        line("first paste (+ the testers read on a worker)", ms, heartbeat.stop());
        heartbeat.start();
        ms = timed([&] {
            paste->click();
            QApplication::processEvents();
        });
        line("paste again", ms, heartbeat.stop());

        auto* grid = form->findChild<QTableView*>(QStringLiteral("Preview_Grid"));
        heartbeat.start();
        ms = timed([&] {
            grid->scrollToBottom();
            grid->repaint();
        });
        line("preview scrolled to its end and painted", ms, heartbeat.stop());

        // Typing a group name, a key every 80 ms, then the pause after which the rows are checked.
        auto* group = form->findChild<QComboBox*>(QStringLiteral("DefaultGroup_ComboBox"));
        group->lineEdit()->setFocus();
        heartbeat.start();
        ms = timed([&] {
            for (const QChar c : QStringLiteral("7Б класс")) {
                type(group->lineEdit(), c);
                wait(80);
            }
            wait(400);
        });
        line("typing 8 keys in the group field, then 400 ms", ms, heartbeat.stop());
        std::printf("  summary: %s\n",
                    qPrintable(form->findChild<QLabel*>(QStringLiteral("Summary_Label"))->text().left(100)));
        form->reject();
    });
    heartbeat.start();
    opening.start();
    ShowClassImport(&app, database, QString());

    // The check of a list alone (no window): linear when the time per row stays flat.
    QList<QPair<QString, int>> groups;
    TListGroups().GetListGroups(groups);
    QStringList names;
    for (int i = 1; i <= testers; ++i)
        names << QStringLiteral("Тестируемый %1").arg(i);
    std::printf("the check of a list (parse, layout, plan) against %d names:\n", testers);
    for (const int rows : {10000, 20000, 49000}) {
        for (const bool own : {false, true}) {
            const QString text = classList(rows, own);
            ListRows list;
            TListLayout layout;
            const double parseMs = timed([&] {
                list = parseListText(text);
                layout = guessListLayout(list.Cells);
            });
            TImportPlan plan;
            const double planMs = timed(
                [&] { plan = planClassImport(list.Cells, layout, names, groups, {}, list.Lines); });
            std::printf("  %6d rows, %-18s parse %7.1f ms   plan %7.1f ms   %5.2f µs per row   (%d new groups)\n", rows,
                        own ? "own group each" : "ten groups", parseMs, planMs, (parseMs + planMs) * 1000 / rows,
                        static_cast<int>(plan.NewGroups.size()));
        }
    }
    DestroyDataModule();
    return 0;
}
