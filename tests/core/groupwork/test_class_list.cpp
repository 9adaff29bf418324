// A class list brought in at once: pasted lists, CSV and XLSX files, the check of every row, and
// the storing in one transaction on real database files.
#include "data/ListGroups.h"
#include "data/MainDataModule.h"
#include "groupwork/ClassList.h"
#include "platform/JobContext.h"
#include "support/ListFixtures.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using Field = TListField;
using Status = TImportStatus;

struct PastedCase {
    const char* what;
    const char* text;
    QVector<Field> layout;
    bool header;
    // Per data row: the name as it will be stored, its status, sex, age and group.
    struct Row {
        const char* name;
        Status status;
        const char* sex;
        int age;
        const char* group;
    };
    QVector<Row> rows;
};

const char* toText(Status status)
{
    switch (status) {
    case Status::Ready: return "ready";
    case Status::Refused: return "refused";
    case Status::AlreadyPresent: return "present";
    case Status::Repeated: return "repeated";
    }
    return "?";
}

} // namespace

class ClassListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        dbId = db.addDatabase(QStringLiteral("Школа"));
        otherDb = db.addDatabase(QStringLiteral("Другая"));
        group7a = db.addGroup(QStringLiteral("7А"));
        db.addUser(dbId, QStringLiteral("Белова Анна"), QStringLiteral("Ж"), 13, group7a);
        db.addUser(otherDb, QStringLiteral("Чужой Пётр"));
    }

    QStringList existingNames()
    {
        Main_DataModule->RefreshUsers(NoKey, dbId, QString());
        QStringList names;
        TDataset& users = Main_DataModule->Users_IBQuery;
        for (users.First(); !users.Eof(); users.Next())
            names << users.FieldByName(QStringLiteral("FIO")).toString();
        return names;
    }

    QList<QPair<QString, int>> groups()
    {
        QList<QPair<QString, int>> list;
        TListGroups().GetListGroups(list);
        return list;
    }

    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        return db.mainValue(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }

    ScopedRecordingReporter reporter;
    TestDatabase db;
    int dbId = NoKey;
    int otherDb = NoKey;
    int group7a = NoKey;
};

