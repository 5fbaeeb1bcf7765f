#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <string>

// The database a test runs on. Tests of the data and its operations run on both: SQLite always, the
// server half against the PostgreSQL server named by FRONTDESK_TEST_PG (a postgresql:// address
// whose user may create databases), and skipped when none is named.
enum class Backend
{
    Sqlite,
    Postgres
};

inline constexpr const char* kTestServerVariable = "FRONTDESK_TEST_PG";

// The address in FRONTDESK_TEST_PG; empty when not set.
QString testServer();
// The parameter of a test instantiated on both backends; SQLite for any other test.
Backend currentBackend();
std::string backendName(const ::testing::TestParamInfo<Backend>& info);
void PrintTo(Backend backend, std::ostream* out);

// A database of its own on the test server for one test, dropped again with this object, so that
// tests stay independent of each other and of their order.
class ServerDatabase
{
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // The address of the new database, as DbasePth would name it.
    const QString& url() const { return m_url; }

private:
    QString m_name;
    QString m_url;
    QString m_error;
};

class Database;

// A trigger that makes every `event` ("INSERT", "DELETE", "UPDATE", "UPDATE OF column") on `table`
// fail with `message`, for the rows that match `when` (a condition on NEW or OLD) when given, on
// either engine: a fault in the middle of an operation's statements. allowChanges() removes it.
void refuseChanges(const Database& db, const QString& name, const QString& event, const QString& table,
                   const QString& message, const QString& when = {});
void allowChanges(const Database& db, const QString& name, const QString& table);

// Commits without waiting for the disk on either engine, for tests that enter many rows one after
// another and need none of them to survive a crash.
void skipDurability(const Database& db);

// Runs a fixture's tests on both databases: Name/sqlite and Name/postgres.
#define FRONTDESK_ON_BOTH_BACKENDS(Fixture)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName)

// Ends a test on the server half when no server is named (in SetUp or a test body).
#define FRONTDESK_SKIP_WITHOUT_SERVER()                                                                      \
    if (currentBackend() == Backend::Postgres && testServer().isEmpty())                                     \
    GTEST_SKIP() << "no PostgreSQL server named in " << kTestServerVariable
