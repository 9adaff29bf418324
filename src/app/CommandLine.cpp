/*
 * Decides before any window opens whether the command line alone settles the run, and builds the
 * arguments list from argc/argv. answerWithoutWindow makes two passes: the first returns help or
 * version text with exit code 0 as soon as such a flag appears anywhere, and the second refuses
 * anything that is not a known toolkit option, with exit code 2. If it returns nothing, the caller
 * goes on to start the application. Both answers carry UTF-8 bytes ready for output.
 */
#include "app/CommandLine.h"

#include "program/ProgramInfo.h"

#include <QFileInfo>
#include <QString>

namespace {

// %1 becomes the program's file name and %2 becomes ProductName.
QString helpText(const QString& program)
{
    return QStringLiteral("Использование: %1 [-h | --help] [-v | --version] [параметры Qt]\n"
                          "\n"
                          "%2: простая зрительно-моторная реакция двумя руками; тестируемые, группы,\n"
                          "сохранённые тесты, статистика и заключение.\n"
                          "\n"
                          "  -h, --help     показать эту справку и выйти\n"
                          "  -v, --version  показать версию и выйти\n"
                          "\n"
                          "Параметры Qt: -platform имя, -display дисплей, -style стиль и другие стандартные.\n"
                          "Без параметров открывается окно выбора базы данных. Данные лежат в папке DB рядом с\n"
                          "программой, если рядом с ней есть файл portable, иначе в /var/lib/sevrin/telva.\n")
        .arg(program, ProductName);
}

// The toolkit's standard options (QGuiApplication, QApplication, the xcb platform), which it takes
// out of the arguments itself; each is written with one dash or two.
const QStringList QtOptionsWithValue = {QStringLiteral("platform"),
                                        QStringLiteral("platformpluginpath"),
                                        QStringLiteral("platformtheme"),
                                        QStringLiteral("plugin"),
                                        QStringLiteral("qwindowgeometry"),
                                        QStringLiteral("qwindowicon"),
                                        QStringLiteral("qwindowtitle"),
                                        QStringLiteral("session"),
                                        QStringLiteral("display"),
                                        QStringLiteral("geometry"),
                                        QStringLiteral("style"),
                                        QStringLiteral("stylesheet"),
                                        QStringLiteral("name"),
                                        QStringLiteral("title"),
                                        QStringLiteral("visual"),
                                        QStringLiteral("qmljsdebugger")};
// These flags take no value, so a form like "-sync=1" falls through to the unknown-parameter
// refusal.
const QStringList QtOptionsAlone = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                    QStringLiteral("dograb"), QStringLiteral("sync")};

// The message names the program and the reason, then points to --help. The text goes in Error, not
// in the normal output.
CommandLineAnswer refusal(const QString& program, const QString& why)
{
    CommandLineAnswer answer;
    answer.ExitCode = 2;
    answer.Error = QStringLiteral("%1: %2\nПодробнее: %1 --help\n").arg(program, why).toUtf8();
    return answer;
}

} // namespace

std::optional<CommandLineAnswer> answerWithoutWindow(const QStringList& arguments)
{
    // Only the file name of argv[0] is kept, so "/opt/x/telva" prints as "telva". The fixed name
    // covers an empty list.
    const QString program = arguments.isEmpty() ? QStringLiteral("telva") : QFileInfo(arguments.first()).fileName();
    // Index 0 is the program itself. Arguments after "--" are never examined, in either pass.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--")
            break;
        if (argument == u"--help" || argument == u"-h" || argument == u"-help" || argument == u"-?")
            return CommandLineAnswer{0, helpText(program).toUtf8(), {}};
        if (argument == u"--version" || argument == u"-v" || argument == u"-version")
            return CommandLineAnswer{0, QStringLiteral("%1 %2\n").arg(program, programVersion()).toUtf8(), {}};
    }
    // Help and version come first wherever they stand; then everything else must be the toolkit's.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--")
            break;
        // Bare words and a lone "-" would otherwise reach the name lookup as an empty or dashless
        // name.
        if (!argument.startsWith(u'-') || argument == u"-")
            return refusal(program,
                           QStringLiteral("лишний аргумент «%1»: программа не открывает файлы из "
                                          "командной строки")
                               .arg(argument));
        // One or two leading dashes are stripped. For "--style=fusion", name becomes "style" and
        // equals is 5, so the value counts as attached. For "-=x", equals is 0, the name stays
        // "=x", and it is refused as unknown.
        QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool valueAttached = equals > 0;
        if (valueAttached)
            name.truncate(equals);
        if (QtOptionsAlone.contains(name) && !valueAttached)
            continue;
        if (!QtOptionsWithValue.contains(name))
            return refusal(program, QStringLiteral("неизвестный параметр «%1»").arg(argument));
        // A detached value is consumed by advancing i past it. If "-platform" is the last
        // argument, this gives the missing-value refusal.
        if (!valueAttached && ++i >= arguments.size())
            return refusal(program, QStringLiteral("у параметра «%1» нет значения").arg(argument));
    }
    // An empty result means every argument is left for the toolkit to take.
    return std::nullopt;
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    // Each argv entry is decoded with the locale's 8-bit encoding, program name included.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