// Lists as a psychologist pastes them: from a spreadsheet (tabs), from a CSV (semicolons or
// commas), with a header in any column order or without one; refused rows and repeated names
// are marked, never stored.
TEST_F(ClassListTest, PastedListsAreReadAndChecked)
{
    const auto R = Status::Ready;
    const auto X = Status::Refused;
    const PastedCase cases[] = {
        {"tabs, header, columns out of order",
         "Возраст\tФ.И.О.\tГруппа\tПол\n12\tАбрамов Олег\t7А\tм\n13\tДавыдова  Мария\t7а\tЖ\n",
         {Field::Age, Field::Name, Field::Group, Field::Sex},
         true,
         {{"Абрамов Олег", R, "М", 12, "7А"}, {"Давыдова Мария", R, "Ж", 13, "7А"}}},
        {"semicolons, no header, quoted name",
         "\"Егоров; Илья\";муж;12;7Б\r\nЖуков Иван;М;11;7Б\r\n",
         {Field::Name, Field::Sex, Field::Age, Field::Group},
         false,
         {{"Егоров; Илья", R, "М", 12, "7Б"}, {"Жуков Иван", R, "М", 11, "7Б"}}},
        {"commas, header with ФИО and Класс",
         "ФИО,Пол,Возраст,Класс\nЗайцева Ольга,женский,12,7Б\n",
         {Field::Name, Field::Sex, Field::Age, Field::Group},
         true,
         {{"Зайцева Ольга", R, "Ж", 12, "7Б"}}},
        {"names only, the shown group for all",
         "Ильин Сергей\nКоролёва Вера\n\n",
         {Field::Name},
         false,
         {{"Ильин Сергей", R, "", NoAge, "Шахматы"}, {"Королёва Вера", R, "", NoAge, "Шахматы"}}},
        {"refused rows: no name, age out of range, unknown sex, text not storable",
         "Ф.И.О.\tПол\tВозраст\n\tМ\t12\nЛебедев Юрий\tМ\t6\nМаслова Нина\tX\t12\nНовиков 😀\tМ\t12\nОрлов Глеб\t\t\n",
         {Field::Name, Field::Sex, Field::Age},
         true,
         {{"", X, "М", 12, "Шахматы"},
          {"Лебедев Юрий", X, "М", NoAge, "Шахматы"},
          {"Маслова Нина", X, "", 12, "Шахматы"},
          {"Новиков 😀", X, "М", 12, "Шахматы"},
          {"Орлов Глеб", R, "", NoAge, "Шахматы"}}},
        {"names present and repeated",
         "белова  анна\t13\nПетров Пётр\t12\nПЕТРОВ ПЁТР\t12\nЧужой Пётр\t12\n",
         {Field::Name, Field::Age},
         false,
         {{"белова анна", Status::AlreadyPresent, "", 13, "Шахматы"},
          {"Петров Пётр", R, "", 12, "Шахматы"},
          {"ПЕТРОВ ПЁТР", Status::Repeated, "", 12, "Шахматы"},
          {"Чужой Пётр", R, "", 12, "Шахматы"}}},
        {"spreadsheet numbers for ages",
         "Романов Лев\t12.0\tМ\nСёмина Ия\t11,0\tЖ\n",
         {Field::Name, Field::Age, Field::Sex},
         false,
         {{"Романов Лев", R, "М", 12, "Шахматы"}, {"Сёмина Ия", R, "Ж", 11, "Шахматы"}}},
    };
    for (const PastedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QVector<QStringList> rows = parseListText(QString::fromUtf8(c.text)).Cells;
        const TListLayout layout = guessListLayout(rows);
        EXPECT_EQ(layout.HasHeader, c.header);
        EXPECT_EQ(layout.Columns, c.layout);
        const TImportPlan plan = planClassImport(rows, layout, existingNames(), groups(), QStringLiteral("Шахматы"));
        ASSERT_EQ(plan.Rows.size(), c.rows.size());
        for (int i = 0; i < plan.Rows.size(); ++i) {
            const TImportRow& row = plan.Rows[i];
            const PastedCase::Row& expected = c.rows[i];
            SCOPED_TRACE(i);
            EXPECT_STREQ(toText(row.Status), toText(expected.status)) << row.Note.toStdString();
            EXPECT_EQ(row.Status == Status::Ready, row.Note.isEmpty()) << row.Note.toStdString();
            if (expected.status == Status::Ready) {
                EXPECT_EQ(row.User.Name, QString::fromUtf8(expected.name));
                EXPECT_EQ(row.User.Sex, QString::fromUtf8(expected.sex));
                EXPECT_EQ(row.User.Age, expected.age);
                EXPECT_EQ(row.User.Group_Name, QString::fromUtf8(expected.group));
                // An existing group is joined by its key, whatever the letter case.
                EXPECT_EQ(row.User.Group_ID, row.User.Group_Name == QStringLiteral("7А") ? group7a : NoKey);
            }
        }
    }
    // The refusals say why, in the user's words.
    const QVector<QStringList> refused = parseListText(QString::fromUtf8(cases[4].text)).Cells;
    const TImportPlan plan = planClassImport(refused, guessListLayout(refused), QStringList(), {});
    EXPECT_EQ(plan.Rows[0].Note, QStringLiteral("нет Ф.И.О."));
    EXPECT_EQ(plan.Rows[1].Note, QStringLiteral("возраст «6» не принят: допустимо от 7 до 120"));
    EXPECT_EQ(plan.Rows[2].Note, QStringLiteral("пол «X» не распознан (нужно М или Ж)"));
    EXPECT_TRUE(plan.Rows[3].Note.contains(QStringLiteral("😀")));
    EXPECT_EQ(importPlanSummary(plan), QStringLiteral("Будет добавлено: 1. Не принято: 4."));
}

