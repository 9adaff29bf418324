#pragma once

#include <QHeaderView>

class TDBGrid;

// The grid's header: it reports clicks with the mouse button that made them and leaves the sort
// decision to VTHeaderClick (Qt would otherwise flip the indicator by itself).
class TDBGridHeader final : public QHeaderView {
    Q_OBJECT

public:
    explicit TDBGridHeader(TDBGrid* grid);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Captions wider than their column end in "..." instead of being cut at both sides.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TDBGrid* m_grid;
    int m_clicked = -1;
};
