// The class list import on real database files: a pasted class of thirty pupils in one dialog,
// the preview's marks and the user's choice of columns, cancelling, the refused rows named and
// copied, files that are no list, a large list read while the window stays live, and the
// picture for docs/.
#include "data/MainDataModule.h"
#include "groupwork/gui/ClassImportForm.h"
#include "support/ListFixtures.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace DialogDriver;

namespace {

// A class as a spreadsheet copies it: tabs, a header, the columns in the school's order.
QString classList(int pupils)
{
    QString text = QStringLiteral("№\tФамилия, имя, отчество\tПол\tВозраст\n");
    const char* first[] = {"Анна", "Борис", "Вера", "Глеб", "Дарья", "Егор"};
    for (int i = 1; i <= pupils; ++i)
        text += QStringLiteral("%1\tУченик%2 %3\t%4\t%5\n")
                    .arg(i)
                    .arg(QChar(u'А' + i % 28))
                    .arg(QString::fromUtf8(first[i % 6]) + QString::number(i))
                    .arg(i % 2 ? QStringLiteral("м") : QStringLiteral("ж"))
                    .arg(12 + i % 2);
    return text;
}

QString statusOf(QTableView* grid, int row)
{
    return grid->model()->index(row, 0).data().toString();
}

QComboBox* fieldChoice(QTableView* grid, int column)
{
    return qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(0, column)));
}

// Answers the dialog's file chooser with path, as the user types it.
void chooseFile(const QString& path)
{
    onDialog(QStringLiteral("ClassListFile_Dialog"), [path](QDialog* dialog) {
        auto* chooser = static_cast<QFileDialog*>(dialog);
        chooser->setDirectory(QFileInfo(path).absolutePath());
        child<QLineEdit>(chooser, QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
        dialog->accept();
    });
}

} // namespace

class ClassImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    std::unique_ptr<TestDatabase> db;
    TDatabase school;

    int count(const QString& where)
    {
        return db->mainValue(QStringLiteral("select count(*) from users where %1").arg(where)).toInt();
    }

