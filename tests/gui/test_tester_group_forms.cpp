// The tester dialog, the groups dialog and the text prompt, on a real database.
#include "data/MainDataModule.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/AddTesterForm.h"
#include "ui/AgeSpinEdit.h"
#include "ui/GroupForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace DialogDriver;

namespace {

// Selects all with Ctrl+A and deletes with Backspace, so the field is emptied by key events the
// widget handles as user input, not by setting its text. Focus is set first so the field is the
// focused widget while it is edited, as when a user clears it.
void clearByKeys(QWidget* field)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
}

// Answers the text prompt that the groups dialog opens.
void answerPrompt(const QString& text, bool ok = true, QString* caption = nullptr, QString* offered = nullptr)
{
    // The handler is registered before the action that opens the prompt, so it must be called just
    // before that trigger. The lambda copies the caption and offered pointers, so the strings they
    // point to must still exist when the prompt appears. Checking the label makes the test fail if
    // some other input prompt opens. With ok false the text is ignored and Cancel is clicked,
    // leaving the offered text untouched.
    onDialog("Input_Form", [=](QDialog* prompt) {
        if (caption)
            *caption = prompt->windowTitle();
        if (offered)
            *offered = child<QLineEdit>(prompt, "Text_Edit")->text();
        QCOMPARE(child<QLabel>(prompt, "Promt_Label")->text(), QString("Наименование группы"));
        if (ok)
            retype(child(prompt, "Text_Edit"), text);
        click(prompt, ok ? "OK_But" : "Cancel_But");
    });
}

// Looks the action up by object name. A missing action aborts the whole run with qFatal instead of
// handing a null pointer to trigger() or isEnabled().
QAction* action(QDialog* dialog, const QString& name)
{
    auto* found = dialog->findChild<QAction*>(name);
    if (!found)
        qFatal("no action %s", qPrintable(name));
    return found;
}

// Reads column 0 of every row in the grid's display order. Each row is expected to have an item in
// column 0, since item() gives null for an empty cell.
QStringList gridNames(QTableWidget* grid)
{
    QStringList names;
    for (int row = 0; row < grid->rowCount(); ++row)
        names << grid->item(row, 0)->text();
    return names;
}

} // namespace

// Each test gets a fresh recording reporter and a fresh database from init. cleanup tears them
// down and fails the test if any dialog handler registered with onDialog never ran.
class TesterGroupFormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedRecordingReporter> reporter;
    // Recreated for each test, so groups, testers and logical databases never carry over between
    // tests.
    std::unique_ptr<TestDatabase> db;
    // Id of the logical database made in init. Every tester a test creates is placed in it unless
    // the test adds another one.
    int dbId = NoKey;

    // Builds the SQL by splicing the column name and id into the text, so it is only called with
    // fixed column names. An SQL NULL comes back as a null QVariant, which is how the tests check
    // for no sex, age or group.
    QVariant stored(const QString& column, int userId)
    {
        return db->mainValue(QString("select %1 from USERS where USER_ID = %2").arg(column).arg(userId));
    }

    // Inserts through the data module, as the main window would, and returns the new USER_ID, or
    // NoKey on failure.
    int storeNew(const TUser& user) { return Main_DataModule->UpdateUser(TypeActionInsert, user); }

