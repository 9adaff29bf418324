#include "data/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const Template = "; Database connection settings of the program. Keep this file readable only by the\n"
                             "; accounts that run the program: it holds the database password.\n"
                             "[connection]\n"
                             "; Database user and password.\n"
                             "user_name=SYSDBA\n"
                             "password=qz7Lrw2Xp\n"
                             "; Empty: the program opens Telva.FDB and Telva_Data.FDB in this folder itself.\n"
                             "; A host name (host or host/port): both files are opened through that Firebird server.\n"
                             "server=\n"
                             "; With a server: the folder of the two files on the server (empty: this folder's path).\n"
                             "server_folder=\n";

void writeDefaults(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(Template);
}

} // namespace

QString ConnectionSettings::filePath(const QString& dbFolder)
{
    return QDir(dbFolder).filePath(FileName);
}

ConnectionSettings ConnectionSettings::load(const QString& dbFolder)
{
    ConnectionSettings settings;
    const QString path = filePath(dbFolder);
    if (!QFileInfo::exists(path) && QFileInfo(dbFolder).isDir())
        writeDefaults(path);
    if (!QFileInfo(path).isReadable())
        return settings;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return settings;
    // Plain "key=value" lines; lines starting with ";" or "#" and section headers are skipped.
    // A value may be put in double quotes to keep leading or trailing spaces.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') || line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("user_name"))
            settings.userName = value;
        else if (key == QLatin1String("password"))
            settings.password = value;
        else if (key == QLatin1String("server"))
            settings.server = value;
        else if (key == QLatin1String("server_folder"))
            settings.serverFolder = value;
    }
    return settings;
}

QString ConnectionSettings::databaseName(const QString& dbFolder, const QString& fileName) const
{
    if (!usesServer())
        return QDir(dbFolder).filePath(fileName);
    const QString folder = serverFolder.isEmpty() ? QDir(dbFolder).absolutePath() : serverFolder;
    QString separator = QStringLiteral("/");
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        separator.clear();
    else if (folder.contains(u'\\'))
        separator = QStringLiteral("\\");
    return server + u':' + folder + separator + fileName;
}
