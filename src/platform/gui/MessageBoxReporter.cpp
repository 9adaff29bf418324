#include "platform/gui/MessageBoxReporter.h"

#include "platform/gui/DialogFront.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

namespace {

QMessageBox::Icon toBoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Message boxes name testers, and the standard error stream ends up in the desktop session's
// journal: they are written there (one line "caption: text") only when TELVA_LOG_MESSAGE_BOXES=1 is
// set, for a test that drives the program from outside and reads what it said. Technical failures
// are logged where they are found (platform/TechnicalLog.h).
void logShown(const QString& caption, const QString& text)
{
    static const bool wanted = qEnvironmentVariable("TELVA_LOG_MESSAGE_BOXES") == QLatin1String("1");
    if (!wanted)
        return;
    QString line = caption + QStringLiteral(": ") + text;
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void MessageBoxReporter::showMessage(const QString& text, const QString& caption, MessageIcon icon)
{
    logShown(caption, text);
    QMessageBox box(toBoxIcon(icon), caption, text, QMessageBox::Ok, dialogOwner());
    comeToFront(&box);
    box.exec();
}

MessageAnswer MessageBoxReporter::askYesNo(const QString& text, const QString& caption, MessageIcon icon)
{
    logShown(caption, text);
    QMessageBox box(toBoxIcon(icon), caption, text, QMessageBox::NoButton, dialogOwner());
    comeToFront(&box);
    QPushButton* yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void MessageBoxReporter::showSavedFile(const QString& text, const QString& caption, const QString& filePath)
{
    logShown(caption, text);
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, dialogOwner());
    comeToFront(&box);
    QPushButton* openFolder = box.addButton(QStringLiteral("&Открыть папку"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() != openFolder)
        return;
    const QString folder = QFileInfo(filePath).absolutePath();
    // Without a file manager (or a desktop that names one) the request fails quietly: say so,
    // and where the file is, rather than let the button seem to do nothing.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        showMessage(QStringLiteral("Не удалось открыть папку: в системе не найдена программа для просмотра папок.\n\n"
                                   "Папка: %1")
                        .arg(QDir::toNativeSeparators(folder)),
                    caption, MessageIcon::Warning);
}

void installMessageBoxReporter()
{
    setMessageReporter(std::make_shared<MessageBoxReporter>());
}
