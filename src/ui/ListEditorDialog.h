#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QLayout;
class QTableWidget;
class QTableWidgetItem;
class TDataset;

// A dialog over one list of stored records (the logical databases, the groups): a framed tool
// bar with create, edit and delete, a single-selection table whose pop-up menu offers the same
// three, and the dialog's buttons below. Each row's record key sits in Qt::UserRole of its items.
// After each of the three the keyboard is back in the list.
class TListEditorDialog : public QDialog {
public:
    // The object names, captions and hints of the three list actions.
    struct ActionTexts {
        QString name, caption, hint;
    };
    struct ListSetup {
        QString boxTitle;
        QString tableName;
        QStringList headers;
        ActionTexts create, edit, remove;
        bool editIsMenuDefault = false;
        std::function<void()> onCreate, onEdit, onRemove, onDoubleClick;
    };

    // The record key of the highlighted row, or NoKey when no row is highlighted.
    int selectedKey() const;

protected:
    TListEditorDialog(const QString& objectName, const QString& caption, const ListSetup& setup);

    // Places the framed list above the dialog's buttons and fixes the dialog's size.
    void finishLayout(QLayout* buttons, int width, int height);

    // A note under the list, shown while the list is empty (what to do first).
    void setEmptyListHint(const QString& objectName, const QString& text);

    // Called whenever a row becomes highlighted or none is: whether one is.
    std::function<void(bool)> onSelectionChanged;

    // One table row per record of rows, built by makeRow; the row whose key is activeKey (or
    // else the first) becomes current at focusColumn. Edit and delete are enabled when there
    // are rows. Returns whether there are.
    bool fillList(TDataset& rows, const QString& keyField, int activeKey, int focusColumn,
                  const std::function<QList<QTableWidgetItem*>(TDataset&)>& makeRow);

    QAction* CreateAction;
    QAction* EditAction;
    QAction* RemoveAction;
    QTableWidget* Table;

private:
    QAction* makeAction(const ActionTexts& texts, const QKeySequence& key, int icon,
                        const std::function<void()>& handler);

    // Edit and delete act on the highlighted row: enabled only while there is one.
    void updateSelectionActions();

    QWidget* ListBox;
    QLabel* EmptyHint = nullptr;
};
