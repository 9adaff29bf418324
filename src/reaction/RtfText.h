#pragma once

#include <QByteArray>
#include <QString>

// The readable text of an RTF document: paragraphs, tabs and characters (8-bit characters in
// the document's code page, Windows-1251 unless it names another; \uN characters), without
// font tables, style sheets, pictures and other hidden groups. Formatting is dropped.
namespace RtfText {

bool isRtf(const QByteArray& data);
QString toPlainText(const QByteArray& rtf);

} // namespace RtfText
