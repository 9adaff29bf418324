/*
 * Finds the picture behind a document image name. documentImage tries the document's resources
 * first, accepting an image, a pixmap or encoded bytes. Failing that, it loads the name as a file,
 * with a file URL turned into a local path.
 */
#include "results/DocumentImages.h"

#include <QPixmap>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <cmath>

QImage documentImage(const QTextDocument& document, const QString& name)
{
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    switch (resource.typeId()) {
    case QMetaType::QImage: return resource.value<QImage>();
    case QMetaType::QPixmap: return resource.value<QPixmap>().toImage();
    case QMetaType::QByteArray: return QImage::fromData(resource.toByteArray());
    default: break;
    }
    const QUrl url(name);
    // Any other name is used as a path as it stands; a failed load gives a null image.
    return QImage(url.isLocalFile() ? url.toLocalFile() : name);
}

QSize documentImageSize(const QTextImageFormat& format, const QImage& image)
{
    const QSize own = image.size();
    const double width = format.width();
    const double height = format.height();
    if (width > 0 && height > 0)
        return QSize(qRound(width), qRound(height));
    // With only the width given, the height keeps the picture's proportions: width 300 for a
    // 600×400 picture gives 300×200.
    if (width > 0 && own.width() > 0)
        return QSize(qRound(width), qRound(width * own.height() / own.width()));
    if (height > 0 && own.height() > 0)
        return QSize(qRound(height * own.width() / own.height()), qRound(height));
    return own;
}
