/*
 * Keeps test results that could not be saved to the database as JSON files, and reads them back.
 * toBytes and fromBytes convert a TTestData plus its owner to and from one JSON object, and
 * fromBytes rejects anything malformed with a Russian reason. write creates the folder and picks a
 * file name no other file has. read loads every *.json entry in the folder, separates the readable
 * entries from the refused ones, and sorts the readable ones by test date. describe names an entry
 * for the user.
 */
#include "data/PendingTests.h"

#include "data/OnsetMethods.h"
#include "data/RunRecord.h"
#include "data/TestNote.h"
#include "platform/FileReading.h"
#include "platform/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

namespace PendingTests {

namespace {

const QString Kind = QStringLiteral("telva-pending-test");
// fromBytes accepts both 1 and 2.
constexpr int Version = 2; // 1: without the logical database
const QString Suffix = QStringLiteral(".json");

// The counts of a run, by their names in the file.
struct CountField {
    const char* name;
    // This is a pointer to a member, so one loop can write and read every count.
    int32_t TTestData::*field;
};
// A count equal to NoData is written as null, and a null or absent count reads back as NoData.
constexpr CountField CountFields[] = {
    {"stimuli_shown", &TTestData::StimuliShown},
    {"misses_right_hand", &TTestData::Misses_RightHand},
    {"misses_left_hand", &TTestData::Misses_LeftHand},
    {"anticipations_right_hand", &TTestData::Anticipations_RightHand},
    {"anticipations_left_hand", &TTestData::Anticipations_LeftHand},
    {"begin_interval", &TTestData::BeginInterval},
    {"end_interval", &TTestData::EndInterval},
    {"time_stim_ms", &TTestData::TimeStimMs},
    {"frame_interval_us", &TTestData::FrameIntervalUs},
    {"late_stimuli", &TTestData::LateStimuli},
};

// How the run was timed, by their names in the file; only the known values are taken.
struct MethodField {
    const char* name;
    QString TTestData::*field;
    const QString* values[3]; // nullptr where fewer
};
const MethodField MethodFields[] = {
    {"onset_method", &TTestData::OnsetMethod, {&OnsetFromFrames, &OnsetFromRoundTrip, &OnsetMixed}},
    {"key_time_method", &TTestData::KeyTimeMethod, {&KeyTimeFromEvents, &KeyTimeFromHandler, nullptr}},
};

// Matches an empty string or decimal numbers joined by "/". For example, "312/287/301" matches,
// while "312//287" and "-5" do not.
bool isReactionString(const QString& text)
{
    static const QRegularExpression format(QStringLiteral(R"(^(\d+(/\d+)*)?$)"));
    return format.match(text).hasMatch();
}

// Stores the reason when the caller asked for one, and returns false so callers can return its
// result directly.
bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

// The folder is a sibling of the database folder, so "/data/db" gives "/data/PendingTests" once
// cleanPath removes the "..".
QString folderFor(const QString& dbFolder)
{
    return QDir::cleanPath(QDir(dbFolder).absoluteFilePath(QStringLiteral("../PendingTests")));
}

QByteArray toBytes(const TTestData& test, const Owner& owner)
{
    // database_id is written as null when the owner has NoKey.
    QJsonObject object{
        {QStringLiteral("kind"), Kind},
        {QStringLiteral("version"), Version},
        {QStringLiteral("user_id"), test.User_ID},
        {QStringLiteral("tester"), owner.testerName},
        {QStringLiteral("database_id"), owner.databaseId == NoKey ? QJsonValue() : QJsonValue(owner.databaseId)},
        {QStringLiteral("database"), owner.databaseName},
        {QStringLiteral("date"), test.DateTest.toString(Qt::ISODateWithMs)},
        {QStringLiteral("result_right_hand"), test.Result_RightHand},
        {QStringLiteral("result_left_hand"), test.Result_LeftHand},
        {QStringLiteral("comments"), test.Comments},
    };
    for (const CountField& count : CountFields) {
        const int32_t value = test.*count.field;
        object.insert(QLatin1String(count.name), value == NoData ? QJsonValue() : QJsonValue(value));
    }
    for (const MethodField& method : MethodFields) {
        const QString& value = test.*method.field;
        object.insert(QLatin1String(method.name), value.isEmpty() ? QJsonValue() : QJsonValue(value));
    }
    // The run's record of each square, as an object of its own; null for a test without one.
    const std::optional<RunRecord> record = RunRecord::fromText(test.RunRecordText);
    object.insert(QStringLiteral("run_record"), record ? QJsonValue(record->toJson()) : QJsonValue());
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool fromBytes(const QByteArray& bytes, Entry& entry, QString* reason)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(
            reason,
            QStringLiteral("текст повреждён (%1, позиция %2)").arg(parseError.errorString()).arg(parseError.offset));
    // A document that is not an object gives an empty object here, so the kind check below refuses
    // it.
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("kind")).toString() != Kind)
        return fail(reason, QStringLiteral("это не файл несохранённого результата тестирования"));
    // A missing or non-numeric version reads as 0 and is refused.
    const int version = object.value(QStringLiteral("version")).toInt();
    if (version != 1 && version != Version)
        return fail(reason,
                    QStringLiteral("файл записан другой версией программы (версия %1)")
                        .arg(object.value(QStringLiteral("version")).toVariant().toString()));

