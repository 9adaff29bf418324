#pragma once

#include <QString>
#include <QTemporaryDir>

// The folder the results window writes its chart pictures into: a folder of its own under the
// system's temporary folder, readable only by the current user (mode 0700) and named at random,
// so that no other user can read the pictures or plant a link under a known name. It is made
// when the object is created and removed with everything in it when the object goes.
class TPictureFolder {
public:
    TPictureFolder();
    ~TPictureFolder();

    TPictureFolder(const TPictureFolder&) = delete;
    TPictureFolder& operator=(const TPictureFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString errorString() const { return m_dir.errorString(); }

    // The folder's path with a trailing separator (empty when it could not be made).
    QString path() const;

private:
    QTemporaryDir m_dir;
};
