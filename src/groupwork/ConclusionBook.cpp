/*
 * Paints many conclusions into one PDF through a single writer and painter: the painter begins at
 * the first add, each conclusion is paginated on its own and painted page by page, and finish ends
 * the painter and checks the file; any failure sets m_failed, after which add and finish both
 * refuse.
 */
#include "groupwork/ConclusionBook.h"

#include "results/DocumentExport.h"

#include <QTextDocument>

TConclusionBook::TConclusionBook(const QString& path, const QString& title)
    : m_path(path)
    , m_writer(path)
{
    m_writer.setPageLayout(conclusionPageLayout());
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("Telva"));
}

TConclusionBook::~TConclusionBook()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool TConclusionBook::add(const QTextDocument& conclusion, const TPageOptions& pages)
{
    if (m_failed)
        return false;
    if (!m_painter.isActive() && !m_painter.begin(&m_writer)) {
        m_failed = true;
        return false;
    }
    const TPagedDocument paged(conclusion, m_writer.pageLayout(), pages);
    for (int page = 0; page < paged.pageCount(); ++page) {
        // A new page is asked for only between pages, since the writer already holds the first
        // one.
        if (m_pages > 0 && !m_writer.newPage()) {
            m_failed = true;
            return false;
        }
        paged.paintPage(m_painter, page);
        ++m_pages;
    }
    return true;
}

QString TConclusionBook::finish()
{
    if (m_failed || m_pages == 0 || !m_painter.end())
        return QStringLiteral("документ PDF не удалось сформировать");
    return checkPdfComplete(m_path);
}
