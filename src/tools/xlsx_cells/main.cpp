// telva-xlsx-cells <file.xlsx>: writes the cells of the workbook's first sheet to standard output
// in UTF-8, one line per row, cells separated by tabs; a tab, a line break or a backslash inside
// a cell is written as \t, \n (\r) or \\. A file that cannot be read: the reason (in Russian) on
// standard error and exit code 1. What a workbook may hold is limited (XlsxLimits), and the
// process's own memory as well, so that no file can take the machine's.
//
// A program of its own because QuaZip carries its own copy of minizip's functions under the
// names the system's minizip uses, which libxlsxwriter (the research export) needs: in one
// process one of the two would get the other's, so the reading runs here.
#include "XlsxSheet.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>

namespace {

QString escaped(const QString& cell)
{
    QString text;
    text.reserve(cell.size());
    for (const QChar c : cell) {
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (c == u'\t')
            text += QStringLiteral("\\t");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\r')
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    // A list of testers needs a few megabytes; a gigabyte is beyond any the limits let through.
    const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_DATA, &memory);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: telva-xlsx-cells <file.xlsx>\n", stderr);
        return 2;
    }
    try {
        const QVector<QStringList> rows = readFirstSheet(arguments.at(1));
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        for (const QStringList& row : rows) {
            QStringList cells;
            for (const QString& cell : row)
                cells << escaped(cell);
            out.write(cells.join(u'\t').toUtf8() + '\n');
        }
        return 0;
    } catch (const std::bad_alloc&) {
        std::fputs("Файл XLSX слишком велик для списка тестируемых: не хватило памяти.", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
}
