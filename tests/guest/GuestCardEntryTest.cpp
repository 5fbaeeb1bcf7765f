// The rules the guest page and the command line share when they ask for a guest card.
#include "core/ops/guest/GuestCardEntry.h"
#include "GuestFixture.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/guest/Elevator.h"
#include "core/settings/ConfigKeys.h"

using namespace Qt::StringLiterals;

namespace {
// Gives each test a way to log in as a fresh operator with chosen permissions and a stock entry
// for one stay, so every request is built under known rights.
class GuestCardEntryTest : public GuestFixture
{
protected:
    void logInWith(const QStringList& permissions)
    {
        // Each call adds a new operator id (op1, op2, and so on), so permissions from an earlier
        // case never carry into a later one.
        const QString id = u"op%1"_s.arg(++m_operators);
        installation.addOperator(id, u"Clerk "_s + id, u"pw"_s, permissions);
        dm->session().CurrentStaffID = id;
        dm->session().CurrentStaffName = u"Clerk "_s + id;
    }
    GuestCardEntry entry(const QStringList& rooms)
    {
        // Building and guest name are padded with spaces so the test can show that
        // makeGuestCardRequest trims them.
        GuestCardEntry e;
        e.building = u" Tower "_s;
        e.rooms = rooms;
        e.guestName = u" Ann "_s;
        e.checkOutDate = QDate(2031, 5, 6);
        return e;
    }

private:
    int m_operators = 0;
};
} // namespace

TEST_P(GuestCardEntryTest, TheRoomFieldTheStayAndTheOperatorAreTakenAsTheCardRecordsThem)
{
    logInWith({});
    GuestCardEntry e = entry({u"101"_s, u"102"_s});
    GuestCardRequest request = makeGuestCardRequest(*dm, e);
    EXPECT_EQ(request.building, u"Tower"_s);
    // Several rooms are joined with a bar after each, giving "101|102|", while a single room stays
    // bare, as the check two lines down shows.
    EXPECT_EQ(request.rooms, u"101|102|"_s);
    EXPECT_EQ(request.guestName, u"Ann"_s);
    EXPECT_EQ(request.operatorName, dm->session().CurrentStaffName);
    EXPECT_EQ(makeGuestCardRequest(*dm, entry({u"305"_s})).rooms, u"305"_s);

    // Without a time of day the stay ends at the hotel's check-out time; a bad setting means noon.
    const struct
    {
        const char* name;
        QString setting;
        std::optional<QTime> chosen;
        QTime expected;
    } times[] = {
        {"the configured time", u"11:30"_s, std::nullopt, QTime(11, 30)},
        {"a setting that is no time", u"late"_s, std::nullopt, QTime(12, 0)},
        {"a time chosen on the page wins", u"11:30"_s, QTime(9, 15), QTime(9, 15)},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.name);
        // The setting is replaced before each case, so "late" falls back to noon and a time chosen
        // on the page overrides a valid setting.
        dm->stores().setConfig(ConfigKeys::CheckOutTime, t.setting);
        e.checkOutTime = t.chosen;
        EXPECT_EQ(makeGuestCardRequest(*dm, e).checkOut, QDateTime(QDate(2031, 5, 6), t.expected));
    }
}

TEST_P(GuestCardEntryTest, PermissionsAndTheRoomDecideTheOptionsThatReachTheCard)
{
    ElevatorFloorList floors;
    const struct
    {
        const char* name;
        QStringList permissions;
        QStringList rooms;
        std::optional<bool> deadbolt;
        bool withFloors;
        bool expectDeadbolt, expectElevator, expectSubRooms;
    } cases[] = {
        {"F14 ticks the deadbolt option when nobody chose",
         {u"F14"_s},
         {u"305"_s},
         {},
         false,
         true,
         false,
         false},
        {"without F14 it stays off", {}, {u"305"_s}, {}, false, false, false, false},
        {"the operator's choice wins over F14", {u"F14"_s}, {u"305"_s}, false, false, false, false, false},
        {"F13 writes the chosen floors", {u"F13"_s}, {u"305"_s}, {}, true, false, true, false},
        {"without F13 no floors are written", {}, {u"305"_s}, {}, true, false, false, false},
        {"one suite takes the sub-rooms", {}, {u"309"_s}, {}, false, false, false, true},
        {"a suite among several rooms does not", {}, {u"309"_s, u"305"_s}, {}, false, false, false, false},
    };
    // All cases share one ElevatorFloorList, and each logs in a new operator, so only that case's
    // permissions decide the deadbolt, the floors and the sub-rooms.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logInWith(c.permissions);
        GuestCardEntry e = entry(c.rooms);
        e.deadbolt = c.deadbolt;
        // Sub-rooms are ticked in every case, so the check below can show them reaching the
        // request only for a lone suite.
        e.subRoom = {true, false, true, false};
        e.elevatorFloors = c.withFloors ? &floors : nullptr;
        const GuestCardRequest request = makeGuestCardRequest(*dm, e);
        EXPECT_EQ(request.ChkFS, c.expectDeadbolt);
        EXPECT_EQ(request.elevator == &floors, c.expectElevator);
        EXPECT_EQ(request.subRoomShown, c.expectSubRooms);
        // Sub-rooms ticked before the list changed never reach a card that shows none.
        EXPECT_EQ(request.subRoom, (c.expectSubRooms ? e.subRoom : std::array<bool, 4>{}));
    }
}

TEST_P(GuestCardEntryTest, OnlyAGuestCardInCirculationCanBePickedAsLost)
{
    // Two lost-card rows in the same building: a guest card and a P1 card, and only the guest card
    // may be picked.
    db().exec(
        u"INSERT INTO blacklist(Black_CardNo, Black_Type, building_name) VALUES('0a0b0c', ?, 'Tower')"_s,
        {names.guest()});
    db().exec(
        u"INSERT INTO blacklist(Black_CardNo, Black_Type, building_name) VALUES('111111', ?, 'Tower')"_s,
        {names.P1});
    ReplacementFlow& flow = dm->replacement();

    EXPECT_FALSE(pickLostGuestCard(*dm, names.guest(), u"999999"_s));
    EXPECT_FALSE(pickLostGuestCard(*dm, names.guest(), u"111111"_s)); // a master card
    EXPECT_FALSE(flow.picked());

    // The row holds the number in lower case, so the match ignores case, and the flow records the
    // number in the form it was passed.
    ASSERT_TRUE(pickLostGuestCard(*dm, names.guest(), u"0A0B0C"_s));
    EXPECT_TRUE(flow.picked());
    EXPECT_EQ(flow.lostCardNumber, u"0A0B0C"_s);
    EXPECT_EQ(flow.currentCardTypeName, names.guest());
}

// The card layer reads the hotel's code in force and the card keys of the configuration.
TEST_P(GuestCardEntryTest, TheCardLayerTakesTheCodeFromTheDatabaseAndTheKeysFromTheConfiguration)
{
    // The main key is set in the configuration before the layer opens, and keys() returns it as
    // these hex characters.
    dm->stores().setConfig(ConfigKeys::MainKey, u"A1A2A3A4A5A6"_s);
    const CardLayer layer = ::openCardLayer(*dm);
    ASSERT_NE(layer.cards, nullptr);
    // The fixture's hotel code is expected back from the layer in upper case.
    EXPECT_EQ(layer.cards->hotelCode(), hotel.toUpper());
    EXPECT_EQ(layer.cards->keys().mainKey, QByteArray("A1A2A3A4A5A6"));
    EXPECT_TRUE(layer.cards->OpenEncoder());
}

FRONTDESK_ON_BOTH_BACKENDS(GuestCardEntryTest);
