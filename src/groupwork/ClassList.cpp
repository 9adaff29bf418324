#include "groupwork/ClassList.h"

#include "data/StorableText.h"
#include "groupwork/XlsxSheet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

constexpr int NameLength = 200;
constexpr int GroupNameLength = 50;
constexpr int MinAge = 7;
constexpr int MaxAge = 120;

// Text for comparing captions and values: lower case, ё as е, without blanks, dots and commas.
QString folded(const QString& text)
{
    QString result = text.toLower();
    result.replace(u'ё', u'е');
    result.remove(QRegularExpression(QStringLiteral("[\\s.,_\\-]")));
    return result;
}

// A name compared with others: lower case, ё as е, blanks collapsed.
QString nameKey(const QString& name)
{
    QString key = name.simplified().toLower();
    key.replace(u'ё', u'е');
    return key;
}

TListField fieldOfCaption(const QString& caption)
{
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
    static const QRegularExpression number(QStringLiteral("^(\\d{1,4})(?:[.,]0+)?$"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QString cell(const QStringList& row, int column)
{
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

// Splits text at the separator, honouring quotes.
QVector<QStringList> splitCells(const QString& text, QChar separator)
{
    QVector<QStringList> rows;
    QStringList row;
    QString current;
    bool quoted = false;
    bool cellStarted = false;
    const auto endCell = [&] {
        row.append(current);
        current.clear();
        cellStarted = false;
    };
    const auto endRow = [&] {
        endCell();
        if (!isEmptyRow(row))
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'"' && !cellStarted && current.trimmed().isEmpty()) {
            quoted = true;
            cellStarted = true;
            current.clear();
        } else if (c == separator) {
            endCell();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else {
            current += c;
            if (!c.isSpace())
                cellStarted = true;
        }
    }
    if (!current.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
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
    return QStringLiteral("Не загружать");
}

QVector<QStringList> parseListText(const QString& text)
{
    QChar separator = u',';
    if (text.contains(u'\t'))
        separator = u'\t';
    else if (text.contains(u';'))
        separator = u';';
    else if (!text.contains(u','))
        separator = u'\t'; // one column: names only
    return splitCells(text, separator);
}

QVector<QStringList> readListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Не удалось открыть файл %1: %2.").arg(path, file.errorString()).toStdString());
    const QByteArray data = file.readAll();
    file.close();
    // A ZIP package: an Excel workbook, whatever the file is called.
    if (data.startsWith("PK\x03\x04"))
        return readXlsxFirstSheet(path);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        QStringDecoder cp1251("windows-1251");
        text = cp1251.decode(data);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return parseListText(text);
}

TListLayout guessListLayout(const QVector<QStringList>& rows)
{
    TListLayout layout;
    const int width = widthOf(rows);
    layout.Columns.fill(TListField::Skip, width);
    if (rows.isEmpty())
        return layout;

    // A header row: a caption the list is known to use.
    for (int c = 0; c < width; ++c) {
        const TListField field = fieldOfCaption(cell(rows.first(), c));
        if (field != TListField::Skip && !layout.has(field)) {
            layout.Columns[c] = field;
            layout.HasHeader = true;
        }
    }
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
    const auto mostly = [](int part, int whole) { return whole > 0 && part * 5 >= whole * 4; };
    const auto pick = [&](TListField field, auto&& fits, auto&& better) {
        int best = -1;
        for (int c = 0; c < width; ++c)
            if (layout.Columns[c] == TListField::Skip && fits(facts[c]) && (best < 0 || better(facts[c], facts[best])))
                best = c;
        if (best >= 0)
            layout.Columns[best] = field;
    };
    pick(
        TListField::Sex, [&](const ColumnFacts& f) { return mostly(f.sexes, f.filled); },
        [](const ColumnFacts& a, const ColumnFacts& b) { return a.sexes > b.sexes; });
    pick(
        TListField::Age, [&](const ColumnFacts& f) { return mostly(f.numbers, f.filled); },
        [](const ColumnFacts& a, const ColumnFacts& b) { return a.numbers > b.numbers; });
    const auto averageLength = [](const ColumnFacts& f) { return f.filled ? double(f.length) / f.filled : 0.0; };
    pick(
        TListField::Name, [](const ColumnFacts& f) { return f.letters > 0; },
        [&](const ColumnFacts& a, const ColumnFacts& b) { return averageLength(a) > averageLength(b); });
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
                            const QString& defaultGroup)
{
    const auto columnOf = [&layout](TListField field) { return static_cast<int>(layout.Columns.indexOf(field)); };
    const int nameColumn = columnOf(TListField::Name);
    const int sexColumn = columnOf(TListField::Sex);
    const int ageColumn = columnOf(TListField::Age);
    const int groupColumn = columnOf(TListField::Group);

    QSet<QString> present;
    for (const QString& name : existingNames)
        present.insert(nameKey(name));
    QHash<QString, QPair<QString, int>> knownGroups;
    for (const auto& group : groups)
        knownGroups.insert(group.first.trimmed().toLower(), group);
    QHash<QString, int> seen; // name key -> source row

    TImportPlan plan;
    QSet<QString> newGroupKeys;
    for (int r = layout.HasHeader ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& source = rows.at(r);
        if (isEmptyRow(source))
            continue;
        TImportRow row;
        row.SourceRow = r + 1;
        QStringList refusals;
        const auto refuse = [&refusals](const QString& why) { refusals.append(why); };

        row.User.Name = nameColumn >= 0 ? cell(source, nameColumn).simplified() : QString();
        if (row.User.Name.isEmpty())
            refuse(QStringLiteral("нет Ф.И.О."));
        else if (row.User.Name.size() > NameLength)
            refuse(QStringLiteral("Ф.И.О. длиннее %1 символов").arg(NameLength));
        else if (const QString bad = storableTextRefusal(row.User.Name, QStringLiteral("Ф.И.О.")); !bad.isEmpty())
            refuse(bad);

        const QString sexText = sexColumn >= 0 ? cell(source, sexColumn) : QString();
        if (const std::optional<QString> sex = sexOf(sexText))
            row.User.Sex = *sex;
        else
            refuse(QStringLiteral("пол «%1» не распознан (нужно М или Ж)").arg(sexText));

        const QString ageText = ageColumn >= 0 ? cell(source, ageColumn) : QString();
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
        if (groupName.isEmpty())
            groupName = defaultGroup.simplified();
        if (!groupName.isEmpty()) {
            const auto known = knownGroups.constFind(groupName.toLower());
            if (known != knownGroups.cend()) {
                row.User.Group_Name = known->first;
                row.User.Group_ID = known->second;
            } else if (groupName.size() > GroupNameLength) {
                refuse(QStringLiteral("название группы длиннее %1 символов").arg(GroupNameLength));
            } else if (const QString bad = storableTextRefusal(groupName, QStringLiteral("Группа")); !bad.isEmpty()) {
                refuse(bad);
            } else {
                row.User.Group_Name = groupName;
            }
        }

        const QString key = nameKey(row.User.Name);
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
            if (row.User.Group_ID == NoKey && !row.User.Group_Name.isEmpty()
                && !newGroupKeys.contains(row.User.Group_Name.toLower())) {
                newGroupKeys.insert(row.User.Group_Name.toLower());
                plan.NewGroups.append(row.User.Group_Name);
            }
        }
        plan.Rows.append(row);
    }
    // Rows naming a new group in other letter cases join the one spelling that is created.
    for (TImportRow& row : plan.Rows)
        for (const QString& group : plan.NewGroups)
            if (row.User.Group_ID == NoKey && row.User.Group_Name.compare(group, Qt::CaseInsensitive) == 0)
                row.User.Group_Name = group;
    return plan;
}

QString importPlanSummary(const TImportPlan& plan)
{
    QStringList parts{QStringLiteral("Будет добавлено: %1.").arg(plan.count(TImportStatus::Ready))};
    if (const int refused = plan.count(TImportStatus::Refused))
        parts << QStringLiteral("Не принято: %1.").arg(refused);
    if (const int present = plan.count(TImportStatus::AlreadyPresent))
        parts << QStringLiteral("Уже есть в базе данных: %1.").arg(present);
    if (const int repeated = plan.count(TImportStatus::Repeated))
        parts << QStringLiteral("Повторы в списке: %1.").arg(repeated);
    if (!plan.NewGroups.isEmpty())
        parts << QStringLiteral("Новые группы: %1.")
                     .arg(QStringLiteral("«") + plan.NewGroups.join(QStringLiteral("», «")) + QStringLiteral("»"));
    return parts.join(u' ');
}
