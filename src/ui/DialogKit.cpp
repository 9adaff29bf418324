#include "ui/DialogKit.h"

#include "platform/MessageReporter.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QToolTip>

namespace DialogKit {

void setupToolDialog(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setSizeGripEnabled(false);
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QString charactersOutsideWin1251(const QString& text)
{
    QString result;
    QSet<char32_t> seen;
    for (char32_t ch : text.toUcs4()) {
        if (seen.contains(ch))
            continue;
        const QString one = QString::fromUcs4(&ch, 1);
        // A character survives when it comes back unchanged from the database's character set.
        QStringEncoder encoder("windows-1251");
        QStringDecoder decoder("windows-1251");
        const QByteArray bytes = encoder.encode(one);
        const QString back = decoder.decode(bytes);
        if (encoder.hasError() || back != one) {
            seen.insert(ch);
            result += one;
        }
    }
    return result;
}

bool checkStorableText(const QString& text, const QString& fieldName)
{
    const QString bad = charactersOutsideWin1251(text);
    if (bad.isEmpty())
        return true;
    messageReporter().showMessage(
        QStringLiteral("Поле \"%1\" содержит символы, которые нельзя сохранить в базе данных: %2. "
                       "Повторите ввод.")
            .arg(fieldName, bad),
        InputErrorCaption, MessageIcon::Information);
    return false;
}

void limitLength(QLineEdit* edit, int maxLength, const QString& limitMessage)
{
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, limitMessage] {
        if (edit->text().size() >= edit->maxLength())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), limitMessage, edit);
    });
}

} // namespace DialogKit
