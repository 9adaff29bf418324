#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The program's help in a window of its own, so it works without a browser or a network: the
// shipped HTML help in a text browser (its links followed inside; addresses on the Internet go
// to the system's browser) beside a table of contents made from the help's headings.
class THelp_Form final : public QDialog {
    Q_OBJECT

public:
    explicit THelp_Form(QWidget* parent = nullptr);

    // Loads the help file; false when it cannot be read.
    bool openFile(const QString& fileName);

    QTextBrowser* browser() const { return Help_Browser; }
    QTreeWidget* contents() const { return Contents_Tree; }

private:
    void FillContents();
    void Contents_TreeClick(QTreeWidgetItem* item);

    QTreeWidget* Contents_Tree = nullptr;
    QTextBrowser* Help_Browser = nullptr;
};

// Opens the program's help over owner: the window it already has there, or a new one. Over a
// modal dialog the help is a window of that dialog, so it can be read while the dialog is open.
// A message says so when the help file cannot be found or read.
void showHelp(QWidget* owner, const QString& appFolder);

// F1 opens the help in every window of the program that has no F1 of its own (the main window
// has its action); the object returned keeps it so while it lives.
std::unique_ptr<QObject> installHelpKey(std::function<QString()> appFolder);
