/*
 * Turns a list of testers, given as CSV/TSV text or an XLSX workbook, into rows of cells, then
 * into an import plan. readListFile picks the format from the file's first bytes, applies size
 * limits and decodes text; parseListText picks a separator and splitCells splits cells, respecting
 * quotes. guessListLayout assigns columns to name, sex, age and group, and planClassImport checks
 * each row against that layout, the database's names and its groups. Every refusal while reading
 * throws std::runtime_error with a message for the user. Long loops call
 * JobContext::checkCancelled when a job is given.
 */
#include "groupwork/ClassList.h"

#include "data/StorableText.h"
#include "groupwork/XlsxSheet.h"
#include "platform/JobContext.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Refusal limits for the name and group text, in characters.
constexpr int NameLength = 200;
constexpr int GroupNameLength = 50;
// Accepted ages, inclusive at both ends.
constexpr int MinAge = 7;
constexpr int MaxAge = 120;

[[noreturn]] void fail(const QString& text)
{
    // Every refusal while reading leaves through this exception, its message being the given text.
    throw std::runtime_error(text.toStdString());
}

// Text for comparing captions and values: lower case, ё as е, without blanks, dots and commas.
QString folded(const QString& text)
{
    // Example: "Ф.И.О." folds to "фио", and "Фамилия, имя" folds to "фамилияимя"; the captions and
    // sex words below are written in this folded form.
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace() || c == u'.' || c == u',' || c == u'_' || c == u'-')
            continue;
        const QChar lower = c.toLower();
        result += lower == u'ё' ? QChar(u'е') : lower;
    }
    return result;
}

// A name compared with others: lower case, ё as е, blanks collapsed.
QString nameKey(const QString& name)
{
    // Unlike folded, blanks are collapsed rather than removed, so the words stay apart. "Иванов
    // Пётр" and "иванов петр" give the same key, used for duplicates and the database check.
    QString key = name.simplified().toLower();
    key.replace(u'ё', u'е');
    return key;
}

TListField fieldOfCaption(const QString& caption)
{
    // Only an exact match of the folded caption counts; anything else, or an empty caption, means
    // the column is skipped.
    const QString word = folded(caption);
    if (word.isEmpty())
        return TListField::Skip;
    static const QStringList names{QStringLiteral("фио"),         QStringLiteral("фамилияимяотчество"),
                                   QStringLiteral("фамилияимя"),  QStringLiteral("фамилия"),
                                   QStringLiteral("ученик"),      QStringLiteral("учащийся"),
                                   QStringLiteral("тестируемый"), QStringLiteral("name"),
                                   QStringLiteral("fullname")};
    static const QStringList sexes{QStringLiteral("пол"), QStringLiteral("sex"), QStringLiteral("gender")};
    static const QStringList ages{QStringLiteral("возраст"), QStringLiteral("возрастлет"), QStringLiteral("лет"),
                                  QStringLiteral("age")};
    static const QStringList groups{QStringLiteral("группа"), QStringLiteral("класс"), QStringLiteral("group"),
                                    QStringLiteral("class")};
    if (names.contains(word))
        return TListField::Name;
    if (sexes.contains(word))
        return TListField::Sex;
    if (ages.contains(word))
        return TListField::Age;
    if (groups.contains(word))
        return TListField::Group;
    return TListField::Skip;
}

// "М", "Ж" or empty text (none given) for a sex given as a letter or word; nothing when unreadable.
std::optional<QString> sexOf(const QString& text)
{
    const QString word = folded(text);
    // An empty cell gives an empty string rather than nothing, so a missing sex is accepted and
    // only an unrecognised word is refused.
    if (word.isEmpty())
        return QString();
    static const QStringList male{QStringLiteral("м"),       QStringLiteral("муж"),     QStringLiteral("мужской"),
                                  QStringLiteral("мужчина"), QStringLiteral("мальчик"), QStringLiteral("m"),
                                  QStringLiteral("male")};
    static const QStringList female{QStringLiteral("ж"),       QStringLiteral("жен"),     QStringLiteral("женский"),
                                    QStringLiteral("женщина"), QStringLiteral("девочка"), QStringLiteral("f"),
                                    QStringLiteral("female")};
    if (male.contains(word))
        return SexMale;
    if (female.contains(word))
        return SexFemale;
    return std::nullopt;
}

