#pragma once

#include <QTableView>

// A table whose first column (the names) stays in view while the table scrolls sideways: a
// second view over the same model and selection shows only that column above the left edge.
// Clicks on its header sort the table like clicks on the table's own first header section.
class TFrozenNameTable final : public QTableView {
    Q_OBJECT

public:
    explicit TFrozenNameTable(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The view that holds the frozen column ("<object name>_Names" once the name is set).
    QTableView* frozenView() const { return m_frozen; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool event(QEvent* event) override;

private:
    void showFirstColumnOnly();
    void updateFrozenGeometry();

    QTableView* m_frozen = nullptr;
};
