// "--help" and "--version" are answered before any window: the built program is started
// without a display, where making the application object would abort.
#include "app/CommandLine.h"
#include "program/ProgramInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks answerWithoutWindow on argument lists. Help and version are answered with exit code 0,
// even after a Qt option and its value. Anything else, including text after "--" and an empty
// list, gets no answer, so startup goes on.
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
        {{"telva", "--style=fusion", "-display", ":1"}, false, ""},
        {{"telva", "-reverse", "--platform", "xcb"},   false, ""},
        {{"telva", "--", "--help"},                    false, ""},
        {{},                                           false, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The first argument is the program path as argv gives it; a full path or a bare name
        // gives the same answer.
        const auto answer = answerWithoutWindow(c.arguments);
        // ASSERT stops at the first case whose answered state differs, printing its arguments and
        // any error text the answer carries.
        ASSERT_EQ(answer.has_value(), c.answered)
            << qPrintable(c.arguments.join(u' ')) << (answer ? answer->Error.constData() : "");
        if (answer) {
            EXPECT_EQ(answer->ExitCode, 0);
            // Only the start is compared: help begins with the usage line naming the program, and
            // version with the name and a space.
            EXPECT_TRUE(answer->Output.startsWith(c.starts)) << answer->Output.constData();
        }
    }
    // The version text is exact: the name, a space, programVersion() and one newline, as UTF-8
    // bytes.
    EXPECT_EQ(answerWithoutWindow({"telva", "--version"})->Output, ("telva " + programVersion() + "\n").toUtf8());
}

// Every program of the package as a shell user meets it: help on standard output with exit code
// 0, the version likewise, a wrong option or argument on standard error with exit code 2, and
// nothing made before the arguments are read. The program itself answers without a display
// (making its application object would abort there).
TEST(CommandLine, EveryProgramFollowsTheUsualConventions)
{
    // The installed programs come from the folder named by the environment variable; the setup
    // tool sits in the sibling sbin folder, so /x/bin gives /x/sbin.
    const QDir bin(qEnvironmentVariable("TELVA_BIN_DIR"));
    const QString sbin = QDir::cleanPath(bin.filePath(QStringLiteral("../sbin")));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // A path no case may create: several cases pass it as the data or database folder, and it must
    // still be absent after each run.
    const QString untouched = work.filePath(QStringLiteral("untouched"));
    const QString version = programVersion();
    enum Out { StdOut, StdErr };
    // clang-format off
    const struct { QString program; QStringList arguments; int exitCode; Out where; QString says; } cases[] = {
        {"telva",            {"--help"},                          0, StdOut, "Использование: telva "},
        {"telva",            {"-h"},                              0, StdOut, "-v, --version"},
        {"telva",            {"--version"},                       0, StdOut, "telva " + version + "\n"},
        {"telva",            {"-platform", "xcb", "-v"},          0, StdOut, "telva " + version},
        {"telva",            {"--bogus"},                         2, StdErr, "неизвестный параметр «--bogus»"},
        {"telva",            {"-platform", "xcb", "-x"},          2, StdErr, "неизвестный параметр «-x»"},
        {"telva",            {"file.fdb"},                        2, StdErr, "лишний аргумент «file.fdb»"},
        {"telva",            {"-platform"},                       2, StdErr, "нет значения"},
        {"telva-mkdb",       {"--help"},                          0, StdOut, "--restore <backup.fbk>"},
        {"telva-mkdb",       {untouched, "-h"},                   0, StdOut, "--check"},
        {"telva-mkdb",       {"--version"},                       0, StdOut, "telva-mkdb " + version + "\n"},
        {"telva-mkdb",       {untouched, "--bogus"},              2, StdErr, "Unknown option 'bogus'"},
        {"telva-mkdb",       {},                                  2, StdErr, "the DB folder is missing"},
        {"telva-mkdb",       {untouched, "scripts", "three"},     2, StdErr, "too many arguments"},
        {"telva-mkdb",       {untouched, "--restore"},            2, StdErr, "Missing value after '--restore'"},
        {"telva-calc",       {"--help"},                          0, StdOut, "--format"},
        {"telva-calc",       {"--version"},                       0, StdOut, "telva-calc " + version + "\n"},
        {"telva-calc",       {"--bogus"},                         2, StdErr, "Unknown option 'bogus'"},
        {"telva-setup-data", {"--help", untouched},               0, StdOut, "Usage: telva-setup-data [DATA-FOLDER]"},
        {"telva-setup-data", {"-v"},                              0, StdOut, "telva-setup-data " + version + "\n"},
        {"telva-setup-data", {"--bogus"},                         2, StdErr, "unknown option '--bogus'"},
        {"telva-setup-data", {untouched, "more"},                 2, StdErr, "too many arguments"},
    };
    // clang-format on
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With both display variables removed and xcb required, no window system can be reached, so
    // only answers given before the application object is made can pass.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A group the administrator's tool would make: a help or a refusal must not.
    environment.insert(QStringLiteral("TELVA_GROUP"), QStringLiteral("telva-never-made"));
    for (const auto& c : cases) {
        const QString what = c.program + u' ' + c.arguments.join(u' ');
        SCOPED_TRACE(qPrintable(what));
        // Only the setup tool is looked up in sbin; every other program is looked up in the bin
        // folder.
        const QString path = QDir(c.program == u"telva-setup-data" ? sbin : bin.path()).filePath(c.program);
        ASSERT_TRUE(QFileInfo(path).isExecutable()) << qPrintable(path);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(path, c.arguments);
        // Thirty seconds per program, so a hang fails that case instead of stalling the whole run.
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // NormalExit rules out a crash or abort, which would otherwise show only as an odd exit
        // code.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << qPrintable(out + err);
        // A substring match, because the expected text may sit inside longer help or error output.
        EXPECT_TRUE((c.where == StdOut ? out : err).contains(c.says)) << qPrintable(out + "|" + err);
        // The other stream stays empty: no help text mixed into an error, no error after help.
        EXPECT_TRUE((c.where == StdOut ? err : out).isEmpty()) << qPrintable(out + "|" + err);
        // Checked after every case, so a help or refusal that created the folder is caught at the
        // case that did it.
        EXPECT_FALSE(QFileInfo::exists(untouched));
    }
    QProcess group;
    // getent exits with a non-zero code for an unknown group, so success here would mean some case
    // created it.
    group.start(QStringLiteral("getent"), {QStringLiteral("group"), QStringLiteral("telva-never-made")});
    ASSERT_TRUE(group.waitForFinished(10000));
    EXPECT_NE(group.exitCode(), 0) << "telva-setup-data made its group";
}
