#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestBackend.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/ServerAddress.h"
#include "core/db/TDm.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/ops/hotel/HotelSettings.h"
#include "core/ops/operators/Login.h"
#include "core/settings/ConfigKeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

TEST(ServerAddress, ReadsTheFormsOfAnAddressAndShowsThemWithoutThePassword)
{
    const struct
    {
        QString given;
        bool valid;
        QString host;
        int port;
        QString user;
        QString password;
        QString database;
        QString shown;
    } cases[] = {
        {u"postgresql://desk:s3cr%3At@db.hotel.lan:5433/hotel"_s, true, u"db.hotel.lan"_s, 5433, u"desk"_s,
         u"s3cr:t"_s, u"hotel"_s, u"postgresql://desk@db.hotel.lan:5433/hotel"_s},
        {u"postgresql://postgres@%2Ftmp%2Fpg:21000/frontdesk"_s,
         true,
         u"/tmp/pg"_s,
         21000,
         u"postgres"_s,
         {},
         u"frontdesk"_s,
         u"postgresql://postgres@%2Ftmp%2Fpg:21000/frontdesk"_s},
        {u"postgres:///hotel?host=/run/pg&port=5999&user=u&password=p&sslmode=require"_s, true, u"/run/pg"_s,
         5999, u"u"_s, u"p"_s, u"hotel"_s, u"postgresql://u@%2Frun%2Fpg:5999/hotel?sslmode=require"_s},
        {u"postgresql://h:0/x"_s, false, {}, 0, {}, {}, {}, {}},
        {u"postgresql://h:port/x"_s, false, {}, 0, {}, {}, {}, {}},
        // Parameters that could name another password file or smuggle in a parameter of their own.
        {u"postgresql://h/x?passfile=/tmp/other"_s, false, {}, 0, {}, {}, {}, {}},
        {u"postgresql://h/x?sslmode=require%20passfile=/tmp/other"_s, false, {}, 0, {}, {}, {}, {}},
        {u"postgresql://h/x?options=-c%27x%27"_s, false, {}, 0, {}, {}, {}, {}},
        {u"db/dabase.db"_s, false, {}, 0, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const std::optional<ServerAddress> address = ServerAddress::parse(c.given);
        ASSERT_EQ(address.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->user, c.user);
        EXPECT_EQ(address->password, c.password);
        EXPECT_EQ(address->database, c.database);
        EXPECT_EQ(address->stored(), c.shown);
        EXPECT_EQ(ServerAddress::display(c.given), c.shown);
        // What is stored reads back as the same address, less the password.
        EXPECT_EQ(ServerAddress::parse(c.shown)->stored(), c.shown);
    }
    EXPECT_EQ(ServerAddress::display(u"/srv/hotel/dabase.db"_s), u"/srv/hotel/dabase.db"_s);
    // An address that cannot be read is not shown past its scheme, where a password could follow.
    EXPECT_FALSE(ServerAddress::display(u"postgresql://u:secret@h:99999/x"_s).contains(u"secret"_s));
}

namespace {
// Installations made on one fresh database of the test server.
class ServerInstallationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testServer().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server named in " << kTestServerVariable;
        server = std::make_unique<ServerDatabase>();
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        // The test server trusts its socket, so a password in the address is carried but not checked.
        withPassword = *ServerAddress::parse(server->url());
        withPassword.password = u"pa:ss\\word"_s;
    }

    InstallationReport make(const QString& home, bool demo, const QString& database)
    {
        InstallationRequest request;
        request.home = home;
        request.demo = demo;
        request.adminPassword = u"front-desk-admin"_s;
        request.database = database;
        return makeInstallation(request, clock, random);
    }
    QString urlWithPassword() const
    {
        const ServerAddress& a = withPassword;
        return u"postgresql://%1:%2@%3:%4/%5"_s.arg(
            a.user, QString::fromLatin1(QUrl::toPercentEncoding(a.password)),
            QString::fromLatin1(QUrl::toPercentEncoding(a.host)), QString::number(a.port), a.database);
    }
    QByteArray fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<ServerDatabase> server;
    ServerAddress withPassword;
    QTemporaryDir dir;
    FixedClock clock;
    SeededRandom random{5};
    RecordingMessages messages;
};
} // namespace

