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

Outcome store(TMain_DataModule& dataModule, const TTestData& test, const QString& testerName,
              const QString& pendingFolder, int retryDelayMs)
{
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
    if (PendingTests::write(pendingFolder, test, testerName, &outcome.file, &fileError)) {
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

// A kept test whose tester is gone cannot be stored: offered to be set aside into "discarded"
// beside the waiting files, never deleted; what could not be moved is named.
void offerToSetAside(const QList<PendingTests::Entry>& orphans, const QString& pendingFolder)
{
    if (orphans.isEmpty())
        return;
    const QString discarded = QDir(pendingFolder).filePath(QStringLiteral("discarded"));
    QStringList lines;
    for (const PendingTests::Entry& entry : orphans)
        lines.append(QStringLiteral("%1 (код тестируемого %2)")
                         .arg(entry.test.DateTest.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                         .arg(entry.test.User_ID));
    if (messageReporter().askYesNo(
            QStringLiteral("Эти результаты тестирования сохранить нельзя: их тестируемого больше нет в базе данных "
                           "(он удалён):\n\n%1\nОтложить их файлы в папку %2? Файлы не удаляются; если их не "
                           "отложить, программа напомнит о них при следующем запуске.")
                .arg(bulletList(lines), QDir::toNativeSeparators(discarded)),
            PendingCaption, MessageIcon::Question)
        != MessageAnswer::Yes)
        return;
    QStringList failures;
    if (!QDir().mkpath(discarded)) {
        failures.append(QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(discarded)));
    } else {
        for (const PendingTests::Entry& entry : orphans) {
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
    QList<PendingTests::Entry> orphans;
    for (const PendingTests::Entry& entry : waiting.entries) {
        try {
            if (const auto place = dataModule.FindTesterDatabase(entry.test.User_ID))
                storable.append({entry, privateDescription(entry, *place)});
            else
                orphans.append(entry);
        } catch (const std::exception& error) {
            // The database cannot be asked now: everything waits for the next start.
            messageReporter().showMessage(
                QStringLiteral("Несохранённые результаты тестирования сейчас не удалось проверить: %1\n\n"
                               "Они остались в своих файлах; программа предложит их при следующем запуске.")
                    .arg(QString::fromUtf8(error.what())),
                PendingCaption, MessageIcon::Warning);
            return 0;
        }
    }
    offerToSetAside(orphans, pendingFolder);
    if (storable.isEmpty())
        return 0;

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
        return 0;

    int stored = 0;
    QStringList failures;
    for (const Waiting& item : storable) {
        const PendingTests::Entry& entry = item.entry;
        try {
            // Stored before, and the file not removed afterwards (the program ended between the
            // two): not stored a second time.
            if (dataModule.FindStoredTest(entry.test) == NoKey)
                dataModule.StoreNewTest(entry.test);
        } catch (const std::exception& error) {
            failures.append(item.description + QStringLiteral(": ") + QString::fromUtf8(error.what()));
            continue;
        }
        ++stored;
        if (!QFile::remove(entry.file) && QFileInfo::exists(entry.file)) {
            failures.append(item.description
                            + QStringLiteral(": сохранён, но файл %1 не удалось удалить (%2); повторно он "
                                             "сохранён не будет")
                                  .arg(QDir::toNativeSeparators(entry.file), systemErrorText(errno)));
        }
    }
    if (failures.isEmpty()) {
        messageReporter().showMessage(QStringLiteral("Сохранено результатов тестирования: %1.").arg(stored),
                                      PendingCaption, MessageIcon::Information);
    } else {
        messageReporter().showMessage(
            QStringLiteral("Сохранено результатов тестирования: %1 из %2.\n\nНе удалось:\n%3\n"
                           "Несохранённые остались в своих файлах; программа предложит их при следующем запуске.")
                .arg(stored)
                .arg(storable.size())
                .arg(bulletList(failures)),
            PendingCaption, MessageIcon::Warning);
    }
    return stored;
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
