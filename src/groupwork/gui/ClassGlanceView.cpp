/*
 * Shows the class-at-a-glance figures of summary rows in a read-only text browser that fills the
 * widget. setRows recomputes the figures, keeps them for glance() and rewrites the document.
 */
#include "groupwork/gui/ClassGlanceView.h"

#include "groupwork/ClassGlanceDocument.h"

#include <QTextBrowser>
#include <QVBoxLayout>

TClassGlanceView::TClassGlanceView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ClassGlance_View"));
    Glance_Browser = new QTextBrowser(this);
    Glance_Browser->setObjectName(QStringLiteral("Glance_Browser"));
    // Links are not followed, so clicking one does not replace the shown figures.
    Glance_Browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Glance_Browser);
}

void TClassGlanceView::setRows(const QVector<TSummaryRow>& rows)
{
    m_glance = computeClassGlance(rows);
    setClassGlanceDocument(*Glance_Browser->document(), m_glance);
    Glance_Browser->moveCursor(QTextCursor::Start); // the new figures from their top
}
