/*
 * Turns SQL with named parameters into positional form, prepares it in a transaction, and moves
 * values between QVariant and the engine's message buffers, which are laid out by the statement's
 * own metadata. The constructor prepares the text, describes both messages into Field lists and
 * sizes zero-filled buffers for them. bind stores QVariants by position. execute and open fill the
 * input buffer, writing plain values before BLOBs, and hand it to the engine. execute and fetch
 * decode the output buffer through readRow. Impl owns the cursor and statement references, and its
 * destructor closes the cursor before freeing the statement.
 */
#include "data/FbStatement.h"

#include "data/FbStatus.h"
#include "data/SqlScanner.h"
#include "data/Win1251.h"

#include <ibase.h>

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <vector>

namespace fb {

// The text is walked once, and sqlSpanAt decides where quoted or commented spans begin and end.
// For example, "where a = :id and b = :Id" becomes "where a = ? and b = ?" with names ["ID",
// "ID"].
PositionalSql toPositional(const QString& sql)
{
    PositionalSql result;
    result.text.reserve(sql.size());
    const qsizetype n = sql.size();
    // Unicode letters and digits count as name characters too, so ":1" is read as a parameter
    // named "1".
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const SqlSpan span = sqlSpanAt(sql, i);
        if (span.kind != SqlSpanKind::Plain) {
            // Quoted texts, quoted names and comments are copied as they stand.
            result.text.append(QStringView(sql).mid(i, span.end - i));
            i = span.end;
        } else if (c == u':' && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // Names are upper-cased so that bind and hasParameter match them regardless of letter
            // case. A repeated name gets one entry per occurrence.
            result.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            result.text.append(u'?');
            i = j;
        } else {
            result.text.append(c);
            ++i;
        }
    }
    return result;
}

namespace {

// These give the engine's type codes readable case labels for the switches on Field::type.
enum SqlType : unsigned {
    Varying = SQL_VARYING,
    Text = SQL_TEXT,
    Double = SQL_DOUBLE,
    Float = SQL_FLOAT,
    Long = SQL_LONG,
    Short = SQL_SHORT,
    Timestamp = SQL_TIMESTAMP,
    Blob = SQL_BLOB,
    TypeTime = SQL_TYPE_TIME,
    TypeDate = SQL_TYPE_DATE,
    Int64 = SQL_INT64,
    Boolean = SQL_BOOLEAN,
};

// One column or parameter as the metadata describes it. offset and nullOffset are byte positions
// inside the message buffer, and the low bit of type is cleared.
struct Field {
    QString name;
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// readAt and writeAt go through memcpy, so an offset at any alignment can be read or written
// without type punning.
template <typename T>
T readAt(const unsigned char* buffer, unsigned offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(unsigned char* buffer, unsigned offset, T value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

// A null metadata pointer yields an empty list. Aliases are decoded from WIN1251.
QVector<Field> describe(Firebird::ThrowStatusWrapper* st, Firebird::IMessageMetadata* meta)
{
    QVector<Field> fields;
    if (!meta)
        return fields;
    const unsigned count = meta->getCount(st);
    fields.reserve(static_cast<qsizetype>(count));
    for (unsigned i = 0; i < count; ++i) {
        Field f;
        const char* alias = meta->getAlias(st, i);
        f.name = win1251::decode(alias, static_cast<qsizetype>(std::strlen(alias)));
        // The low bit marks the nullable variant of each SQL type code. Clearing it lets both
        // variants reach the same case label.
        f.type = meta->getType(st, i) & ~1u;
        f.subType = meta->getSubType(st, i);
        f.length = meta->getLength(st, i);
        f.scale = meta->getScale(st, i);
        f.offset = meta->getOffset(st, i);
        f.nullOffset = meta->getNullOffset(st, i);
        fields.append(f);
    }
    return fields;
}

// For a scaled field the value is multiplied by 10^-scale and rounded half away from zero. For
// example, 1.25 with scale -1 gives 12.5, which rounds to 13. An unscaled field needs a value that
// converts to a whole number, or DatabaseError is thrown.
qint64 toInteger(const QVariant& value, const Field& field)
{
    if (field.scale != 0) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("Значение «%1» не является числом.").arg(value.toString()));
        return static_cast<qint64>(std::llround(number * std::pow(10.0, -field.scale)));
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("Значение «%1» не является целым числом.").arg(value.toString()));
    return number;
}

// This is the inverse of toInteger: raw 1235 with scale -2 reads as 12.35. wide keeps 64-bit
// values as qlonglong, while 16- and 32-bit values become int.
QVariant scaled(qint64 raw, int scale, bool wide)
{
    if (scale != 0)
        return QVariant(static_cast<double>(raw) / std::pow(10.0, -scale));
    if (wide)
        return QVariant(static_cast<qlonglong>(raw));
    return QVariant(static_cast<int>(raw));
}

} // namespace

struct Statement::Impl {
    Transaction& transaction;
    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IResultSet> cursor;
    Ref<Firebird::IMessageMetadata> inMeta;
    Ref<Firebird::IMessageMetadata> outMeta;
    QVector<Field> inputs;
    QVector<Field> outputs;
    QStringList names;
    // values holds one QVariant per input position, parallel to inputs. A default QVariant is
    // null, so a position never bound is sent as NULL.
    QVector<QVariant> values;
    std::vector<unsigned char> inBuffer;
    std::vector<unsigned char> outBuffer;

