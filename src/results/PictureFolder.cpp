#include "results/PictureFolder.h"

#include <QDir>

TPictureFolder::TPictureFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/telva-results-XXXXXX"))
{
    // QTemporaryDir makes the folder with mkdtemp: a fresh random name, owner-only access.
    m_dir.setAutoRemove(true);
}

TPictureFolder::~TPictureFolder() = default;

QString TPictureFolder::path() const
{
    if (!m_dir.isValid())
        return {};
    return QDir::toNativeSeparators(m_dir.path() + QLatin1Char('/'));
}
