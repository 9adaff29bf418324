// The class list import on real database files: a pasted class of thirty pupils in one dialog,
// the preview's marks and the user's choice of columns, cancelling, and the picture for docs/.
#include "data/MainDataModule.h"
#include "groupwork/gui/ClassImportForm.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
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

QString statusOf(QTableWidget* grid, int row)
{
    QTableWidgetItem* item = grid->item(row, 0);
    return item ? item->text() : QString();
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
            auto* grid = child<QTableWidget>(dialog, "Preview_Grid");
            for (int c = 1; c < grid->columnCount(); ++c)
                layout << qobject_cast<QComboBox*>(grid->cellWidget(0, c))->currentText();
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
            auto* grid = child<QTableWidget>(dialog, "Preview_Grid");
            for (int r = 1; r < grid->rowCount(); ++r)
                before << statusOf(grid, r);
            // The second column is not a group here: left out.
            auto* second = qobject_cast<QComboBox*>(grid->cellWidget(0, 2));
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
