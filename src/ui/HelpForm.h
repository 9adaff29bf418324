#pragma once

#include <QDialog>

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
