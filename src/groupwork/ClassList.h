#pragma once

#include "data/Records.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A class list brought in at once: pasted from a spreadsheet or read from a CSV or XLSX file,
// its columns (Ф.И.О., пол, возраст, группа, in any order, with a header row or without)
// recognised or given by the user, every row checked before anything is stored.

// What a column of the list holds.
enum class TListField { Skip, Name, Sex, Age, Group };

// The caption of a field as the preview shows it ("Ф.И.О.", "Пол", "Возраст", "Группа",
// "Не загружать").
QString listFieldCaption(TListField field);

// The cells of a pasted text: one row per line (empty lines left out), split at tabs when any
// line holds one (a spreadsheet's copy), else at semicolons when any line holds one, else at
// commas. Quoted cells ("..." with "" for a quote) may hold the separator and line breaks.
QVector<QStringList> parseListText(const QString& text);

// The cells of a file: XLSX (by its content, whatever its name) through its first sheet, else
// text in UTF-8 (with or without a byte-order mark) or, when it is not valid UTF-8, Windows-1251
// as Russian spreadsheets save CSV. Throws std::runtime_error with a Russian message.
QVector<QStringList> readListFile(const QString& path);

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
    int SourceRow = 0; // 1-based row of the list (the header counted)
    TUser User;        // Name, Sex, Age, Group_Name; Group_ID of an existing group, else NoKey
    TImportStatus Status = TImportStatus::Ready;
    QString Note;
};

struct TImportPlan {
    QVector<TImportRow> Rows; // every data row, in list order
    QStringList NewGroups;    // groups named by ready rows that do not exist yet, in order
    int count(TImportStatus status) const;
    // The ready rows as testers of the logical database dbId.
    QVector<TUser> readyUsers(int dbId) const;
};

// Checks every data row against the layout: a name is required (at most 200 characters), the
// sex must read as male or female when given ("М", "Ж", "муж", "жен", "мужской", "женский",
// "M", "F"), the age must be a whole number from 7 to 120 when given, a group name at most 50
// characters, and every text must be storable (StorableText). existingNames are the testers of
// the logical database; groups the existing groups (name, key), matched without regard to case.
// A row without a group takes defaultGroup (the group the main window shows), when given.
TImportPlan planClassImport(const QVector<QStringList>& rows, const TListLayout& layout,
                            const QStringList& existingNames, const QList<QPair<QString, int>>& groups,
                            const QString& defaultGroup = QString());

// A one-line account of the plan for the dialog: "Будет добавлено: 28. ..."
QString importPlanSummary(const TImportPlan& plan);