// A whole number written as "12", or as a spreadsheet's number "12.0" / "12,0".
std::optional<int> wholeNumber(const QString& text)
{
    // One to four digits, optionally followed by a fraction of zeros only. "12", "12.0" and
    // "12,00" pass; "12.5" and "12345" do not.
    static const QRegularExpression number(QStringLiteral("^(\\d{1,4})(?:[.,]0+)?$"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QString cell(const QStringList& row, int column)
{
    // Rows may be ragged: a column beyond a row's end reads as empty.
    return column < row.size() ? row.at(column).trimmed() : QString();
}

bool isEmptyRow(const QStringList& row)
{
    return std::all_of(row.cbegin(), row.cend(), [](const QString& c) { return c.trimmed().isEmpty(); });
}

int widthOf(const QVector<QStringList>& rows)
{
    int width = 0;
    for (const QStringList& row : rows)
        width = std::max(width, static_cast<int>(row.size()));
    return width;
}

[[noreturn]] void failRows()
{
    // The limit is formatted with Russian digit grouping, so it reads as it would in a Russian
    // text.
    fail(QStringLiteral("В списке больше %1 строк: для списка тестируемых это слишком много. "
                        "Разделите список на части.")
             .arg(QLocale(QLocale::Russian).toString(ListLimits::Rows)));
}

[[noreturn]] void failColumns()
{
    fail(QStringLiteral("В списке больше %1 столбцов: это не список тестируемых (или он повреждён).")
             .arg(ListLimits::Columns));
}

// Splits text at the separator, honouring quotes; each row with the line it begins on.
ListRows splitCells(const QString& text, QChar separator, JobContext* job)
{
    // Lines keeps, for each kept row, the file line it began on; line also counts breaks inside
    // quoted cells, so later rows still point at the right line.
    ListRows rows;
    QStringList row;
    QString current;
    bool quoted = false;
    bool cellStarted = false;
    int line = 1;
    int rowLine = 1;
    // The column limit is checked before appending, so a row holds at most ListLimits::Columns
    // cells.
    const auto endCell = [&] {
        if (row.size() >= ListLimits::Columns)
            failColumns();
        row.append(current);
        current.clear();
        cellStarted = false;
    };
    // Blank rows are dropped and neither counted towards the row limit nor given a line.
    const auto endRow = [&] {
        endCell();
        if (!isEmptyRow(row)) {
            if (rows.Cells.size() >= ListLimits::Rows)
                failRows();
            rows.Cells.append(row);
            rows.Lines.append(rowLine);
        }
        row.clear();
        if (job && rows.Cells.size() % 256 == 0)
            job->checkCancelled();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside a quoted cell stands for one literal quote.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Inside quotes, a \r\n pair counts as one line (at its \n) and a lone \r counts
                // as one line.
                if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n')))
                    ++line;
                current += c;
            }
        } else if (c == u'"' && !cellStarted && current.trimmed().isEmpty()) {
            quoted = true;
            cellStarted = true;
            current.clear();
        } else if (c == separator) {
            endCell();
        } else if (c == u'\n' || c == u'\r') {
            // \r\n is one row break, not two.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endRow();
            // The next row begins on the following line.
            rowLine = ++line;
        } else {
            current += c;
            // Leading blanks do not start the cell, so a quote may still follow them.
            if (!c.isSpace())
                cellStarted = true;
        }
    }
    // Writes the last row when the text does not end with a line break.
    if (!current.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

// A file's bytes as text (see readListFile).
QString decodedText(const QByteArray& data, const QString& name, JobContext* job)
{
    // Byte-order marks: UTF-8, UTF-16 ("Текст Юникод" of Excel and Notepad).
    if (data.startsWith("\xEF\xBB\xBF"))
        return decodedText(data.mid(3), name, job);
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        // The byte-order mark decides the byte order; the decoded text omits it.
        QStringDecoder utf16(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16.decode(data.mid(2));
    }
    // UTF-16 without a mark: beside every Latin letter, digit and separator a zero byte, beside
    // every Cyrillic letter a 4, all on one side of the pairs.
    qsizetype high[2] = {0, 0};
    // Counts control bytes other than tab, line feed, carriage return and form feed, plus DEL, for
    // the binary test below.
    qsizetype controls = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte == 0 || byte == 4)
            ++high[i % 2];
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F)
            ++controls;
    }
    const qsizetype pairs = data.size() / 2;
    // Needs an even size, at least 80% of the pairs with a marker byte at one offset and fewer
    // than 5% at the other. Example: "Ab" as bytes 41 00 62 00 gives high = {0, 2} with 2 pairs:
    // 2*10 >= 16 and 0*20 < 2, so it is UTF-16.
    if (data.size() % 2 == 0 && pairs >= 2 && std::max(high[0], high[1]) * 10 >= pairs * 8
        && std::min(high[0], high[1]) * 20 < pairs) {
        // Markers at odd offsets mean the low byte comes first, i.e. little-endian.
        QStringDecoder utf16(high[1] > high[0] ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16.decode(data);
    }
    // Binary data (a picture, a program, a database): not offered as names.
    if (controls > 8 && controls * 20 > data.size())
        fail(QStringLiteral("Файл «%1» не похож на список: в нём двоичные данные, а не текст CSV или книга "
                            "Excel (XLSX).")
                 .arg(name));

    // The encoding of the file: UTF-8 or Windows-1251, by most of the lines that hold letters
    // beyond ASCII; a line in the other one keeps its ASCII and reads U+FFFD for the rest.
    QVector<QByteArray> lines = data.split('\n');
    QVector<char> isUtf8(lines.size(), 0); // 1 valid UTF-8 beyond ASCII, 2 not UTF-8, 0 ASCII only
    qsizetype utf8Lines = 0;
    qsizetype otherLines = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (std::all_of(line.cbegin(), line.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        QStringDecoder probe(QStringDecoder::Utf8);
        const QString probed = probe.decode(line);
        isUtf8[i] = probe.hasError() ? 2 : 1;
        ++(probe.hasError() ? otherLines : utf8Lines);
        if (job && i % 256 == 0)
            job->checkCancelled();
    }
    // Ties go to UTF-8, including a file whose lines are all ASCII.
    const bool utf8File = utf8Lines >= otherLines;
    // Stateless decoders treat each line on its own, so a bad sequence in one line cannot affect
    // the next.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
    QString text;
    text.reserve(data.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += u'\n';
        const QByteArray& line = lines[i];
        if (isUtf8[i] == 0) {
            // ASCII-only lines read the same in either encoding.
            text += QString::fromLatin1(line);
        } else if ((isUtf8[i] == 1) == utf8File) {
            text += utf8File ? utf8.decode(line) : cp1251.decode(line);
        } else {
            // Only the ASCII bytes survive, and every other byte becomes U+FFFD; planClassImport
            // then refuses any row holding that character.
            for (const char c : line)
                text += static_cast<unsigned char>(c) < 0x80 ? QChar(QLatin1Char(c))
                                                             : QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

// Characters no name holds: C0 and C1 controls (NUL among them); the first, for the refusal.
std::optional<QChar> controlCharacter(const QString& text)
{
    // C0 controls are below 0x20; DEL and the C1 controls run from 0x7F to 0x9F.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            return c;
    return std::nullopt;
}

QString quotedCell(const QString& text)
{
    // Used for the tab-separated copy: a cell is quoted only when it holds a tab, a line break or
    // a quote. Example: a"b becomes "a""b".
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString listFieldCaption(TListField field)
{
    switch (field) {
    case TListField::Name: return QStringLiteral("Ф.И.О.");
    case TListField::Sex: return QStringLiteral("Пол");
    case TListField::Age: return QStringLiteral("Возраст");
    case TListField::Group: return QStringLiteral("Группа");
    case TListField::Skip: break;
    }
    // Skip and any other value fall through to the caption for a column that is not loaded.
    return QStringLiteral("Не загружать");
}

ListRows parseListText(const QString& text, JobContext* job)
{
    // The limit counts characters of the decoded text, although it is expressed in bytes.
    if (text.size() > ListLimits::FileBytes)
        fail(QStringLiteral("Список длиннее %1 МБ текста: для списка тестируемых это слишком много. "
                            "Разделите список на части.")
                 .arg(ListLimits::FileBytes / (1024 * 1024)));
    // A tab anywhere wins, then a semicolon, then a comma. Text with none of the three is split on
    // tab, which leaves each line as one cell. Example: "Иванов;М;12" contains no tab, so ';' is
    // used.
    QChar separator = u',';
    if (text.contains(u'\t'))
        separator = u'\t';
    else if (text.contains(u';'))
        separator = u';';
    else if (!text.contains(u','))
        separator = u'\t'; // one column: names only
    return splitCells(text, separator, job);
}

ListRows readListFile(const QString& path, JobContext* job)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удалось открыть файл %1: %2.").arg(path, file.errorString()));
    // peek does not consume, so the bytes are still there for read below. The format is judged by
    // content, not by the file name.
    const QByteArray head = file.peek(8);
    // A ZIP package: an Excel workbook, whatever the file is called.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        // Workbooks have their own size limit, checked before the package is read.
        if (file.size() > ListLimits::WorkbookBytes)
            fail(QStringLiteral("Файл «%1» больше %2 МБ: для книги со списком тестируемых это слишком много.")
                     .arg(name)
                     .arg(ListLimits::WorkbookBytes / (1024 * 1024)));
        file.close();
        ListRows rows;
        rows.Cells = readXlsxFirstSheet(path, job);
        // For workbooks the limits are checked after the whole sheet is read, and Lines are simply
        // the 1-based row indices.
        if (rows.Cells.size() > ListLimits::Rows)
            failRows();
        for (int r = 0; r < rows.Cells.size(); ++r) {
            if (rows.Cells[r].size() > ListLimits::Columns)
                failColumns();
            rows.Lines.append(r + 1);
        }
        return rows;
    }
    if (head.startsWith("%PDF"))
        fail(QStringLiteral("Файл «%1» — документ PDF, а не список. Откройте список, сохранённый как книга Excel "
                            "(XLSX) или текст CSV.")
                 .arg(name));
    // The message shown names this kind of file.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        fail(QStringLiteral("Файл «%1» — книга Excel старого формата (XLS) или другой документ Office. Сохраните "
                            "список как книгу Excel (XLSX) или как текст CSV и откройте снова.")
                 .arg(name));
    if (file.size() > ListLimits::FileBytes)
        fail(QStringLiteral("Файл «%1» больше %2 МБ: для списка тестируемых это слишком много. "
                            "Разделите список на части.")
                 .arg(name)
                 .arg(ListLimits::FileBytes / (1024 * 1024)));
    // Reading one byte past the limit shows a file that grew since the size check, without reading
    // all of it.
    const QByteArray data = file.read(ListLimits::FileBytes + 1);
    if (data.size() > ListLimits::FileBytes) // grew while read
        fail(QStringLiteral("Файл «%1» больше %2 МБ: для списка тестируемых это слишком много.")
                 .arg(name)
                 .arg(ListLimits::FileBytes / (1024 * 1024)));
    file.close();
    if (job)
        job->checkCancelled();
    // Decoding may throw for binary data; otherwise the text is split as for pasted text.
    return parseListText(decodedText(data, name, job), job);
}

TListLayout guessListLayout(const QVector<QStringList>& rows)
{
    // Columns has one Skip entry per column of the widest row before any guessing.
    TListLayout layout;
    const int width = widthOf(rows);
    layout.Columns.fill(TListField::Skip, width);
    if (rows.isEmpty())
        return layout;

    // A header row: a caption the list is known to use.
    for (int c = 0; c < width; ++c) {
        // Only the first row is checked for captions. A field already assigned to an earlier
        // column is not assigned again, so the first matching caption wins.
        const TListField field = fieldOfCaption(cell(rows.first(), c));
        if (field != TListField::Skip && !layout.has(field)) {
            layout.Columns[c] = field;
            layout.HasHeader = true;
        }
    }
    // When any caption matched, the first row is a header and the remaining columns stay skipped;
    // no statistics are gathered.
    if (layout.HasHeader)
        return layout;

    struct ColumnFacts {
        int filled = 0;
        int sexes = 0;
        int numbers = 0;
        int letters = 0;
        qsizetype length = 0;
    };
    QVector<ColumnFacts> facts(width);
    for (const QStringList& row : rows) {
        for (int c = 0; c < width; ++c) {
            const QString text = cell(row, c);
            if (text.isEmpty())
                continue;
            ColumnFacts& f = facts[c];
            ++f.filled;
            if (sexOf(text).has_value())
                ++f.sexes;
            if (wholeNumber(text))
                ++f.numbers;
            if (std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isLetter(); }))
                ++f.letters;
            f.length += text.size();
        }
    }
    // At least 80% of the filled cells: 4 of 5 passes (20 >= 20), 3 of 4 does not (15 < 16). A
    // column with no filled cells never passes.
    const auto mostly = [](int part, int whole) { return whole > 0 && part * 5 >= whole * 4; };
    // Only columns still unassigned are candidates, and the strict comparison keeps the leftmost
    // column on ties. Fields are picked in the order below, so each pick removes its column from
    // the later ones.
    const auto pick = [&](TListField field, auto&& fits, auto&& better) {
        int best = -1;
        for (int c = 0; c < width; ++c)
            if (layout.Columns[c] == TListField::Skip && fits(facts[c]) && (best < 0 || better(facts[c], facts[best])))
                best = c;
        if (best >= 0)
            layout.Columns[best] = field;
    };
    // Sex goes first because "м" and "ж" also contain letters and would otherwise be able to win
    // the name.
    pick(
        TListField::Sex, [&](const ColumnFacts& f) { return mostly(f.sexes, f.filled); },
        [](const ColumnFacts& a, const ColumnFacts& b) { return a.sexes > b.sexes; });
    pick(
        TListField::Age, [&](const ColumnFacts& f) { return mostly(f.numbers, f.filled); },
        [](const ColumnFacts& a, const ColumnFacts& b) { return a.numbers > b.numbers; });
    const auto averageLength = [](const ColumnFacts& f) { return f.filled ? double(f.length) / f.filled : 0.0; };
    // Of the remaining columns that hold any letters, the one with the longest average text
    // becomes the name.
    pick(
        TListField::Name, [](const ColumnFacts& f) { return f.letters > 0; },
        [&](const ColumnFacts& a, const ColumnFacts& b) { return averageLength(a) > averageLength(b); });
    // Group takes the most filled of whatever column is still left, whatever its content.
    pick(
        TListField::Group, [](const ColumnFacts& f) { return f.filled > 0; },
        [](const ColumnFacts& a, const ColumnFacts& b) { return a.filled > b.filled; });
    return layout;
}

