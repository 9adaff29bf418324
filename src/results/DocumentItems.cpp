/*
 * Splits a QTextDocument's top level into items, each either a frame such as a table or a block,
 * and classifies them for page layout. keepsWithNext uses nextVisibleItem to skip empty blocks and
 * decides whether an item must stay on the page of what follows it.
 */
#include "results/DocumentItems.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Qt puts U+FFFC into a block's text for each inline object, so it has to be removed before
// looking for visible words.
constexpr QChar ObjectMark(0xFFFC); // stands for a picture in a block's text

bool hasImage(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

// The block's text without pictures and white space.
QString visibleText(const QTextBlock& block)
{
    QString text = block.text();
    text.remove(ObjectMark);
    return text.trimmed();
}

} // namespace

QTextTable* TDocumentItem::table() const
{
    return qobject_cast<QTextTable*>(Frame);
}

bool TDocumentItem::isEmpty() const
{
    // A block of only blanks counts as empty, but a frame never does.
    return !Frame && visibleText(Block).isEmpty() && !hasImage(Block);
}

bool TDocumentItem::isPicture() const
{
    // A block where a picture shares the line with text is not a picture item.
    return !Frame && hasImage(Block) && visibleText(Block).isEmpty();
}

bool TDocumentItem::isHeading() const
{
    return !Frame && Block.blockFormat().headingLevel() > 0;
}

QVector<TDocumentItem> documentItems(const QTextDocument& document)
{
    QVector<TDocumentItem> items;
    QTextFrame* root = document.rootFrame();
    // Only the root frame's direct children are visited, so a whole table is one item and its
    // cells are not visited.
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        TDocumentItem item;
        if (QTextFrame* frame = it.currentFrame())
            item.Frame = frame;
        else
            item.Block = it.currentBlock();
        items.append(item);
    }
    return items;
}

int nextVisibleItem(const QVector<TDocumentItem>& items, int i)
{
    int next = i + 1;
    while (next < items.size() && items[next].isEmpty())
        ++next;
    return next;
}

bool keepsWithNext(const QVector<TDocumentItem>& items, int i)
{
    const TDocumentItem& item = items[i];
    // A heading keeps with any visible item that follows it, while another text block keeps only
    // with a following table or picture. Frames, pictures, empty blocks and the last visible item
    // never keep.
    if (item.Frame || item.isPicture() || item.isEmpty())
        return false;
    const int next = nextVisibleItem(items, i);
    if (next >= items.size())
        return false;
    return item.isHeading() || items[next].Frame || items[next].isPicture();
}
