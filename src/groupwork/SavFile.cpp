/*
 * Writes an SPSS .sav file through the ReadStat library from a SavTable whose rows are produced on
 * demand by its Row callback. writeSav first checks the variable names, then asks for every row
 * twice: the first pass settles each variable's kind (number, date or text) and its widest UTF-8
 * text, and after the variables are defined the second pass writes the values. The job's progress
 * therefore counts twice the number of rows. writeSavFile runs writeSav through a FileWriteBatch
 * so that fileName is replaced only when the batch commits. The helpers report failure as a
 * Russian message, with an empty string meaning success.
 */
#include "groupwork/SavFile.h"

#include "groupwork/FileWriteError.h"
#include "platform/FileWriting.h"
#include "platform/JobContext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <readstat.h>

namespace {

// Byte limits applied through utf8Within; the 32767 byte cap also bounds the storage width of a
// text variable.
constexpr qsizetype MaxTextBytes = 32767;     // the widest text variable SPSS has
constexpr qsizetype MaxLabelBytes = 255;      // a variable label
constexpr qsizetype MaxValueLabelBytes = 120; // a value label
// Only the shown width is capped at 50; the stored width can be larger.
constexpr int MaxTextDisplayWidth = 50;
// The form a date takes when it lands in a text variable.
const QString DateTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Empty means no value seen yet; joined() merges the kinds of a column's values into one.
enum class Kind { Empty, Number, DateTime, Text };

// UTF-8 of text, cut at a character's start so that it is at most limit bytes long.
QByteArray utf8Within(const QString& text, qsizetype limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// A value written into a text variable.
QString textOf(const TResearchValue& value)
{
    struct Visitor {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const
        {
            return std::isfinite(v) ? QString::number(v, 'g', QLocale::FloatingPointShortest) : QString();
        }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const QDateTime& v) const { return v.isValid() ? v.toString(DateTimeText) : QString(); }
    };
    return std::visit(Visitor{}, value);
}

// Integers and doubles are both Number, since both are written as SPSS doubles.
Kind kindOf(const TResearchValue& value)
{
    if (std::holds_alternative<QString>(value))
        return Kind::Text;
    if (std::holds_alternative<QDateTime>(value))
        return Kind::DateTime;
    if (std::holds_alternative<std::monostate>(value))
        return Kind::Empty;
    return Kind::Number;
}

// Numbers and dates in one variable make it a text variable.
Kind joined(Kind seen, Kind value)
{
    if (value == Kind::Empty || value == seen)
        return seen;
    if (seen == Kind::Empty)
        return value;
    return Kind::Text;
}

// Scale and any value outside the switch map to the scale measure.
readstat_measure_t measureOf(SavMeasure measure)
{
    switch (measure) {
    case SavMeasure::Nominal: return READSTAT_MEASURE_NOMINAL;
    case SavMeasure::Ordinal: return READSTAT_MEASURE_ORDINAL;
    case SavMeasure::Scale: break;
    }
    return READSTAT_MEASURE_SCALE;
}

// The writer; freed however the writing ends.
class Writer {
public:
    Writer()
        : m_writer(readstat_writer_init())
    {
    }
    ~Writer()
    {
        if (m_writer)
            readstat_writer_free(m_writer);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    readstat_writer_t* get() const { return m_writer; }

private:
    readstat_writer_t* m_writer;
};

// ReadStat's data callback; its context is the QFile handed to readstat_begin_writing_sav. A short
// write returns -1, which fails the ReadStat call, and writeSav then prefers the file's own error
// message.
ssize_t writeToFile(const void* data, size_t length, void* context)
{
    auto* file = static_cast<QFile*>(context);
    const qint64 written = file->write(static_cast<const char*>(data), static_cast<qint64>(length));
    return written == static_cast<qint64>(length) ? static_cast<ssize_t>(written) : -1;
}

QString readstatError(readstat_error_t code, const QString& what)
{
    return QStringLiteral("ошибка записи файла SPSS (%1: %2)")
        .arg(what, QString::fromUtf8(readstat_error_message(code)));
}

} // namespace

// Seconds since midnight of 14 October 1582, the origin of SPSS dates. Example: 1582-10-15
// 12:00:00 gives 1 * 86400 + 43200 = 129600. The date and clock time are taken as they stand, with
// no time zone conversion.
double savDateTime(const QDateTime& moment)
{
    static const QDate epoch(1582, 10, 14);
    return static_cast<double>(epoch.daysTo(moment.date())) * 86400.0 + moment.time().msecsSinceStartOfDay() / 1000.0;
}

// Returns the first problem found, or an empty string. A name must start with a Latin letter and
// use at most 64 letters, digits and underscores; reserved words and repeats are compared in upper
// case, so "age" and "AGE" collide.
QString savTableProblem(const SavTable& table)
{
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    static const QSet<QString> reserved = {
        QStringLiteral("ALL"),  QStringLiteral("AND"), QStringLiteral("BY"), QStringLiteral("EQ"),
        QStringLiteral("GE"),   QStringLiteral("GT"),  QStringLiteral("LE"), QStringLiteral("LT"),
        QStringLiteral("NE"),   QStringLiteral("NOT"), QStringLiteral("OR"), QStringLiteral("TO"),
        QStringLiteral("WITH"),
    };
    QSet<QString> seen;
    for (const SavVariable& variable : table.Variables) {
        const QString upper = variable.Name.toUpper();
        if (!validName.match(variable.Name).hasMatch() || reserved.contains(upper))
            return QStringLiteral("имя переменной «%1» недопустимо в SPSS").arg(variable.Name);
        if (seen.contains(upper))
            return QStringLiteral("имя переменной «%1» повторяется (SPSS не различает заглавные и строчные буквы)")
                .arg(variable.Name);
        seen.insert(upper);
    }
    return {};
}

QString writeSav(const QString& path, const SavTable& table, JobContext* job)
{
    if (const QString problem = savTableProblem(table); !problem.isEmpty())
        return problem;
    // Pads a short row with empty values (written as missing) and cuts a long one, so every row
    // has exactly one value per variable.
    const qsizetype count = table.Variables.size();
    const auto rowAt = [&table, count](qint64 r) {
        QVector<TResearchValue> row = table.Row(r);
        row.resize(count);
        return row;
    };

    // First the kind of each variable and the width of its texts.
    QVector<Kind> kinds(count, Kind::Empty);
    // Starts at 1 so a text variable always has a nonzero width.
    QVector<qsizetype> textBytes(count, 1);
    if (job) {
        // Both passes advance once per row, so the total is twice the row count.
        job->setTotal(2 * table.RowCount);
        job->setStep(QStringLiteral("Подготовка переменных..."));
    }
    for (qint64 r = 0; r < table.RowCount; ++r) {
        if (job) {
            job->checkCancelled();
            job->advance();
        }
        const QVector<TResearchValue> row = rowAt(r);
        for (qsizetype c = 0; c < count; ++c) {
            kinds[c] = joined(kinds[c], kindOf(row[c]));
            // Measured for every non-empty value, but the width is used only by columns that end
            // up Text.
            if (kindOf(row[c]) != Kind::Empty)
                textBytes[c] = std::max(textBytes[c], utf8Within(textOf(row[c]), MaxTextBytes).size());
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    Writer writer;
    if (!writer.get())
        return QStringLiteral("недостаточно памяти");
    readstat_set_data_writer(writer.get(), writeToFile);
    readstat_writer_set_compression(writer.get(), READSTAT_COMPRESS_ROWS);

    QVector<readstat_variable_t*> variables;
    for (qsizetype c = 0; c < count; ++c) {
        const SavVariable& v = table.Variables[c];
        const bool text = kinds[c] == Kind::Text;
        // Names are plain ASCII after savTableProblem, so toLatin1 keeps them intact. A text
        // variable is as wide as its longest value; numeric ones pass 0.
        readstat_variable_t* variable = readstat_add_variable(writer.get(), v.Name.toLatin1().constData(),
                                                              text ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
                                                              text ? static_cast<size_t>(textBytes[c]) : 0);
        readstat_variable_set_label(variable, utf8Within(v.Label, MaxLabelBytes).constData());
        // SPSS measures texts as nominal or ordinal only.
        readstat_variable_set_measure(
            variable, measureOf(text && v.Measure == SavMeasure::Scale ? SavMeasure::Nominal : v.Measure));
        if (text) {
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_LEFT);
            readstat_variable_set_display_width(
                variable, static_cast<int>(std::min<qsizetype>(textBytes[c], MaxTextDisplayWidth)));
        } else if (kinds[c] == Kind::DateTime) {
            // Matches the seconds produced by savDateTime.
            readstat_variable_set_format(variable, "DATETIME20");
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_RIGHT);
            readstat_variable_set_display_width(variable, 20);
        } else {
            // Built from the description, e.g. width 8 and decimals 3 give "F8.3".
            const QByteArray format = QStringLiteral("F%1.%2").arg(v.Width).arg(v.Decimals).toLatin1();
            readstat_variable_set_format(variable, format.constData());
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_RIGHT);
            readstat_variable_set_display_width(variable, v.Width);
            // Value labels go only to numeric variables; a label set is named by its column index
            // so each name differs.
            if (!v.ValueLabels.isEmpty()) {
                readstat_label_set_t* labels = readstat_add_label_set(
                    writer.get(), READSTAT_TYPE_DOUBLE, QStringLiteral("labels%1").arg(c).toLatin1().constData());
                for (const auto& [value, label] : v.ValueLabels)
                    readstat_label_double_value(labels, value, utf8Within(label, MaxValueLabelBytes).constData());
                readstat_variable_set_label_set(variable, labels);
            }
        }
        variables.append(variable);
    }

