/*
 * Reads and writes the small key=value file that says how the database files are reached. load
 * finds the file beside the database folder: if it is missing, it writes the template and returns
 * the defaults. Otherwise it reads the bytes with a size cap, decodes them as strict UTF-8, and
 * parses each line with valueText. It throws ConnectionSettingsError, which carries one message
 * built by settingsErrorText, for any problem. databaseName then turns the loaded settings into
 * the name to attach, either a local path or "server:path".
 */
#include "data/ConnectionSettings.h"

#include "platform/FileReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Every setting the parser knows appears here, including "server=" with an empty value, so a file
// written from this template passes load's check for a server line.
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
    // NewOnly makes the open fail when the file already exists, so the template never overwrites a
    // file; any failure is ignored and load goes on with the defaults.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    // Permissions are set before the password is written, so the password never sits in a file
    // that others can read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(Template);
}

} // namespace

QString ConnectionSettings::filePath(const QString& dbFolder)
{
    return QDir(dbFolder).filePath(FileName);
}

namespace {

// A settings file is a few lines; anything larger is not one.
constexpr qint64 MaxFileBytes = 64 * 1024;

// A line as the message quotes it: at most 60 characters.
QString quoted(const QString& line)
{
    // A line of 70 characters shows as its first 60, then "…", all between «».
    return QStringLiteral("«") + (line.size() > 60 ? line.left(60) + QStringLiteral("…") : line) + QStringLiteral("»");
}

// The value after "=": in double quotes kept as it is, otherwise up to a comment (";" or "#"
// after a space) and without the spaces around it.
QString valueText(const QString& raw)
{
    // The whole value is quoted only when a closing quote exists and nothing but a comment follows
    // it: "a;b" ; note gives a;b. For "a" b, the text falls through to the unquoted rule with its
    // quotes kept.
    QString value = raw.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"')) {
        const qsizetype close = value.indexOf(u'"', 1);
        if (close > 0) {
            const QString rest = value.mid(close + 1).trimmed();
            if (rest.isEmpty() || rest.startsWith(u';') || rest.startsWith(u'#'))
                return value.mid(1, close - 1);
        }
    }
    // The scan starts at 1 because a comment needs a space before it: abc ;x gives abc, while a;b
    // stays a;b and a value that starts with ; is kept whole.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if ((value[i] == u';' || value[i] == u'#') && value[i - 1].isSpace())
            return value.left(i).trimmed();
    }
    return value;
}

QString settingsErrorText(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удалось прочитать настройки соединения с базой данных из файла %1: %2.\n\n"
                          "Программа не запущена, чтобы результаты не попали в другую базу данных. "
                          "Исправьте этот файл или удалите его (без него программа открывает файлы базы данных "
                          "в папке DB на этом компьютере).")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

// what() and text() give the same message; what() has it converted to std::string once, at
// construction.
ConnectionSettingsError::ConnectionSettingsError(const QString& path, const QString& reason)
    : std::runtime_error(settingsErrorText(path, reason).toStdString())
    , m_path(path)
    , m_reason(reason)
{
}

QString ConnectionSettingsError::text() const
{
    return settingsErrorText(m_path, m_reason);
}

ConnectionSettings ConnectionSettings::load(const QString& dbFolder)
{
    ConnectionSettings settings;
    const QString path = QDir::cleanPath(filePath(dbFolder));
    const QFileInfo info(path);
    // A dangling symlink reports exists() as false but isSymLink() as true, so it counts as
    // present: reading it then fails with a reason, and no template is written through it.
    if (!info.exists() && !info.isSymLink()) {
        // Defaults are written only into an existing folder; either way the defaults are returned.
        if (QFileInfo(dbFolder).isDir())
            writeDefaults(path);
        return settings;
    }
    // Reads at most MaxFileBytes; a failed read carries its own reason into the error.
    const SmallFileRead read = readSmallFile(path, MaxFileBytes, LinkRule::Follow);
    if (!read.ok)
        throw ConnectionSettingsError(path, read.reason);
    QByteArray bytes = read.bytes;
    // A UTF-8 byte order mark, which some editors add, is dropped so it does not become part of
    // the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The decoder is stateless and checked after one decode call, so any invalid byte sequence
    // rejects the whole file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ConnectionSettingsError(path, QStringLiteral("текст не в кодировке UTF-8"));
    if (text.contains(QChar(0)))
        throw ConnectionSettingsError(path, QStringLiteral("в файле есть нулевые байты, это не текст"));

    // "key=value" lines under "[connection]"; lines starting with ";" or "#" are comments.
    const QStringList lines = text.split(u'\n');
    bool serverGiven = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        // Messages count lines from 1, as editors do.
        const qsizetype number = index + 1;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Section names are compared without regard to case; a repeated [connection] header is
        // accepted.
        if (line.startsWith(u'[')) {
            if (line.compare(QLatin1String("[connection]"), Qt::CaseInsensitive) != 0)
                throw ConnectionSettingsError(
                    path, QStringLiteral("неизвестный раздел %1 в строке %2").arg(quoted(line)).arg(number));
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The check catches both a line with no "=" (index -1) and one with an empty key (index
        // 0).
        if (equals <= 0)
            throw ConnectionSettingsError(path,
                                          QStringLiteral("строка %1 непонятна: %2").arg(number).arg(quoted(line)));
        // Keys are compared in lower case, so USER_NAME works too. When a key appears again, the
        // later line wins.
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = valueText(line.mid(equals + 1));
        if (key == QLatin1String("user_name"))
            settings.userName = value;
        else if (key == QLatin1String("password"))
            settings.password = value;
        else if (key == QLatin1String("server")) {
            // An empty value still counts as given: it means the local files.
            settings.server = value;
            serverGiven = true;
        } else if (key == QLatin1String("server_folder"))
            settings.serverFolder = value;
        else
            throw ConnectionSettingsError(path,
                                          QStringLiteral("неизвестный параметр %1 в строке %2")
                                              .arg(quoted(line.left(equals).trimmed()))
                                              .arg(number));
    }
    // The file the program writes always says where the files are ("server=" with nothing after it:
    // on this computer). One without that line is cut off or was never finished: which database it
    // meant cannot be told, and guessing the local one would file tests where nobody looks for them.
    if (!serverGiven)
        throw ConnectionSettingsError(path,
                                      QStringLiteral("в файле нет строки «server=», которая говорит, где лежат "
                                                     "файлы базы данных (пустое значение — на этом компьютере, "
                                                     "имя — на сервере); файл, видимо, обрезан"));
    return settings;
}

QString ConnectionSettings::databaseName(const QString& dbFolder, const QString& fileName) const
{
    // Without a server, the file is joined to dbFolder as a local path.
    if (!usesServer())
        return QDir(dbFolder).filePath(fileName);
    // With no server_folder, the server is assumed to keep the files under this folder's absolute
    // path.
    const QString folder = serverFolder.isEmpty() ? QDir(dbFolder).absolutePath() : serverFolder;
    // The separator follows the folder: "/srv/db" gives "/", "D:\db" gives "\", and a folder that
    // already ends in either gives none. Example: server db1/3050, folder /srv/db and file x.FDB
    // give db1/3050:/srv/db/x.FDB.
    QString separator = QStringLiteral("/");
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        separator.clear();
    else if (folder.contains(u'\\'))
        separator = QStringLiteral("\\");
    return server + u':' + folder + separator + fileName;
}