// A layout given by the user over a list without a header: the preview's choice wins.
TEST_F(ClassListTest, UserLayoutAndNewGroups)
{
    const QVector<QStringList> rows = parseListText(QStringLiteral("7В\tПавлов Ян\n7в\tРыбина Ада\n7А\tСоколов Ян\n"))
                                          .Cells;
    TListLayout layout;
    layout.Columns = {Field::Group, Field::Name};
    const TImportPlan plan = planClassImport(rows, layout, existingNames(), groups());
    EXPECT_EQ(plan.NewGroups, QStringList{QStringLiteral("7В")});
    EXPECT_EQ(plan.Rows[1].User.Group_Name, QStringLiteral("7В")); // one spelling for one new group
    EXPECT_EQ(plan.Rows[2].User.Group_ID, group7a);
    EXPECT_EQ(importPlanSummary(plan), QStringLiteral("Будет добавлено: 3. Новые группы: «7В»."));
}

// Thirty pupils from a pasted list in one transaction: the new group is made, every tester
// stored with it; another list is then stopped midway and leaves nothing at all.
TEST_F(ClassListTest, StoredAllOrNothing)
{
    QString text = QStringLiteral("Ф.И.О.;Пол;Возраст;Группа\n");
    for (int i = 1; i <= 30; ++i)
        text += QStringLiteral("Ученик %1;%2;12;7Г\n").arg(i).arg(i % 2 ? QStringLiteral("М") : QStringLiteral("Ж"));
    const QVector<QStringList> rows = parseListText(text).Cells;
    const TImportPlan plan = planClassImport(rows, guessListLayout(rows), existingNames(), groups());
    ASSERT_EQ(plan.count(Status::Ready), 30);
    const QVector<int> keys = Main_DataModule->InsertTesters(dbId, plan.NewGroups, plan.readyUsers(dbId), {});
    ASSERT_EQ(keys.size(), 30);
    const int group = db.mainValue(QStringLiteral("select group_id from groups where group_name = '7Г'")).toInt();
    EXPECT_EQ(count(QStringLiteral("users"),
                    QStringLiteral("group_id = %1 and db_id = %2 and age = 12").arg(group).arg(dbId)),
              30);
    EXPECT_EQ(count(QStringLiteral("users"), QStringLiteral("fio = 'Ученик 7' and sex = 'М'")), 1);

    const int usersBefore = count(QStringLiteral("users"));
    const int groupsBefore = count(QStringLiteral("groups"));
    QString other = QStringLiteral("Ф.И.О.;Группа\n");
    for (int i = 1; i <= 30; ++i)
        other += QStringLiteral("Другой %1;8Д\n").arg(i);
    const QVector<QStringList> otherRows = parseListText(other).Cells;
    const TImportPlan otherPlan = planClassImport(otherRows, guessListLayout(otherRows), existingNames(), groups());
    // Called off after 12 testers.
    EXPECT_THROW(Main_DataModule->InsertTesters(dbId, otherPlan.NewGroups, otherPlan.readyUsers(dbId),
                                                [](int done) { return done < 12; }),
                 ImportCancelled);
    // A failure on the way (a name the column cannot hold): nothing either.
    QVector<TUser> broken = otherPlan.readyUsers(dbId);
    broken[20].Name = QString(250, u'я');
    EXPECT_THROW(Main_DataModule->InsertTesters(dbId, otherPlan.NewGroups, broken, [](int) { return true; }),
                 std::exception);
    EXPECT_EQ(count(QStringLiteral("users")), usersBefore);
    EXPECT_EQ(count(QStringLiteral("groups")), groupsBefore);
}

