/*
 * Turns summary rows into one row per recorded square and writes them as XLSX, CSV or an SPSS
 * table. squareRows flattens each test's shown run record into SquareRow values, and squareColumns
 * is the one list of column names and value getters that the CSV writer, the workbook writer and
 * the SPSS table all walk, so a column added there reaches all three formats (squareVariable gives
 * an unknown name a plain description). writeSquareFile picks the path: SAV goes to writeSavFile,
 * which handles its own progress; CSV and XLSX set the job's total to the row count and go through
 * a FileWriteBatch that commits only when writing succeeded. The filter-text functions map the
 * file dialog's choices and a typed suffix to a format.
 */
#include "groupwork/SquareExport.h"

#include "groupwork/FileWriteError.h"
#include "groupwork/ResearchExport.h"
#include "platform/CNumericLocale.h"
#include "platform/FileWriting.h"
#include "platform/JobContext.h"
#include "results/SquareRecord.h"

#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace {

// The CSV form of a valid date and time; an invalid one is written as an empty field.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// These texts are both offered by squareFilterTexts and matched exactly by squareFormatOf, so
// editing one keeps the dialog and the recognition in step.
const QString XlsxFilter = QStringLiteral("По квадратам: книга Excel (*.xlsx)");
const QString CsvFilter = QStringLiteral("По квадратам: CSV, разделитель — запятая (*.csv)");
const QString SavFilter = QStringLiteral("По квадратам: SPSS, PSPP, jamovi (*.sav)");

// Xlsx breaks out to the final return, so the switch names every format and the function still
// returns a suffix for any other value.
QString suffixOf(SquareFormat format)
{
    switch (format) {
    case SquareFormat::Csv: return QStringLiteral("csv");
    case SquareFormat::Sav: return QStringLiteral("sav");
    case SquareFormat::Xlsx: break;
    }
    return QStringLiteral("xlsx");
}

// The SPSS description of each column of squareColumns(), by name.
SavVariable squareVariable(const QString& name)
{
    // One entry per known column; width becomes the SPSS display width and decimals are always 0.
    struct Description {
        const char* name;
        QString label;
        SavMeasure measure;
        int width;
    };
    // clang-format off
    static const QVector<Description> descriptions = {
        {"test_id",                QStringLiteral("Номер тестирования"),                                  SavMeasure::Nominal, 8},
        {"user_id",                QStringLiteral("Номер тестируемого"),                                  SavMeasure::Nominal, 8},
        {"fio",                    QStringLiteral("Ф.И.О."),                                              SavMeasure::Nominal, 8},
        {"group",                  QStringLiteral("Группа"),                                              SavMeasure::Nominal, 8},
        {"test_datetime",          QStringLiteral("Дата и время тестирования"),                           SavMeasure::Scale,   20},
        {"square",                 QStringLiteral("Номер квадрата по порядку показа"),                    SavMeasure::Scale,   4},
        {"onset_ms",               QStringLiteral("Начало показа квадрата от начала первого, мс"),         SavMeasure::Scale,   8},
        {"interval_ms",            QStringLiteral("Интервал от начала показа предыдущего квадрата, мс"),  SavMeasure::Scale,   6},
        {"right_ms",               QStringLiteral("Правая рука: время реакции, мс"),                      SavMeasure::Scale,   5},
        {"left_ms",                QStringLiteral("Левая рука: время реакции, мс"),                       SavMeasure::Scale,   5},
        {"right_miss",             QStringLiteral("Правая рука: пропуск"),                                SavMeasure::Nominal, 1},
        {"left_miss",              QStringLiteral("Левая рука: пропуск"),                                 SavMeasure::Nominal, 1},
        {"right_premature_before", QStringLiteral("Правая рука: преждевременные нажатия перед квадратом"), SavMeasure::Scale,   3},
        {"left_premature_before",  QStringLiteral("Левая рука: преждевременные нажатия перед квадратом"),  SavMeasure::Scale,   3},
    };
    // clang-format on
    for (const Description& d : descriptions)
        if (name == QLatin1String(d.name)) {
            // Decimals 0 and no value labels unless the name is a miss column below.
            SavVariable variable{name, d.label, d.measure, d.width, 0, {}};
            // Any column whose name ends with "_miss" gets the 0/1 labels, matching right_miss and
            // left_miss, which hold 1 for a miss.
            if (name.endsWith(QLatin1String("_miss")))
                variable.ValueLabels = {{0, QStringLiteral("ответ")}, {1, QStringLiteral("пропуск")}};
            return variable;
        }
    // An unknown name is a scale variable of width 12 labelled by its own name.
    return {name, name, SavMeasure::Scale, 12, 0, {}}; // a column added later keeps its name as its label
}

