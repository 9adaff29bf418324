#pragma once

#include "data/Records.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class JobContext;

// A class list brought in at once: pasted from a spreadsheet or read from a CSV or XLSX file,
// its columns (Ф.И.О., пол, возраст, группа, in any order, with a header row or without)
// recognised or given by the user, every row checked before anything is stored.

// What a column of the list holds.
enum class TListField { Skip, Name, Sex, Age, Group };

// The caption of a field as the preview shows it ("Ф.И.О.", "Пол", "Возраст", "Группа",
// "Не загружать").
QString listFieldCaption(TListField field);

// How large a list of testers can be: a class, or a school's year at once. A larger list (or
// file) is refused with its reason before it is read whole.
namespace ListLimits {
constexpr qint64 FileBytes = 32 * 1024 * 1024;     // a CSV file, or pasted text in characters
constexpr qint64 WorkbookBytes = 16 * 1024 * 1024; // an XLSX file as stored (packed)
constexpr int Rows = 50000;
constexpr int Columns = 100;
} // namespace ListLimits

// The rows of a list and where each stands in its source: the line of the text a row begins on
// (empty lines counted), or the row number of the sheet.
struct ListRows {
    QVector<QStringList> Cells;
    QVector<int> Lines; // 1-based, one per row of Cells
};

// The cells of a pasted text: one row per line (empty lines left out), split at tabs when any
// line holds one (a spreadsheet's copy), else at semicolons when any line holds one, else at
// commas. Quoted cells ("..." with "" for a quote) may hold the separator and line breaks.
// Throws std::runtime_error with a Russian message when the list is larger than ListLimits, and
// JobCancelled when job is given and cancelled.
ListRows parseListText(const QString& text, JobContext* job = nullptr);

// The cells of a file: XLSX (by its content, whatever its name) through its first sheet, else
// text in UTF-16 (by its byte-order mark), UTF-8 (with or without one) or Windows-1251 as Russian
// spreadsheets save CSV. The encoding is decided for the whole file, by most of its lines: the
// letters of a line written in the other one are read as U+FFFD, and planClassImport refuses that
// row. Throws std::runtime_error with a Russian message for a file that is no list (a PDF, a
// DOCX, binary data) or larger than ListLimits; JobCancelled when job is given and cancelled.
ListRows readListFile(const QString& path, JobContext* job = nullptr);

// Which column holds what, and whether the first row is a header.
struct TListLayout {
    QVector<TListField> Columns; // one per column of the widest row
    bool HasHeader = false;
    bool has(TListField field) const { return Columns.contains(field); }
};

// The layout guessed from the rows: by the header's captions when the first row has them
// ("Ф.И.О."/"ФИО"/"Фамилия...", "Пол", "Возраст"/"Лет", "Группа"/"Класс"), else by the
// contents (sex letters, whole numbers, the longest texts for the names, the rest a group).
TListLayout guessListLayout(const QVector<QStringList>& rows);

enum class TImportStatus {
    Ready,          // will be added
    Refused,        // cannot be added as it stands (Note says why)
    AlreadyPresent, // a tester of that name is in the logical database already: not added again
    Repeated,       // the same name earlier in the list: not added twice
};

struct TImportRow {
    int SourceRow = 0; // the line of the file (ListRows::Lines), else 1-based row of the list
    TUser User;        // Name, Sex, Age, Group_Name; Group_ID of an existing group, else NoKey
    TImportStatus Status = TImportStatus::Ready;
    QString Note;
};

struct TImportPlan {
    QVector<TImportRow> Rows; // every data row, in list order
    QVector<int> PlanRowOf;   // per row of the list: its index in Rows; -1 for the header and empty rows
    QStringList NewGroups;    // groups named by ready rows that do not exist yet, in order
    int count(TImportStatus status) const;
    // The ready rows as testers of the logical database dbId.
    QVector<TUser> readyUsers(int dbId) const;
};

// Checks every data row against the layout: a name is required (at most 200 characters), the
// sex must read as male or female when given ("М", "Ж", "муж", "жен", "мужской", "женский",
// "M", "F"), the age must be a whole number from 7 to 120 when given, a group name at most 50
// characters, and every text must be storable (StorableText), without control characters, and
// read in the file's encoding (no U+FFFD). existingNames are the testers of the logical database;
// groups the existing groups (name, key), matched without regard to case. A row without a group
// takes defaultGroup (the group the main window shows), when given. lines, when given, are the
// rows' lines in the file (SourceRow). The cost grows linearly with the rows and the groups.
TImportPlan planClassImport(const QVector<QStringList>& rows, const TListLayout& layout,
                            const QStringList& existingNames, const QList<QPair<QString, int>>& groups,
                            const QString& defaultGroup = QString(), const QVector<int>& lines = {});

// The new groups named for the user: «7А», «7Б»; past ten of them, how many more.
QString newGroupsText(const QStringList& groups);

// The names of a logical database as the check compares them, made once for many checks (a
// district's 100,000 names take longer to fold than a list to check).
struct KnownNames {
    QSet<QString> Keys;
};
KnownNames knownNames(const QStringList& names);
TImportPlan planClassImport(const QVector<QStringList>& rows, const TListLayout& layout, const KnownNames& known,
                            const QList<QPair<QString, int>>& groups, const QString& defaultGroup = QString(),
                            const QVector<int>& lines = {});

// A one-line account of the plan for the dialog: "Будет добавлено: 28. ..."
QString importPlanSummary(const TImportPlan& plan);

// The refused rows, one line each with its reason ("строка 5: Иванов Иван — возраст «150» не
// принят..."); at most maxLines of them, then how many more.
QString refusedRowsText(const TImportPlan& plan, int maxLines);

// The refused rows as the list held them, to mend and paste again: a header row naming the
// layout's fields, the rows' cells, and their reasons in a last column "Причина" (which the
// import leaves out); tab-separated as a spreadsheet copies. Empty text when none was refused.
QString refusedRowsForCopy(const TImportPlan& plan, const QVector<QStringList>& rows, const TListLayout& layout);
