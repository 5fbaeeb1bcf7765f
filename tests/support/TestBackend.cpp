/*
 * Ties tests to a database engine: the engine comes from the running gtest test's value parameter,
 * and each server test gets its own PostgreSQL database, created under a unique name through a
 * connection to the server address and dropped when ServerDatabase is destroyed. The trigger
 * helpers make chosen statements fail, and then succeed again, in either engine's dialect.
 */
#include "TestBackend.h"

#include "core/db/Database.h"
#include "core/db/ServerAddress.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <optional>

using namespace Qt::StringLiterals;

QString testServer()
{
    return qEnvironmentVariable(kTestServerVariable).trimmed();
}

Backend currentBackend()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Tests that are not value-parameterised have no parameter string and run on SQLite.
    if (!test || !test->value_param())
        return Backend::Sqlite;
    return std::string(test->value_param()) == "postgres" ? Backend::Postgres : Backend::Sqlite;
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Postgres ? "postgres" : "sqlite";
}

void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::Postgres ? "postgres" : "sqlite");
}

ServerDatabase::ServerDatabase()
{
    const QString server = testServer();
    std::optional<ServerAddress> address = ServerAddress::parse(server);
    // An unset or unparsable address sets the error and leaves m_url empty, so ok() is false and
    // the destructor drops nothing.
    if (!address) {
        m_error = u"no usable server address in %1"_s.arg(QString::fromLatin1(kTestServerVariable));
        return;
    }
    static QAtomicInt counter;
    // Unique across the test processes ctest runs side by side.
    m_name = u"fdtest_%1_%2_%3"_s.arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QRandomGenerator::global()->bounded(1000000));
    QString error;
    std::unique_ptr<Database> admin = Database::open(server, &error);
    if (!admin) {
        m_error = error;
        return;
    }
    try {
        // The name is made above from digits and letters only; a database name cannot be bound.
        // Copying the small template's files is a fifth of the cost of copying it through the log.
        admin->exec(u"CREATE DATABASE %1 STRATEGY FILE_COPY"_s.arg(m_name));
    } catch (const DatabaseError& e) {
        m_error = QString::fromUtf8(e.what());
        return;
    }
    address->database = m_name;
    // The URL is set only once the database exists; the destructor takes an empty URL to mean
    // there is nothing to drop.
    m_url = address->stored();
}

ServerDatabase::~ServerDatabase()
{
    if (m_url.isEmpty())
        return;
    std::unique_ptr<Database> admin = Database::open(testServer());
    if (!admin)
        return;
    try {
        // FORCE ends connections still open on the database, such as a test's own, so the drop
        // does not fail because of them.
        admin->exec(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(m_name));
    } catch (const DatabaseError&) {
        // A database left behind goes with the private cluster.
    }
}

void refuseChanges(const Database& db, const QString& name, const QString& event, const QString& table,
                   const QString& message, const QString& when)
{
    if (db.dialect() == SqlDialect::Postgres) {
        // PostgreSQL triggers run a function; it is named after the trigger with _refusal
        // appended, the same rule allowChanges uses to drop it.
        db.exec(u"CREATE FUNCTION %1_refusal() RETURNS trigger LANGUAGE plpgsql AS "
                u"$$ BEGIN RAISE EXCEPTION '%2'; END $$"_s.arg(name, message));
        db.exec(u"CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1_refusal()"_s.arg(
            name, event, table, when.isEmpty() ? QString() : u"WHEN (%1)"_s.arg(when)));
        return;
    }
    // SQLite raises the error in the trigger body itself, its triggers are always row triggers,
    // and its WHEN condition is written without parentheses.
    db.exec(u"CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END"_s.arg(
        name, event, table, when.isEmpty() ? QString() : u"WHEN "_s + when, message));
}

void allowChanges(const Database& db, const QString& name, const QString& table)
{
    if (db.dialect() == SqlDialect::Postgres) {
        // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger
        // still uses.
        db.exec(u"DROP TRIGGER %1 ON %2"_s.arg(name, table));
        db.exec(u"DROP FUNCTION %1_refusal()"_s.arg(name));
        return;
    }
    db.exec(u"DROP TRIGGER %1"_s.arg(name));
}

void skipDurability(const Database& db)
{
    db.exec(db.dialect() == SqlDialect::Postgres ? u"SET synchronous_commit=off"_s
                                                 : u"PRAGMA synchronous=OFF"_s);
}
