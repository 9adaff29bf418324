#include "data/FinishedTests.h"

#include "data/DataStartup.h"
#include "data/DatabaseError.h"
#include "data/MainDataModule.h"
#include "data/PendingTests.h"
#include "platform/FileWriting.h"
#include "platform/MessageReporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <optional>
#include <cerrno>

namespace FinishedTests {

namespace {

const QString ErrorCaption = QStringLiteral("Ошибка");
const QString InformationCaption = QStringLiteral("Информация");
const QString PendingCaption = QStringLiteral("Несохранённые результаты тестирования");

QString bulletList(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += QStringLiteral("• ") + line + QStringLiteral("\n");
    return text;
}

// What to write down when neither the database nor a file took the test.
QString valuesToWriteDown(const TTestData& test, const QString& testerName)
{
    return QStringLiteral("Тестируемый: %1 (код %2)\nДата: %3\nПравая рука: %4\nЛевая рука: %5")
        .arg(testerName)
        .arg(test.User_ID)
        .arg(test.DateTest.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), test.Result_RightHand,
             test.Result_LeftHand);
}

} // namespace

Outcome store(TMain_DataModule& dataModule, const TTestData& test, const PendingTests::Owner& owner,
              const QString& pendingFolder, int retryDelayMs)
{
    const QString& testerName = owner.testerName;
    const int reconnectsBefore = dataModule.ReconnectCount();
    QString reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            QThread::msleep(static_cast<unsigned long>(retryDelayMs));
        try {
            Outcome outcome;
            outcome.kind = Outcome::Kind::Stored;
            // The first try may have been committed before its connection went.
            if (attempt > 0)
                outcome.testId = dataModule.FindStoredTest(test);
            if (outcome.testId == NoKey)
                outcome.testId = dataModule.StoreNewTest(test);
            if (dataModule.ReconnectCount() != reconnectsBefore) {
                outcome.notice = {QStringLiteral("Соединение с базой данных прерывалось и было восстановлено. "
                                                 "Результат тестирования сохранён."),
                                  InformationCaption, MessageIcon::Information};
            }
            return outcome;
        } catch (const DatabaseError& error) {
            reason = error.text();
            // A refusal of the data itself does not change by trying again.
            if (!error.isConnectionLost())
                break;
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
            break;
        }
    }

    Outcome outcome;
    QString fileError;
    if (PendingTests::write(pendingFolder, test, owner, &outcome.file, &fileError)) {
        outcome.kind = Outcome::Kind::Kept;
        outcome.notice = {QStringLiteral("Результат тестирования не удалось сохранить в базе данных.\n\nПричина: %1\n\n"
                                         "Результат не потерян: он записан в файл\n%2\nПри следующем запуске программа "
                                         "предложит сохранить его в базе данных.")
                              .arg(reason, QDir::toNativeSeparators(outcome.file)),
                          ErrorCaption, MessageIcon::Warning};
        return outcome;
    }
    // The data folder cannot take it either (its disk is full, say): the user's own folder, which
    // the next start looks into as well.
    const QString ownFolder = userPendingFolder();
    QString ownError;
    if (!ownFolder.isEmpty() && QDir::cleanPath(ownFolder) != QDir::cleanPath(pendingFolder)) {
        if (PendingTests::write(ownFolder, test, testerName, &outcome.file, &ownError)) {
            outcome.kind = Outcome::Kind::Kept;
            outcome.notice = {
                QStringLiteral("Результат тестирования не удалось сохранить ни в базе данных, ни в папке данных "
                               "программы.\n\nБаза данных: %1\nПапка данных: %2\n\nРезультат не потерян: он записан "
                               "в вашу личную папку, в файл\n%3\nПри следующем запуске программа предложит сохранить "
                               "его в базе данных.")
                    .arg(reason, fileError, QDir::toNativeSeparators(outcome.file)),
                ErrorCaption, MessageIcon::Warning};
            return outcome;
        }
        fileError += QStringLiteral("; ") + ownError;
    }
    outcome.kind = Outcome::Kind::Lost;
    outcome.notice = {QStringLiteral("Результат тестирования не удалось сохранить ни в базе данных, ни в файле.\n\n"
                                     "База данных: %1\nФайл: %2\n\nПерепишите результат, чтобы он не пропал:\n%3")
                          .arg(reason, fileError, valuesToWriteDown(test, testerName)),
                      ErrorCaption, MessageIcon::Error};
    return outcome;
}

