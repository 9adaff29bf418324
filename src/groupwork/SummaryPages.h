#pragma once

#include "results/PagedDocument.h"

#include <QDate>
#include <QPageLayout>
#include <QString>

class QTextDocument;

// The printed group summary goes through the conclusion's page layout (TPagedDocument): the
// same page and margins, turned to landscape when its table is wider than a portrait page
// would hold at the table's own font size.
QPageLayout summaryPageLayout(const QTextDocument& document);

// From page 2 on the footer names the summary and the day it was printed, beside the page
// number.
TPageOptions summaryPageOptions(const QString& heading, const QDate& date);
