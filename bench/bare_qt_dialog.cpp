// The floor for bench_start_open_exit: a bare Qt program that walks the same three windows as
// the program does, with nothing behind them. A list dialog titled like the database chooser,
// a password dialog, then a main window with an empty table; closing the main window ends it.
// Linked with Qt Widgets only.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

bool runDialog(const QString& title, QWidget* content)
{
    QDialog dialog;
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(content);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    content->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    auto* list = new QListWidget;
    list->addItem(QStringLiteral("Кабинет"));
    list->setCurrentRow(0);
    if (!runDialog(QStringLiteral("Выбор базы данных"), list))
        return 0;
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    if (!runDialog(QStringLiteral("Ввод пароля"), password))
        return 0;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Методика Тельва - Кабинет"));
    window.setCentralWidget(new QTableWidget(20, 6));
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}
