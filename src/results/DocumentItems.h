#pragma once

#include <QTextBlock>
#include <QVector>

class QTextDocument;
class QTextFrame;
class QTextTable;

// The items of a document's root frame (paragraphs and tables, in order) and which of them
// belong on one page with what follows: the rules every paged format shares (print and PDF
// pages, RTF for word processors).
struct TDocumentItem {
    QTextBlock Block;            // a paragraph, or
    QTextFrame* Frame = nullptr; // a table or other frame

    QTextTable* table() const;
    bool isEmpty() const;   // a paragraph with neither text nor picture
    bool isPicture() const; // a paragraph with pictures and no text
    bool isHeading() const;
};

QVector<TDocumentItem> documentItems(const QTextDocument& document);

// The first item after i that is not empty (items.size() when there is none).
int nextVisibleItem(const QVector<TDocumentItem>& items, int i);

// True when item i stays on the page of the next visible item: a heading, or a paragraph
// directly followed by a table or a picture (its caption).
bool keepsWithNext(const QVector<TDocumentItem>& items, int i);
