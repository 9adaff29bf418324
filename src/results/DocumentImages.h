#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QTextImageFormat>

class QTextDocument;

// The picture a document's image refers to: from the document's resources, else from the file
// the name points at. A null image when neither holds one.
QImage documentImage(const QTextDocument& document, const QString& name);

// The size the picture takes in the document, in pixels: the format's width and height where
// given (one of them scales the other), else the picture's own size.
QSize documentImageSize(const QTextImageFormat& format, const QImage& image);
