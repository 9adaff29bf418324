#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads an RTF file back the way a word processor would see its content: the text (paragraphs
// joined by "\n"), the text of every table cell, the number of table rows and the embedded
// pictures. Header tables (fonts, colours, styles) and ignorable destinations are skipped.
struct RtfContent {
    bool wellFormed = false; // starts with {\rtf and every group is closed
    QString text;
    QStringList cells;
    int rows = 0;
    QVector<QImage> pictures;
};

RtfContent readRtf(const QByteArray& rtf);
