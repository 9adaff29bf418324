#pragma once

#include "data/FbClient.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace fb {

// A statement text with ":NAME" parameters turned into Firebird's positional "?". Names are kept
// in upper case, one per position (a name may occur several times). Quoted texts, quoted names
// and comments are left alone.
struct PositionalSql {
    QString text;
    QStringList names;
};
PositionalSql toPositional(const QString& sql);

// One prepared statement inside a transaction, with its input and output messages laid out by the
// statement's own metadata. Parameters are bound by name without regard to letter case; an unbound
// parameter is NULL. Values are converted to each parameter's type (text as WIN1251, text BLOBs
// written through the transaction, timestamps in local time).
//
// Column values read: integers as int (or qlonglong for 64-bit), scaled numbers and floats as
// double, texts and text BLOBs as QString, timestamps as QDateTime, dates as QDate, times as QTime,
// booleans as bool, binary BLOBs as QByteArray, NULL as a null QVariant.
class Statement {
public:
    Statement(Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Null QVariant binds NULL. Throws DatabaseError for a name the statement does not have.
    void bind(const QString& name, const QVariant& value);
    bool hasParameter(const QString& name) const;

    QStringList columnNames() const;

    // Runs a statement without a result set (an executable procedure's output values are
    // returned as one row, empty for none).
    QVector<QVariant> execute();

    // Opens a cursor and reads every row.
    QVector<QVector<QVariant>> fetchAll();

    // Row by row: open, then fetch until it returns false.
    void open();
    bool fetch(QVector<QVariant>& row);
    void closeCursor();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