int TImportPlan::count(TImportStatus status) const
{
    return static_cast<int>(
        std::count_if(Rows.cbegin(), Rows.cend(), [status](const TImportRow& row) { return row.Status == status; }));
}

// Copies only the Ready rows and gives each the database id passed in.
QVector<TUser> TImportPlan::readyUsers(int dbId) const
{
    QVector<TUser> users;
    for (const TImportRow& row : Rows) {
        if (row.Status != TImportStatus::Ready)
            continue;
        TUser user = row.User;
        user.DB_ID = dbId;
        users.append(user);
    }
    return users;
}

TImportPlan planClassImport(const QVector<QStringList>& rows, const TListLayout& layout,
                            const QStringList& existingNames, const QList<QPair<QString, int>>& groups,
                            const QString& defaultGroup, const QVector<int>& lines)
{
    // Builds the keys on every call; callers that plan several times can build KnownNames once and
    // use the other overload.
    return planClassImport(rows, layout, knownNames(existingNames), groups, defaultGroup, lines);
}

KnownNames knownNames(const QStringList& names)
{
    KnownNames known;
    known.Keys.reserve(names.size());
    for (const QString& name : names)
        known.Keys.insert(nameKey(name));
    return known;
}

TImportPlan planClassImport(const QVector<QStringList>& rows, const TListLayout& layout, const KnownNames& known,
                            const QList<QPair<QString, int>>& groups, const QString& defaultGroup,
                            const QVector<int>& lines)
{
    // indexOf gives -1 for a field with no column; each such value is then read as empty below.
    const auto columnOf = [&layout](TListField field) { return static_cast<int>(layout.Columns.indexOf(field)); };
    const int nameColumn = columnOf(TListField::Name);
    const int sexColumn = columnOf(TListField::Sex);
    const int ageColumn = columnOf(TListField::Age);
    const int groupColumn = columnOf(TListField::Group);

    const QSet<QString>& present = known.Keys;
    QHash<QString, QPair<QString, int>> knownGroups;
    for (const auto& group : groups)
        knownGroups.insert(group.first.trimmed().toLower(), group);
    // Holds only accepted rows, so the repeat note points at the first accepted occurrence.
    QHash<QString, int> seen; // name key -> source row

    TImportPlan plan;
    // -1 marks the header and blank rows, which have no plan row.
    plan.PlanRowOf.fill(-1, rows.size());
    plan.Rows.reserve(rows.size());
    QHash<QString, QString> newGroupSpelling; // lower case -> the spelling that is created
    for (int r = layout.HasHeader ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& source = rows.at(r);
        if (isEmptyRow(source))
            continue;
        TImportRow row;
        // Reports the file line when splitCells supplied one, otherwise the 1-based row index.
        row.SourceRow = r < lines.size() ? lines.at(r) : r + 1;
        QStringList refusals;
        const auto refuse = [&refusals](const QString& why) { refusals.append(why); };
        // Text that was not read in the file's encoding, or control characters where a name or a
        // group is taken from: never offered as a tester.
        if (std::any_of(source.cbegin(), source.cend(),
                        [](const QString& c) { return c.contains(QChar(QChar::ReplacementCharacter)); }))
            refuse(QStringLiteral("строка записана не в той кодировке, что остальной файл: её текст не прочитан"));
        for (const auto& [column, caption] :
             {std::pair{nameColumn, QStringLiteral("Ф.И.О.")}, std::pair{groupColumn, QStringLiteral("группе")}})
            if (column >= 0)
                if (const std::optional<QChar> control = controlCharacter(cell(source, column).simplified()))
                    refuse(
                        QStringLiteral("в %1 есть управляющий символ (код %2)").arg(caption).arg(control->unicode()));

        // Name and group are not checked further, so the refusal states only the unreadable text.
        const bool unreadable = !refusals.isEmpty(); // the name and group are not checked further

        row.User.Name = nameColumn >= 0 ? cell(source, nameColumn).simplified() : QString();
        if (unreadable)
            row.Note.clear();
        else if (row.User.Name.isEmpty())
            refuse(QStringLiteral("нет Ф.И.О."));
        else if (row.User.Name.size() > NameLength)
            refuse(QStringLiteral("Ф.И.О. длиннее %1 символов").arg(NameLength));
        else if (const QString bad = storableTextRefusal(row.User.Name, QStringLiteral("Ф.И.О.")); !bad.isEmpty())
            refuse(bad);

        const QString sexText = sexColumn >= 0 ? cell(source, sexColumn) : QString();
        // With no sex column the text is empty, which sexOf accepts as no sex given.
        if (const std::optional<QString> sex = sexOf(sexText))
            row.User.Sex = *sex;
        else
            refuse(QStringLiteral("пол «%1» не распознан (нужно М или Ж)").arg(sexText));

        const QString ageText = ageColumn >= 0 ? cell(source, ageColumn) : QString();
        // Age is optional: an empty cell leaves Age unset, while text that is not a whole number
        // from MinAge to MaxAge is refused.
        if (!ageText.isEmpty()) {
            const std::optional<int> age = wholeNumber(ageText);
            if (!age || *age < MinAge || *age > MaxAge)
                refuse(QStringLiteral("возраст «%1» не принят: допустимо от %2 до %3")
                           .arg(ageText)
                           .arg(MinAge)
                           .arg(MaxAge));
            else
                row.User.Age = *age;
        }

        QString groupName = groupColumn >= 0 ? cell(source, groupColumn).simplified() : QString();
        // The default group applies only to rows whose own group cell is empty.
        if (groupName.isEmpty())
            groupName = defaultGroup.simplified();
        if (!groupName.isEmpty()) {
            const auto known = knownGroups.constFind(groupName.toLower());
            if (known != knownGroups.cend()) {
                row.User.Group_Name = known->first;
                row.User.Group_ID = known->second;
            } else if (unreadable) {
                // The row is already refused, so its group text is kept without checks and never
                // becomes a new group.
                row.User.Group_Name = groupName;
            } else if (groupName.size() > GroupNameLength) {
                refuse(QStringLiteral("название группы длиннее %1 символов").arg(GroupNameLength));
            } else if (const QString bad = storableTextRefusal(groupName, QStringLiteral("Группа")); !bad.isEmpty()) {
                refuse(bad);
            } else {
                row.User.Group_Name = groupName;
            }
        }

        // The key is computed from the name even for refused rows, but it is used only for the
        // checks below.
        const QString key = nameKey(row.User.Name);
        // Refusal takes precedence over both duplicate checks, and a refused row is not entered in
        // seen. A later valid row with the same name is therefore not counted as a repeat.
        if (!refusals.isEmpty()) {
            row.Status = TImportStatus::Refused;
            row.Note = refusals.join(QStringLiteral("; "));
        } else if (present.contains(key)) {
            row.Status = TImportStatus::AlreadyPresent;
            row.Note = QStringLiteral("уже есть в базе данных");
        } else if (seen.contains(key)) {
            row.Status = TImportStatus::Repeated;
            row.Note = QStringLiteral("повторяет строку %1").arg(seen.value(key));
        } else {
            seen.insert(key, row.SourceRow);
            // Only rows that pass every check introduce new groups, and the first spelling wins:
            // "5а" followed by "5А" creates "5а".
            if (row.User.Group_ID == NoKey && !row.User.Group_Name.isEmpty()) {
                const QString groupKey = row.User.Group_Name.toLower();
                if (!newGroupSpelling.contains(groupKey)) {
                    newGroupSpelling.insert(groupKey, row.User.Group_Name);
                    plan.NewGroups.append(row.User.Group_Name);
                }
            }
        }
        // Links the source row to its plan row; refusedRowsForCopy reads rows back through this
        // index.
        plan.PlanRowOf[r] = static_cast<int>(plan.Rows.size());
        plan.Rows.append(row);
    }
    // Rows naming a new group in other letter cases join the one spelling that is created.
    for (TImportRow& row : plan.Rows)
        if (row.User.Group_ID == NoKey && !row.User.Group_Name.isEmpty())
            if (const auto spelling = newGroupSpelling.constFind(row.User.Group_Name.toLower());
                spelling != newGroupSpelling.cend())
                row.User.Group_Name = *spelling;
    // New groups keep their first-seen order in NewGroups.
    return plan;
}

