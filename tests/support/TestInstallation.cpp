#include "TestInstallation.h"

#include "FixedClock.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/PasswordHash.h"
#include "core/db/YesNo.h"
#include "core/ops/InstallationMaker.h"
#include "core/settings/TMyXml.h"

using namespace Qt::StringLiterals;

TestInstallation::TestInstallation(bool demo)
{
    FixedClock clock;
    SeededRandom random(7);
    InstallationRequest request;
    request.home = m_dir.path();
    request.demo = demo;
    request.adminPassword = QString::fromLatin1(kAdminPassword);
    const InstallationReport report = makeInstallation(request, clock, random);
    m_ok = report.ok;
    m_error = report.error;
}

TestInstallation::~TestInstallation() = default;

Database& TestInstallation::db()
{
    if (!m_db)
        m_db = Database::open(databasePath());
    return *m_db;
}

void TestInstallation::addOperator(const QString& id, const QString& name, const QString& password,
                                   const QStringList& permissions, bool withPermissionRow)
{
    db().exec(u"INSERT INTO staff(staff_ID, staff_name, staff_code, staff_passwrd) VALUES(?,?,?,?)"_s,
              {id, name, id, hashPassword(password)});
    if (!withPermissionRow)
        return;
    QStringList columns{u"staff_ID"_s, u"staff_Name"_s};
    QVariantList values{id, name};
    for (int f = 1; f <= 14; ++f) {
        const QString column = u"F%1"_s.arg(f);
        columns.append(column);
        values.append(yesNoValue(permissions.contains(column)));
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(u"?"_s);
    db().exec(u"INSERT INTO permission(%1) VALUES(%2)"_s.arg(columns.join(u','), marks.join(u',')), values);
}

void TestInstallation::setConfig(const QString& key, const QString& value)
{
    TMyXml::Create(path(u"config.xml"_s), false)->SetXmlText({}, key, value);
}

QString TestInstallation::config(const QString& key) const
{
    auto store = TMyXml::Create(path(u"config.xml"_s), false);
    return store ? store->GetXmlText({}, key) : QString();
}
