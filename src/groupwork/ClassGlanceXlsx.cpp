/*
 * Writes the glance's tables onto a new worksheet with libxlsxwriter, one below the other. Each
 * table gets a bold title row, a bold header row, its data rows, an optional note row and a blank
 * row. The number formats are created once per call and chosen per cell from the TGlanceNumber.
 * Every library call goes through check, which keeps the first error code while writing goes on.
 * Empty cells and numbers without a value are simply not written.
 */
#include "groupwork/ClassGlanceXlsx.h"

#include "groupwork/ClassGlanceTables.h"

namespace {

// The first column holds the row captions and long titles, so it is wider than the rest.
constexpr double FirstColumnWidth = 36;
constexpr double OtherColumnWidth = 18;
// The widest table, the per-hand measures, has 7 columns.
constexpr int MaxColumns = 7;

} // namespace

lxw_error writeClassGlanceSheet(lxw_workbook* book, const TClassGlance& glance)
{
    lxw_worksheet* sheet = workbook_add_worksheet(book, ClassGlanceSheetName);
    // Without a sheet nothing is written, and this code is returned.
    if (!sheet)
        return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* wholeFormat = workbook_add_format(book);
    // Number formats change only how a value is displayed; the cell keeps the unrounded value.
    format_set_num_format(wholeFormat, "0");
    lxw_format* hundredthsFormat = workbook_add_format(book);
    format_set_num_format(hundredthsFormat, "0.00");
    lxw_format* percentFormat = workbook_add_format(book);
    format_set_num_format(percentFormat, "0.0%");

    lxw_error failure = LXW_NO_ERROR;
    // Only the first failure is kept. Later calls still run, so a sheet with one bad cell is
    // otherwise complete.
    const auto check = [&failure](lxw_error code) {
        if (code != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = code;
    };
    // Column settings go before the rows (the workbook is written in constant memory).
    check(worksheet_set_column(sheet, 0, 0, FirstColumnWidth, nullptr));
    // Columns 1 to MaxColumns - 1, that is 1 to 6, share one width.
    check(worksheet_set_column(sheet, 1, MaxColumns - 1, OtherColumnWidth, nullptr));

    lxw_row_t row = 0;
    // Captures row by reference, so each call writes on whatever row the loop has reached. Text is
    // passed to the library as UTF-8.
    const auto text = [&](lxw_col_t column, const QString& value, lxw_format* format) {
        check(worksheet_write_string(sheet, row, column, value.toUtf8().constData(), format));
    };
    for (const TGlanceTable& table : classGlanceTables(glance)) {
        text(0, table.Title, bold);
        ++row;
        // Header cells are bold, like the title.
        for (int c = 0; c < table.Header.size(); ++c)
            text(c, table.Header[c], bold);
        ++row;
        for (const QVector<TGlanceCell>& cells : table.Rows) {
            for (int c = 0; c < cells.size(); ++c) {
                const TGlanceCell& cell = cells[c];
                if (const auto* value = std::get_if<QString>(&cell)) {
                    text(c, *value, nullptr);
                } else if (const auto* count = std::get_if<int>(&cell)) {
                    // Counts are written as numbers without a format.
                    check(worksheet_write_number(sheet, row, c, *count, nullptr));
                } else if (const auto* number = std::get_if<TGlanceNumber>(&cell); number && HasValue(number->Value)) {
                    // Percent takes precedence over Decimals; otherwise 0 decimals selects the
                    // whole-number format and anything else selects hundredths.
                    lxw_format* format = number->Percent ? percentFormat
                        : number->Decimals == 0          ? wholeFormat
                                                         : hundredthsFormat;
                    // The raw value is stored: for a share, 0.256 is shown by the 0.0% format as
                    // 25.6%.
                    check(worksheet_write_number(sheet, row, c, number->Value, format));
                }
            }
            ++row;
        }
        if (!table.Note.isEmpty()) {
            // The note goes in the first column of its own row.
            text(0, table.Note, nullptr);
            ++row;
        }
        // Counted even after the last table, so row ends one past a trailing blank line.
        ++row; // a blank row between tables
    }
    // LXW_NO_ERROR when every call succeeded.
    return failure;
}
