// A desk whose database server goes away in the middle of its work and comes back.
#include "GuestFixture.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {
// A private cluster of this suite's own (scripts/pg), so that stopping it disturbs no other test;
// the fixture's installation is made on it.
class ServerAwayTest : public GuestFixture
{
public:
    static void SetUpTestSuite()
    {
        s_sharedServer = testServer();
        if (s_sharedServer.isEmpty())
            return;
        s_state = std::make_unique<QTemporaryDir>();
        const QString url = pg(u"start"_s).trimmed();
        if (!url.isEmpty())
            qputenv(kTestServerVariable, url.toUtf8());
    }
    static void TearDownTestSuite()
    {
        if (!s_state)
            return;
        pg(u"stop"_s);
        s_state.reset();
        qputenv(kTestServerVariable, s_sharedServer.toUtf8());
    }

    // scripts/pg on this suite's cluster; its standard output.
    static QString pg(const QString& action)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PG_STATE"_s, s_state->path() + u"/state"_s);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(FRONTDESK_SOURCE_DIR "/scripts/pg"), {action});
        process.waitForFinished(120000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

protected:
    void SetUp() override
    {
        if (s_sharedServer.isEmpty())
            GTEST_SKIP() << "no PostgreSQL server named in " << kTestServerVariable;
        GuestFixture::SetUp();
    }

    static inline QString s_sharedServer;
    static inline std::unique_ptr<QTemporaryDir> s_state;
};
} // namespace

TEST_P(ServerAwayTest, NothingIsHalfWrittenAndTheDeskCarriesOnOnceTheServerIsBack)
{
    ASSERT_EQ(db().dialect(), SqlDialect::Postgres);
    ASSERT_TRUE(issue(request(u"305"_s)).ok());
    const QString before = snapshot();
    const QByteArray card = store().raw(serial);

    // The server stops in the middle of a transaction: what it held is gone, and the commit fails.
    {
        Transaction work(dm->db(), Transaction::Lock::Now);
        dm->Change_RoomSta(u"Tower"_s, u"101"_s, 2);
        pg(u"pause"_s);
        EXPECT_THROW(work.commit(), DatabaseError);
    }

    // While it is away, a guest card is refused before the card is touched, with the reason.
    placeNew();
    const QByteArray blank = store().raw(store().placed());
    const GuestCardOutcome away = issue(request(u"102"_s));
    EXPECT_EQ(away.status, GuestCardOutcome::Status::DatabaseFailed);
    EXPECT_FALSE(away.cardWritten);
    EXPECT_TRUE(away.text(*dm).contains(u"database"_s, Qt::CaseInsensitive)) << away.text(*dm).toStdString();
    EXPECT_EQ(store().raw(store().placed()), blank);

    // Back again: the same desk, without a restart, writes the card and sees nothing of the above.
    pg(u"start"_s);
    const GuestCardOutcome back = issue(request(u"102"_s));
    EXPECT_TRUE(back.ok()) << back.text(*dm).toStdString();
    EXPECT_NE(store().raw(store().placed()), blank);
    QSqlQuery rooms = db().exec(u"SELECT room_name, room_sta FROM room WHERE room_name IN ('101', '102')"
                                u" ORDER BY room_name"_s);
    ASSERT_TRUE(rooms.next());
    EXPECT_EQ(rooms.value(1).toInt(), 1) << "room 101 of the lost transaction";
    ASSERT_TRUE(rooms.next());
    EXPECT_EQ(rooms.value(1).toInt(), 2);
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 2);
    EXPECT_NE(snapshot(), before);
    EXPECT_EQ(store().raw(serial), card);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerAwayTest, ::testing::Values(Backend::Postgres), backendName);