    explicit Impl(Transaction& tx)
        : transaction(tx)
    {
    }
    // The cursor was opened from this statement, so it is closed first. A failure to free the
    // statement is swallowed to keep the destructor from throwing.
    ~Impl()
    {
        closeCursor();
        try {
            Status status;
            finishWith(statement, [&](Firebird::IStatement* prepared) {
                status([&](Firebird::ThrowStatusWrapper* st) { prepared->free(st); });
            });
        } catch (...) {
            // The reference still owns the statement and releases it.
        }
    }

    // When closing fails, the reference is dropped anyway, so a later open or fetch never sees a
    // half-closed cursor.
    void closeCursor() noexcept
    {
        try {
            Status status;
            finishWith(cursor, [&](Firebird::IResultSet* open) {
                status([&](Firebird::ThrowStatusWrapper* st) { open->close(st); });
            });
        } catch (...) {
            cursor.reset();
        }
    }

    Firebird::IAttachment* attachment() const { return transaction.attachment().handle(); }

    // The bytes are written in 32768-byte segments: 70000 bytes go as 32768, 32768 and 4464. An
    // empty array writes no segment but still yields the id of an empty BLOB.
    ISC_QUAD writeBlob(Firebird::ThrowStatusWrapper* st, const QByteArray& bytes)
    {
        ISC_QUAD id{};
        Ref<Firebird::IBlob> blob(attachment()->createBlob(st, transaction.handle(), &id, 0, nullptr));
        constexpr qsizetype segment = 32768;
        for (qsizetype pos = 0; pos < bytes.size(); pos += segment) {
            const qsizetype size = qMin(segment, bytes.size() - pos);
            blob->putSegment(st, static_cast<unsigned>(size), bytes.constData() + pos);
        }
        finishWith(blob, [st](Firebird::IBlob* written) { written->close(st); });
        return id;
    }

