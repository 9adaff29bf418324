// "--help" and "--version" are answered before any window: the built program is started
// without a display, where making the application object would abort.
#include "app/CommandLine.h"
#include "program/ProgramInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

TEST(CommandLine, HelpAndVersionAreAnsweredOtherArgumentsGoOn)
{
    // clang-format off
    const struct { QStringList arguments; bool answered; const char* starts; } cases[] = {
        {{"/usr/bin/telva", "--help"},                 true,  "Использование: telva "},
        {{"telva", "-h"},                              true,  "Использование: telva "},
        {{"/usr/bin/telva", "--version"},              true,  "telva "},
        {{"telva", "-platform", "xcb", "-v"},          true,  "telva "},
        {{"telva"},                                    false, ""},
        {{"telva", "-platform", "offscreen"},          false, ""},
        {{"telva", "--", "--help"},                    false, ""},
        {{},                                           false, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto answer = answerWithoutWindow(c.arguments);
        ASSERT_EQ(answer.has_value(), c.answered) << qPrintable(c.arguments.join(u' '));
        if (answer) {
            EXPECT_EQ(answer->ExitCode, 0);
            EXPECT_TRUE(answer->Output.startsWith(c.starts)) << answer->Output.constData();
        }
    }
    EXPECT_EQ(answerWithoutWindow({"telva", "--version"})->Output, ("telva " + programVersion() + "\n").toUtf8());
}

TEST(CommandLine, TheProgramAnswersWithoutADisplay)
{
    const QString telva = QDir(qEnvironmentVariable("TELVA_BIN_DIR")).filePath(QStringLiteral("telva"));
    ASSERT_TRUE(QFileInfo::exists(telva)) << qPrintable(telva);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(telva, {option});
        ASSERT_TRUE(process.waitForFinished(30000)) << qPrintable(option);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << qPrintable(option);
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(option) << process.readAllStandardError().constData();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.contains(option == u"--help" ? QStringLiteral("--version") : programVersion()))
            << qPrintable(out);
    }
}
