#pragma once

#include "groupwork/ClassGlance.h"

#include <QWidget>

class QTextBrowser;

// The "Итоги" tab of the group summary: the class at a glance over the summary's rows, its
// tables and its two charts, as they are printed.
class TClassGlanceView final : public QWidget {
    Q_OBJECT

public:
    explicit TClassGlanceView(QWidget* parent = nullptr);

    void setRows(const QVector<TSummaryRow>& rows);
    const TClassGlance& glance() const { return m_glance; }
    QTextBrowser* browser() const { return Glance_Browser; }

private:
    TClassGlance m_glance;
    QTextBrowser* Glance_Browser = nullptr;
};
