#pragma once

#include "QtPrinters.h"
#include "TestBackend.h"
#include "core/db/PasswordHash.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class Database;

// A complete installation folder in a temporary directory, made by the same code that makes a
// hotel's installation. The first operator is "1" with password kAdminPassword. On the server
// backend the installation's database is a fresh database of the test server. Its operators'
// passwords are hashed at libsodium's minimum cost unless a test is about that cost.
class TestInstallation
{
public:
    static constexpr const char* kAdminPassword = "front-desk-test";

    explicit TestInstallation(bool demo = false, Backend backend = currentBackend(),
                              PasswordCost cost = PasswordCost::Minimum);
    ~TestInstallation();

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    QString home() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.path() + u'/' + relative; }
    QString databasePath() const { return path(QStringLiteral("db/dabase.db")); }
    Backend backend() const { return m_backend; }
    // What DbasePth names: the SQLite file or the server's database.
    QString databaseLocation() const;

    // A direct connection to the installation's database, for preparing and checking rows.
    Database& db();
    // Adds an operator with the given password and permissions ("F1".."F14"); no permission row at all
    // when withPermissionRow is false.
    void addOperator(const QString& id, const QString& name, const QString& password,
                     const QStringList& permissions, bool withPermissionRow = true);
    void setConfig(const QString& key, const QString& value);
    QString config(const QString& key) const;

private:
    Backend m_backend;
    PasswordCost m_cost;
    // Declared before the folder and the connection, so that the database is dropped after both.
    std::unique_ptr<ServerDatabase> m_server;
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
    std::unique_ptr<Database> m_db;
};
