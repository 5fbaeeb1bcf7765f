#pragma once

#include "core/TimeParts.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QSqlError;
class SqliteRows;
class BackgroundCheckpoint;
struct sqlite3_stmt;

enum class SqlDialect
{
    Sqlite,
    Postgres
};

// A statement that failed; what() carries the driver's text, in the server's language.
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // With the engine's own code of the failure, as QSqlError::nativeErrorCode() gives it: SQLite's
    // (extended) result code as a decimal number, PostgreSQL's SQLSTATE.
    DatabaseError(const QString& text, SqlDialect dialect, QString code);
    // Another desk held the database's lock past the wait, or the server gave this transaction up
    // for another desk's: SQLite's SQLITE_BUSY and SQLITE_LOCKED, PostgreSQL's lock not available
    // (55P03, the lock timeout), serialization failure (40001) and deadlock (40P01).
    bool busy() const;
    static bool busyCode(SqlDialect dialect, const QString& code);
    // SQLite found the file damaged or not a database (SQLITE_CORRUPT, SQLITE_NOTADB).
    bool damaged() const;

private:
    std::optional<SqlDialect> m_dialect; // none when the failure is not the engine's
    QString m_code;
};

// A timestamp as a row holds it, read without building a QDateTime: that looks the local time zone
// up for every value, which costs more than the rest of a listed row. The stored pattern is split
// into its date and time; any other value is kept as the QDateTime that Database::toTime gives.
class StoredTime
{
public:
    StoredTime() = default;
    static StoredTime read(const QVariant& value);
    // A time SQLite holds as text, from its UTF-8 bytes.
    static StoredTime readText(QByteArrayView text);
    static StoredTime of(const QDateTime& time)
    {
        StoredTime result;
        result.m_other = time;
        return result;
    }

    bool isNull() const { return !m_parts.valid && !m_other.isValid(); }
    // The same QDateTime as Database::toTime of the value read.
    QDateTime toDateTime() const;
    QDate date() const
    {
        return m_parts.valid ? QDate(m_parts.year, m_parts.month, m_parts.day) : m_other.date();
    }
    QTime time() const
    {
        return m_parts.valid ? QTime(m_parts.hour, m_parts.minute, m_parts.second) : m_other.time();
    }
    // Its fields as a listing writes them; not valid when null.
    TimeParts parts() const { return m_parts.valid ? m_parts : TimeParts::of(m_other); }
    // As QDateTime::toString(Qt::ISODate) writes the time; empty when null.
    QString isoText() const;

private:
    TimeParts m_parts;
    QDateTime m_other;
};

// The current row of a result, read column by column as a listing writes it: from Qt's query, or on
// SQLite straight from the engine's statement (Database::forEachRow).
class ResultRow
{
public:
    explicit ResultRow(const QSqlQuery& query) : m_query(&query) {}
    explicit ResultRow(sqlite3_stmt* statement) : m_statement(statement) {}
    QString text(int column) const;
    StoredTime time(int column) const;
    int number(int column) const;
    bool isNull(int column) const;
    // The column's text as UTF-8, as text() would give it: on SQLite the engine's own bytes, valid until
    // the next row; otherwise kept in `scratch`.
    QByteArrayView utf8(int column, QByteArray& scratch) const;

private:
    const QSqlQuery* m_query = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    // Each column's last text: listings sort on their building, room, type and holder, so a column
    // mostly holds what it held on the row before, and the string made for it then serves again.
    mutable QList<QString> m_lastTexts;
};

