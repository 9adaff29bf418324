#pragma once

#include <QTemporaryDir>

// Points the per-user settings of this process at a fresh temporary folder for the lifetime
// of the object, so tests never touch the real user's settings.
class SettingsSandbox {
public:
    SettingsSandbox();
    ~SettingsSandbox();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
