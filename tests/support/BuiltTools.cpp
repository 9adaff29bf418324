/*
 * Runs the built telva-mkdb tool from TELVA_BIN_DIR with stdout and stderr merged, and reads or
 * writes whole files for tests.
 */
#include "support/BuiltTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

ToolRun runMkdb(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QDir(qEnvironmentVariable("TELVA_BIN_DIR")).filePath(QStringLiteral("telva-mkdb")), arguments);
    // On a timeout the default ToolRun is returned (exit code -1, no output); an abnormal exit
    // also gives -1 below.
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
