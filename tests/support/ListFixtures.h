#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// Files a class list import meets beside good lists: ZIP packages that no spreadsheet program
// writes (a sheet naming column ZZZZZ or row 1,048,576, a part that unpacks a thousandfold, a
// DOCX or an ODS under an .xlsx name), written part by part.
namespace ListFixtures {

// A ZIP package of the parts (name, content), each deflated. False when it cannot be written.
bool writeZip(const QString& path, const QVector<QPair<QString, QByteArray>>& parts);

// The parts of a workbook whose first sheet has sheetData as its <sheetData> element's content,
// without shared strings; extra parts are added.
QVector<QPair<QString, QByteArray>> workbookParts(const QByteArray& sheetData,
                                                  const QVector<QPair<QString, QByteArray>>& extra = {});

// A row of inline-string cells for workbookParts: <row r="row"><c r="A1" t="inlineStr">...
QByteArray inlineRow(int row, const QVector<QPair<QByteArray, QString>>& cells);

} // namespace ListFixtures
