#pragma once

#include <QTextFrame>
#include <QTextTable>

// Visits the parts of a frame or table cell in document order: tables, other frames and text
// blocks. The writers of the exported formats walk the document through this.
template <class OnTable, class OnFrame, class OnBlock>
void visitParts(QTextFrame::iterator it, OnTable onTable, OnFrame onFrame, OnBlock onBlock)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                onTable(table);
            else
                onFrame(child);
        } else {
            onBlock(it.currentBlock());
        }
    }
}
