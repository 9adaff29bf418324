/*
 * Sets up the one application object from the program file path: the program's folder, the data
 * folder, the settings holder and the password holder. The data folder is the program folder when
 * a file named PortableMarkerName sits there, and the all-users data folder otherwise. GetSettings
 * must be called after construction; it reads the options before the password from the database.
 */
#include "program/SevrinApplication.h"

#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString withTrailingSeparator(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

} // namespace

TSevrinApplication::TSevrinApplication(const QString& programFilePath)
    : m_programFilePath(programFilePath.isEmpty() ? QCoreApplication::applicationFilePath() : programFilePath)
{
    const QFileInfo program(m_programFilePath);
    FFolders.AppFolder = withTrailingSeparator(program.absolutePath());
    // This must come after AppFolder is set, because IsPortable looks for the marker in
    // FFolders.AppFolder.
    FFolders.AppDataFolder = GetAppDataFolder();
    Options = std::make_unique<TApplicationOptions>(program.completeBaseName());
    AdminsPassword = std::make_unique<TAdminsSecurity>();
    TypeAuthentication = {0, QString()};
}

TSevrinApplication::~TSevrinApplication()
{
    AdminsPassword.reset();
    Options.reset();
}

void TSevrinApplication::GetSettings()
{
    Options->Read();
    AdminsPassword->GetFromDB();
}

bool TSevrinApplication::IsPortable() const
{
    // Only a file counts; a folder of that name does not switch the mode.
    const QFileInfo marker(FFolders.AppFolder + PortableMarkerName);
    return marker.exists() && !marker.isDir();
}

QString TSevrinApplication::GetAppDataFolder() const
{
    if (IsPortable())
        return FFolders.AppFolder;
    return SpecialFolders::allUsersDataFolder();
}

QString TSevrinApplication::IniFileName() const
{
    static const QString IniName = QStringLiteral("telva2.ini");
    if (IsPortable())
        return FFolders.AppFolder + IniName;
    // Outside portable mode the file lives in the user config folder under Sevrin/Telva, and
    // mkpath recreates any missing folder on every call.
    const QString sevrin = withTrailingSeparator(SpecialFolders::userConfigFolder()) + QStringLiteral("Sevrin");
    QDir().mkpath(sevrin);
    const QString telva = withTrailingSeparator(sevrin) + QStringLiteral("Telva");
    QDir().mkpath(telva);
    return withTrailingSeparator(telva) + IniName;
}