private Q_SLOTS:
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        school.DB_ID = db->addDatabase("Школа");
        school.DB_Name = "Школа";
    }

    void cleanup()
    {
        QCOMPARE(takeMissed(), QStringList());
        db.reset();
        reporter.reset();
        sandbox.reset();
    }

    // Thirty pupils pasted in one dialog: the "№" column is left out, the shown group is given
    // to all, a new group is made on the answer to one question.
    void aPastedClassIsAddedInOneDialog()
    {
        QApplication::clipboard()->setText(classList(30));
        QString summary;
        QStringList layout;
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            click(dialog, "Paste_But");
            auto* grid = child<QTableView>(dialog, "Preview_Grid");
            for (int c = 1; c < grid->model()->columnCount(); ++c)
                layout << fieldChoice(grid, c)->currentText();
            summary = child<QLabel>(dialog, "Summary_Label")->text();
            QVERIFY(child<QCheckBox>(dialog, "Header_CheckBox")->isChecked());
            QCOMPARE(statusOf(grid, 1), QStringLiteral("заголовки"));
            QCOMPARE(statusOf(grid, 2), QStringLiteral("будет добавлен"));
            click(dialog, "Ok_But");
        });
        (*reporter)->answers = {MessageAnswer::Yes};
        const QVector<int> added = ShowClassImport(nullptr, school, QStringLiteral("7Г"));
        QCOMPARE(layout, QStringList({"Не загружать", "Ф.И.О.", "Пол", "Возраст"}));
        QCOMPARE(summary, QStringLiteral("Будет добавлено: 30. Новые группы: «7Г»."));
        QCOMPARE(added.size(), 30);
        const auto& messages = (*reporter)->messages;
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].text, QStringLiteral("Добавить тестируемых: 30?\n\nБудут созданы новые группы: «7Г»."));
        QCOMPARE(messages[1].text, QStringLiteral("Добавлено тестируемых: 30."));
        QCOMPARE(count(QStringLiteral("group_id = (select group_id from groups where group_name = '7Г')")), 30);
        QCOMPARE(count(QStringLiteral("sex = 'Ж' and age = 12")), 15);
    }

    // The marks of the preview; a column given by hand; the names already there are left out.
    void thePreviewMarksRowsAndTakesTheUsersColumns()
    {
        db->addUser(school.DB_ID, "Белова Анна");
        QApplication::clipboard()->setText(
            QStringLiteral("Белова Анна\t7А\nАбрамов Олег\t7А\n\t7А\nВолков Ян\t7А\nВолков Ян\t7А\n"));
        QStringList before;
        QStringList after;
        QString summary;
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_V, Qt::ControlModifier);
            auto* grid = child<QTableView>(dialog, "Preview_Grid");
            for (int r = 1; r < grid->model()->rowCount(); ++r)
                before << statusOf(grid, r);
            // The second column is not a group here: left out.
            auto* second = fieldChoice(grid, 2);
            QCOMPARE(second->currentText(), QStringLiteral("Группа"));
            second->setCurrentIndex(second->findText(QStringLiteral("Не загружать")));
            summary = child<QLabel>(dialog, "Summary_Label")->text();
            click(dialog, "Ok_But");
        });
        (*reporter)->answers = {MessageAnswer::Yes};
        QCOMPARE(ShowClassImport(nullptr, school, QString()).size(), 2);
        QCOMPARE(before,
                 QStringList({"уже есть в базе данных", "будет добавлен", "не добавлен: нет Ф.И.О.", "будет добавлен",
                              "повторяет строку 4"}));
        QCOMPARE(summary,
                 QStringLiteral("Будет добавлено: 2. Не принято: 1. Уже есть в базе данных: 1. "
                                "Повторы в списке: 1."));
        QCOMPARE((*reporter)->messages[0].text,
                 QStringLiteral("Добавить тестируемых: 2?\n\nНе будут добавлены строки, отмеченные в списке: 3."));
        QCOMPARE(count(QStringLiteral("group_id is not null")), 0);
        QCOMPARE(count(QStringLiteral("1 = 1")), 3);
    }

    // "Нет" to the question, or "Отмена": nothing is stored, no group is made.
    void cancellingStoresNothing()
    {
        QApplication::clipboard()->setText(classList(5));
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            click(dialog, "Paste_But");
            click(dialog, "Ok_But"); // answered No
            QVERIFY(dialog->isVisible());
            click(dialog, "Cancel_But");
        });
        (*reporter)->answers = {MessageAnswer::No};
        QVERIFY(ShowClassImport(nullptr, school, QStringLiteral("7Д")).isEmpty());
        QCOMPARE(count(QStringLiteral("1 = 1")), 0);
        QCOMPARE(db->mainValue(QStringLiteral("select count(*) from groups")).toInt(), 0);
    }

    // A pupil refused (age 150) is named in the last message with his line and reason, and the
    // refused rows are copied to mend and paste again; the preview numbers rows by the lines of
    // the list, empty lines counted.
    void refusedRowsAreNamedAndCopied()
    {
        QApplication::clipboard()->setText(
            QStringLiteral("Ф.И.О.\tВозраст\n\nИванов Иван\t150\nПетрова Ольга\t12\n\nСидоров Олег\t13\n"));
        QStringList numbers;
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            click(dialog, "Paste_But");
            auto* grid = child<QTableView>(dialog, "Preview_Grid");
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                numbers << grid->model()->headerData(r, Qt::Vertical).toString();
            click(dialog, "Ok_But");
        });
        (*reporter)->answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        QCOMPARE(ShowClassImport(nullptr, school, QString()).size(), 2);
        QCOMPARE(numbers, QStringList({"Что", "1", "3", "4", "6"}));
        const auto& messages = (*reporter)->messages;
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].text,
                 QStringLiteral("Добавлено тестируемых: 2.\n\nНе приняты строки (1):\nстрока 3 Иванов Иван — возраст "
                                "«150» не принят: допустимо от 7 до 120\n\nСкопировать их в буфер обмена, чтобы "
                                "исправить и вставить снова?"));
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Ф.И.О.\tВозраст\tПричина\nИванов Иван\t150\tвозраст «150» не принят: допустимо "
                                "от 7 до 120\n"));
    }

    // Files that are no list, or larger than a list can be, are refused with their reason while
    // the list shown stays; a UTF-16 file ("Текст Юникод") is read.
    void filesAreReadOrRefusedInTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        // clang-format off
        QTest::newRow("XLSX bomb")     << "bomb.xlsx"  << "распаковывается больше чем в 64 МБ" << 2;
        QTest::newRow("column ZZZZZ")  << "far.xlsx"   << "Ячейка ZZZZZ1"                      << 2;
        QTest::newRow("PDF renamed")   << "pdf.xlsx"   << "документ PDF"                       << 2;
        QTest::newRow("DOCX renamed")  << "docx.xlsx"  << "документ Word (DOCX)"               << 2;
        QTest::newRow("UTF-16 text")   << "utf16.txt"  << ""                                   << 3;
        // clang-format on
    }

    void filesAreReadOrRefusedInTheWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        if (file == QStringLiteral("bomb.xlsx"))
            QVERIFY(ListFixtures::writeZip(path, ListFixtures::workbookParts(QByteArray(65 * 1024 * 1024, ' '))));
        else if (file == QStringLiteral("far.xlsx"))
            QVERIFY(ListFixtures::writeZip(
                path, ListFixtures::workbookParts(ListFixtures::inlineRow(1, {{"ZZZZZ", QStringLiteral("Иванов")}}))));
        else if (file == QStringLiteral("docx.xlsx"))
            QVERIFY(ListFixtures::writeZip(path, {{QStringLiteral("word/document.xml"), "<w:document/>"}}));
        else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (file == QStringLiteral("pdf.xlsx")) {
                out.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
            } else {
                QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
                out.write(utf16.encode(QStringLiteral("Ф.И.О.\tПол\r\nАбрамов Олег\tм\r\nБелова Анна\tж\r\n")));
            }
        }
        QApplication::clipboard()->setText(QStringLiteral("Ф.И.О.\nВолков Ян\n"));
        QStringList names;
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            click(dialog, "Paste_But");
            chooseFile(path);
            click(dialog, "Open_But");
            auto* grid = child<QTableView>(dialog, "Preview_Grid");
            for (int r = 1; r < grid->model()->rowCount(); ++r)
                names << grid->model()->index(r, 1).data().toString();
            click(dialog, "Cancel_But");
        });
        ShowClassImport(nullptr, school, QString());
        QCOMPARE(names.size(), rows);
        if (message.isEmpty()) {
            QCOMPARE(names, QStringList({"Ф.И.О.", "Абрамов Олег", "Белова Анна"}));
            QCOMPARE((*reporter)->messages.size(), 0);
        } else {
            QCOMPARE(names, QStringList({"Ф.И.О.", "Волков Ян"}));
            QCOMPARE((*reporter)->messages.size(), 1);
            QVERIFY2((*reporter)->messages[0].text.contains(message), qPrintable((*reporter)->messages[0].text));
        }
    }

    // A year of a district at once, each pupil with a group of his own: the list is read and
    // checked on a worker while the window's event loop keeps running (a timer on it ticks
    // meanwhile), and every row is planned, with every group named once.
    void aLargeListIsReadWhileTheWindowStaysLive()
    {
        constexpr int Pupils = 20000;
        QString text = QStringLiteral("Ф.И.О.\tГруппа\n");
        for (int i = 0; i < Pupils; ++i)
            text += QStringLiteral("Ученик %1\tГруппа %1\n").arg(i);
        QApplication::clipboard()->setText(text);
        int ticks = 0;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
        int ticksWhileRead = -1;
        QString summary;
        int shown = 0;
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            heartbeat.start();
            ticks = 0;
            click(dialog, "Paste_But");
            ticksWhileRead = ticks;
            heartbeat.stop();
            summary = child<QLabel>(dialog, "Summary_Label")->text();
            shown = child<QTableView>(dialog, "Preview_Grid")->model()->rowCount();
            click(dialog, "Cancel_But");
        });
        ShowClassImport(nullptr, school, QString());
        QVERIFY2(ticksWhileRead > 0, "the window's event loop stood still while the list was read");
        QCOMPARE(shown, Pupils + 2);
        QVERIFY2(summary.startsWith(QStringLiteral("Будет добавлено: 20000. Новые группы: «Группа 0», «Группа 1», ")),
                 qPrintable(summary));
        QVERIFY2(summary.endsWith(QStringLiteral("«Группа 9» и ещё 19990.")), qPrintable(summary));
    }

    // Saves the dialog with a pasted class when TELVA_SCREENSHOT names a file (docs/class_import.png).
    void screenshot()
    {
        const QString target = qEnvironmentVariable("TELVA_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TELVA_SCREENSHOT is not set");
        db->addGroup("7А");
        db->addUser(school.DB_ID, "Белова Анна Сергеевна");
        QApplication::clipboard()->setText(QStringLiteral(
            "№\tФ.И.О.\tПол\tВозраст\tКласс\n1\tАбрамов Олег Ильич\tм\t12\t7А\n2\tБелова Анна Сергеевна\tж\t13\t7А\n"
            "3\tВоронин Пётр Андреевич\tм\t12\t7А\n4\tГусева Дарья Олеговна\tж\t6\t7А\n"
            "5\tДавыдова Мария Игоревна\tж\t12\t7А\n6\tЕгоров Илья Петрович\tм\t13\t7А\n"
            "7\tЖукова Ника Павловна\tЖ\t12\t7А\n8\tЗайцев Глеб Романович\tМ\t12\t7А\n"));
        onDialog("ClassImport_Form", [&](QDialog* dialog) {
            click(dialog, "Paste_But");
            QTest::qWait(300);
            QVERIFY(dialog->grab().save(target));
            click(dialog, "Cancel_But");
        });
        ShowClassImport(nullptr, school, QString());
    }
};

QTEST_MAIN(ClassImportTest)
#include "test_class_import.moc"