    TTestData test;
    const QJsonValue userId = object.value(QStringLiteral("user_id"));
    // Only a JSON number whose integer value is above zero is accepted as the tester's code.
    if (!userId.isDouble() || userId.toInt(NoKey) <= 0)
        return fail(reason, QStringLiteral("нет кода тестируемого"));
    test.User_ID = userId.toInt();
    test.DateTest = QDateTime::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs);
    if (!test.DateTest.isValid())
        return fail(reason, QStringLiteral("нет даты тестирования"));
    const QJsonValue right = object.value(QStringLiteral("result_right_hand"));
    const QJsonValue left = object.value(QStringLiteral("result_left_hand"));
    if (!right.isString() || !left.isString() || !isReactionString(right.toString())
        || !isReactionString(left.toString()))
        return fail(reason, QStringLiteral("строки времён реакции повреждены или отсутствуют"));
    test.Result_RightHand = right.toString();
    test.Result_LeftHand = left.toString();
    // Both hands must hold the same number of answers. "300/310" with "290/305" passes, but "300"
    // with "" is refused because one string is empty and the other is not.
    if (test.Result_RightHand.count(u'/') != test.Result_LeftHand.count(u'/')
        || test.Result_RightHand.isEmpty() != test.Result_LeftHand.isEmpty())
        return fail(reason, QStringLiteral("в строках времён реакции правой и левой руки разное число ответов"));
    test.Comments = object.value(QStringLiteral("comments")).toString();
    if (!TestNote::fits(test.Comments))
        return fail(reason, TestNote::tooLongReason(test.Comments.size()));
    for (const CountField& count : CountFields) {
        const QJsonValue value = object.value(QLatin1String(count.name));
        if (value.isNull() || value.isUndefined()) {
            test.*count.field = NoData;
        } else if (value.isDouble() && value.toInt(-2) >= 0) {
            test.*count.field = value.toInt();
        } else {
            return fail(reason, QStringLiteral("неверное значение поля %1").arg(QLatin1String(count.name)));
        }
    }
    // An unknown method name is ignored, and the field keeps its TTestData default.
    for (const MethodField& method : MethodFields) {
        const QString value = object.value(QLatin1String(method.name)).toString();
        if (std::any_of(std::begin(method.values), std::end(method.values),
                        [&](const QString* known) { return known && value == *known; }))
            test.*method.field = value;
    }
    // A damaged record of the squares does not cost the test: it is kept without one, as a test
    // of an earlier version.
    const QJsonValue record = object.value(QStringLiteral("run_record"));
    if (record.isObject())
        if (const std::optional<RunRecord> parsed = RunRecord::fromJson(record.toObject()))
            test.RunRecordText = parsed->toText();
    entry.test = test;
    entry.testerName = object.value(QStringLiteral("tester")).toString();
    const QJsonValue databaseId = object.value(QStringLiteral("database_id"));
    // A missing or non-positive database_id becomes NoKey rather than a refusal.
    entry.databaseId = databaseId.isDouble() && databaseId.toInt(NoKey) > 0 ? databaseId.toInt() : NoKey;
    entry.databaseName = object.value(QStringLiteral("database")).toString();
    return true;
}

bool write(const QString& folder, const TTestData& test, const Owner& owner, QString* file, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = fileWriteFailureText(folder, QStringLiteral("не удалось создать папку"));
        return false;
    }
    // For example, user 17 gets "test_<yyyy-MM-dd_HHmmss>_17.json". A second test in the same
    // second gets "…_17_2.json", then "_3", and so on.
    const QString stem =
        QStringLiteral("test_%1_%2").arg(test.DateTest.toString(QStringLiteral("yyyy-MM-dd_HHmmss"))).arg(test.User_ID);
    QString path = QDir(folder).filePath(stem + Suffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral("_%1").arg(n) + Suffix);
    // writeFileChecked fills error itself on failure. In that case file is left untouched.
    if (!writeFileChecked(path, toBytes(test, owner), error))
        return false;
    if (file)
        *file = path;
    return true;
}

Folder read(const QString& folder)
{
    Folder result;
    const QDir dir(folder);
    // Everything named like a waiting test is looked at, so that a link, a device or a folder of
    // that name is named as refused rather than passed over.
    const QStringList names = dir.entryList({QStringLiteral("*") + Suffix},
                                            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // Reading is capped at MaxFileBytes and refuses links, and such a refusal goes into
        // unreadable with its reason.
        const SmallFileRead file = readSmallFile(path, MaxFileBytes, LinkRule::Refuse);
        if (!file.ok) {
            result.unreadable.append({path, QStringLiteral("не удалось прочитать: ") + file.reason});
            continue;
        }
        Entry entry;
        QString reason;
        if (!fromBytes(file.bytes, entry, &reason)) {
            result.unreadable.append({path, reason});
            continue;
        }
        entry.file = path;
        result.entries.append(entry);
    }
    // stable_sort keeps the name order of entryList for tests with equal dates.
    std::stable_sort(result.entries.begin(), result.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.test.DateTest < b.test.DateTest; });
    return result;
}

QString describe(const Entry& entry)
{
    // Falls back to the tester's code when the file has no tester name.
    const QString name = entry.testerName.isEmpty() ? QStringLiteral("тестируемый с кодом %1").arg(entry.test.User_ID)
                                                    : entry.testerName;
    return name + QStringLiteral(" — ") + entry.test.DateTest.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace PendingTests