    // getSegment reports OK or SEGMENT, a partial segment, while data remains. Any other result,
    // such as the end of the BLOB, ends the loop.
    QByteArray readBlob(Firebird::ThrowStatusWrapper* st, ISC_QUAD id)
    {
        QByteArray bytes;
        Ref<Firebird::IBlob> blob(attachment()->openBlob(st, transaction.handle(), &id, 0, nullptr));
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(st, sizeof chunk, chunk, &got);
            if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT)
                bytes.append(chunk, static_cast<qsizetype>(got));
            else
                break;
        }
        finishWith(blob, [st](Firebird::IBlob* read) { read->close(st); });
        return bytes;
    }

    // The null indicator is -1 for NULL and 0 for a value. For NULL the data bytes are left as
    // they were.
    void writeValue(Firebird::ThrowStatusWrapper* st, const Field& f, const QVariant& value)
    {
        unsigned char* buffer = inBuffer.data();
        if (value.isNull()) {
            writeAt<ISC_SHORT>(buffer, f.nullOffset, -1);
            return;
        }
        writeAt<ISC_SHORT>(buffer, f.nullOffset, 0);
        switch (f.type) {
        case Varying:
        case Text: {
            const QByteArray bytes = win1251::encode(value.toString());
            // The limit is checked on the encoded byte count against the declared length. The null
            // indicator has already been set to 0 when this throws.
            if (static_cast<unsigned>(bytes.size()) > f.length) {
                throw DatabaseError(QStringLiteral("Текст длиннее допустимого: %1 знаков при наибольшей длине %2.")
                                        .arg(bytes.size())
                                        .arg(f.length));
            }
            // VARCHAR takes a 2-byte length prefix followed by the bytes. CHAR is first filled
            // with spaces to its full length and then overwritten.
            if (f.type == Varying) {
                writeAt<ISC_USHORT>(buffer, f.offset, static_cast<ISC_USHORT>(bytes.size()));
                std::memcpy(buffer + f.offset + sizeof(ISC_USHORT), bytes.constData(),
                            static_cast<size_t>(bytes.size()));
            } else {
                std::memset(buffer + f.offset, ' ', f.length);
                std::memcpy(buffer + f.offset, bytes.constData(), static_cast<size_t>(bytes.size()));
            }
            break;
        }
        case Short:
        case Long:
        case Int64: {
            const qint64 number = toInteger(value, f);
            // SMALLINT allows -32768..32767 and INTEGER allows -2^31..2^31-1. A limit of 0 skips
            // the check for 64-bit fields. The check runs after scaling: 400.00 into a SMALLINT
            // with scale -2 becomes 40000 and throws.
            const qint64 limit = f.type == Short ? 32767 : (f.type == Long ? 2147483647LL : 0);
            if (limit != 0 && (number > limit || number < -limit - 1))
                throw DatabaseError(QStringLiteral("Число %1 вне допустимого диапазона.").arg(number));
            if (f.type == Short)
                writeAt<ISC_SHORT>(buffer, f.offset, static_cast<ISC_SHORT>(number));
            else if (f.type == Long)
                writeAt<ISC_LONG>(buffer, f.offset, static_cast<ISC_LONG>(number));
            else
                writeAt<ISC_INT64>(buffer, f.offset, number);
            break;
        }
        case Double: writeAt<double>(buffer, f.offset, value.toDouble()); break;
        case Float: writeAt<float>(buffer, f.offset, value.toFloat()); break;
        case Boolean: writeAt<unsigned char>(buffer, f.offset, value.toBool() ? 1 : 0); break;
        case Timestamp:
        case TypeDate:
        case TypeTime: {
            // A date alone gets midnight. A time alone gets the fixed date 2000-01-01, which a
            // TIME field ignores. Every moment is converted to local time before it is split.
            QDateTime moment = value.toDateTime();
            if (value.typeId() == QMetaType::QDate)
                moment = QDateTime(value.toDate(), QTime(0, 0));
            else if (value.typeId() == QMetaType::QTime)
                moment = QDateTime(QDate(2000, 1, 1), value.toTime());
            if (!moment.isValid())
                throw DatabaseError(QStringLiteral("Неверная дата или время: «%1».").arg(value.toString()));
            moment = moment.toLocalTime();
            const QDate d = moment.date();
            const QTime t = moment.time();
            const ISC_DATE date = util()->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                                     static_cast<unsigned>(d.day()));
            const ISC_TIME time = util()->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                                     static_cast<unsigned>(t.second()),
                                                     static_cast<unsigned>(t.msec()) * 10u);
            if (f.type == Timestamp) {
                writeAt<ISC_DATE>(buffer, f.offset, date);
                writeAt<ISC_TIME>(buffer, f.offset + sizeof(ISC_DATE), time);
            } else if (f.type == TypeDate) {
                writeAt<ISC_DATE>(buffer, f.offset, date);
            } else {
                writeAt<ISC_TIME>(buffer, f.offset, time);
            }
            break;
        }
        case Blob: {
            // Text BLOBs (subtype 1) are always encoded from the string. Other subtypes take raw
            // bytes when the value holds a QByteArray and encoded text otherwise. The BLOB is
            // created at once, and its id goes into the buffer.
            const QByteArray bytes = f.subType == 1
                ? win1251::encode(value.toString())
                : (value.typeId() == QMetaType::QByteArray ? value.toByteArray() : win1251::encode(value.toString()));
            writeAt<ISC_QUAD>(buffer, f.offset, writeBlob(st, bytes));
            break;
        }
        default: throw DatabaseError(QStringLiteral("Неподдерживаемый тип параметра запроса: %1.").arg(f.type));
        }
    }

    void fillInput(Firebird::ThrowStatusWrapper* st)
    {
        // Every value is encoded before anything reaches the server, so a refused text stores
        // nothing (BLOBs are written only after all plain values are in place).
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            // values is sized to inputs by the constructor, so each index is valid in both lists.
            // For text BLOBs the encoded result is discarded: the call is made only so that it can
            // throw.
            if (inputs.at(i).type != Blob)
                writeValue(st, inputs.at(i), values.at(i));
            else if (!values.at(i).isNull() && inputs.at(i).subType == 1)
                win1251::encode(values.at(i).toString());
        }
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            if (inputs.at(i).type == Blob)
                writeValue(st, inputs.at(i), values.at(i));
        }
    }

    // A non-zero null indicator yields a null QVariant, whatever the data bytes hold.
    QVariant readValue(Firebird::ThrowStatusWrapper* st, const Field& f)
    {
        const unsigned char* buffer = outBuffer.data();
        if (readAt<ISC_SHORT>(buffer, f.nullOffset) != 0)
            return {};
        switch (f.type) {
        case Varying: {
            const ISC_USHORT size = readAt<ISC_USHORT>(buffer, f.offset);
            return win1251::decode(reinterpret_cast<const char*>(buffer + f.offset + sizeof(ISC_USHORT)), size);
        }
        case Text: {
            // Trailing pad spaces are trimmed, so "AB  " reads as "AB" and a value of all spaces
            // reads as an empty string.
            qsizetype size = f.length;
            const char* chars = reinterpret_cast<const char*>(buffer + f.offset);
            while (size > 0 && chars[size - 1] == ' ')
                --size;
            return win1251::decode(chars, size);
        }
        case Short: return scaled(readAt<ISC_SHORT>(buffer, f.offset), f.scale, false);
        case Long: return scaled(readAt<ISC_LONG>(buffer, f.offset), f.scale, false);
        case Int64: return scaled(readAt<ISC_INT64>(buffer, f.offset), f.scale, true);
        case Double: return readAt<double>(buffer, f.offset);
        case Float: return static_cast<double>(readAt<float>(buffer, f.offset));
        case Boolean: return readAt<unsigned char>(buffer, f.offset) != 0;
        case Timestamp:
        case TypeDate:
        case TypeTime: {
            // These defaults fill the part a DATE or TIME column lacks; only the relevant part is
            // returned. Dividing the fraction by 10 drops sub-millisecond precision: 2505 becomes
            // 250 ms.
            QDate date(2000, 1, 1);
            QTime time(0, 0);
            unsigned offset = f.offset;
            if (f.type != TypeTime) {
                unsigned y = 0, m = 0, d = 0;
                util()->decodeDate(readAt<ISC_DATE>(buffer, offset), &y, &m, &d);
                date = QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
                offset += sizeof(ISC_DATE);
            }
            if (f.type != TypeDate) {
                unsigned h = 0, mi = 0, s = 0, fr = 0;
                util()->decodeTime(readAt<ISC_TIME>(buffer, offset), &h, &mi, &s, &fr);
                time = QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(fr / 10));
            }
            if (f.type == TypeDate)
                return date;
            if (f.type == TypeTime)
                return time;
            return QDateTime(date, time);
        }
        case Blob: {
            // The whole BLOB is read into memory for every row that carries one.
            const QByteArray bytes = readBlob(st, readAt<ISC_QUAD>(buffer, f.offset));
            if (f.subType == 1)
                return win1251::decode(bytes);
            return bytes;
        }
        default: throw DatabaseError(QStringLiteral("Неподдерживаемый тип столбца: %1.").arg(f.type));
        }
    }

    // The row holds one value per output column in metadata order. BLOB columns make further
    // engine calls here.
    QVector<QVariant> readRow(Firebird::ThrowStatusWrapper* st)
    {
        QVector<QVariant> row;
        row.reserve(outputs.size());
        for (const Field& f : outputs)
            row.append(readValue(st, f));
        return row;
    }
};

