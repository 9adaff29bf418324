#pragma once

#include <QHeaderView>

class TDBGrid;

// The grid's header: it reports clicks with the mouse button that made them and leaves the sort
// decision to VTHeaderClick (Qt would otherwise flip the indicator by itself). It is two lines
// high: a caption of several words that is wider than its column is set on two lines
// ("Количество / тестирований"), so that narrow columns still show their whole caption.
class TDBGridHeader final : public QHeaderView {
    Q_OBJECT

public:
    explicit TDBGridHeader(TDBGrid* grid);

    // The caption as it is drawn in a column of the given width: one line, or two lines broken
    // at a blank; a line that still does not fit ends in "...".
    QString fittedCaption(int logicalIndex, int width) const;
    // Whether the caption shows whole at the column's present width.
    bool captionFits(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Captions wider than their column end in "..." instead of being cut at both sides.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

    // The narrowest the column can be with its caption on two lines (a double click on the divider).
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    int textRoom(int width, int logicalIndex) const;

    TDBGrid* m_grid;
    int m_clicked = -1;
};