// The same class from a CSV saved by a Russian spreadsheet (Windows-1251, semicolons) and from
// an XLSX workbook (shared strings, numbers, a blank row, columns in another order).
TEST_F(ClassListTest, CsvAndXlsxFiles)
{
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("класс.csv"));
    {
        QFile csv(csvPath);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        QStringEncoder cp1251("windows-1251");
        csv.write(cp1251.encode(QStringLiteral("Ф.И.О.;Пол;Возраст\r\nЁлкин Фёдор;М;12\r\nЩукина Эля;Ж;13\r\n")));
    }
    const QString xlsxPath = dir.filePath(QStringLiteral("класс.xlsx"));
    {
        lxw_workbook* book = workbook_new(QFile::encodeName(xlsxPath).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Лист1");
        worksheet_write_string(sheet, 0, 0, "Возраст", nullptr);
        worksheet_write_string(sheet, 0, 2, "Ф.И.О.", nullptr);
        worksheet_write_string(sheet, 0, 3, "Пол", nullptr);
        worksheet_write_number(sheet, 1, 0, 12, nullptr);
        worksheet_write_string(sheet, 1, 2, "Ёлкин Фёдор", nullptr);
        worksheet_write_string(sheet, 1, 3, "М", nullptr);
        worksheet_write_number(sheet, 3, 0, 13, nullptr); // row 3 blank
        worksheet_write_string(sheet, 3, 2, "Щукина Эля", nullptr);
        worksheet_write_string(sheet, 3, 3, "Ж", nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    for (const QString& path : {csvPath, xlsxPath}) {
        SCOPED_TRACE(path.toStdString());
        const QVector<QStringList> rows = readListFile(path).Cells;
        const TListLayout layout = guessListLayout(rows);
        EXPECT_TRUE(layout.HasHeader);
        const TImportPlan plan = planClassImport(rows, layout, existingNames(), groups());
        ASSERT_EQ(plan.count(Status::Ready), 2);
        const QVector<TUser> users = plan.readyUsers(dbId);
        EXPECT_EQ(users[0].Name, QStringLiteral("Ёлкин Фёдор"));
        EXPECT_EQ(users[0].Age, 12);
        EXPECT_EQ(users[1].Name, QStringLiteral("Щукина Эля"));
        EXPECT_EQ(users[1].Sex, QStringLiteral("Ж"));
        EXPECT_EQ(users[1].Age, 13);
    }
    // A file that is neither: a clear refusal, in Russian.
    const QString broken = dir.filePath(QStringLiteral("сломан.xlsx"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not really a zip");
    }
    try {
        readListFile(broken);
        ADD_FAILURE() << "a damaged workbook was read";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("XLSX")));
    }
}

namespace {

// Spaces in a sheet beyond the reader's limit of an unpacked part; packed they take some 70 KB.
constexpr int XlsxBombBytes = 65 * 1024 * 1024;

QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

QByteArray cp1251(const char* text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(QString::fromUtf8(text));
}

QString refusalOf(const QString& path)
{
    try {
        readListFile(path);
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("(read)");
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// One row of a plan as a test states it: the file's line, the name and, for a refused row, a
// part of its reason ("" for a row that will be added).
struct PlannedRow {
    int line;
    const char* name;
    const char* refusal;
};

void expectPlan(const ListRows& rows, const QVector<PlannedRow>& expected)
{
    ASSERT_EQ(rows.Cells.size(), rows.Lines.size());
    const TImportPlan plan = planClassImport(rows.Cells, guessListLayout(rows.Cells), QStringList(), {}, {},
                                             rows.Lines);
    ASSERT_EQ(plan.Rows.size(), expected.size());
    for (int i = 0; i < plan.Rows.size(); ++i) {
        const TImportRow& row = plan.Rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.SourceRow, expected[i].line);
        const QString refusal = QString::fromUtf8(expected[i].refusal);
        if (refusal.isEmpty()) {
            EXPECT_EQ(row.Status, Status::Ready) << row.Note.toStdString();
            EXPECT_EQ(row.User.Name, QString::fromUtf8(expected[i].name));
        } else {
            EXPECT_EQ(row.Status, Status::Refused);
            EXPECT_TRUE(row.Note.contains(refusal)) << row.Note.toStdString();
        }
    }
}

} // namespace

// Text files as they come from a school's computers: the encoding is found for the whole file
// (UTF-16 by its mark or its zero bytes, else UTF-8 or Windows-1251 by most of the lines), a line
// in another encoding or with control characters is refused by itself, never offered as a name
// of mojibake; rows keep the file's line numbers (empty lines counted).
TEST(ClassListFiles, TextIsDecodedPerFileAndGarbageRowsAreRefused)
{
    const QString unicodeText = QStringLiteral("Ф.И.О.\tВозраст\r\nИванов Иван\t12\r\n\r\nПетрова Ольга\t13\r\n");
    const QVector<PlannedRow> unicodeRows{{2, "Иванов Иван", ""}, {4, "Петрова Ольга", ""}};
    const char* const other = "кодировке";
    const char* const control = "управляющий символ (код 0)";
    const struct {
        const char* what;
        QByteArray bytes;
        QVector<PlannedRow> rows;
    } cases[] = {
        {"UTF-16 LE with its mark (Unicode text)", utf16(unicodeText, QStringEncoder::Utf16LE, true), unicodeRows},
        {"UTF-16 BE with its mark", utf16(unicodeText, QStringEncoder::Utf16BE, true), unicodeRows},
        {"UTF-16 LE without a mark", utf16(unicodeText, QStringEncoder::Utf16LE, false), unicodeRows},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + unicodeText.toUtf8(), unicodeRows},
        {"UTF-8 with one Windows-1251 line",
         QByteArray("Ф.И.О.;Возраст\nИванов Иван;12\n") + cp1251("Сидоров Сергей;13\n") + "Петрова Ольга;14\n",
         {{2, "Иванов Иван", ""}, {3, nullptr, other}, {4, "Петрова Ольга", ""}}},
        {"Windows-1251 with one UTF-8 line",
         cp1251("Ф.И.О.;Возраст\nИванов Иван;12\n") + QByteArray("Сидоров Сергей;13\n") + cp1251("Ёлкин Пётр;14\n"),
         {{2, "Иванов Иван", ""}, {3, nullptr, other}, {4, "Ёлкин Пётр", ""}}},
        {"NUL inside a name and a name of NULs",
         QByteArray("Иванов") + '\0' + " Иван;12\n" + QByteArray(3, '\0') + ";13\nПетрова Ольга;14\n",
         {{1, nullptr, control}, {2, nullptr, control}, {3, "Петрова Ольга", ""}}},
        {"a quoted name over two lines, then empty lines",
         QByteArray("ФИО,Возраст\n\"Иванов\nИван\",12\n\n\nПетрова Ольга,13\n"),
         {{2, "Иванов Иван", ""}, {6, "Петрова Ольга", ""}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectPlan(readListFile(writeFile(dir, QStringLiteral("класс.csv"), c.bytes)), c.rows);
    }
}

// Files that are no list are named as what they are; lists larger than a list of testers can be
// are refused with the limit, before they are read whole.
TEST(ClassListFiles, NoListAndTooLargeAreRefused)
{
    QByteArray binary("\x89PNG\r\n\x1A\n", 8);
    for (int i = 0; i < 400; ++i)
        binary += static_cast<char>(i * 37 % 256);
    QByteArray rows;
    for (int i = 0; i <= ListLimits::Rows; ++i)
        rows += "Ученик " + QByteArray::number(i) + "\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* refusal;
    } cases[] = {
        {"a PDF renamed", QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << >> endobj\n"), "документ PDF"},
        {"a picture renamed", binary, "двоичные данные"},
        {"an old Excel book", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0'), "(XLS)"},
        {"too many rows", rows, "больше 50\u00A0000 строк"},
        {"too many columns", QByteArray(ListLimits::Columns + 1, ';') + "Иванов\n", "больше 100 столбцов"},
        {"too large a file", QByteArray(ListLimits::FileBytes + 1, 'a'), "больше 32 МБ"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString refusal = refusalOf(writeFile(dir, QStringLiteral("список.xlsx"), c.bytes));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
    }
    // A cancelled job stops the reading with its own outcome.
    JobContext cancelled;
    cancelled.cancel();
    EXPECT_THROW(parseListText(QString::fromUtf8(rows.left(200000)), &cancelled), JobCancelled);
}

// Workbooks through the reader program: without shared strings (inline and numeric cells, as
// the program's own exports write them) they are read; a DOCX or ODS is named as such; a cell
// in column ZZZZZ, a row 1,048,576 or a part unpacking a thousandfold is refused at once.
TEST(ClassListFiles, WorkbooksWithinLimitsAreRead)
{
    using ListFixtures::inlineRow;
    QTemporaryDir dir;
    const QByteArray numbered = inlineRow(1, {{"A", QStringLiteral("Ф.И.О.")}, {"B", QStringLiteral("Возраст")}})
        + R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Иванов Иван</t></is></c><c r="B2"><v>12</v></c></row>)"
        + R"(<row r="4"><c r="A4" t="inlineStr"><is><t>Петрова Ольга</t></is></c><c r="B4"><v>13</v></c></row>)";
    const QString inlineBook = dir.filePath(QStringLiteral("inline.xlsx"));
    ASSERT_TRUE(ListFixtures::writeZip(inlineBook, ListFixtures::workbookParts(numbered)));
    expectPlan(readListFile(inlineBook), {{2, "Иванов Иван", ""}, {4, "Петрова Ольга", ""}});

    // libxlsxwriter in the mode of the program's exports: inline strings, no shared strings.
    const QString exportBook = dir.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(exportBook).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "ФИО", nullptr);
    worksheet_write_string(sheet, 0, 1, "Лет", nullptr);
    worksheet_write_string(sheet, 1, 0, "Ёлкин Фёдор", nullptr);
    worksheet_write_number(sheet, 1, 1, 12, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    expectPlan(readListFile(exportBook), {{2, "Ёлкин Фёдор", ""}});

    const QByteArray spaces(XlsxBombBytes, ' ');
    const struct {
        const char* what;
        QVector<QPair<QString, QByteArray>> parts;
        const char* refusal;
    } refused[] = {
        {"a DOCX renamed", {{QStringLiteral("word/document.xml"), "<w:document/>"}}, "документ Word (DOCX)"},
        {"an ODS renamed",
         {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
          {QStringLiteral("content.xml"), "<office:document-content/>"}},
         "OpenDocument"},
        {"a cell in column ZZZZZ",
         ListFixtures::workbookParts(inlineRow(1, {{"A", QStringLiteral("Иванов")}, {"ZZZZZ", QStringLiteral("x")}})),
         "Ячейка ZZZZZ1"},
        {"row 1,048,576", ListFixtures::workbookParts(inlineRow(1048576, {{"A", QStringLiteral("Иванов")}})),
         "больше 50\u00A0000 строк"},
        {"a sheet unpacking beyond 64 MB",
         ListFixtures::workbookParts(inlineRow(1, {{"A", QStringLiteral("x")}}) + spaces), "больше чем в 64 МБ"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("список.xlsx"));
        ASSERT_TRUE(ListFixtures::writeZip(path, c.parts));
        EXPECT_LT(QFileInfo(path).size(), 200 * 1024);
        const QString refusal = refusalOf(path);
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
    }
}

// The refused rows are named with their lines and reasons, and copied so that the list, mended,
// pastes again: the copy's header gives the layout and its reasons column is left out.
TEST(ClassListFiles, RefusedRowsAreNamedAndCopiedToPasteAgain)
{
    const ListRows rows = parseListText(
        QStringLiteral("Ф.И.О.;Возраст;Группа\n\nИванов Иван;150;7А\nПетрова Ольга;12;7А\n;12;7Б\n"));
    const TListLayout layout = guessListLayout(rows.Cells);
    const TImportPlan plan = planClassImport(rows.Cells, layout, QStringList(), {}, {}, rows.Lines);
    EXPECT_EQ(refusedRowsText(plan, 20),
              QStringLiteral("строка 3 Иванов Иван — возраст «150» не принят: допустимо "
                             "от 7 до 120\nстрока 5 — нет Ф.И.О."));
    EXPECT_EQ(refusedRowsText(plan, 1),
              QStringLiteral("строка 3 Иванов Иван — возраст «150» не принят: допустимо от 7 до 120\nи ещё строк: 1"));
    QString copy = refusedRowsForCopy(plan, rows.Cells, layout);
    const ListRows again = parseListText(copy.replace(QStringLiteral("150"), QStringLiteral("15")));
    const TListLayout againLayout = guessListLayout(again.Cells);
    EXPECT_EQ(againLayout.Columns, (QVector<Field>{Field::Name, Field::Age, Field::Group, Field::Skip}));
    const TImportPlan mended = planClassImport(again.Cells, againLayout, QStringList(), {}, {}, again.Lines);
    ASSERT_EQ(mended.Rows.size(), 2);
    EXPECT_EQ(mended.Rows[0].Status, Status::Ready);
    EXPECT_EQ(mended.Rows[0].User.Age, 15);
    EXPECT_EQ(mended.Rows[1].Note, QStringLiteral("нет Ф.И.О."));
}
