/*
 * Points user-scope QSettings, native and INI format, at a temporary folder that QTemporaryDir
 * deletes on destruction.
 */
#include "support/SettingsSandbox.h"

#include <QSettings>

SettingsSandbox::SettingsSandbox()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

SettingsSandbox::~SettingsSandbox() = default;
