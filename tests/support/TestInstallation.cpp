/*
 * Builds a test installation in a temporary folder through makeInstallation, with a fixed clock
 * and a random source seeded with 7, on SQLite or on a fresh server database. It then gives a
 * connection to that database, opened on first use, adds operator rows and reads and writes
 * config.xml.
 */
#include "TestInstallation.h"

#include "FixedClock.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/ops/hotel/HotelRows.h"
#include "core/settings/TMyXml.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

TestInstallation::TestInstallation(bool demo, Backend backend, PasswordCost cost)
    : m_backend(backend), m_cost(cost)
{
    if (backend == Backend::Postgres) {
        // Without a server the installation is left unmade with a reason, so ok() stays false.
        if (testServer().isEmpty()) {
            m_error = u"no PostgreSQL server named in %1"_s.arg(QString::fromLatin1(kTestServerVariable));
            return;
        }
        m_server = std::make_unique<ServerDatabase>();
        if (!m_server->ok()) {
            m_error = m_server->error();
            return;
        }
    }
    FixedClock clock;
    SeededRandom random(7);
    InstallationRequest request;
    request.home = m_dir.path();
    request.demo = demo;
    request.adminPassword = QString::fromLatin1(kAdminPassword);
    request.passwordCost = cost;
    if (m_server)
        request.database = m_server->url();
    const InstallationReport report = makeInstallation(request, clock, random);
    m_ok = report.ok;
    m_error = report.error;
}

TestInstallation::~TestInstallation() = default;

QString TestInstallation::databaseLocation() const
{
    return m_server ? m_server->url() : databasePath();
}

Database& TestInstallation::db()
{
    // Opened on first use and kept for the object's lifetime; a failure throws instead of
    // returning, so a test cannot go on without a connection.
    if (!m_db) {
        QString error;
        m_db = Database::open(databaseLocation(), &error);
        if (!m_db)
            throw std::runtime_error("the test installation's database: " + error.toStdString());
    }
    return *m_db;
}

void TestInstallation::addOperator(const QString& id, const QString& name, const QString& password,
                                   const QStringList& permissions, bool withPermissionRow)
{
    // Flag f is set when the list holds F followed by f+1, so F1 sets flag 0; any other entry is
    // ignored.
    HotelRows::Operator op{id, name, id, password, {}};
    for (std::size_t f = 0; f < op.permissions.size(); ++f)
        op.permissions[f] = permissions.contains(u"F%1"_s.arg(f + 1));
    if (withPermissionRow)
        HotelRows::addOperator(db(), op, m_cost);
    else
        HotelRows::addStaff(db(), op, m_cost);
}

void TestInstallation::setConfig(const QString& key, const QString& value)
{
    // config.xml is opened anew on each call; nothing is cached between setConfig and config.
    TMyXml::Create(path(u"config.xml"_s), false)->SetXmlText({}, key, value);
}

QString TestInstallation::config(const QString& key) const
{
    auto store = TMyXml::Create(path(u"config.xml"_s), false);
    // A store that cannot be opened reads as an empty value.
    return store ? store->GetXmlText({}, key) : QString();
}
