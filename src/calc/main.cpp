// telva-calc: scores reaction tests from the command line with the program's own calculator.
//
//   telva-calc [--format json|csv] [--min-pairs M] RIGHT LEFT
//   telva-calc [--format json|csv] [--min-pairs M] --csv FILE      (FILE "-" reads standard input)
//
// A test with fewer than M answered pairs (default 10, 2-100, as the program's option) gets every
// value but no conclusion: null, with the reason "Мало ответов для заключения: N (нужно не меньше M)".
//
// Prints every value of both hands per test; a refused test prints its refusal (also on the
// standard error) and makes the exit code 1 without stopping the others. Usage and file errors
// give exit code 2. A reaction string may begin with a minus sign: it is a value, not an option.
// Only the first 100 values of a hand are scored (the program's own limit); more are reported
// on the standard error.
#include "CsvReader.h"
#include "ScoreOutput.h"

#include "platform/CNumericLocale.h"
#include "program/ApplicationOptions.h"
#include "results/ReactionMeasures.h"
#include "results/TestScore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

struct Input {
    QString name;
    QString right;
    QString left;
};

void print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

bool isOneOf(const QString& field, std::initializer_list<const char*> names)
{
    const QString normal = field.trimmed().toLower();
    for (const char* name : names)
        if (normal == QString::fromUtf8(name))
            return true;
    return false;
}

// The tests of a CSV file. A header row names the columns (right: "right", "right_hand",
// "result_righthand", "result_rigthhand"; left: "left", "left_hand", "result_lefthand";
// optional name: "test", "id", "test_id", "name"); without one, column 1 is the right hand and
// column 2 the left hand.
bool readCsvTests(const QString& path, QList<Input>& tests, QString& error)
{
    QFile file;
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QList<CsvRow> rows = ReadCsv(QString::fromUtf8(file.readAll()));
    if (rows.isEmpty())
        return true;

    int right = -1, left = -1, name = -1;
    const QStringList& first = rows[0].fields;
    for (int i = 0; i < first.size(); ++i) {
        if (isOneOf(first[i], {"right", "right_hand", "result_righthand", "result_rigthhand"}))
            right = i;
        else if (isOneOf(first[i], {"left", "left_hand", "result_lefthand"}))
            left = i;
        else if (isOneOf(first[i], {"test", "id", "test_id", "name"}))
            name = i;
    }
    const bool header = right >= 0 || left >= 0;
    if (header && (right < 0 || left < 0)) {
        error = QStringLiteral("%1: the header names only one hand's column").arg(path);
        return false;
    }
    if (!header) {
        right = 0;
        left = 1;
    }
    for (qsizetype i = header ? 1 : 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        Input test;
        test.name = name >= 0 && name < row.fields.size() && !row.fields[name].trimmed().isEmpty()
            ? row.fields[name].trimmed()
            : QStringLiteral("строка %1").arg(row.line);
        test.right = row.fields.value(right).trimmed();
        test.left = row.fields.value(left).trimmed();
        tests << test;
    }
    return true;
}

// An argument such as "-5/300" is a reaction string, not an option.
bool isNegativeValue(const QString& argument)
{
    return argument.size() > 1 && argument.at(0) == u'-' && argument.at(1).isDigit();
}

// Reaction strings that begin with a minus sign stand in the parser's list as placeholders (which
// do not begin with one); valueOf turns a placeholder back into the string.
struct ShieldedArguments {
    QStringList arguments;
    QStringList values;

    explicit ShieldedArguments(const QStringList& given)
    {
        for (const QString& argument : given) {
            if (isNegativeValue(argument)) {
                arguments.append(QStringLiteral("\x01%1").arg(values.size()));
                values.append(argument);
            } else {
                arguments.append(argument);
            }
        }
    }

    QString valueOf(const QString& argument) const
    {
        if (argument.startsWith(u'\x01'))
            return values.value(argument.mid(1).toInt());
        return argument;
    }
};

// The number of values in a reaction string (the words between "/").
int valueCount(const QString& reactions)
{
    return static_cast<int>(reactions.split(u'/', Qt::SkipEmptyParts).size());
}