TEST_F(ServerInstallationTest, TheHotelIsMadeOnTheServerAndThePasswordKeptOutOfTheSettings)
{
    const QString home = dir.path() + u"/desk1"_s;
    const InstallationReport report = make(home, true, urlWithPassword());
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_FALSE(report.lines.join(u'\n').contains(u"pa:ss"_s));
    EXPECT_FALSE(QFile::exists(home + u"/db/dabase.db"_s));

    const Installation installation(home);
    const QByteArray config = fileText(installation.configFile());
    EXPECT_FALSE(config.contains("pa:ss")) << config.constData();
    // The password file holds it, escaped as libpq reads it, for the owner's eyes only.
    EXPECT_TRUE(fileText(installation.passwordFile()).trimmed().endsWith(":pa\\:ss\\\\word"));
    EXPECT_FALSE(QFile::permissions(installation.passwordFile()) &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    TDm dm(installation, messages, clock, random);
    ASSERT_TRUE(dm.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(dm.db().dialect(), SqlDialect::Postgres);
    EXPECT_EQ(dm.config(ConfigKeys::DbasePth), server->url());
    EXPECT_EQ(HotelSettings::shownSetting(dm.stores(), ConfigKeys::DbasePth), server->url());
    EXPECT_TRUE(loginOperator(dm, u"1"_s, u"front-desk-admin"_s));
    EXPECT_EQ(dm.db().scalar(u"SELECT count(*) FROM room"_s).toInt(), 60);
    EXPECT_EQ(schemaVersion(dm.db()), kSchemaVersion);
}

TEST_F(ServerInstallationTest, ASecondDeskJoinsTheHotelOnTheServerWithoutChangingIt)
{
    ASSERT_TRUE(make(dir.path() + u"/desk1"_s, true, server->url()).ok);
    std::unique_ptr<Database> db = Database::open(server->url());
    ASSERT_TRUE(db);
    const QVariant staff = db->scalar(u"SELECT count(*) FROM staff"_s);

    // A demo hotel would be a second hotel in the same tables: refused, and nothing is made.
    const InstallationReport demo = make(dir.path() + u"/desk2"_s, true, server->url());
    EXPECT_FALSE(demo.ok);
    EXPECT_FALSE(QFile::exists(dir.path() + u"/desk2/config.xml"_s));

    const InstallationReport joined = make(dir.path() + u"/desk2"_s, false, server->url());
    ASSERT_TRUE(joined.ok) << joined.error.toStdString();
    EXPECT_TRUE(joined.lines.join(u'\n').contains(u"joined"_s));
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM staff"_s), staff);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM syspar"_s).toInt(), 1);

    TDm second(Installation(dir.path() + u"/desk2"_s), messages, clock, random);
    ASSERT_TRUE(second.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(loginOperator(second, u"1"_s, u"front-desk-admin"_s));
    EXPECT_EQ(second.db().scalar(u"SELECT count(*) FROM room"_s).toInt(), 60);
}

TEST_F(ServerInstallationTest, ADatabasePathWithAPasswordIsStoredWithoutIt)
{
    const QString home = dir.path() + u"/desk"_s;
    ASSERT_TRUE(make(home, false, {}).ok);
    TDm dm(Installation(home), messages, clock, random);
    ASSERT_TRUE(dm.DataModuleCreate());

    ASSERT_TRUE(HotelSettings::setSetting(dm.stores(), ConfigKeys::DbasePth, urlWithPassword()));
    EXPECT_EQ(dm.config(ConfigKeys::DbasePth), server->url());
    EXPECT_FALSE(fileText(dm.installation().configFile()).contains("pa:ss"));
    EXPECT_TRUE(fileText(dm.installation().passwordFile()).contains("pa\\:ss"));
    // The settings page shows the address without it and stores what it shows: the password stays.
    ASSERT_TRUE(HotelSettings::setSetting(dm.stores(), ConfigKeys::DbasePth, server->url()));
    EXPECT_TRUE(fileText(dm.installation().passwordFile()).contains("pa\\:ss"));
    EXPECT_FALSE(HotelSettings::setSetting(dm.stores(), ConfigKeys::DbasePth, u"postgresql://h:0/x"_s));
    EXPECT_EQ(dm.config(ConfigKeys::DbasePth), server->url());
}
