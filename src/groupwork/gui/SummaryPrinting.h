#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

// Printing a table document (the group summary) through the conclusion's print path: a print
// preview with printing and page set-up, in landscape when the table is wider than a portrait
// page.
bool needsLandscape(const QTextDocument& document, const QPrinter& printer);
void printPreview(const QTextDocument& document, QWidget* parent, const QString& objectName);
