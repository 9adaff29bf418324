#pragma once

#include <QStyledItemDelegate>

class TDBGrid;

// Paints the cells of the indicator column 0.
class TIndicatorDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TIndicatorDelegate(TDBGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TDBGrid* m_grid;
};