// An empty optional becomes the empty TResearchValue rather than 0, so a missing interval or
// reaction time stays apart from a zero.
TResearchValue optionalValue(const std::optional<qint64>& value)
{
    return value ? TResearchValue(*value) : TResearchValue();
}

TResearchValue optionalValue(const std::optional<int>& value)
{
    // The int is widened to qint64 so it lands in the whole-number alternative that csvValue and
    // writeXlsx test for.
    return value ? TResearchValue(qint64(*value)) : TResearchValue();
}

QString csvField(const QString& text)
{
    // Quoted when the text holds a comma, semicolon or double quote, or starts or ends with
    // whitespace; an empty text is never quoted.
    const bool quote = text.contains(u',') || text.contains(u';') || text.contains(u'"')
        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString quoted = text;
    // Inner quotes are doubled, e.g. a"b becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Whole numbers as plain digits, texts through researchCsvText, doubles through
// researchNumberText; an invalid date and any other alternative give an empty field.
QString csvValue(const TResearchValue& value)
{
    if (const auto* whole = std::get_if<qint64>(&value))
        return QString::number(*whole);
    if (const auto* text = std::get_if<QString>(&value))
        return researchCsvText(*text);
    if (const auto* date = std::get_if<QDateTime>(&value))
        return date->isValid() ? date->toString(DateTimeFormat) : QString();
    if (const auto* real = std::get_if<double>(&value))
        return researchNumberText(*real);
    return {};
}

// Writes the workbook at path; the reason it failed, or an empty text.
QString writeXlsx(const QString& path, const QVector<SquareRow>& rows, JobContext* job)
{
    // Writes the header and every row cell by cell into one sheet, collecting the first library
    // error instead of stopping.
    const QVector<SquareColumn>& columns = squareColumns();
    // The library prints numbers with the C library's printf.
    const CNumericScope numeric;
    // Without the C numeric locale in force the library could print decimals wrongly, so nothing
    // is created in that case.
    if (!numeric.holds())
        return CNumericScope::failureText();
    lxw_workbook_options options{};
    // In constant-memory mode the library flushes each row as it goes, so cells must be written
    // row by row in ascending order, as the loops below do.
    options.constant_memory = LXW_TRUE;
    // The path is converted with the file-system encoding the library's fopen expects.
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return QStringLiteral("не удалось создать книгу XLSX");
    // A cancel or a failure drops the book without writing it.
    struct Dropper {
        // A reference to book, so clearing book before closing disarms it; any early return, or
        // JobCancelled thrown by checkCancelled, frees the workbook unwritten.
        lxw_workbook*& book;
        ~Dropper()
        {
            if (book)
                lxw_workbook_free(book);
        }
    } dropper{book};
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Квадраты");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    for (int c = 0; c < columns.size(); ++c) {
        // fio gets 30 characters, test_datetime 20, every other column 13.
        const double width = columns[c].Name == u"fio" ? 30 : columns[c].Name == u"test_datetime" ? 20 : 13;
        worksheet_set_column(sheet, c, c, width, nullptr);
    }
    // The first row, the header, stays visible while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_error failure = LXW_NO_ERROR;
    // Only the first failing code is kept; later calls still run but cannot overwrite it.
    const auto check = [&failure](lxw_error code) {
        if (code != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = code;
    };
    for (int c = 0; c < columns.size(); ++c)
        check(worksheet_write_string(sheet, 0, c, columns[c].Name.toUtf8().constData(), header));
    // After the loop r is the last data row's index, since the header is row 0; with no rows it
    // stays 0.
    lxw_row_t r = 0;
    for (const SquareRow& row : rows) {
        // One advance per row matches the total writeSquareFile sets from rows.size().
        if (job) {
            job->checkCancelled();
            job->advance();
        }
        ++r;
        for (int c = 0; c < columns.size(); ++c) {
            const TResearchValue value = columns[c].Value(row);
            // An empty value or an invalid date writes no cell, leaving it blank.
            if (const auto* whole = std::get_if<qint64>(&value)) {
                check(worksheet_write_number(sheet, r, c, static_cast<double>(*whole), nullptr));
            } else if (const auto* text = std::get_if<QString>(&value)) {
                check(worksheet_write_string(sheet, r, c, text->toUtf8().constData(), nullptr));
            } else if (const auto* date = std::get_if<QDateTime>(&value); date && date->isValid()) {
                // Seconds are written as whole seconds; milliseconds of the date are dropped.
                lxw_datetime cell{date->date().year(),   date->date().month(),
                                  date->date().day(),    date->time().hour(),
                                  date->time().minute(), static_cast<double>(date->time().second())};
                check(worksheet_write_datetime(sheet, r, c, &cell, dateTime));
            }
        }
    }
    // The filter covers the header and all data rows; with no rows it spans the header alone.
    check(worksheet_autofilter(sheet, 0, 0, r, static_cast<lxw_col_t>(columns.size() - 1)));
    lxw_workbook* closing = book;
    // Cleared before closing so the Dropper does not free the book that workbook_close already
    // frees.
    book = nullptr;
    const lxw_error closed = workbook_close(closing);
    // A write error reported earlier takes precedence over the result of closing.
    const lxw_error first = failure != LXW_NO_ERROR ? failure : closed;
    if (first != LXW_NO_ERROR)
        return QStringLiteral("ошибка формирования книги XLSX (%1)").arg(QString::fromUtf8(lxw_strerror(first)));
    return {};
}

} // namespace