namespace {

// A waiting test as the start-up offer names it: the logical database and the date; the tester's
// name only for a database without a password (anyone who starts the program may read the offer).
QString privateDescription(const PendingTests::Entry& entry, const TMain_DataModule::TesterDatabase& place)
{
    const QString date = entry.test.DateTest.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (place.IsProtected)
        return QStringLiteral("база данных «%1» (защищена паролем) — %2").arg(place.DB_Name, date);
    return QStringLiteral("база данных «%1»: %2").arg(place.DB_Name, PendingTests::describe(entry));
}

// The test was taken from this tester: the same name, in the same logical database when the file
// says which (files of earlier versions do not).
bool belongsTo(const PendingTests::Entry& entry, const TMain_DataModule::TesterDatabase& place)
{
    return !entry.testerName.isEmpty() && place.Name == entry.testerName
        && (entry.databaseId == NoKey || entry.databaseId == place.DB_ID);
}

// A waiting test that cannot go to the tester key in its file.
struct Stray {
    PendingTests::Entry entry;
    QString line; // whose test it is, as the user may be told
};

// A kept test whose tester is gone (or whose key now belongs to someone else) cannot be stored:
// offered to be set aside into "discarded" beside the waiting files, never deleted; what could
// not be moved is named.
void offerToSetAside(const QList<Stray>& strays, const QString& pendingFolder)
{
    if (strays.isEmpty())
        return;
    const QString discarded = QDir(pendingFolder).filePath(QStringLiteral("discarded"));
    QStringList lines;
    for (const Stray& stray : strays)
        lines.append(stray.line);
    if (messageReporter().askYesNo(
            QStringLiteral("Эти результаты тестирования сохранить нельзя: тестируемого, у которого они получены, "
                           "в базе данных нет (он удалён, или его код теперь у другого человека):\n\n%1\n"
                           "Отложить их файлы в папку %2? Файлы не удаляются; если их не отложить, программа "
                           "напомнит о них при следующем запуске.")
                .arg(bulletList(lines), QDir::toNativeSeparators(discarded)),
            PendingCaption, MessageIcon::Question)
        != MessageAnswer::Yes)
        return;
    QStringList failures;
    if (!QDir().mkpath(discarded)) {
        failures.append(QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(discarded)));
    } else {
        for (const Stray& stray : strays) {
            const PendingTests::Entry& entry = stray.entry;
            const QString target = QDir(discarded).filePath(QFileInfo(entry.file).fileName());
            if (QFileInfo::exists(target) || !QFile::rename(entry.file, target))
                failures.append(QStringLiteral("%1: не удалось переместить (%2)")
                                    .arg(QDir::toNativeSeparators(entry.file),
                                         QFileInfo::exists(target) ? QStringLiteral("файл с таким именем уже есть")
                                                                   : systemErrorText(errno)));
        }
    }
    if (!failures.isEmpty())
        messageReporter().showMessage(QStringLiteral("Не все файлы удалось отложить; они остались на месте:\n\n")
                                          + bulletList(failures),
                                      PendingCaption, MessageIcon::Warning);
}

struct StoreOnce {
    bool stored = false;
    QString failure; // what went wrong, for the user; empty when nothing did
};

// Stores the test once (not again when it is stored already) and removes its file.
StoreOnce storeOnce(TMain_DataModule& dataModule, const PendingTests::Entry& entry, const TTestData& test,
                    const QString& description)
{
    try {
        // Stored before, and the file not removed afterwards (the program ended between the
        // two): not stored a second time.
        if (dataModule.FindStoredTest(test) == NoKey)
            dataModule.StoreNewTest(test);
    } catch (const std::exception& error) {
        return {false, description + QStringLiteral(": ") + QString::fromUtf8(error.what())};
    }
    if (!QFile::remove(entry.file) && QFileInfo::exists(entry.file))
        return {true,
                description
                    + QStringLiteral(": сохранён, но файл %1 не удалось удалить (%2); повторно он сохранён не будет")
                          .arg(QDir::toNativeSeparators(entry.file), systemErrorText(errno))};
    return {true, {}};
}

// A test whose key now names someone else or nobody: the user is told whose test it is and may
// store it to the one tester of that name (in its logical database when the file says which).
// Names are shown only for a logical database without a password. Returns whether it was stored;
// otherwise it joins strays.
bool offerStray(TMain_DataModule& dataModule, const PendingTests::Entry& entry,
                const std::optional<TMain_DataModule::TesterDatabase>& holder, QList<Stray>& strays,
                QStringList& failures)
{
    const QString date = entry.test.DateTest.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    std::optional<bool> fileDatabaseProtected;
    if (entry.databaseId != NoKey)
        fileDatabaseProtected = dataModule.IsDatabaseProtected(entry.databaseId);
    else if (holder)
        fileDatabaseProtected = holder->IsProtected;
    const bool namesShown = fileDatabaseProtected == false && !entry.testerName.isEmpty()
        && (!holder || !holder->IsProtected);
    QString line = QStringLiteral("%1 (код тестируемого %2)").arg(date).arg(entry.test.User_ID);
    if (namesShown)
        line += QStringLiteral(": записан для «%1»%2")
                    .arg(entry.testerName,
                         entry.databaseName.isEmpty() ? QString()
                                                      : QStringLiteral(", база данных «%1»").arg(entry.databaseName))
            + (holder ? QStringLiteral(", а код %1 сейчас у «%2»").arg(entry.test.User_ID).arg(holder->Name)
                      : QString());
    else if (fileDatabaseProtected == true)
        line += QStringLiteral(": база данных защищена паролем, имя не показывается");
    if (namesShown) {
        const QList<TMain_DataModule::TesterDatabase> named = dataModule.FindTestersNamed(entry.testerName,
                                                                                          entry.databaseId);
        if (named.size() == 1 && !named.first().IsProtected) {
            const TMain_DataModule::TesterDatabase& candidate = named.first();
            if (messageReporter().askYesNo(
                    QStringLiteral("Результат тестирования от %1 нельзя сохранить под кодом тестируемого из его "
                                   "файла:\n%2.\n\nВ базе данных «%3» есть тестируемый «%4» (код %5). "
                                   "Сохранить результат ему?\n\nЕсли нет, программа предложит отложить файл.")
                        .arg(date, line, candidate.DB_Name, candidate.Name)
                        .arg(candidate.User_ID),
                    PendingCaption, MessageIcon::Question)
                == MessageAnswer::Yes) {
                TTestData test = entry.test;
                test.User_ID = candidate.User_ID;
                const StoreOnce done = storeOnce(dataModule, entry, test, line);
                if (!done.failure.isEmpty())
                    failures.append(done.failure);
                return done.stored;
            }
        }
    }
    strays.append({entry, line});
    return false;
}

} // namespace