void warnAboutCutValues(const Input& input)
{
    for (const auto& [hand, reactions] : {std::pair{"right", &input.right}, std::pair{"left", &input.left}}) {
        const int count = valueCount(*reactions);
        if (count > MaxReactions)
            std::fprintf(stderr, "telva-calc: test %s: the %s hand has %d values; only the first %d are scored\n",
                         input.name.toUtf8().constData(), hand, count, MaxReactions);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    restoreCNumericLocale();
    QCoreApplication::setApplicationName(QStringLiteral("telva-calc"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TELVA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Scores simple reaction tests: reaction strings are times in ms joined by \"/\"."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption formatOption({QStringLiteral("f"), QStringLiteral("format")},
                                          QStringLiteral("Output format: json (default, one object per line) or csv."),
                                          QStringLiteral("format"), QStringLiteral("json"));
    const QCommandLineOption csvOption(QStringLiteral("csv"),
                                       QStringLiteral("Read many tests from a CSV file (\"-\" for standard input)."),
                                       QStringLiteral("file"));
    const QCommandLineOption minPairsOption(
        QStringLiteral("min-pairs"),
        QStringLiteral("The fewest answered pairs a conclusion is drawn from (%1-%2, default %3).")
            .arg(TApplicationOptions::MinMinPairs)
            .arg(TApplicationOptions::MaxMinPairs)
            .arg(TApplicationOptions::DefaultMinPairs),
        QStringLiteral("M"), QString::number(TApplicationOptions::DefaultMinPairs));
    parser.addOption(formatOption);
    parser.addOption(csvOption);
    parser.addOption(minPairsOption);
    parser.addPositionalArgument(QStringLiteral("right"), QStringLiteral("Right-hand reaction string."));
    parser.addPositionalArgument(QStringLiteral("left"), QStringLiteral("Left-hand reaction string."));
    // Not process(): it ends a usage error with exit code 1, which here means a refused test.
    const ShieldedArguments shielded(QCoreApplication::arguments());
    if (!parser.parse(shielded.arguments)) {
        std::fputs(qPrintable(QStringLiteral("telva-calc: ") + parser.errorText() + u'\n'), stderr);
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("telva-calc %s\n", TELVA_VERSION);
        return 0;
    }

    const QString format = parser.value(formatOption).toLower();
    if (format != u"json" && format != u"csv") {
        std::fputs("telva-calc: the format is json or csv\n", stderr);
        return 2;
    }

    bool minPairsRead = false;
    const int minPairs = parser.value(minPairsOption).toInt(&minPairsRead);
    if (!minPairsRead || minPairs < TApplicationOptions::MinMinPairs || minPairs > TApplicationOptions::MaxMinPairs) {
        std::fprintf(stderr, "telva-calc: --min-pairs is a whole number from %d to %d\n",
                     TApplicationOptions::MinMinPairs, TApplicationOptions::MaxMinPairs);
        return 2;
    }

    QList<Input> tests;
    QStringList arguments;
    for (const QString& argument : parser.positionalArguments())
        arguments.append(shielded.valueOf(argument));
    if (parser.isSet(csvOption)) {
        if (!arguments.isEmpty()) {
            std::fputs("telva-calc: give either --csv FILE or the two reaction strings\n", stderr);
            return 2;
        }
        QString error;
        if (!readCsvTests(shielded.valueOf(parser.value(csvOption)), tests, error)) {
            std::fputs(qPrintable(QStringLiteral("telva-calc: ") + error + u'\n'), stderr);
            return 2;
        }
    } else if (arguments.size() == 2) {
        tests << Input{QStringLiteral("1"), arguments[0], arguments[1]};
    } else {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    if (format == u"csv")
        print(CsvHeader());
    int exitCode = 0;
    for (const Input& input : tests) {
        warnAboutCutValues(input);
        const ScoreResult result = scoreTest(input.right, input.left, input.name, minPairs);
        if (!result.ok()) {
            // The refusal goes to the standard error as well, under its caption.
            std::fputs(qPrintable(result.Refusal.Caption + QStringLiteral(": ") + result.Refusal.Text + u'\n'), stderr);
            exitCode = 1;
        }
        print(format == u"csv" ? CsvLine(input.name, result) : JsonLine(input.name, result));
    }
    std::fflush(stdout);
    return exitCode;
}