// Progress counts summary rows, not squares, so one row with many squares advances once.
QVector<SquareRow> squareRows(const QVector<TSummaryRow>& rows, JobContext* job)
{
    QVector<SquareRow> result;
    for (const TSummaryRow& row : rows) {
        if (job) {
            job->checkCancelled();
            job->advance();
        }
        // Rows without a test, and tests without a shown run record, contribute no rows.
        if (!row.Test)
            continue;
        const std::optional<RunRecord> record = shownRunRecord(*row.Test);
        if (!record)
            continue;
        for (const RecordedSquare& square : record->Squares) {
            SquareRow out;
            out.TestId = row.Test->Test_ID;
            out.UserId = row.User.User_ID;
            out.Name = row.User.Name;
            out.Group = row.User.Group_Name;
            out.Date = row.Test->DateTest;
            out.Square = square.Number;
            out.OnsetMs = square.OnsetMs;
            out.IntervalMs = square.IntervalMs;
            out.RightMs = square.RightMs;
            out.LeftMs = square.LeftMs;
            // The premature presses of each hand counted before this square, right hand for true.
            out.PrematureRight = record->prematureBefore(square.Number, true);
            out.PrematureLeft = record->prematureBefore(square.Number, false);
            result.append(out);
        }
    }
    return result;
}

const QVector<SquareColumn>& squareColumns()
{
    using R = const SquareRow&;
    // Built once; this order is the column order of the CSV, the sheet and the SPSS variables, and
    // each name must match an entry in squareVariable to get its label.
    static const QVector<SquareColumn> columns = {
        {QStringLiteral("test_id"), [](R r) { return TResearchValue(qint64(r.TestId)); }},
        {QStringLiteral("user_id"), [](R r) { return TResearchValue(qint64(r.UserId)); }},
        {QStringLiteral("fio"), [](R r) { return TResearchValue(r.Name); }},
        {QStringLiteral("group"), [](R r) { return TResearchValue(r.Group); }},
        {QStringLiteral("test_datetime"), [](R r) { return TResearchValue(r.Date); }},
        {QStringLiteral("square"), [](R r) { return TResearchValue(qint64(r.Square)); }},
        {QStringLiteral("onset_ms"), [](R r) { return TResearchValue(r.OnsetMs); }},
        {QStringLiteral("interval_ms"), [](R r) { return optionalValue(r.IntervalMs); }},
        {QStringLiteral("right_ms"), [](R r) { return optionalValue(r.RightMs); }},
        {QStringLiteral("left_ms"), [](R r) { return optionalValue(r.LeftMs); }},
        {QStringLiteral("right_miss"), [](R r) { return TResearchValue(qint64(r.RightMs ? 0 : 1)); }},
        {QStringLiteral("left_miss"), [](R r) { return TResearchValue(qint64(r.LeftMs ? 0 : 1)); }},
        {QStringLiteral("right_premature_before"), [](R r) { return TResearchValue(qint64(r.PrematureRight)); }},
        {QStringLiteral("left_premature_before"), [](R r) { return TResearchValue(qint64(r.PrematureLeft)); }},
    };
    return columns;
}