int offerPending(TMain_DataModule& dataModule, const QString& pendingFolder)
{
    const PendingTests::Folder waiting = PendingTests::read(pendingFolder);
    if (!waiting.unreadable.isEmpty()) {
        QStringList lines;
        for (const PendingTests::Unreadable& file : waiting.unreadable)
            lines.append(QDir::toNativeSeparators(file.file) + QStringLiteral(": ") + file.reason);
        messageReporter().showMessage(
            QStringLiteral("Эти файлы не удалось прочитать как несохранённые результаты тестирования; "
                           "они оставлены на месте:\n\n")
                + bulletList(lines),
            PendingCaption, MessageIcon::Warning);
    }

    struct Waiting {
        PendingTests::Entry entry;
        QString description;
    };
    QList<Waiting> storable;
    QList<Stray> strays;
    int stored = 0;
    QStringList strayFailures;
    try {
        for (const PendingTests::Entry& entry : waiting.entries) {
            const auto place = dataModule.FindTesterDatabase(entry.test.User_ID);
            if (place && belongsTo(entry, *place))
                storable.append({entry, privateDescription(entry, *place)});
            else if (offerStray(dataModule, entry, place, strays, strayFailures))
                ++stored;
        }
    } catch (const std::exception& error) {
        // The database cannot be asked now: everything waits for the next start.
        messageReporter().showMessage(
            QStringLiteral("Несохранённые результаты тестирования сейчас не удалось проверить: %1\n\n"
                           "Они остались в своих файлах; программа предложит их при следующем запуске.")
                .arg(QString::fromUtf8(error.what())),
            PendingCaption, MessageIcon::Warning);
        return stored;
    }
    if (!strayFailures.isEmpty())
        messageReporter().showMessage(QStringLiteral("Не удалось сохранить:\n%1\nРезультаты остались в своих "
                                                     "файлах; программа предложит их при следующем запуске.")
                                          .arg(bulletList(strayFailures)),
                                      PendingCaption, MessageIcon::Warning);
    offerToSetAside(strays, pendingFolder);
    if (storable.isEmpty())
        return stored;

    QStringList list;
    for (const Waiting& item : storable)
        list.append(item.description);
    if (messageReporter().askYesNo(
            QStringLiteral("Результаты тестирования, которые не удалось сохранить в базе данных (%1):\n\n%2\n"
                           "Сохранить их сейчас? Если нет, программа предложит это при следующем запуске.")
                .arg(storable.size())
                .arg(bulletList(list)),
            PendingCaption, MessageIcon::Question)
        != MessageAnswer::Yes)
        return stored;

    int storedNow = 0;
    QStringList failures;
    for (const Waiting& item : storable) {
        const StoreOnce done = storeOnce(dataModule, item.entry, item.entry.test, item.description);
        if (done.stored)
            ++storedNow;
        if (!done.failure.isEmpty())
            failures.append(done.failure);
    }
    if (failures.isEmpty()) {
        messageReporter().showMessage(QStringLiteral("Сохранено результатов тестирования: %1.").arg(storedNow),
                                      PendingCaption, MessageIcon::Information);
    } else {
        messageReporter().showMessage(
            QStringLiteral("Сохранено результатов тестирования: %1 из %2.\n\nНе удалось:\n%3\n"
                           "Несохранённые остались в своих файлах; программа предложит их при следующем запуске.")
                .arg(storedNow)
                .arg(storable.size())
                .arg(bulletList(failures)),
            PendingCaption, MessageIcon::Warning);
    }
    return stored + storedNow;
}

QString userPendingFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Sevrin/telva/PendingTests"));
}

QString openedPendingFolder()
{
    const QString dbFolder = openedDatabases().dbFolder;
    return dbFolder.isEmpty() ? QString() : PendingTests::folderFor(dbFolder);
}

} // namespace FinishedTests
