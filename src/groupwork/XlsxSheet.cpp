#include "groupwork/XlsxSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

namespace {

const QString ProgramName = QStringLiteral("telva-xlsx-cells");

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Installed as an internal helper under libexec/telva; in the build tree beside the program or in
// its bin folder (tests).
QString readerProgram()
{
    const QDir folder(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {folder.filePath(QStringLiteral("../libexec/telva/") + ProgramName), folder.filePath(ProgramName),
          folder.filePath(QStringLiteral("../bin/") + ProgramName)})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    return QString();
}

QString unescaped(QStringView cell)
{
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] != u'\\' || i + 1 == cell.size()) {
            text += cell[i];
            continue;
        }
        const QChar next = cell[++i];
        text += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return text;
}

} // namespace

QVector<QStringList> readXlsxFirstSheet(const QString& path)
{
    const QString program = readerProgram();
    if (program.isEmpty())
        fail(QStringLiteral("Не найдена программа чтения файлов XLSX (%1) рядом с программой.").arg(ProgramName));
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments({path}); // no shell: the file's name is only an argument
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(10000) || !reader.waitForFinished(60000)) {
        reader.kill();
        reader.waitForFinished(1000);
        fail(QStringLiteral("Не удалось прочитать файл XLSX: программа чтения (%1) не ответила.").arg(ProgramName));
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        const QString reason = QString::fromUtf8(reader.readAllStandardError()).trimmed();
        fail(reason.isEmpty() ? QStringLiteral("Не удалось прочитать файл XLSX %1.").arg(path) : reason);
    }
    QVector<QStringList> rows;
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QStringView line : QStringView(text).split(u'\n')) {
        QStringList row;
        if (!line.isEmpty())
            for (const QStringView cell : line.split(u'\t'))
                row << unescaped(cell);
        rows.append(row);
    }
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast(); // after the last line break
    return rows;
}
