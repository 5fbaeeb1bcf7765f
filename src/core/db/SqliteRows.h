#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;
class ResultRow;

// Rows of a SQLite query read from the engine's own statement, beside Qt's driver on the same
// connection: the driver turns every column into a UTF-16 string inside a QVariant, which costs a
// listing of a long history several times what SQLite takes to find its rows. Statements are kept
// prepared by their text, as a listing or a look-up runs the same few again and again.
class SqliteRows
{
public:
    explicit SqliteRows(sqlite3* connection) : m_connection(connection) {}
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Whether these values bind here exactly as Qt's driver binds them (text, numbers, nulls).
    static bool bindable(const QVariantList& values);
    // Runs the query and hands each row to `each` as it comes; throws DatabaseError.
    void forEach(const QString& sql, const QVariantList& values,
                 const std::function<void(const ResultRow&)>& each);

private:
    sqlite3_stmt* prepare(const QString& sql) const;

    sqlite3* m_connection;
    QHash<QString, sqlite3_stmt*> m_kept;
};