private Q_SLOTS:
    // The reporter is created before the database. An invalid database fails the test with its
    // error text. The logical database made here is the one every tester dialog is opened for.
    void init()
    {
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        dbId = db->addDatabase("Школа");
        QVERIFY(dbId != NoKey);
    }
    // takeMissed lists the onDialog handlers whose dialog never opened. A test whose expected
    // dialog did not appear therefore fails here even when its own checks passed.
    void cleanup()
    {
        db.reset();
        reporter.reset();
        const QStringList missed = takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable("never shown: " + missed.join(", ")));
    }

    // With one group present, the group combo offers one entry but chooses none (-1), and sex is
    // unchosen too. The age field starts at 20 within 7..120, and the name is limited to 200
    // characters. Only a name is typed, so the stored row has NULL sex and group and age 20.
    void addingWithOnlyANameStoresNoSexAge20AndNoGroup()
    {
        db->addGroup("Первая");
        onDialog("AddTester_Form", [](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Добавление нового тестируемого"));
            QCOMPARE(child<QComboBox>(dialog, "Sex_ComboBox")->currentIndex(), -1);
            QCOMPARE(child<QComboBox>(dialog, "Group_ComboBox")->count(), 1);
            QCOMPARE(child<QComboBox>(dialog, "Group_ComboBox")->currentIndex(), -1);
            auto* age = child<TAgeSpinEdit>(dialog, "Age_Edit");
            QCOMPARE(age->text(), QString("20"));
            QCOMPARE(age->minimum(), 7);
            QCOMPARE(age->maximum(), 120);
            QCOMPARE(child<QLineEdit>(dialog, "FIO_Edit")->maxLength(), 200);
            typeText(child(dialog, "FIO_Edit"), "Иванов Иван");
            click(dialog, "Ok_But");
        });
        TUser user;
        user.DB_ID = dbId;
        // Starts as true to prove that ShowAddTesterForm writes false, rather than leaving the
        // flag as it was.
        bool groupsChanged = true;
        QVERIFY(ShowAddTesterForm(nullptr, user, groupsChanged));
        QVERIFY(!groupsChanged);
        QCOMPARE(user.Name, QString("Иванов Иван"));
        QVERIFY(user.Sex.isEmpty());
        QCOMPARE(user.Age, 20);
        QCOMPARE(user.Group_ID, NoKey);

        const int id = storeNew(user);
        QVERIFY(id != NoKey);
        QCOMPARE(stored("FIO", id).toString(), QString("Иванов Иван"));
        QVERIFY(stored("SEX", id).isNull());
        QCOMPARE(stored("AGE", id).toInt(), 20);
        QVERIFY(stored("GROUP_ID", id).isNull());
    }

    // A tester stored without an age keeps none through the editor unless the user gives one
    // (an older behaviour showed 20 and stored it on OK, an age nobody entered).
    void editingATesterWithoutAgeKeepsItEmptyUnlessGiven_data()
    {
        // edit: empty leaves the age field alone, "up" presses the Up arrow, anything else is
        // typed. age: the value expected in user.Age afterwards.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("age");
        // clang-format off
        QTest::newRow("untouched") << QString() << int(NoAge);
        QTest::newRow("arrow up brings the initial value") << QString("up") << 20;
        QTest::newRow("typed") << QString("45") << 45;
        // clang-format on
    }

    // Two groups exist, so the group combo has to pick the tester's group by its id and not just
    // the only entry.
    void editingATesterWithoutAgeKeepsItEmptyUnlessGiven()
    {
        QFETCH(QString, edit);
        QFETCH(int, age);
        const int group = db->addGroup("Вторая");
        db->addGroup("Третья");
        const int id = db->addUser(dbId, "Петрова Анна", "Ж", NoAge, group);
        // Fields in order: id, logical database, name, group name, group id, age, sex, flag. The
        // age is NoAge.
        TUser user{id, dbId, "Петрова Анна", "Вторая", group, NoAge, "Ж", false};
        QString shown;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Корректировка данных тестируемого"));
            QCOMPARE(child<QLineEdit>(dialog, "FIO_Edit")->text(), QString("Петрова Анна"));
            QCOMPARE(child<QComboBox>(dialog, "Sex_ComboBox")->currentText(), QString("Женский"));
            QCOMPARE(child<QComboBox>(dialog, "Group_ComboBox")->currentData().toInt(), group);
            auto* ageEdit = child<TAgeSpinEdit>(dialog, "Age_Edit");
            // Read before any edit: for a tester without an age the field must show nothing.
            shown = ageEdit->text();
            if (edit == "up") {
                ageEdit->setFocus();
                // From an empty field, one Up step brings 20, as the data row expects.
                QTest::keyClick(ageEdit, Qt::Key_Up);
            } else if (!edit.isEmpty()) {
                typeText(ageEdit, edit);
            }
            QTest::mouseClick(child(dialog, "Ok_But"), Qt::LeftButton);
        });
        bool groupsChanged = false;
        QVERIFY(ShowAddTesterForm(nullptr, user, groupsChanged));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QCOMPARE(user.Age, age);
        QCOMPARE(user.Sex, QString("Ж"));
        QCOMPARE(user.Group_ID, group);
        // An update with NoAge has to store SQL NULL, checked just below. Any other age is stored
        // as the number.
        QVERIFY(Main_DataModule->UpdateUser(TypeActionUpdate, user) != NoKey);
        if (age == NoAge)
            QVERIFY(stored("AGE", id).isNull());
        else
            QCOMPARE(stored("AGE", id).toInt(), age);
    }

    // A name a tester of this logical database already has, with other blanks, letter case or
    // е for ё, is named before it is stored; "Нет" keeps the dialog open to mend the name, "Да"
    // stores it (two pupils may share a name). Testers of another logical database do not count,
    // and neither does keeping one's own name.
    void aNameAlreadyThereIsNamedWithTheChoiceToStoreIt_data()
    {
        // typed: the name entered. editing: the tester whose dialog is opened, empty for a new
        // tester. asked: whether the same-name question must appear.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("editing"); // whose dialog: empty for a new tester
        QTest::addColumn<bool>("asked");
        // clang-format off
        QTest::newRow("new, е for ё, other case and blanks") << "  белова  Алена игоревна" << "" << true;
        QTest::newRow("new, another name") << "Белова Алина Игоревна" << "" << false;
        QTest::newRow("new, a name of another logical database only") << "Чужой Иван" << "" << false;
        QTest::newRow("renamed to a name already there") << "БЕЛОВА АЛЁНА ИГОРЕВНА" << "Петров Пётр" << true;
        QTest::newRow("own name kept, other case") << "белова алёна игоревна" << "Белова Алёна Игоревна" << false;
        // clang-format on
    }

    // Белова has a group and an age, Петров has neither, and Чужой sits in a second logical
    // database that the check must ignore.
    void aNameAlreadyThereIsNamedWithTheChoiceToStoreIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, editing);
        QFETCH(bool, asked);
        const int group = db->addGroup("5А");
        const int belova = db->addUser(dbId, "Белова Алёна Игоревна", "Ж", 11, group);
        const int petrov = db->addUser(dbId, "Петров Пётр");
        db->addUser(db->addDatabase("Другая"), "Чужой Иван");
        Main_DataModule->RefreshUsers(NoKey, dbId, QString()); // the testers list, as the main window holds it

        TUser user;
        user.DB_ID = dbId;
        if (!editing.isEmpty()) {
            user.User_ID = editing == "Петров Пётр" ? petrov : belova;
            // Loads the stored fields of the tester being edited, so the dialog opens as a
            // correction of that record.
            QVERIFY(Main_DataModule->GetUser(user));
        }
        (*reporter)->answers = {MessageAnswer::No, MessageAnswer::Yes};
        bool openAfterNo = false;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            retype(child(dialog, "FIO_Edit"), typed);
            QTest::mouseClick(child(dialog, "Ok_But"), Qt::LeftButton);
            if (!asked)
                return;
            // After No the dialog must still be visible and not yet accepted, so the name can be
            // mended.
            openAfterNo = dialog->isVisible() && dialog->result() != QDialog::Accepted;
            QTest::mouseClick(child(dialog, "Ok_But"), Qt::LeftButton);
        });
        bool groupsChanged = false;
        QVERIFY(ShowAddTesterForm(nullptr, user, groupsChanged));
        // The name is kept exactly as typed, with its blanks and case, even though the comparison
        // ignored them.
        QCOMPARE(user.Name, typed);
        if (!asked) {
            QVERIFY((*reporter)->messages.isEmpty());
            return;
        }
        QVERIFY(openAfterNo);
        // Two messages, because the question is asked on each OK. The text must name the matching
        // tester with her group, and never Петров, the tester whose own dialog is open in the
        // renaming row.
        QCOMPARE((*reporter)->messages.size(), 2);
        const auto& question = (*reporter)->messages.at(0);
        QVERIFY(question.question);
        QCOMPARE(question.caption, QString("Такой тестируемый уже есть"));
        QVERIFY2(question.text.contains(QString("«Белова Алёна Игоревна» (группа «5А»)")), qPrintable(question.text));
        QVERIFY2(!question.text.contains(QString("Петров")), qPrintable(question.text));
    }

    // A stored age of 35 must be shown as "35" and come back unchanged on OK.
    void editingATesterWithAnAgeShowsIt()
    {
        const int id = db->addUser(dbId, "Сидоров Пётр", "М", 35);
        TUser user{id, dbId, "Сидоров Пётр", QString(), NoKey, 35, "М", false};
        QString shown;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            shown = child<TAgeSpinEdit>(dialog, "Age_Edit")->text();
            click(dialog, "Ok_But");
        });
        bool groupsChanged = false;
        QVERIFY(ShowAddTesterForm(nullptr, user, groupsChanged));
        QCOMPARE(shown, QString("35"));
        QCOMPARE(user.Age, 35);
    }

    // The age is cleared, then focus moves to the name field, so the value is read after the age
    // field has been left. A name of blanks alone is accepted, and sex index 0 stores "М".
    void emptyAgeStoresNoAgeAndBlanksOnlyNameIsAccepted()
    {
        QString ageShownAfterLeaving;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            auto* age = child<TAgeSpinEdit>(dialog, "Age_Edit");
            clearByKeys(age);
            typeText(child(dialog, "FIO_Edit"), "   ");
            ageShownAfterLeaving = age->text();
            child<QComboBox>(dialog, "Sex_ComboBox")->setCurrentIndex(0);
            // A mouse click moves the focus to the button first, as it does for the user.
            QTest::mouseClick(child(dialog, "Ok_But"), Qt::LeftButton);
        });
        TUser user;
        user.DB_ID = dbId;
        bool groupsChanged = false;
        QVERIFY(ShowAddTesterForm(nullptr, user, groupsChanged));
        QVERIFY(ageShownAfterLeaving.isEmpty());
        QCOMPARE(user.Age, NoAge);
        QCOMPARE(user.Name, QString("   "));
        QCOMPARE(user.Sex, QString("М"));
        const int id = storeNew(user);
        QVERIFY(id != NoKey);
        QVERIFY(stored("AGE", id).isNull());
        QCOMPARE(stored("FIO", id).toString(), QString("   "));
        QCOMPARE(stored("SEX", id).toString(), QString("М"));
    }

    // The first OK has an empty name and is refused with an information message. The second has
    // characters the database cannot hold and is refused again, naming them. Then a 250-character
    // insert is cut to 200 with a note beside the field, and one Backspace hides the note. Cancel
    // must return false and leave the record and groupsChanged as before.
    void emptyOrUnstorableNameIsRefusedInTheDialogAndCancelKeepsTheRecord()
    {
        int shownAfterRefusals = 0;
        int cutLength = 0;
        bool noteShown = false, noteGone = false;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            auto* name = child<QLineEdit>(dialog, "FIO_Edit");
            click(dialog, "Ok_But");
            name->setText(QString::fromUtf8("Smith \u2705 \u4e2d"));
            click(dialog, "Ok_But");
            // Set to 2 only if the dialog survived both refusals, so the later check fails if
            // either OK closed it.
            shownAfterRefusals = dialog->isVisible() ? 2 : 0;
            name->clear();
            // insert() goes through the field's length limit as a paste would, so the 250 letters
            // are cut to maxLength, 200.
            name->insert(QString(250, QChar(u'я')));
            cutLength = name->text().size();
            noteShown = child(dialog, "FIO_EditLimit_Label")->isVisible();
            QTest::keyClick(name, Qt::Key_Backspace);
            noteGone = !child(dialog, "FIO_EditLimit_Label")->isVisible();
            click(dialog, "Cancel_But");
        });
        TUser user;
        user.DB_ID = dbId;
        const TUser before = user;
        // Starts as true to prove that a cancelled dialog with no group work still reports false.
        bool groupsChanged = true;
        QVERIFY(!ShowAddTesterForm(nullptr, user, groupsChanged));
        QCOMPARE(user, before);
        QVERIFY(!groupsChanged);
        QCOMPARE(shownAfterRefusals, 2);
        QCOMPARE(cutLength, 200);
        QVERIFY2(noteShown, "the cut is told beside the field");
        QVERIFY(noteGone);
        QCOMPARE((*reporter)->messages.size(), 2);
        QCOMPARE((*reporter)->messages[0].text,
                 QString("Не заполнено обязательное для заполнения поле \"Ф.И.О.\"! Повторите ввод."));
        QCOMPARE((*reporter)->messages[0].caption, QString("Ошибка ввода данных"));
        QCOMPARE((*reporter)->messages[0].icon, MessageIcon::Information);
        QCOMPARE((*reporter)->messages[1].caption, QString("Ошибка ввода данных"));
        QVERIFY((*reporter)->messages[1].text.contains(QString::fromUtf8("\u2705\u4e2d")));
    }

    // The groups handler is registered inside the tester handler, just before Groups_Button opens
    // that dialog. A group created there is stored at once, so groupsChanged is true even though
    // both dialogs are cancelled. The tester's group combo is refilled with the one new group but
    // leaves it unchosen.
    void groupsChangedFromTheTesterDialogAreReportedEvenOnCancel()
    {
        int groupsOffered = -1;
        int groupChosen = 0;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            onDialog("Group_Form", [](QDialog* groups) {
                answerPrompt("Новая группа");
                action(groups, "NewGroup_Action")->trigger();
                click(groups, "Cancel_But");
            });
            click(dialog, "Groups_Button");
            groupsOffered = child<QComboBox>(dialog, "Group_ComboBox")->count();
            groupChosen = child<QComboBox>(dialog, "Group_ComboBox")->currentIndex();
            click(dialog, "Cancel_But");
        });
        TUser user;
        user.DB_ID = dbId;
        bool groupsChanged = false;
        QVERIFY(!ShowAddTesterForm(nullptr, user, groupsChanged));
        QVERIFY(groupsChanged);
        QCOMPARE(groupsOffered, 1);
        QCOMPARE(groupChosen, -1);
        QCOMPARE(db->mainValue("select count(*) from GROUPS where GROUP_NAME = 'Новая группа'").toInt(), 1);
    }

    // The dialog does four things in order. It renames to the same name, recording the prompt
    // caption and the text offered. It cancels a rename, cancels a create, and then confirms a
    // create with empty text. None of these may change the stored groups, so changed stays false
    // and Cancel makes ShowGroupForm return false.
    void renamingToTheSameNameOrCancellingChangesNothing()
    {
        db->addGroup("Альфа");
        QString caption, offered;
        onDialog("Group_Form", [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Группы тестируемых"));
            answerPrompt("Альфа", true, &caption, &offered);
            action(dialog, "EditGroup_Action")->trigger();
            answerPrompt(QString(), false);
            action(dialog, "EditGroup_Action")->trigger();
            answerPrompt(QString(), false);
            action(dialog, "NewGroup_Action")->trigger();
            answerPrompt(QString(), true);
            action(dialog, "NewGroup_Action")->trigger();
            click(dialog, "Cancel_But");
        });
        bool changed = true;
        QVERIFY(!ShowGroupForm(nullptr, changed));
        QVERIFY(!changed);
        QCOMPARE(caption, QString("Переименовать группу"));
        QCOMPARE(offered, QString("Альфа"));
        QCOMPARE(db->mainValue("select count(*) from GROUPS").toInt(), 1);
        QCOMPARE(db->mainValue("select GROUP_NAME from GROUPS").toString(), QString("Альфа"));
    }

    // With no groups, Edit and Delete start disabled. A create is stored before the dialog closes,
    // as the count read inside the handler shows. After the last group is deleted, Edit and Delete
    // are disabled again while New stays enabled. Because groups changed, ShowGroupForm returns
    // true even though the dialog is closed with Cancel.
    void createRenameAndDeleteAreStoredAtOnce()
    {
        QString createCaption;
        bool editEnabledWhenEmpty = true, deleteEnabledWhenEmpty = true;
        QStringList afterCreate, afterRename, afterRefusedDelete;
        bool editEnabledAtEnd = true, deleteEnabledAtEnd = true, newEnabledAtEnd = false;
        int storedAfterCreate = 0;
        onDialog("Group_Form", [&](QDialog* dialog) {
            auto* grid = child<QTableWidget>(dialog, "Groups_Grid");
            editEnabledWhenEmpty = action(dialog, "EditGroup_Action")->isEnabled();
            deleteEnabledWhenEmpty = action(dialog, "DelGroup_Action")->isEnabled();

            // The Insert key creates, as the toolbar button does.
            answerPrompt("Бета", true, &createCaption);
            QTest::keyClick(grid, Qt::Key_Insert);
            afterCreate = gridNames(grid);
            storedAfterCreate = db->mainValue("select count(*) from GROUPS where GROUP_NAME = 'Бета'").toInt();

            // A double click on a row renames it.
            answerPrompt("Гамма");
            // Row 0 is the only row, "Бета", so the double click lands on the group just created.
            const QRect cell = grid->visualItemRect(grid->item(0, 0));
            doubleClick(grid->viewport(), cell.center());
            afterRename = gridNames(grid);

            action(dialog, "DelGroup_Action")->trigger(); // answered No
            afterRefusedDelete = gridNames(grid);
            (*reporter)->answers << MessageAnswer::Yes;
            action(dialog, "DelGroup_Action")->trigger();
            editEnabledAtEnd = action(dialog, "EditGroup_Action")->isEnabled();
            deleteEnabledAtEnd = action(dialog, "DelGroup_Action")->isEnabled();
            newEnabledAtEnd = action(dialog, "NewGroup_Action")->isEnabled();
            QCOMPARE(grid->rowCount(), 0);
            click(dialog, "Cancel_But");
        });
        bool changed = false;
        QVERIFY(ShowGroupForm(nullptr, changed));
        QVERIFY(changed);
        QVERIFY(!editEnabledWhenEmpty);
        QVERIFY(!deleteEnabledWhenEmpty);
        QCOMPARE(createCaption, QString("Создать группу"));
        QCOMPARE(afterCreate, QStringList{"Бета"});
        QCOMPARE(storedAfterCreate, 1);
        QCOMPARE(afterRename, QStringList{"Гамма"});
        QCOMPARE(afterRefusedDelete, QStringList{"Гамма"});
        QVERIFY(!editEnabledAtEnd);
        QVERIFY(!deleteEnabledAtEnd);
        QVERIFY(newEnabledAtEnd);
        QCOMPARE(db->mainValue("select count(*) from GROUPS").toInt(), 0);
        // Both messages are the delete confirmation, asked once per delete. The plain wording fits
        // a group no tester uses.
        QCOMPARE((*reporter)->messages.size(), 2);
        QCOMPARE((*reporter)->messages[0].text, QString("Вы действительно хотите удалить группу?"));
        QCOMPARE((*reporter)->messages[0].caption, QString("Подтверждение удаления группы"));
        QCOMPARE((*reporter)->messages[0].icon, MessageIcon::Question);
        QVERIFY((*reporter)->messages[0].question);
    }

    // Deleting a group leaves its testers (in every logical database) without one: the question
    // says how many. A name of blanks alone creates nothing, as an empty one.
    void deletingAGroupInUseSaysHowManyTestersLoseIt()
    {
        // The group is used by one tester in each of two logical databases, so the count in the
        // question must be 2.
        const int used = db->addGroup("7А");
        db->addUser(dbId, "Иванов", QString(), NoAge, used);
        db->addUser(db->addDatabase("Другая"), "Петров", QString(), NoAge, used);
        onDialog("Group_Form", [&](QDialog* dialog) {
            // A name of three blanks is confirmed. No group is created and no message is shown, so
            // the single recorded message is the delete question.
            answerPrompt("   ");
            action(dialog, "NewGroup_Action")->trigger();
            action(dialog, "DelGroup_Action")->trigger(); // answered No
            click(dialog, "Cancel_But");
        });
        bool changed = false;
        // The return value is not checked here: the test only needs the stored rows and the
        // message.
        ShowGroupForm(nullptr, changed);
        QCOMPARE(db->mainValue("select count(*) from GROUPS").toInt(), 1);
        QCOMPARE(db->mainValue(QString("select count(*) from USERS where GROUP_ID = %1").arg(used)).toInt(), 2);
        QCOMPARE((*reporter)->messages.size(), 1);
        QCOMPARE((*reporter)->messages[0].text,
                 QString("Тестируемых в группе «7А»: 2 (во всех базах данных). После удаления группы они "
                         "останутся без группы.\n\nВы действительно хотите удалить группу?"));
    }

    // A typed age outside 7..120 is refused openly, beside the field, and never stored: the
    // refused number stays in the field and every further OK or Enter refuses it again (a second
    // OK used to store the old 20, an age the user never gave). Mended or cleared, it is taken.
    void anAgeOutsideTheRangeIsRefusedBesideTheField_data()
    {
        // typed: the out-of-range age. presses: the steps taken after typing it. mended: the text
        // typed afterwards, empty to clear the field. storedAge: the age expected in the record.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("mended");
        QTest::addColumn<int>("storedAge");
        // clang-format off
        QTest::newRow("below")                   << QString("5")   << QStringList{"ok"}                 << QString("9")  << 9;
        // All three digits must reach the field, so the refusal is for 150 and not for a cut-down
        // number.
        QTest::newRow("above, typed in full")    << QString("150") << QStringList{"ok"}                 << QString("15") << 15;
        QTest::newRow("a second OK")             << QString("6")   << QStringList{"ok", "ok"}           << QString("8")  << 8;
        QTest::newRow("Enter twice in the field") << QString("6")  << QStringList{"enter", "enter"}     << QString()     << int(NoAge);
        QTest::newRow("left with Tab, then OK")  << QString("6")   << QStringList{"tab", "ok", "ok"}    << QString()     << int(NoAge);
        // clang-format on
    }

    // After every press the dialog must still be open and the field must still show the refused
    // number. The refusal is shown in a label beside the field, never as a message box. The age is
    // then cleared and retyped, and OK stores the mended value, or NoAge when the mended text is
    // empty.
    void anAgeOutsideTheRangeIsRefusedBesideTheField()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, presses);
        QFETCH(QString, mended);
        QFETCH(int, storedAge);
        QStringList openAfter;
        QStringList fieldAfter;
        QString note;
        onDialog("AddTester_Form", [&](QDialog* dialog) {
            typeText(child(dialog, "FIO_Edit"), "Иванов Иван");
            auto* age = child<TAgeSpinEdit>(dialog, "Age_Edit");
            clearByKeys(age);
            typeText(age, typed);
            for (const QString& press : presses) {
                if (press == "ok")
                    QTest::mouseClick(child(dialog, "Ok_But"), Qt::LeftButton);
                else if (press == "enter")
                    QTest::keyClick(age, Qt::Key_Return);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                openAfter << (dialog->isVisible() ? "open" : "closed");
                fieldAfter << age->text();
            }
            auto* label = child<QLabel>(dialog, "Age_EditRefusal_Label");
            note = label->isVisible() ? label->text() : QString();
            // Mended (or cleared), the age is taken.
            clearByKeys(age);
            typeText(age, mended);
            click(dialog, "Ok_But");
        });
        TUser user;
        user.DB_ID = dbId;
        bool groupsChanged = false;
        QVERIFY(ShowAddTesterForm(nullptr, user, groupsChanged));
        QCOMPARE(openAfter, QStringList(presses.size(), "open"));
        QCOMPARE(fieldAfter, QStringList(presses.size(), typed));
        // Example: typed "5" gives "Возраст 5 не принят: допустимо от 7 до 120.".
        QCOMPARE(note, QString("Возраст %1 не принят: допустимо от 7 до 120.").arg(typed));
        QCOMPARE(user.Age, storedAge);
        QVERIFY((*reporter)->messages.isEmpty());
    }

    // Each prompt handler registers the next one before clicking OK, so every reopened prompt is
    // answered. The 51-letter name is refused with a message citing 50, and the prompt reopens
    // offering the refused text. A name with a character the database cannot hold is refused next,
    // naming that character. The third prompt's 50 letters are stored.
    void groupNameTheDatabaseCannotHoldIsAskedAgain()
    {
        const QString tooLong(51, QChar(u'ж'));
        QString offeredAgain;
        onDialog("Group_Form", [&](QDialog* dialog) {
            onDialog("Input_Form", [&](QDialog* prompt) {
                child<QLineEdit>(prompt, "Text_Edit")->setText(tooLong);
                onDialog("Input_Form", [&](QDialog* second) {
                    offeredAgain = child<QLineEdit>(second, "Text_Edit")->text();
                    child<QLineEdit>(second, "Text_Edit")->setText(QString::fromUtf8("Группа \u263A"));
                    // Registered before the second prompt's OK, because the refusal of that text
                    // opens a third prompt.
                    answerPrompt(QString(50, QChar(u'ж')));
                    click(second, "OK_But");
                });
                click(prompt, "OK_But");
            });
            action(dialog, "NewGroup_Action")->trigger();
            click(dialog, "Cancel_But");
        });
        bool changed = false;
        QVERIFY(ShowGroupForm(nullptr, changed));
        QCOMPARE(offeredAgain, tooLong);
        QCOMPARE((*reporter)->messages.size(), 2);
        QCOMPARE((*reporter)->messages[0].caption, QString("Ошибка ввода данных"));
        QVERIFY((*reporter)->messages[0].text.contains("50"));
        QVERIFY((*reporter)->messages[1].text.contains(QString::fromUtf8("\u263A")));
        QCOMPARE(db->mainValue("select GROUP_NAME from GROUPS").toString(), QString(50, QChar(u'ж')));
    }
};

// Builds main() with a QApplication, since the tests show real widgets.
QTEST_MAIN(TesterGroupFormsTest)
#include "test_tester_group_forms.moc"
