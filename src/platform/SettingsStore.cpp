/*
 * SettingsStore owns one QSettings in native format and user scope. It turns the loosely typed
 * variants QSettings returns into DWORD, string and binary reads, each of which returns nothing on
 * a missing value or a type mismatch. A group opened with beginGroup applies to every later call
 * until endGroup, as in QSettings. Written values sit in the QSettings cache until sync pushes
 * them out and reports the status.
 */
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString OrganisationName = QStringLiteral("Sevrin");

QString normaliseSubKey(QString subKey)
{
    // Backslashes become slashes, which QSettings uses as its group separator: "Users_Grid\Col1"
    // opens Users_Grid/Col1.
    return subKey.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

SettingsStore::SettingsStore(const QString& programName)
    : m_settings(
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, OrganisationName, programName))
{
    // Opening the key with creation allowed: the key exists afterwards even if nothing is
    // ever written to it.
    const QString file = m_settings->fileName();
    // A registry-backed store reports a name beginning with \HKEY and is skipped. Otherwise only a
    // file that does not exist yet is created, empty, after its folder.
    if (!file.isEmpty() && !file.startsWith(QLatin1String("\\HKEY")) && !QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile created(file);
        // A failure to create the file is ignored here; the store is still usable through
        // QSettings.
        if (created.open(QIODevice::WriteOnly))
            created.close();
    }
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::keyPath(const QString& programName)
{
    // This only builds the text of the path; the store itself is opened from the organisation and
    // program names.
    return QStringLiteral("Software\\Sevrin\\") + programName;
}

QString SettingsStore::currentProgramName()
{
    // completeBaseName keeps everything before the last dot: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SettingsStore::beginGroup(const QString& subKey)
{
    m_settings->beginGroup(normaliseSubKey(subKey));
}

void SettingsStore::endGroup()
{
    m_settings->endGroup();
}

bool SettingsStore::contains(const QString& name) const
{
    return m_settings->contains(name);
}

QStringList SettingsStore::valueNames() const
{
    return m_settings->childKeys();
}

QStringList SettingsStore::subKeys() const
{
    return m_settings->childGroups();
}

std::optional<uint32_t> SettingsStore::readDword(const QString& name) const
{
    const QVariant value = m_settings->value(name);
    if (!value.isValid())
        return std::nullopt;
    // A text file keeps no value types: a DWORD reads back as its decimal text. Binary
    // values and texts that are not a 32-bit number count as another type.
    if (value.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    bool ok = false;
    // The text is parsed as a 64-bit number so that both signed and unsigned 32-bit spellings are
    // accepted. "-1" and "4294967295" both give 0xFFFFFFFF, while "4294967296" gives nothing.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok || number < INT32_MIN || number > static_cast<qlonglong>(UINT32_MAX))
        return std::nullopt;
    return static_cast<uint32_t>(number);
}

std::optional<QString> SettingsStore::readString(const QString& name) const
{
    const QVariant value = m_settings->value(name);
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    // QSettings reads an unquoted text containing commas from a settings file as a list, so the
    // parts are joined back with commas.
    if (value.typeId() == QMetaType::QStringList) // a text with commas in a settings file
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<QByteArray> SettingsStore::readBinary(const QString& name) const
{
    const QVariant value = m_settings->value(name);
    if (!value.isValid() || value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

void SettingsStore::writeDword(const QString& name, uint32_t value)
{
    // The value is widened to qulonglong so a settings file holds the unsigned decimal text that
    // readDword parses back.
    m_settings->setValue(name, static_cast<qulonglong>(value));
}

void SettingsStore::writeString(const QString& name, const QString& value)
{
    m_settings->setValue(name, value);
}

void SettingsStore::writeBinary(const QString& name, const QByteArray& value)
{
    m_settings->setValue(name, value);
}

void SettingsStore::remove(const QString& name)
{
    m_settings->remove(name);
}

bool SettingsStore::sync()
{
    m_settings->sync();
    // sync itself returns nothing, so the status tells whether writing failed.
    return m_settings->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}
