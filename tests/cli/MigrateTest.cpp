// Moving a hotel from its SQLite file to a PostgreSQL server with frontdesk-cli migrate.
#include "CliFixture.h"
#include "core/db/ServerAddress.h"
#include "core/settings/ConfigKeys.h"

using namespace Qt::StringLiterals;

namespace {
// The demo hotel on SQLite with guest cards written, and a fresh database on the test server.
class MigrateTest : public CliFixtureBase
{
protected:
    void SetUp() override
    {
        if (testServer().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server named in " << kTestServerVariable;
        CliFixtureBase::SetUp();
        if (HasFatalFailure())
            return;
        server = std::make_unique<ServerDatabase>();
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        for (const QString& room : {u"101"_s, u"205"_s}) {
            const CliRun written =
                cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, room, u"--name"_s,
                     u"Ada "_s + room, u"--id"_s, room, u"--nights"_s, u"2"_s});
            ASSERT_EQ(written.exitCode, 0) << written;
            VirtualCardStore cards(installation.path(u"cards"_s));
            const QString serial = cards.newCard(CardKind::Classic1K, false);
            ASSERT_TRUE(cards.place(serial));
        }
    }

    // What the desk lists: rooms, register and issue log, as the operator sees them.
    QString listings()
    {
        QString all;
        for (const QStringList& command :
             {QStringList{u"rooms"_s}, QStringList{u"blacklist"_s}, QStringList{u"issue-log"_s}}) {
            const CliRun run = cli(command);
            EXPECT_EQ(run.exitCode, 0) << run;
            all += run.out + u"--\n"_s;
        }
        return all;
    }

    std::unique_ptr<ServerDatabase> server;
};
} // namespace

TEST_F(MigrateTest, TheMovedHotelListsTheSameAndTheDeskWorksOnTheServer)
{
    const QString before = listings();
    ASSERT_TRUE(before.contains(u"Ada 205"_s)) << before.toStdString();

    const CliRun moved = cli({u"--json"_s, u"migrate"_s, u"--to"_s, server->url()});
    ASSERT_EQ(moved.exitCode, 0) << moved;
    const QJsonObject tables = moved.json().value(u"tables"_s).toObject();
    EXPECT_EQ(tables.value(u"room"_s).toInt(), 60);
    EXPECT_EQ(tables.value(u"IssCardRec"_s).toInt(), 2);
    EXPECT_EQ(tables.value(u"Group"_s).toInt(), 255);
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), server->url());

    std::unique_ptr<Database> onServer = Database::open(server->url());
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->scalar(u"SELECT count(*) FROM staff"_s).toInt(), 2);
    EXPECT_EQ(onServer->scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 2);
    EXPECT_EQ(listings(), before);

    // The desk carries on there: a new card lands on the server, the file is left as it was.
    const CliRun next = cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"102"_s,
                             u"--name"_s, u"Grace"_s, u"--id"_s, u"9"_s, u"--nights"_s, u"1"_s});
    ASSERT_EQ(next.exitCode, 0) << next;
    EXPECT_EQ(onServer->scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 3);
    std::unique_ptr<Database> file = Database::open(installation.databasePath());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 2);

    // Once on a server, there is nothing left to move.
    const CliRun again = cli({u"migrate"_s, u"--to"_s, server->url()});
    EXPECT_EQ(again.exitCode, 3) << again;
}

TEST_F(MigrateTest, AMoveThatFailsLeavesTheTargetEmptyAndTheDeskOnItsFile)
{
    const QString before = listings();
    {
        // A table of another program in the way: the tables cannot all be made there.
        std::unique_ptr<Database> target = Database::open(server->url());
        ASSERT_TRUE(target);
        target->exec(u"CREATE TABLE room (other integer)"_s);
    }
    const CliRun failed = cli({u"migrate"_s, u"--to"_s, server->url()});
    EXPECT_EQ(failed.exitCode, 5) << failed;
    EXPECT_TRUE(failed.err.contains(u"nothing was moved"_s)) << failed;
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
    std::unique_ptr<Database> target = Database::open(server->url());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->connection().tables(), QStringList{u"room"_s});
    EXPECT_EQ(listings(), before);

    // A database that holds a hotel already is never written into.
    target->exec(u"DROP TABLE room"_s);
    const CliRun other = cli({u"migrate"_s, u"--to"_s, server->url()});
    ASSERT_EQ(other.exitCode, 0) << other;
    installation.setConfig(ConfigKeys::DbasePth, u"db/dabase.db"_s);
    const CliRun twice = cli({u"migrate"_s, u"--to"_s, server->url()});
    EXPECT_EQ(twice.exitCode, 5) << twice;
    EXPECT_TRUE(twice.err.contains(u"already holds a hotel"_s)) << twice;
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
}

TEST_F(MigrateTest, AnAddressThatIsNoServerOrCannotBeReachedIsRefused)
{
    EXPECT_EQ(cli({u"migrate"_s, u"--to"_s, u"/tmp/other.db"_s}).exitCode, 2);
    ServerAddress nowhere = *ServerAddress::parse(server->url());
    nowhere.host = installation.path(u"no-server-here"_s);
    const CliRun unreachable = cli({u"migrate"_s, u"--to"_s, nowhere.stored()});
    EXPECT_EQ(unreachable.exitCode, 5) << unreachable;
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
}
