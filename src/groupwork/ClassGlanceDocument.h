#pragma once

#include "groupwork/ClassGlance.h"
#include "results/ConclusionHead.h"

#include <QString>
#include <QVector>

class QTextDocument;

// The class at a glance as rich text: its tables and its two charts.

// The heading "Итоги", the tables and the two charts, as an HTML fragment (no <html> or <body>).
// The charts are image resources of the document (addClassGlanceCharts). With newPage the
// heading starts a page.
QString classGlanceHtml(const TClassGlance& glance, bool newPage);

// Draws the two charts into the document's resources under the names classGlanceHtml uses.
void addClassGlanceCharts(QTextDocument& document, const TClassGlance& glance);

// The whole glance as its own document (the "Итоги" tab).
void setClassGlanceDocument(QTextDocument& document, const TClassGlance& glance);

// The printed summary (summaryDocumentHtml) followed by the glance of the same rows on a page
// of its own.
void setSummaryDocument(QTextDocument& document, const QVector<TSummaryRow>& rows, const QString& heading,
                        const QString& subheading, const TConclusionHead& head = {});
