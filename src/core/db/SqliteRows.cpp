/*
 * Runs SQLite queries through the engine's C interface, binding Qt values as Qt's driver would and
 * handing each result row to a callback. forEach() takes a prepared statement from the cache keyed
 * by SQL text, or prepares one, then binds the values and steps through the rows. A Run guard
 * resets a cached statement or finalizes a one-off one however the run ends. bindable() lists the
 * value types that bind() handles, and the destructor finalizes the cached statements.
 */
#include "SqliteRows.h"

#include "Database.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// At most this many statements stay prepared; queries beyond it are prepared for each run and
// finalized after it.
constexpr qsizetype kMostKept = 64;

// What Qt's driver binds as NULL: an invalid value, or a null string or byte array.
bool nullValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // A null QString binds NULL, while an empty but non-null one binds ''.
    if (value.metaType() == QMetaType::fromType<QString>())
        return static_cast<const QString*>(value.constData())->isNull();
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return static_cast<const QByteArray*>(value.constData())->isNull();
    return false;
}

int bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (nullValue(value))
        return sqlite3_bind_null(statement, index);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // Bool and UInt are widened to a 64-bit integer, so true binds 1.
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is
        // freed on return.
        return sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

[[noreturn]] void fail(sqlite3* connection, const QString& sql)
{
    // The message names the failing SQL, and the extended error code travels as text.
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(connection)) + u" in: "_s + sql, SqlDialect::Sqlite,
                        QString::number(sqlite3_extended_errcode(connection)));
}

// Leaves a kept statement ready for its next run (and a one-off one finalized), however the rows
// ended: the last row read, a failure, or an exception from the caller's work.
class Run
{
public:
    Run(sqlite3_stmt* statement, bool kept) : m_statement(statement), m_kept(kept) {}
    ~Run()
    {
        if (!m_kept) {
            sqlite3_finalize(m_statement);
            return;
        }
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    sqlite3_stmt* m_statement;
    bool m_kept;
};
} // namespace

SqliteRows::~SqliteRows()
{
    // Only cached statements are finalized here; one-off ones were finalized by their Run.
    for (sqlite3_stmt* statement : std::as_const(m_kept))
        sqlite3_finalize(statement);
}

bool SqliteRows::bindable(const QVariantList& values)
{
    for (const QVariant& value : values) {
        if (nullValue(value))
            continue;
        // Must list the same types as bind(); any other type, such as a date, makes the list
        // unbindable here.
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::QByteArray:
        case QMetaType::QString:
            break;
        default:
            return false;
        }
    }
    return true;
}

sqlite3_stmt* SqliteRows::prepare(const QString& sql) const
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_connection, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        // A failed prepare can leave the statement null, and finalizing a null statement does
        // nothing.
        sqlite3_finalize(statement);
        fail(m_connection, sql);
    }
    return statement;
}

void SqliteRows::forEach(const QString& sql, const QVariantList& values,
                         const std::function<void(const ResultRow&)>& each)
{
    sqlite3_stmt* statement = m_kept.value(sql);
    // A statement still running (the caller's work ran the same query again) is left alone.
    bool kept = statement != nullptr && !sqlite3_stmt_busy(statement);
    if (!kept) {
        statement = prepare(sql);
        // When the text is already cached but its statement is busy, the fresh statement is not
        // stored, so it runs as a one-off and the running one keeps its place.
        kept = !m_kept.contains(sql) && m_kept.size() < kMostKept;
        if (kept)
            m_kept.insert(sql, statement);
    }
    // Created before binding, so a bind failure that throws still resets or finalizes the
    // statement.
    const Run run(statement, kept);
    for (qsizetype i = 0; i < values.size(); ++i)
        if (bind(statement, int(i + 1), values.at(i)) != SQLITE_OK)
            fail(m_connection, sql);
    // The one row object is built on the statement and handed to the callback at every step.
    const ResultRow row(statement);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            return;
        if (step != SQLITE_ROW)
            fail(m_connection, sql);
        each(row);
    }
}