QString newGroupsText(const QStringList& groups)
{
    constexpr int Named = 10;
    // At most ten names in guillemets, then the number of the rest. Thirteen groups give ten names
    // and " и ещё 3". It is called here only with a non-empty list.
    QString text = QStringLiteral("«") + groups.mid(0, Named).join(QStringLiteral("», «")) + QStringLiteral("»");
    if (groups.size() > Named)
        text += QStringLiteral(" и ещё %1").arg(groups.size() - Named);
    return text;
}

QString importPlanSummary(const TImportPlan& plan)
{
    // The number to add is always stated; every other part appears only when its count is
    // non-zero.
    QStringList parts{QStringLiteral("Будет добавлено: %1.").arg(plan.count(TImportStatus::Ready))};
    if (const int refused = plan.count(TImportStatus::Refused))
        parts << QStringLiteral("Не принято: %1.").arg(refused);
    if (const int present = plan.count(TImportStatus::AlreadyPresent))
        parts << QStringLiteral("Уже есть в базе данных: %1.").arg(present);
    if (const int repeated = plan.count(TImportStatus::Repeated))
        parts << QStringLiteral("Повторы в списке: %1.").arg(repeated);
    if (!plan.NewGroups.isEmpty())
        parts << QStringLiteral("Новые группы: %1.").arg(newGroupsText(plan.NewGroups));
    return parts.join(u' ');
}

