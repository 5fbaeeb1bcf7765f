#pragma once

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

enum class SqlDialect
{
    Sqlite,
    Postgres
};

// A statement that failed; what() carries the driver's text.
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // Another desk held the database's lock past the wait (SQLite's "locked" and "busy", PostgreSQL's
    // lock timeout).
    bool busy() const;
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
    static std::unique_ptr<Database> open(const QString& location, QString* error = nullptr);
    // Creates a new, empty SQLite file readable by its owner only (installation maker).
    static std::unique_ptr<Database> createSqlite(const QString& path, QString* error = nullptr);
    static bool isPostgresUrl(const QString& location);

    SqlDialect dialect() const { return m_dialect; }
    QSqlDatabase connection() const;

    // Prepares, binds every value in order and runs a statement; throws DatabaseError.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row. On SQLite the
    // statement stays prepared for the next call with the same text: the look-ups of a card read or
    // a listing run many times with other values, and parsing them again would cost more than
    // running them.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

    // How a timestamp is bound and read back, the same on both engines.
    QVariant timeValue(const QDateTime& time) const;
    static QDateTime toTime(const QVariant& value);

    void begin() const;
    // Begins a transaction that holds the write lock from its first moment (SQLite: BEGIN
    // IMMEDIATE, waiting up to the busy timeout for another desk), so that a statement late in it
    // cannot find the database taken meanwhile.
    void beginWrite() const;
    void commit() const;
    void rollback() const;

private:
    Database(QString connectionName, SqlDialect dialect);
    QString m_connectionName;
    SqlDialect m_dialect;
    mutable QHash<QString, QSqlQuery> m_prepared; // scalar()'s statements, by their text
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
