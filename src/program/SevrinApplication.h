#pragma once

#include "program/ApplicationOptions.h"
#include "data/AdminsSecurity.h"

#include <QString>
#include <cstdint>
#include <memory>

struct TFolders {
    QString AppFolder;
    QString AppDataFolder;
};

struct TTypeAuthentication {
    int32_t Category = 0;
    QString Password;
};

// The one application object: the program's folders, the settings and the psychologist
// password holder. Lives for the whole run; windows receive a non-owning pointer.
class TSevrinApplication {
public:
    // programFilePath: the program file (the running executable when empty); its folder is
    // AppFolder and its base name selects the settings key.
    // Throws std::runtime_error("Could not find special folder location.") when a special
    // folder cannot be found.
    explicit TSevrinApplication(const QString& programFilePath = QString());
    virtual ~TSevrinApplication();

    TSevrinApplication(const TSevrinApplication&) = delete;
    TSevrinApplication& operator=(const TSevrinApplication&) = delete;

    // Settings from the settings store, then the psychologist password from the database.
    void GetSettings();

    // The program file's folder with a trailing separator.
    const QString& AppFolder() const { return FFolders.AppFolder; }
    // The folder that holds the "DB" folder with both database files.
    const QString& AppDataFolder() const { return FFolders.AppDataFolder; }
    // Per-user settings file path, worked out anew on every call (creates its folders).
    QString IniFileName() const;

    bool IsPortable() const;

    std::unique_ptr<TApplicationOptions> Options;
    TTypeAuthentication TypeAuthentication;
    std::unique_ptr<TAdminsSecurity> AdminsPassword;

private:
    QString GetAppDataFolder() const;

    QString m_programFilePath;
    TFolders FFolders;
};

// The marker file that switches the program to the portable data folder.
inline const QString PortableMarkerName = QStringLiteral("portable");

// The fewest answered pairs a conclusion is drawn from, as set in the options; the default
// without an application object.
inline int conclusionMinPairs(const TSevrinApplication* app)
{
    return app && app->Options ? app->Options->MinPairs : TApplicationOptions::DefaultMinPairs;
}
