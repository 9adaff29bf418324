#include "groupwork/ResearchExport.h"

#include "groupwork/ClassGlanceXlsx.h"
#include "groupwork/FileWriteError.h"
#include "groupwork/ResearchSav.h"
#include "platform/CNumericLocale.h"
#include "platform/FileWriting.h"
#include "platform/JobContext.h"

#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <xlsxwriter.h>

namespace {

const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int XlsxMaxText = 32767; // the longest text a spreadsheet cell holds
constexpr double MinWidth = 6;
constexpr double MaxWidth = 60;

QString csvField(const QString& text)
{
    // Quoting every separator either variant uses keeps the one rule for both.
    const bool quote = text.contains(u',') || text.contains(u';') || text.contains(u'"') || text.contains(u'\n')
        || text.contains(u'\r') || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString valueText(const TResearchValue& value);

// Starts a formula in a spreadsheet that opens the file (OWASP's list).
bool startsLikeAFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == u'\t' || first == u'\r')
        return true;
    // Blanks and line breaks before the sign do not help: written on one line they are blanks,
    // and a spreadsheet may trim them.
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c == u'=' || c == u'+' || c == u'-' || c == u'@';
    }
    return false;
}

// The value as a CSV variant writes it.
QString csvValueText(const TResearchValue& value, TResearchFormat format)
{
    if (const auto* text = std::get_if<QString>(&value))
        return researchCsvText(*text);
    if (const auto* real = std::get_if<double>(&value)) {
        QString number = researchNumberText(*real);
        if (format == TResearchFormat::ExcelCsv)
            number.replace(u'.', u',');
        return number;
    }
    return valueText(value);
}

// The value as the research CSV writes it, and as the XLSX width is measured.
QString valueText(const TResearchValue& value)
{
    struct Visitor {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return researchNumberText(v); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const QDateTime& v) const { return v.isValid() ? v.toString(DateTimeFormat) : QString(); }
    };
    return std::visit(Visitor{}, value);
}

// Each row with a test, in order. With a job, a cancel stops before the next row (JobCancelled)
// and each row counts as done.
template <typename Each>
void forEachTest(const QVector<TSummaryRow>& rows, JobContext* job, Each each)
{
    for (const TSummaryRow& row : rows) {
        if (job) {
            job->checkCancelled();
            job->advance();
        }
        if (row.Test)
            each(row);
    }
}

// The workbook; one not closed by the time the object goes (a cancel, an error) is dropped
// without writing its file.
class Workbook {
public:
    explicit Workbook(const QString& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as written: flat memory for any size
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        return book ? workbook_close(book) : LXW_ERROR_CREATING_XLSX_FILE;
    }

private:
    lxw_workbook* m_book = nullptr;
};

QString xlsxError(lxw_error code)
{
    return QStringLiteral("ошибка формирования книги XLSX (%1)").arg(QString::fromUtf8(lxw_strerror(code)));
}

