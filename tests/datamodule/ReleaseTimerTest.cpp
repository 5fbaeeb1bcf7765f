#include "DataModuleFixture.h"
#include "core/ops/guest/BackgroundRelease.h"
#include "core/ops/guest/RoomBoard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace Qt::StringLiterals;

namespace {
// The release timer's work on building "B" with rooms 101 to 104, at the fixture clock's now.
class ReleaseTimerTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        if (IsSkipped())
            return;
        addBuilding(u"B"_s, u"1"_s);
        addFloor(u"B"_s, u"1"_s, u"1"_s);
        for (const QString& room : {u"101"_s, u"102"_s, u"103"_s, u"104"_s})
            addRoom(u"B"_s, u"1"_s, room, room.right(2));
    }
    void occupy(const QString& room, const QDateTime& checkOut)
    {
        db().exec(u"UPDATE room SET room_sta=2, CheckOut=? WHERE room_name=?"_s,
                  {db().timeValue(checkOut), room});
    }
    void registerCard(const QString& cardNo, const QString& type, const QDateTime& checkOut)
    {
        db().exec(
            u"INSERT INTO blacklist(Black_CardNo, Black_Type, building_name, CheckOut) VALUES(?,?,?,?)"_s,
            {cardNo, type, u"B"_s, db().timeValue(checkOut)});
    }
    QStringList registerCards()
    {
        QStringList cards;
        QSqlQuery q = db().exec(u"SELECT Black_CardNo FROM blacklist ORDER BY Black_CardNo"_s);
        while (q.next())
            cards.append(q.value(0).toString());
        return cards;
    }
    QStringList occupied()
    {
        QStringList rooms;
        QSqlQuery q = db().exec(u"SELECT room_name FROM room WHERE room_sta<>1 ORDER BY room_name"_s);
        while (q.next())
            rooms.append(q.value(0).toString());
        return rooms;
    }

    const QString guest = u"Guest"_s;
};
} // namespace