// The one connection of a process. A location is a SQLite file path or a postgresql:// URL
// (credentials from the URL, the environment or ~/.pgpass, never from code).
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database; never creates a SQLite file. nullptr and the reason on failure.
    // `passwordFile`, when it exists, is the libpq password file a server's password is taken from.
    static std::unique_ptr<Database> open(const QString& location, QString* error = nullptr,
                                          const QString& passwordFile = {});
    // Creates a new, empty SQLite file readable by its owner only (installation maker).
    static std::unique_ptr<Database> createSqlite(const QString& path, QString* error = nullptr);
    static bool isPostgresUrl(const QString& location);

    SqlDialect dialect() const { return m_dialect; }
    QSqlDatabase connection() const;
    // SQLite's quick check of the whole file (PRAGMA quick_check): empty when the file is sound, else
    // its first finding; a page so damaged that it stops the check is a finding too. It reads every
    // page, so it is run once when the program opens its database. Empty on PostgreSQL.
    QString quickCheck() const;

    // Prepares, binds every value in order and runs a statement; throws DatabaseError. On a server
    // whose connection was lost, a statement outside a transaction reconnects and is tried again.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row. On SQLite the
    // statement stays prepared for the next call with the same text: the look-ups of a card read or
    // a listing run many times with other values, and parsing them again would cost more than
    // running them.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Runs a query and hands each row to `each` as it comes, nothing kept: the listings and reports of
    // a long history. On SQLite the rows are read from the engine's own statement, kept prepared.
    void forEachRow(const QString& sql, const QVariantList& values,
                    const std::function<void(const ResultRow&)>& each) const;

    // How a timestamp is bound and read back, the same on both engines.
    QVariant timeValue(const QDateTime& time) const;
    static QDateTime toTime(const QVariant& value);

    // Hears every statement run through exec and scalar with its values (the query-plan test).
    using StatementObserver = std::function<void(const QString& sql, const QVariantList& values)>;
    void observeStatements(StatementObserver observer) { m_observer = std::move(observer); }

    void begin() const;
    // Begins a transaction that holds the write lock from its first moment (SQLite: BEGIN
    // IMMEDIATE, waiting up to the busy timeout for another desk; PostgreSQL: the hotel's advisory
    // write lock, waiting up to the lock timeout), so that a statement late in it
    // cannot find the database taken meanwhile.
    void beginWrite() const;
    void commit() const;
    void rollback() const;
    // Inside a transaction: waits until no other desk's transaction is making or upgrading the
    // tables, and keeps the others waiting until this one ends (SQLite's write lock does this
    // already; PostgreSQL creates tables without locking anything another desk would wait for).
    void lockSchema() const;

    // On SQLite, the write-ahead log is copied back into the file on a thread of its own from now on
    // (BackgroundCheckpoint): the desk's commits no longer wait for the disk's syncs. Nothing on a
    // server, which does this itself.
    void checkpointInBackground();

private:
    Database(QString connectionName, SqlDialect dialect);
    void prepareServerSession() const;
    // Runs a statement; the driver's failure in `failure`, left invalid on success.
    QSqlQuery run(const QString& sql, const QVariantList& values, QSqlError* failure) const;
    // The driver's failure as thrown: its text (with the statement, when given) and its code.
    DatabaseError failure(const QSqlError& error, const QString& sql = {}) const;
    // The connection's failure to begin or end a transaction.
    DatabaseError transactionFailure() const;
    // A server connection that no longer answers (the server restarted or went away).
    bool connectionLost() const;
    // Opens the connection again; throws DatabaseError while the server is still away.
    void reconnect() const;

    QString m_connectionName;
    SqlDialect m_dialect;
    mutable QHash<QString, QSqlQuery> m_prepared; // scalar()'s statements, by their text
    mutable std::unique_ptr<SqliteRows> m_rows;   // forEachRow()'s, on SQLite
    std::unique_ptr<BackgroundCheckpoint> m_checkpoint;
    StatementObserver m_observer;
    mutable bool m_inTransaction = false;
    // A server refuses to free a statement while its transaction is aborted (and the driver warns
    // on standard error): statements that failed inside one are let go when it ends.
    mutable QList<QSqlQuery> m_failedInTransaction;
};

// Rolls back unless committed, so that a failure part-way leaves nothing half-written.
class Transaction
{
public:
    enum class Lock
    {
        OnFirstWrite,
        Now, // the write lock is taken as the transaction begins: see Database::beginWrite
    };
    explicit Transaction(const Database& db, Lock lock = Lock::OnFirstWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    const Database& m_db;
    bool m_done = false;
};

inline constexpr const char* kTimestampPattern = "yyyy-MM-dd HH:mm:ss";