QString refusedRowsText(const TImportPlan& plan, int maxLines)
{
    QStringList lines;
    int more = 0;
    for (const TImportRow& row : plan.Rows) {
        if (row.Status != TImportStatus::Refused)
            continue;
        // After maxLines refused rows, the others are only counted, and the count is given on a
        // final line.
        if (lines.size() >= maxLines) {
            ++more;
            continue;
        }
        // An empty name, a name with unreadable characters or a name with a control character is
        // left out, so such text never reaches the message.
        const QString name = row.User.Name.isEmpty() || row.User.Name.contains(QChar(QChar::ReplacementCharacter))
                || controlCharacter(row.User.Name)
            ? QString()
            : QStringLiteral(" ") + row.User.Name;
        lines << QStringLiteral("строка %1%2 — %3").arg(row.SourceRow).arg(name, row.Note);
    }
    if (more > 0)
        lines << QStringLiteral("и ещё строк: %1").arg(more);
    return lines.join(u'\n');
}

QString refusedRowsForCopy(const TImportPlan& plan, const QVector<QStringList>& rows, const TListLayout& layout)
{
    QStringList lines;
    // Walks the source rows, not the plan, so refused rows come out in file order with their
    // original cells.
    for (int r = 0; r < rows.size(); ++r) {
        const int index = r < plan.PlanRowOf.size() ? plan.PlanRowOf[r] : -1;
        if (index < 0 || plan.Rows[index].Status != TImportStatus::Refused)
            continue;
        // The header is written only once the first refused row is found, so a plan with no
        // refusals gives an empty string.
        if (lines.isEmpty()) {
            QStringList header;
            for (const TListField field : layout.Columns)
                header << listFieldCaption(field);
            header << QStringLiteral("Причина");
            lines << header.join(u'\t');
        }
        QStringList cells;
        for (int c = 0; c < layout.Columns.size(); ++c)
            cells << quotedCell(rows[r].value(c));
        cells << quotedCell(plan.Rows[index].Note);
        lines << cells.join(u'\t');
    }
    // Each line, including the last, ends with a line break.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}