// Writes the workbook at path; the reason it failed, or an empty text.
QString writeXlsx(const QString& path, const QVector<TSummaryRow>& rows, const TConclusionTexts& texts, JobContext* job)
{
    const QVector<TResearchColumn>& columns = researchColumns();

    // Widths first: in constant-memory mode the column settings go before the rows.
    QVector<double> widths;
    for (const TResearchColumn& column : columns)
        widths.append(column.Name.size());
    if (job) {
        job->setTotal(2 * static_cast<qint64>(rows.size()));
        job->setStep(QStringLiteral("Подготовка столбцов..."));
    }
    forEachTest(rows, job, [&](const TSummaryRow& row) {
        for (int c = 0; c < columns.size(); ++c) {
            const TResearchValue value = columns[c].Value(row, texts);
            const double length = std::holds_alternative<QDateTime>(value) ? DateTimeFormat.size()
                                                                           : valueText(value).size();
            widths[c] = std::max(widths[c], length);
        }
    });

    // The library prints numbers (cells, widths, the date's serial) with the C library's printf.
    const CNumericScope numeric;
    if (!numeric.holds())
        return CNumericScope::failureText();
    Workbook book(path);
    if (!book.get())
        return QStringLiteral("не удалось создать книгу XLSX");
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Тестирования");
    lxw_format* header = workbook_add_format(book.get());
    format_set_bold(header);
    lxw_format* dateTime = workbook_add_format(book.get());
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");

    for (int c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, c, c, std::clamp(widths[c] + 2, MinWidth, MaxWidth), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_error failure = LXW_NO_ERROR;
    const auto check = [&failure](lxw_error code) {
        if (code != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = code;
    };
    for (int c = 0; c < columns.size(); ++c)
        check(worksheet_write_string(sheet, 0, c, columns[c].Name.toUtf8().constData(), header));

    if (job)
        job->setStep(QStringLiteral("Запись строк..."));
    lxw_row_t r = 0;
    forEachTest(rows, job, [&](const TSummaryRow& row) {
        ++r;
        for (int c = 0; c < columns.size(); ++c) {
            const TResearchValue value = columns[c].Value(row, texts);
            if (const auto* whole = std::get_if<qint64>(&value)) {
                check(worksheet_write_number(sheet, r, c, static_cast<double>(*whole), nullptr));
            } else if (const auto* real = std::get_if<double>(&value)) {
                if (std::isfinite(*real)) // + 0.0: never a negative zero
                    check(worksheet_write_number(sheet, r, c, *real + 0.0, nullptr));
            } else if (const auto* text = std::get_if<QString>(&value)) {
                check(worksheet_write_string(sheet, r, c, text->left(XlsxMaxText).toUtf8().constData(), nullptr));
            } else if (const auto* date = std::get_if<QDateTime>(&value)) {
                if (date->isValid()) {
                    lxw_datetime cell{date->date().year(),   date->date().month(),
                                      date->date().day(),    date->time().hour(),
                                      date->time().minute(), date->time().second() + date->time().msec() / 1000.0};
                    check(worksheet_write_datetime(sheet, r, c, &cell, dateTime));
                }
            }
        }
    });
    check(worksheet_autofilter(sheet, 0, 0, r, static_cast<lxw_col_t>(columns.size() - 1)));
    check(writeClassGlanceSheet(book.get(), computeClassGlance(rows)));

    const lxw_error closed = book.close();
    if (failure != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        return xlsxError(failure != LXW_NO_ERROR ? failure : closed);
    return {};
}

} // namespace

const QVector<TResearchFilter>& researchFilters()
{
    // PSPP and SPSS take the decimal sign from the locale: under Russian settings they read the
    // comma CSV's "286.4" as text, without an error, unless told otherwise.
    static const QVector<TResearchFilter> filters = {
        {TResearchFormat::Xlsx, QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("xlsx")},
        {TResearchFormat::Csv, QStringLiteral("CSV, разделитель — запятая (в PSPP: SET DECIMAL=DOT.) (*.csv)"),
         QStringLiteral("csv")},
        {TResearchFormat::ExcelCsv, QStringLiteral("CSV для Excel (*.csv)"), QStringLiteral("csv")},
        {TResearchFormat::Sav, QStringLiteral("SPSS, PSPP, jamovi (*.sav)"), QStringLiteral("sav")},
    };
    return filters;
}

QStringList researchFilterTexts()
{
    QStringList texts;
    for (const TResearchFilter& filter : researchFilters())
        texts.append(filter.Filter);
    return texts;
}

TResearchFormat researchFormatFor(const QString& filterText, const QString& fileName)
{
    std::optional<TResearchFormat> chosen;
    for (const TResearchFilter& filter : researchFilters())
        if (filter.Filter == filterText)
            chosen = filter.Format;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return chosen && isCsvFormat(*chosen) ? *chosen : TResearchFormat::Csv;
    if (suffix == QLatin1String("xlsx"))
        return TResearchFormat::Xlsx;
    if (suffix == QLatin1String("sav"))
        return TResearchFormat::Sav;
    return chosen.value_or(TResearchFormat::Xlsx);
}

QString researchFilterOf(TResearchFormat format)
{
    for (const TResearchFilter& filter : researchFilters())
        if (filter.Format == format)
            return filter.Filter;
    return {};
}

bool isCsvFormat(TResearchFormat format)
{
    return format == TResearchFormat::Csv || format == TResearchFormat::ExcelCsv;
}

QString researchCsvText(const QString& text)
{
    // A carriage return that starts the text marks it as a formula like a tab does.
    const bool formula = startsLikeAFormula(text);
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar lineBreak :
         {QChar(u'\n'), QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x0085), QChar(0x2028), QChar(0x2029)})
        line.replace(lineBreak, u' ');
    return formula ? u'\'' + line : line;
}

QString withResearchSuffix(const QString& fileName, TResearchFormat format)
{
    QString suffix = QStringLiteral("xlsx");
    for (const TResearchFilter& filter : researchFilters())
        if (filter.Format == format)
            suffix = filter.Suffix;
    if (QFileInfo(fileName).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + suffix;
}

QString researchNumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        value = 0; // never "-0"
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

QByteArray researchCsv(const QVector<TSummaryRow>& rows, const TConclusionTexts& texts, TResearchFormat format,
                       JobContext* job)
{
    const bool excel = format == TResearchFormat::ExcelCsv;
    const QChar separator = excel ? u';' : u',';
    const QVector<TResearchColumn>& columns = researchColumns();
    QStringList fields;
    // The CSV for people names its columns in Russian; the one for R and PSPP keeps variable names.
    for (const TResearchColumn& column : columns)
        fields.append(csvField(excel ? column.Caption : column.Name));
    QString text = fields.join(separator) + QStringLiteral("\r\n");
    if (job) {
        job->setTotal(rows.size());
        job->setStep(QStringLiteral("Запись строк..."));
    }
    forEachTest(rows, job, [&](const TSummaryRow& row) {
        fields.clear();
        for (const TResearchColumn& column : columns)
            fields.append(csvField(csvValueText(column.Value(row, texts), format)));
        text += fields.join(separator) + QStringLiteral("\r\n");
    });
    // The mark tells a spreadsheet program the file is UTF-8 (it would read it as cp1251).
    return excel ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : text.toUtf8();
}

bool writeResearchFile(const QString& fileName, TResearchFormat format, const QVector<TSummaryRow>& rows,
                       const TConclusionTexts& texts, QString* error, JobContext* job)
{
    // A cancel (JobCancelled) leaves through here: the batch then removes its temporary file.
    if (format == TResearchFormat::Sav)
        return writeSavFile(fileName, researchSavTable(rows, texts), error, job);
    FileWriteBatch batch;
    const bool written = isCsvFormat(format)
        ? batch.add(fileName, researchCsv(rows, texts, format, job))
        // The library writes the file by name: the temporary one, already private.
        : batch.addThroughPath(fileName, [&](const QString& path) { return writeXlsx(path, rows, texts, job); });
    if (written && batch.commit())
        return true;
    if (error)
        *error = fileWriteError(QFileInfo(fileName).absoluteFilePath(), batch.reason());
    return false;
}

int researchRowCount(const QVector<TSummaryRow>& rows)
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const TSummaryRow& row) { return row.Test.has_value(); }));
}
