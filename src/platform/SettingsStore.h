#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// The per-user settings key of the program, "Software\Sevrin\<program>", with typed values.
// On Windows this is the current user's registry key; elsewhere Qt's native settings file
// under the same organisation and program names (~/.config/Sevrin/<program>.conf on Linux).
// Sub-keys (grid layout, window placement) are groups below the key.
class SettingsStore {
public:
    // Opens the key of the given program name, creating it when it does not exist yet.
    explicit SettingsStore(const QString& programName);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString keyPath(const QString& programName);

    // The program name of the running program: its file's base name.
    static QString currentProgramName();

    // Sub-keys, e.g. "Users_Grid" or "Users_Grid\Col1"; both separators are accepted.
    void beginGroup(const QString& subKey);
    void endGroup();

    bool contains(const QString& name) const;
    QStringList valueNames() const;
    QStringList subKeys() const;

    // Typed reads: nothing when the value is missing or stored with another type.
    std::optional<uint32_t> readDword(const QString& name) const;
    std::optional<QString> readString(const QString& name) const;
    std::optional<QByteArray> readBinary(const QString& name) const;

    void writeDword(const QString& name, uint32_t value);
    void writeString(const QString& name, const QString& value);
    void writeBinary(const QString& name, const QByteArray& value);
    void remove(const QString& name);

    // Pushes written values to permanent storage; false when that failed.
    bool sync();

    // The file behind the key (empty where the key is not a file).
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