// The transaction must be active before anything is prepared. The literal 3 is the SQL dialect
// passed to prepare. Both buffers start zero-filled at their message lengths.
Statement::Statement(Transaction& transaction, const QString& sql)
    : d(std::make_unique<Impl>(transaction))
{
    if (!transaction.isActive())
        throw DatabaseError(QStringLiteral("Транзакция уже завершена или не начата: изменения не сохранены."));
    const PositionalSql positional = toPositional(sql);
    d->names = positional.names;
    const QByteArray text = win1251::encode(positional.text);
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) {
        d->statement.reset(d->attachment()->prepare(st, transaction.handle(), static_cast<unsigned>(text.size()),
                                                    text.constData(), 3,
                                                    Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        d->inMeta.reset(d->statement->getInputMetadata(st));
        d->outMeta.reset(d->statement->getOutputMetadata(st));
        d->inputs = describe(st, d->inMeta.get());
        d->outputs = describe(st, d->outMeta.get());
        d->inBuffer.assign(d->inMeta->getMessageLength(st), 0);
        d->outBuffer.assign(d->outMeta->getMessageLength(st), 0);
    });
    d->values.resize(d->inputs.size());
    if (d->names.size() != d->inputs.size()) {
        // A statement mixing "?" and ":NAME" keeps its positions; unnamed ones cannot be bound.
        while (d->names.size() < d->inputs.size())
            d->names.append(QString());
    }
}

