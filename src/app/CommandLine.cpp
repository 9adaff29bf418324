#include "app/CommandLine.h"

#include "program/ProgramInfo.h"

#include <QFileInfo>
#include <QString>

namespace {

QString helpText(const QString& program)
{
    return QStringLiteral("Использование: %1 [-h | --help] [-v | --version]\n"
                          "\n"
                          "%2: простая зрительно-моторная реакция двумя руками; тестируемые, группы,\n"
                          "сохранённые тесты, статистика и заключение.\n"
                          "\n"
                          "  -h, --help     показать эту справку и выйти\n"
                          "  -v, --version  показать версию и выйти\n"
                          "\n"
                          "Без параметров открывается окно выбора базы данных. Данные лежат в папке DB рядом с\n"
                          "программой, если рядом с ней есть файл portable, иначе в /var/lib/sevrin/telva.\n")
        .arg(program, ProductName);
}

} // namespace

std::optional<CommandLineAnswer> answerWithoutWindow(const QStringList& arguments)
{
    const QString program = arguments.isEmpty() ? QStringLiteral("telva") : QFileInfo(arguments.first()).fileName();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--")
            break;
        if (argument == u"--help" || argument == u"-h" || argument == u"-help" || argument == u"-?")
            return CommandLineAnswer{0, helpText(program).toUtf8()};
        if (argument == u"--version" || argument == u"-v" || argument == u"-version")
            return CommandLineAnswer{0, QStringLiteral("%1 %2\n").arg(program, programVersion()).toUtf8()};
    }
    return std::nullopt;
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
