/*
 * Implements TDataset's cursor over rows held in memory. open takes the field names and rows and
 * moves to the first row, Next walks forward until it raises Eof, and FieldByName and IsNull read
 * the current row through a column that FieldIndex looks up by name.
 */
#include "data/Dataset.h"

void TDataset::open(QStringList fields, QVector<QVector<QVariant>> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_active = true;
    First();
}

void TDataset::close()
{
    m_active = false;
    m_fields.clear();
    m_rows.clear();
    m_current = -1;
    m_eof = true;
}

void TDataset::First()
{
    // On no rows both are set at once (-1 and eof), so a loop of the form while (!Eof()) runs zero
    // times.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
}

void TDataset::Next()
{
    // At the last row m_current stays where it is and only eof is raised, so FieldByName still
    // reads the last row after Eof turns true.
    if (m_current + 1 < m_rows.size())
        ++m_current;
    else
        m_eof = true;
}

bool TDataset::Eof() const
{
    return m_eof;
}

void TDataset::setRecNo(int row)
{
    // An out-of-range row is ignored and leaves eof as it was; an accepted row clears eof.
    if (row >= 0 && row < m_rows.size()) {
        m_current = row;
        m_eof = false;
    }
}

int TDataset::FieldIndex(const QString& field) const
{
    // A linear search: when two names differ only by case, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TDataset::Locate(const QString& field, const QVariant& value)
{
    const int column = FieldIndex(field);
    if (column < 0)
        return false;
    for (int row = 0; row < m_rows.size(); ++row) {
        const QVariant& cell = m_rows.at(row).at(column);
        // A null cell never matches, so Locate with a null value always returns false and leaves
        // the current row in place.
        if (!cell.isNull() && cell == value) {
            setRecNo(row);
            return true;
        }
    }
    return false;
}

QVariant TDataset::FieldByName(const QString& field) const
{
    const int column = FieldIndex(field);
    if (column < 0 || m_current < 0)
        return {};
    return m_rows.at(m_current).at(column);
}

bool TDataset::IsNull(const QString& field) const
{
    return FieldByName(field).isNull();
}

QVariant TDataset::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows.at(row).at(column);
}