Statement::~Statement() = default; // the cursor is closed and the statement freed with d

bool Statement::hasParameter(const QString& name) const
{
    // Compares upper-cased, as toPositional stored the names.
    return d->names.contains(name.toUpper());
}

void Statement::bind(const QString& name, const QVariant& value)
{
    const QString key = name.toUpper();
    bool found = false;
    // Every position with the key is set, so a name used several times binds all its places. The
    // loop never goes past values.
    for (qsizetype i = 0; i < d->names.size() && i < d->values.size(); ++i) {
        if (d->names.at(i) == key) {
            d->values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw DatabaseError(QStringLiteral("В запросе нет параметра %1.").arg(name));
}

// Returns the column aliases in output order, as decoded by describe.
QStringList Statement::columnNames() const
{
    QStringList names;
    for (const auto& f : d->outputs)
        names.append(f.name);
    return names;
}

// Without output columns, null metadata and a null buffer go to the engine and an empty row comes
// back. Errors from the engine become DatabaseError through Status, while DatabaseError thrown by
// fillInput passes through unchanged.
QVector<QVariant> Statement::execute()
{
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        d->fillInput(st);
        d->statement->execute(st, d->transaction.handle(), d->inMeta.get(), d->inBuffer.data(),
                              d->outputs.isEmpty() ? nullptr : d->outMeta.get(),
                              d->outputs.isEmpty() ? nullptr : d->outBuffer.data());
        return d->outputs.isEmpty() ? QVector<QVariant>() : d->readRow(st);
    });
}

// Any earlier cursor is closed first. Inputs are encoded again on every open, so BLOB parameters
// are written anew each time.
void Statement::open()
{
    closeCursor();
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) {
        d->fillInput(st);
        d->cursor.reset(d->statement->openCursor(st, d->transaction.handle(), d->inMeta.get(), d->inBuffer.data(),
                                                 d->outMeta.get(), 0));
    });
}

// Without an open cursor this returns false. Any fetch result other than OK, such as the end of
// data, returns false and leaves row untouched. The cursor stays open until closeCursor, open or
// destruction.
bool Statement::fetch(QVector<QVariant>& row)
{
    if (!d->cursor)
        return false;
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        if (d->cursor->fetchNext(st, d->outBuffer.data()) != Firebird::IStatus::RESULT_OK)
            return false;
        row = d->readRow(st);
        return true;
    });
}

void Statement::closeCursor()
{
    d->closeCursor();
}

QVector<QVector<QVariant>> Statement::fetchAll()
{
    // If a fetch throws, the cursor is left open until the next open, closeCursor or destruction.
    open();
    QVector<QVector<QVariant>> rows;
    QVector<QVariant> row;
    while (fetch(row))
        rows.append(row);
    closeCursor();
    return rows;
}

} // namespace fb
