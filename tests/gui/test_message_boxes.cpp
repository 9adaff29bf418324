// The program's message boxes: "Открыть папку" on a machine without a program for folders says
// so, with the folder, instead of doing nothing.
#include "platform/gui/MessageBoxReporter.h"
#include "support/gui/DialogDriver.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class MessageBoxesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QCOMPARE(DialogDriver::takeMissed(), QStringList()); }

    void openFolderWithoutAFileManagerSaysSo()
    {
        // No program on the path can open a folder (xdg-open included).
        QTemporaryDir emptyPath;
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("заключение.pdf"));
        QString second;
        DialogDriver::onModal<QMessageBox>([&second](QMessageBox* box) {
            // The box that follows is answered once this one is gone.
            DialogDriver::onModal<QMessageBox>([&second](QMessageBox* next) {
                second = next->text();
                next->accept();
            });
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("&Открыть папку"))
                    button->click();
        });
        MessageBoxReporter().showSavedFile(QStringLiteral("Заключение сохранено"), QStringLiteral("Сохранение"), file);
        QCOMPARE(second,
                 QStringLiteral("Не удалось открыть папку: в системе не найдена программа для просмотра "
                                "папок.\n\nПапка: %1")
                     .arg(QDir::toNativeSeparators(folder.path())));
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "test_message_boxes.moc"