QStringList squareFilterTexts()
{
    return {XlsxFilter, CsvFilter, SavFilter};
}

std::optional<SquareFormat> squareFormatOf(const QString& filterText)
{
    if (filterText == XlsxFilter)
        return SquareFormat::Xlsx;
    if (filterText == CsvFilter)
        return SquareFormat::Csv;
    if (filterText == SavFilter)
        return SquareFormat::Sav;
    return std::nullopt;
}

// A typed suffix of a known format overrides the filter: filter XLSX with "a.csv" gives Csv, with
// "a.txt" gives Xlsx; an unknown filter gives nothing whatever the suffix.
std::optional<SquareFormat> squareFormatFor(const QString& filterText, const QString& fileName)
{
    const std::optional<SquareFormat> chosen = squareFormatOf(filterText);
    if (!chosen)
        return std::nullopt;
    const QString typed = QFileInfo(fileName).suffix();
    for (const SquareFormat format : {SquareFormat::Xlsx, SquareFormat::Csv, SquareFormat::Sav})
        if (typed.compare(suffixOf(format), Qt::CaseInsensitive) == 0)
            return format;
    return chosen;
}

QString withSquareSuffix(const QString& fileName, SquareFormat format)
{
    const QString suffix = suffixOf(format);
    // Compared case-insensitively: "a.CSV" is kept for CSV, while "a.txt" becomes "a.txt.csv".
    if (QFileInfo(fileName).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + suffix;
}

// The whole file is built in memory as one text, then encoded as UTF-8 without a byte-order mark;
// header names are written unquoted.
QByteArray squareCsv(const QVector<SquareRow>& rows, JobContext* job)
{
    const QVector<SquareColumn>& columns = squareColumns();
    QStringList fields;
    for (const SquareColumn& column : columns)
        fields.append(column.Name);
    QString text = fields.join(u',') + QStringLiteral("\r\n");
    for (const SquareRow& row : rows) {
        if (job) {
            job->checkCancelled();
            job->advance();
        }
        fields.clear();
        for (const SquareColumn& column : columns)
            fields.append(csvField(csvValue(column.Value(row))));
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

SavTable squareSavTable(const QVector<SquareRow>& rows)
{
    const QVector<SquareColumn>& columns = squareColumns();
    SavTable table;
    for (const SquareColumn& column : columns)
        table.Variables.append(squareVariable(column.Name));
    table.RowCount = rows.size();
    // Captures rows by reference, so the table must be written before rows go away; index must lie
    // in 0 to RowCount − 1.
    table.Row = [&rows, &columns](qint64 index) {
        QVector<TResearchValue> values;
        values.reserve(columns.size());
        for (const SquareColumn& column : columns)
            values.append(column.Value(rows[index]));
        return values;
    };
    return table;
}

bool writeSquareFile(const QString& fileName, SquareFormat format, const QVector<SquareRow>& rows, QString* error,
                     JobContext* job)
{
    // writeSavFile sets its own progress over its two passes, so the job is not set up here.
    if (format == SquareFormat::Sav)
        return writeSavFile(fileName, squareSavTable(rows), error, job);
    if (job) {
        // The total is the row count because squareCsv and writeXlsx advance once per row.
        job->setTotal(rows.size());
        job->setStep(QStringLiteral("Запись строк..."));
    }
    FileWriteBatch batch;
    // CSV content is built completely before being handed to the batch; the workbook is written at
    // a path the batch provides.
    const bool written = format == SquareFormat::Csv
        ? batch.add(fileName, squareCsv(rows, job))
        : batch.addThroughPath(fileName, [&](const QString& path) { return writeXlsx(path, rows, job); });
    // The batch commits only when writing succeeded; otherwise the batch's reason is reported with
    // the absolute path.
    if (written && batch.commit())
        return true;
    if (error)
        *error = fileWriteError(QFileInfo(fileName).absoluteFilePath(), batch.reason());
    return false;
}
