#pragma once

#include "results/PagedDocument.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>

class QTextDocument;

// Many conclusions in one PDF file, painted as they come so that only one of them is held at a
// time. Each is laid out on its own exactly as its single PDF export and its printout are
// (conclusionPageLayout(), the same footer with its own page numbers), starting on a new page.
class TConclusionBook {
public:
    TConclusionBook(const QString& path, const QString& title);
    ~TConclusionBook();

    TConclusionBook(const TConclusionBook&) = delete;
    TConclusionBook& operator=(const TConclusionBook&) = delete;

    // Paints the conclusion's pages after those already in the book; false when the file cannot
    // be painted on.
    bool add(const QTextDocument& conclusion, const TPageOptions& pages);
    // Ends the file and checks it is whole; empty text on success, else the Russian reason.
    QString finish();

    // The pages painted so far.
    int pageCount() const { return m_pages; }

private:
    QString m_path;
    QPdfWriter m_writer;
    QPainter m_painter;
    int m_pages = 0;
    bool m_failed = false;
};
