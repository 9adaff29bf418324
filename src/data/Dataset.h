#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The rows a query fetched, held in memory, with a current row. Field names are matched without
// regard to letter case. A NULL column value is an invalid (null) QVariant.
// Column values: integers as int (32-bit) or qlonglong (64-bit), texts and text BLOBs as
// QString, timestamps as QDateTime (local time), dates as QDate.
class TDataset {
public:
    bool Active() const { return m_active; }
    int RecordCount() const { return m_rows.size(); }
    int RecNo() const { return m_current; } // 0-based current row, -1 when empty

    void First();
    void Next();
    bool Eof() const;
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // Moves to the first row whose field equals value exactly; false (and no move) when none.
    bool Locate(const QString& field, const QVariant& value);
    void setRecNo(int row);

    const QStringList& FieldNames() const { return m_fields; }
    int FieldIndex(const QString& field) const;       // -1 when there is no such field
    QVariant FieldByName(const QString& field) const; // of the current row; null when none
    bool IsNull(const QString& field) const;
    QVariant value(int row, int column) const;

    // Filled by the data module.
    void open(QStringList fields, QVector<QVector<QVariant>> rows);
    void close();

private:
    bool m_active = false;
    bool m_eof = true;
    int m_current = -1;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};
