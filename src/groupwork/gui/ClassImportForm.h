#pragma once

#include "data/Records.h"

#include <QString>
#include <QVector>

class QWidget;
class TSevrinApplication;

// "Импорт списка тестируемых": a class list pasted from a spreadsheet or opened from a CSV or
// XLSX file, shown row by row with what each column holds (chosen by the user where the list
// has no header), the rows that cannot be added and the names already in the logical database
// marked; the list is stored in one transaction, all or nothing, with the new groups it names.
// Rows without a group get shownGroup (the group the main window shows), when given.
// Returns the keys of the testers added; empty when nothing was added.
QVector<int> ShowClassImport(TSevrinApplication* App, const TDatabase& Database, const QString& shownGroup,
                             QWidget* parent = nullptr);