TEST_P(ReleaseTimerTest, EndedGuestStaysLeaveTheRegisterAndTheirRoomsAreFreed)
{
    const QDateTime now = clock.now();
    const struct
    {
        const char* name;
        bool showStates;
        QStringList occupiedAfter;
    } cases[] = {
        {"with room states shown, passed stays free their rooms", true, {u"102"_s, u"103"_s}},
        {"without room states, only the register is purged", false, {u"101"_s, u"102"_s, u"103"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"DELETE FROM blacklist"_s);
        registerCard(u"000001"_s, guest, now.addSecs(-1));       // ended
        registerCard(u"000002"_s, guest, QDateTime());           // no end
        registerCard(u"000003"_s, guest, now);                   // ends this very second: not yet
        registerCard(u"000004"_s, guest, now.addDays(1));        // goes on
        registerCard(u"000005"_s, u"Master"_s, now.addDays(-9)); // not a guest card
        occupy(u"101"_s, now.addSecs(-1));
        occupy(u"102"_s, now);
        occupy(u"103"_s, now.addDays(1));

        releaseExpiredStays(db(), now, guest, c.showStates);
        EXPECT_EQ(registerCards(), QStringList({u"000003"_s, u"000004"_s, u"000005"_s}));
        EXPECT_EQ(occupied(), c.occupiedAfter);
    }
}

// Each thing the timer changes is found when it is the only one: a run that finds nothing to change
// writes nothing, and none of them may be mistaken for nothing.
TEST_P(ReleaseTimerTest, EachEndedStayIsFoundWhenItIsTheOnlyOne)
{
    const QDateTime now = clock.now();
    const struct
    {
        const char* name;
        QDateTime cardCheckOut; // of guest card 000001; invalid: no end
        QDateTime roomCheckOut; // of room 101
        QStringList cardsAfter;
        QStringList occupiedAfter;
    } cases[] = {
        {"a guest card whose stay passed", now.addSecs(-1), now.addDays(1), {}, {u"101"_s}},
        {"a guest card without an end", QDateTime(), now.addDays(1), {}, {u"101"_s}},
        {"a room whose stay passed", now.addDays(1), now.addSecs(-1), {u"000001"_s}, {}},
        {"nothing ended", now.addDays(1), now, {u"000001"_s}, {u"101"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"DELETE FROM blacklist"_s);
        registerCard(u"000001"_s, guest, c.cardCheckOut);
        registerCard(u"000002"_s, u"Master"_s, QDateTime()); // no end, but not a guest card
        occupy(u"101"_s, c.roomCheckOut);

        const bool ended = releaseExpiredStays(db(), now, guest, true);
        EXPECT_EQ(ended, c.cardsAfter.isEmpty() || c.occupiedAfter.isEmpty());
        QStringList expectedCards = c.cardsAfter;
        expectedCards.append(u"000002"_s);
        EXPECT_EQ(registerCards(), expectedCards);
        EXPECT_EQ(occupied(), c.occupiedAfter);
    }
}

// The purge and the freeing are one change: when the second statement fails, the register keeps
// the cards of rooms still shown occupied.
TEST_P(ReleaseTimerTest, AFailureLeavesRegisterAndRoomsAsTheyWere)
{
    const QDateTime now = clock.now();
    registerCard(u"000001"_s, guest, now.addSecs(-1));
    occupy(u"101"_s, now.addSecs(-1));
    refuseChanges(db(), u"refuse_free"_s, u"UPDATE"_s, u"room"_s, u"disk full"_s);

    EXPECT_THROW(releaseExpiredStays(db(), now, guest, true), DatabaseError);
    EXPECT_EQ(registerCards(), QStringList{u"000001"_s});
    EXPECT_EQ(occupied(), QStringList{u"101"_s});
    // The timer keeps its statements' journal in memory only while it runs, failed or not: a long
    // listing's sort on the same connection still goes to a file.
    if (db().dialect() == SqlDialect::Sqlite) {
        EXPECT_EQ(db().scalar(u"PRAGMA temp_store"_s).toInt(), 0);
    }
}

// The desk runs the work on a thread and a connection of its own, opened as the desk's was, and hears of
// the outcome from its event loop; a failure comes back as the database's reason, never thrown.
TEST_P(ReleaseTimerTest, TheDeskRunsItOnAConnectionOfItsOwnAndHearsTheOutcome)
{
    static int argc = 1;
    static char name[] = "datamodule_tests";
    static char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    QList<BackgroundRelease::Outcome> heard;
    const auto hear = [&heard](const BackgroundRelease::Outcome& outcome) {
        heard.append(outcome);
    };
    const auto runToItsEnd = [this](BackgroundRelease& release) {
        release.start(clock.now(), guest, true);
        const QDeadlineTimer deadline(10'000);
        while (release.running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !release.running();
    };
    registerCard(u"000001"_s, guest, clock.now().addSecs(-1));
    occupy(u"101"_s, clock.now().addSecs(-1));

    BackgroundRelease release(dm->session().databasePath, dm->installation().passwordFile(), hear);
    ASSERT_TRUE(runToItsEnd(release));
    ASSERT_TRUE(runToItsEnd(release));
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[0].ended) << heard[0].failure.toStdString();
    EXPECT_TRUE(heard[0].failure.isEmpty());
    EXPECT_FALSE(heard[1].ended);
    EXPECT_TRUE(registerCards().isEmpty());
    EXPECT_TRUE(occupied().isEmpty());

    heard.clear();
    BackgroundRelease lost(installation.path(u"db/gone.db"_s), {}, hear);
    ASSERT_TRUE(runToItsEnd(lost));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_FALSE(heard[0].ended);
    EXPECT_FALSE(heard[0].failure.isEmpty());
}

FRONTDESK_ON_BOTH_BACKENDS(ReleaseTimerTest);