    // The QFile becomes the context of writeToFile; the row count is declared before any row is
    // written.
    readstat_error_t code = readstat_begin_writing_sav(writer.get(), &file, static_cast<long>(table.RowCount));
    if (code != READSTAT_OK)
        return readstatError(code, QStringLiteral("словарь"));
    for (qsizetype c = 0; c < count; ++c) {
        code = readstat_validate_variable(writer.get(), variables[c]);
        if (code != READSTAT_OK)
            return readstatError(code, table.Variables[c].Name);
    }

    if (job)
        job->setStep(QStringLiteral("Запись строк..."));
    for (qint64 r = 0; r < table.RowCount; ++r) {
        if (job) {
            job->checkCancelled();
            job->advance();
        }
        const QVector<TResearchValue> row = rowAt(r);
        code = readstat_begin_row(writer.get());
        // Stops at the first failing cell; the error is reported after the loop.
        for (qsizetype c = 0; c < count && code == READSTAT_OK; ++c) {
            readstat_variable_t* variable = variables[c];
            const TResearchValue& value = row[c];
            if (kinds[c] == Kind::Text) {
                const QByteArray bytes = utf8Within(textOf(value), MaxTextBytes);
                // An empty text is written as missing rather than as an empty string.
                code = bytes.isEmpty() ? readstat_insert_missing_value(writer.get(), variable)
                                       : readstat_insert_string_value(writer.get(), variable, bytes.constData());
            } else if (const auto* whole = std::get_if<qint64>(&value)) {
                code = readstat_insert_double_value(writer.get(), variable, static_cast<double>(*whole));
            } else if (const auto* real = std::get_if<double>(&value); real && std::isfinite(*real)) {
                code = readstat_insert_double_value(writer.get(), variable, *real);
            } else if (const auto* date = std::get_if<QDateTime>(&value); date && date->isValid()) {
                code = readstat_insert_double_value(writer.get(), variable, savDateTime(*date));
            } else {
                code = readstat_insert_missing_value(writer.get(), variable);
            }
        }
        if (code == READSTAT_OK)
            code = readstat_end_row(writer.get());
        // A failed file write shows as the file's own message; otherwise ReadStat's error names
        // the one-based row.
        if (code != READSTAT_OK)
            return file.error() != QFileDevice::NoError ? file.errorString()
                                                        : readstatError(code, QStringLiteral("строка %1").arg(r + 1));
    }
    code = readstat_end_writing(writer.get());
    if (code != READSTAT_OK)
        return file.error() != QFileDevice::NoError ? file.errorString() : readstatError(code, QStringLiteral("конец"));
    // Flushing before close makes a buffered write failure visible as an error.
    if (!file.flush())
        return file.errorString();
    file.close();
    return {};
}

// True only when writeSav returns no problem and the batch commits; otherwise *error, when given,
// combines the absolute path with the batch's reason.
bool writeSavFile(const QString& fileName, const SavTable& table, QString* error, JobContext* job)
{
    // A cancel (JobCancelled) leaves through here: the batch then removes its temporary file.
    FileWriteBatch batch;
    if (batch.addThroughPath(fileName, [&](const QString& path) { return writeSav(path, table, job); })
        && batch.commit())
        return true;
    if (error)
        *error = fileWriteError(QFileInfo(fileName).absoluteFilePath(), batch.reason());
    return false;
}
