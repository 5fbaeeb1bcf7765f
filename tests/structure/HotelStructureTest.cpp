/*
 * Tests the code that lays out a hotel's buildings, floors, rooms, groups and room types.
 * RangeCheckTest runs a table of typed ranges through the range check and the floor rule without a
 * database. HotelStructureTest seeds a "Standard" room type, adds rooms through `add`, and reads
 * the tables back to check addresses, ids, cascading deletes, refusals that leave the tables as
 * they were, and room-type edits. Its tests run through FRONTDESK_ON_BOTH_BACKENDS at the end, so
 * each one sees a fresh database with only the seeded type.
 */
#include "core/ops/hotel/HotelStructure.h"
#include "DeskFixture.h"
#include "ForgingTexts.h"
#include "core/ops/hotel/RoomGroups.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
namespace HS = HotelStructure;

namespace {
class HotelStructureTest : public DeskFixture
{
protected:
    HotelStructureTest() : DeskFixture(false, 1) {}
    void SetUp() override
    {
        DeskFixture::SetUp();
        // The type is seeded only when the base setup went through; after a skip or a fatal
        // failure there is nothing to seed into.
        if (!IsSkipped() && !HasFatalFailure())
            HotelRows::addRoomType(db(), u"Standard"_s);
    }

    // The suite entry of the room-type list. Passing it as the type marks the room as a suite,
    // which shows as roomtypeA 1 further down.
    QString suite() const { return text(TextKey{"RadioButton", "RadioButton17"}); }
    // Builds a RoomRange and stores it. An empty `to` adds the single room `from`.
    HS::AddRoomsOutcome add(const QString& building, const QString& from, const QString& to = {},
                            const QString& floor = {}, const QString& type = u"Standard"_s)
    {
        HS::RoomRange range;
        range.building = building;
        // Tests null, not empty: the default floor asks for the floor to be taken from the room
        // number, while any floor passed, even an empty one, counts as typed.
        range.floorFromNumber = floor.isNull();
        range.floor = floor;
        range.from = from;
        range.to = to;
        range.type = type;
        return HS::addRooms(db(), range, suite());
    }
    // "floor/room/address" of every room of a building, by floor and room.
    QStringList rooms(const QString& building)
    {
        QStringList rows;
        // Ordering by length before text puts digit strings in number order when they have the
        // same leading zeros, e.g. floors "1", "02", "12" and rooms "101" before "1101".
        QSqlQuery query =
            db().exec(u"SELECT floor_name, room_name, room_addr FROM room WHERE building_name=? "
                      u"ORDER BY length(floor_name), floor_name, length(room_name), room_name"_s,
                      {building});
        while (query.next())
            rows.append(query.value(0).toString() + u'/' + query.value(1).toString() + u'/' +
                        query.value(2).toString());
        return rows;
    }
    QString column(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).toString();
    }
    // The table name is pasted into the SQL, so only literal names from these tests are passed.
    int count(const QString& table) { return db().scalar(u"SELECT count(*) FROM "_s + table).toInt(); }
    void fillBuildings(const QList<int>& addresses)
    {
        // Each building is named after its address, e.g. 5 gives "B5", which a later test adds
        // rooms to.
        for (int address : addresses)
            addBuilding(u"B%1"_s.arg(address), QString::number(address));
    }
};

// One row of the range table: a sentence for the trace, the range typed, the message key expected
// and the floor expected.
struct RangeCase
{
    const char* sentence;
    HS::RoomRange range;
    const char* refusal; // message key, or nullptr when the range is taken
    // The floor an accepted range lands on; refusals carry "" and it is not checked for them.
    const char* floor;
};

class RangeCheckTest : public ::testing::TestWithParam<RangeCase>
{
};

// A null `floor` means the floor comes from the room number. Building "A" and type "Standard" are
// the defaults, so a case changes only what it tests.
HS::RoomRange range(const char* from, const char* to, const char* floor = nullptr, const char* subroom = "",
                    bool subroomRequired = false, const char* type = "Standard", const char* building = "A")
{
    HS::RoomRange r;
    r.building = QString::fromUtf8(building);
    r.floorFromNumber = floor == nullptr;
    r.floor = QString::fromUtf8(floor);
    r.from = QString::fromUtf8(from);
    r.to = QString::fromUtf8(to);
    r.type = QString::fromUtf8(type);
    r.subroom = QString::fromUtf8(subroom);
    r.subroomRequired = subroomRequired;
    return r;
}
} // namespace

TEST_P(RangeCheckTest, RefusesWithTheFirstFailingMessage)
{
    const RangeCase& c = GetParam();
    SCOPED_TRACE(c.sentence);
    const std::optional<TextKey> refusal = HS::checkRoomRange(c.range);
    if (c.refusal == nullptr) {
        // The key is streamed only when the check fails, and it fails only when `refusal` holds a
        // value, so the dereference never meets an empty optional.
        EXPECT_FALSE(refusal) << refusal->key;
        // For a derived floor this checks the rule itself, e.g. "10203" gives "02".
        const QString floor = c.range.floorFromNumber ? HS::floorOfRoomNumber(c.range.from) : c.range.floor;
        EXPECT_EQ(floor, QString::fromUtf8(c.floor));
    } else {
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal->key, c.refusal);
    }
}

// Floor rule by width: three digits take the first ("101" gives "1"), four the first two ("1203"
// gives "12"), five the second and third. Two or six digits, or letters, cannot give a floor. A
// typed floor must be a number from 0 to 255. A blank building or type is refused, and a sub-room
// needs a single room, i.e. from equal to to.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeCheckTest,
    ::testing::Values(
        RangeCase{"three digits: floor from the first", range("101", "105"), nullptr, "1"},
        RangeCase{"four digits: floor from the first two", range("1203", ""), nullptr, "12"},
        RangeCase{"five digits: floor from the second and third", range("10203", "10205"), nullptr, "02"},
        RangeCase{"0098 to 0102 crosses a floor", range("0098", "0102"), "Msg11", ""},
        RangeCase{"120 to 110 runs backwards", range("120", "110"), "Msg10", ""},
        RangeCase{"two digits cannot give a floor", range("12", ""), "Msg9", ""},
        RangeCase{"two digits with a typed floor", range("12", "", "3"), nullptr, "3"},
        RangeCase{"six digits are too many", range("123456", ""), "Msg9", ""},
        RangeCase{"letters are no room number", range("1a1", ""), "Msg9", ""},
        RangeCase{"no building", range("101", "", nullptr, "", false, "Standard", " "), "Msg7", ""},
        RangeCase{"typed floor empty", range("101", "", " "), "Msg8", ""},
        RangeCase{"typed floor not a number", range("101", "", "1st"), "MsgBadFloor", ""},
        RangeCase{"typed floor above a byte", range("101", "", "256"), "MsgBadFloor", ""},
        RangeCase{"typed floor negative", range("101", "", "-1"), "MsgBadFloor", ""},
        RangeCase{"typed floor 255 fits", range("101", "", "255"), nullptr, "255"},
        RangeCase{"no room type", range("101", "", nullptr, "", false, " "), "Msg12", ""},
        RangeCase{"a sub-room with a range", range("101", "102", nullptr, "A", true), "Msg14", ""},
        RangeCase{"a sub-room shown but none chosen", range("101", "", nullptr, "", true), "Msg13", ""},
        RangeCase{"a sub-room alone", range("101", "101", nullptr, "B", true), nullptr, "1"}));

TEST_P(HotelStructureTest, ARangeAddsItsRoomsWithANewBuildingAndFloor)
{
    const HS::AddRoomsOutcome outcome = add(u"A"_s, u"101"_s, u"105"_s);
    ASSERT_FALSE(outcome.refusal);
    // A room's address is its last two digits (101 gives "01"), and the first new building and
    // floor 1 both get address 1.
    EXPECT_EQ(rooms(u"A"_s),
              QStringList({u"1/101/01"_s, u"1/102/02"_s, u"1/103/03"_s, u"1/104/04"_s, u"1/105/05"_s}));
    EXPECT_EQ(column(u"SELECT building_addr FROM building WHERE building_name='A'"_s), u"1"_s);
    EXPECT_EQ(column(u"SELECT floor_addr FROM floor WHERE building_name='A' AND floor_name='1'"_s), u"1"_s);
    EXPECT_TRUE(outcome.newBuilding);
    EXPECT_TRUE(outcome.newFloor);
    EXPECT_EQ(outcome.lastRoom, u"105"_s);

    // The width typed is kept, and the floor of 10203 is 02 with address 2.
    ASSERT_FALSE(add(u"A"_s, u"10203"_s, u"10204"_s).refusal);
    // The floor keeps its typed name "02" while its address is the number 2.
    EXPECT_EQ(column(u"SELECT floor_addr FROM floor WHERE building_name='A' AND floor_name='02'"_s), u"2"_s);
    // With typed floor "0", "007" keeps its three digits and its address is "07".
    ASSERT_FALSE(add(u"B"_s, u"007"_s, u"009"_s, u"0"_s).refusal);
    EXPECT_EQ(rooms(u"B"_s), QStringList({u"0/007/07"_s, u"0/008/08"_s, u"0/009/09"_s}));
}

TEST_P(HotelStructureTest, RoomsWhoseAddressIsTakenAreSkipped)
{
    ASSERT_FALSE(add(u"A"_s, u"101"_s, u"103"_s).refusal);
    // The same range again adds nothing and lists every room as skipped.
    const HS::AddRoomsOutcome again = add(u"A"_s, u"101"_s, u"103"_s);
    EXPECT_TRUE(again.added.isEmpty());
    EXPECT_EQ(again.skipped, QStringList({u"101"_s, u"102"_s, u"103"_s}));
    EXPECT_EQ(count(u"room"_s), 3);

    // 101 and 1101 on floor 1 are the same door to a lock: only the first is stored.
    ASSERT_FALSE(add(u"B"_s, u"101"_s, {}, u"1"_s).refusal);
    // Both numbers end in 01 on floor 1, so 1101 would get the address 101 already holds.
    const HS::AddRoomsOutcome same = add(u"B"_s, u"1101"_s, {}, u"1"_s);
    EXPECT_EQ(same.skipped, QStringList({u"1101"_s}));
    EXPECT_EQ(rooms(u"B"_s), QStringList({u"1/101/01"_s}));
    // Two buildings and two floors: floor 1 of A and floor 1 of B.
    EXPECT_EQ(count(u"building"_s), 2);
    EXPECT_EQ(count(u"floor"_s), 2);
}

TEST_P(HotelStructureTest, ANewBuildingTakesTheLowestFreeAddressAndAFullPoolRefusesIt)
{
    // Buildings hold addresses 1, 2 and 4, so 3 is the lowest one left.
    fillBuildings({1, 2, 4});
    // A pool row that no card can carry, early in the table, hides nothing.
    db().exec(u"DELETE FROM build"_s);
    // The pool is refilled out of order with 17 first, so taking the first row instead of the
    // lowest free address would give 17, not 3.
    for (const char* address : {"17", "16", "3", "4", "2", "1"})
        db().exec(u"INSERT INTO build (building_addr) VALUES (?)"_s, {QString::fromLatin1(address)});
    ASSERT_FALSE(add(u"New"_s, u"101"_s).refusal);
    EXPECT_EQ(column(u"SELECT building_addr FROM building WHERE building_name='New'"_s), u"3"_s);

    db().exec(u"DELETE FROM building"_s);
    db().exec(u"DELETE FROM room"_s);
    db().exec(u"DELETE FROM floor"_s);
    // Addresses 1 to 16 are all held, so a new building has no address to take.
    fillBuildings({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const HS::AddRoomsOutcome refused = add(u"Annex"_s, u"101"_s, u"103"_s);
    ASSERT_TRUE(refused.refusal);
    EXPECT_STREQ(refused.refusal->key, "MsgNoZ");
    // The refusal comes before any row is written: no floor or room of Annex remains.
    EXPECT_EQ(count(u"room"_s), 0);
    EXPECT_EQ(count(u"floor"_s), 0);
    EXPECT_EQ(count(u"building"_s), 16);
    // Rooms in a building that has its address still go in.
    EXPECT_FALSE(add(u"B5"_s, u"201"_s).refusal);
}

TEST_P(HotelStructureTest, EveryRoomGetsAnIdNoOtherRoomHas)
{
    // Rooms from before, with the ids drawn at random (one twice).
    HotelRows::addRoom(db(), {u"2094"_s, u"A"_s, u"9"_s, u"901"_s, u"01"_s, u"Standard"_s, false, {}});
    HotelRows::addRoom(db(), {u"77"_s, u"A"_s, u"9"_s, u"902"_s, u"02"_s, u"Standard"_s, false, {}});
    ASSERT_FALSE(add(u"A"_s, u"101"_s, u"150"_s).refusal);
    ASSERT_FALSE(add(u"B"_s, u"201"_s, u"250"_s).refusal);
    // 102 distinct ids: the 2 older rooms plus 50 in A and 50 in B, so no new room repeats 77,
    // 2094 or another new id.
    EXPECT_EQ(db().scalar(u"SELECT count(DISTINCT id) FROM room"_s).toInt(), 102);
    // Exactly one row holds 2095, one above the highest older id.
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM room WHERE id='2095'"_s).toInt(), 1);
}

TEST_P(HotelStructureTest, DeletingARoomRemovesThatRoomAloneEvenWhenAnotherSharesItsId)
{
    addBuilding(u"A"_s, u"1"_s);
    addFloor(u"A"_s, u"1"_s, u"1"_s);
    addFloor(u"A"_s, u"2"_s, u"2"_s);
    // Rooms 101 and 201 share id 5, so the delete must pick its row by building, floor and room as
    // well as id.
    HotelRows::addRoom(db(), {u"5"_s, u"A"_s, u"1"_s, u"101"_s, u"01"_s, u"Standard"_s, false, {}});
    HotelRows::addRoom(db(), {u"5"_s, u"A"_s, u"2"_s, u"201"_s, u"01"_s, u"Standard"_s, false, {}});
    HotelRows::addRoom(db(), {u"6"_s, u"A"_s, u"2"_s, u"202"_s, u"02"_s, u"Standard"_s, false, {}});

    // Removes 201 only; 101 keeps id 5 and floor 2 keeps 202.
    HS::DeleteOutcome outcome = HS::deleteRoom(db(), {u"5"_s, u"A"_s, u"2"_s, u"201"_s, {}, {}});
    EXPECT_EQ(outcome.roomsRemoved, 1);
    EXPECT_FALSE(outcome.floorRemoved);
    EXPECT_EQ(rooms(u"A"_s), QStringList({u"1/101/01"_s, u"2/202/02"_s}));

    // The floor's last room takes the floor with it, the last floor the building.
    outcome = HS::deleteRoom(db(), {u"5"_s, u"A"_s, u"1"_s, u"101"_s, {}, {}});
    EXPECT_TRUE(outcome.floorRemoved);
    EXPECT_FALSE(outcome.buildingRemoved);
    // The last room of the last floor takes floor 2 and then building A.
    outcome = HS::deleteRoom(db(), {u"6"_s, u"A"_s, u"2"_s, u"202"_s, {}, {}});
    EXPECT_TRUE(outcome.floorRemoved);
    EXPECT_TRUE(outcome.buildingRemoved);
    EXPECT_EQ(count(u"building"_s), 0);
    EXPECT_EQ(count(u"floor"_s), 0);
    // Its address is free for the next new building.
    ASSERT_FALSE(add(u"C"_s, u"101"_s).refusal);
    // The address 1 that A gave up goes to C.
    EXPECT_EQ(column(u"SELECT building_addr FROM building WHERE building_name='C'"_s), u"1"_s);
}

TEST_P(HotelStructureTest, AFloorOrABuildingIsDeletedWhole)
{
    ASSERT_FALSE(add(u"A"_s, u"101"_s, u"103"_s).refusal);
    ASSERT_FALSE(add(u"A"_s, u"201"_s, u"202"_s).refusal);
    ASSERT_FALSE(add(u"B"_s, u"101"_s).refusal);
    // A group membership on floor 1 of A, which outlives the floor below.
    addGroupRoom(u"A"_s, u"Spa(1)"_s, u"1"_s, u"101"_s);

    HS::DeleteOutcome outcome = HS::deleteFloor(db(), u"A"_s, u"1"_s);
    // All three rooms of floor 1 go with it; floor 2 and building B stay.
    EXPECT_EQ(outcome.roomsRemoved, 3);
    EXPECT_TRUE(outcome.floorRemoved);
    EXPECT_FALSE(outcome.buildingRemoved);
    EXPECT_EQ(rooms(u"A"_s), QStringList({u"2/201/01"_s, u"2/202/02"_s}));
    // Group memberships of a building still standing name rooms that are gone.
    EXPECT_EQ(count(u"groups"_s), 1);
    // Floor 2 is A's last, so deleting it removes A as well.
    outcome = HS::deleteFloor(db(), u"A"_s, u"2"_s);
    EXPECT_TRUE(outcome.buildingRemoved);

    outcome = HS::deleteBuilding(db(), u"B"_s);
    EXPECT_EQ(outcome.roomsRemoved, 1);
    EXPECT_TRUE(outcome.buildingRemoved);
    EXPECT_EQ(count(u"room"_s) + count(u"floor"_s) + count(u"building"_s), 0);
}

// A building deleted, by itself or with its last floor, takes its groups: a building made again under
// its name starts without them, and their addresses are free for new groups.
TEST_P(HotelStructureTest, DeletingABuildingDeletesItsGroups)
{
    for (const QString& building : {u"A"_s, u"B"_s, u"C"_s})
        ASSERT_FALSE(add(building, u"101"_s, u"102"_s).refusal);
    // Group addresses are given out 1, 2, 3 in the order the groups are saved.
    ASSERT_EQ(RoomGroups::saveGroup(db(), u"A"_s, u"Spa"_s, {u"101"_s, u"102"_s}).address, u"1"_s);
    ASSERT_EQ(RoomGroups::saveGroup(db(), u"B"_s, u"Bar"_s, {u"101"_s}).address, u"2"_s);
    ASSERT_EQ(RoomGroups::saveGroup(db(), u"C"_s, u"Gym"_s, {u"102"_s}).address, u"3"_s);

    HS::deleteBuilding(db(), u"A"_s);
    // B's only floor is 1, so this also deletes B and its group Bar.
    HS::deleteFloor(db(), u"B"_s, u"1"_s);
    EXPECT_EQ(count(u"groups"_s), 1);
    // The stored group name carries its address, as "Gym(3)".
    EXPECT_EQ(column(u"SELECT group_name FROM groups WHERE building_name='C'"_s), u"Gym(3)"_s);

    ASSERT_FALSE(add(u"A"_s, u"101"_s).refusal);
    EXPECT_TRUE(RoomGroups::groupsOf(db(), u"A"_s).isEmpty());
    const RoomGroups::SaveOutcome again = RoomGroups::saveGroup(db(), u"A"_s, u"Spa"_s, {u"101"_s});
    EXPECT_FALSE(again.refusal) << again.refusal->key;
    // Address 1, freed with A's old Spa, is taken again, so the new Spa is stored as "Spa(1)".
    EXPECT_EQ(again.storedName, u"Spa(1)"_s);
}

// Names that would forge a row of a listing or turn its text, given to every operation that stores a
// name of the hotel's structure: each refuses with the message of the operators' tab and writes
// nothing.
TEST_P(HotelStructureTest, NamesThatCouldForgeAListingAreRefusedByEveryOperation)
{
    ASSERT_FALSE(add(u"A"_s, u"101"_s, u"102"_s).refusal);
    // A snapshot of rooms, room types and building count to compare once every bad name has been
    // tried.
    const QString before = rooms(u"A"_s).join(u',') + u'|' + HS::roomTypes(db()).join(u',') + u'|' +
                           column(u"SELECT count(*) FROM building"_s);
    for (const ForgingText& forging : forgingTexts()) {
        SCOPED_TRACE(forging.sentence);
        const QString& bad = forging.text;
        // An accepted write turns into "taken", so the comparison fails with a readable value
        // instead of a missing key.
        const auto refusalOf = [](const auto& outcome) {
            return outcome.refusal ? QString::fromLatin1(outcome.refusal->key) : u"taken"_s;
        };
        EXPECT_EQ(refusalOf(add(bad, u"201"_s)), u"MsgControlChars"_s) << "building";
        // The bad text is also embedded in a floor and inside a room number, not only given alone.
        EXPECT_EQ(refusalOf(add(u"A"_s, u"201"_s, {}, u"2"_s + bad)), u"MsgControlChars"_s) << "floor";
        EXPECT_EQ(refusalOf(add(u"A"_s, u"2"_s + bad + u"01"_s)), u"MsgControlChars"_s) << "room";
        EXPECT_EQ(refusalOf(add(u"A"_s, u"201"_s, {}, {}, bad)), u"MsgControlChars"_s) << "room type";
        EXPECT_EQ(refusalOf(RoomGroups::saveGroup(db(), u"A"_s, bad, {u"101"_s})), u"MsgControlChars"_s)
            << "group";
        // The room-type calls report through RoomTypeChange instead of an outcome with a key.
        EXPECT_EQ(HS::addRoomType(db(), bad), HS::RoomTypeChange::ControlCharacters);
        EXPECT_EQ(HS::renameRoomType(db(), u"Standard"_s, bad), HS::RoomTypeChange::ControlCharacters);
    }
    EXPECT_EQ(rooms(u"A"_s).join(u',') + u'|' + HS::roomTypes(db()).join(u',') + u'|' +
                  column(u"SELECT count(*) FROM building"_s),
              before);
    // No group was stored either, so the refused saveGroup wrote nothing.
    EXPECT_EQ(count(u"groups"_s), 0);
}

// Rooms are added with a type of the list or the suite entry; a type typed by a script or left in a
// window's list after another desk deleted it is refused before anything is written.
TEST_P(HotelStructureTest, ARoomTypeTheHotelDoesNotHaveIsRefused)
{
    const HS::AddRoomsOutcome refused = add(u"A"_s, u"101"_s, u"103"_s, {}, u"Penthouse"_s);
    ASSERT_TRUE(refused.refusal);
    EXPECT_STREQ(refused.refusal->key, "MsgRoomTypeUnknown");
    // The refusal comes before the building and floor a range would create are written.
    EXPECT_EQ(count(u"room"_s) + count(u"floor"_s) + count(u"building"_s), 0);

    ASSERT_EQ(HS::addRoomType(db(), u"Penthouse"_s), HS::RoomTypeChange::Done);
    // Surrounding spaces are trimmed before the type is looked up, so " Penthouse " matches.
    EXPECT_FALSE(add(u"A"_s, u"101"_s, u"103"_s, {}, u" Penthouse "_s).refusal);
    // The suite entry is taken though it is not a row of the type list.
    EXPECT_FALSE(add(u"A"_s, u"104"_s, {}, {}, suite()).refusal);
    // Three rooms from 101 to 103 plus 104.
    EXPECT_EQ(count(u"room"_s), 4);
}

TEST_P(HotelStructureTest, ASaveOrADeleteThatFailsPartWayWritesNothing)
{
    // A trigger makes inserting room 103 fail, after 101 and 102 have gone in.
    refuseChanges(db(), u"no_103"_s, u"INSERT"_s, u"room"_s, u"refused by the test"_s,
                  u"NEW.room_name='103'"_s);
    EXPECT_THROW(add(u"A"_s, u"101"_s, u"105"_s), DatabaseError);
    // 101, 102, the building and the floor are all undone when the insert fails.
    EXPECT_EQ(count(u"room"_s) + count(u"floor"_s) + count(u"building"_s), 0);

    ASSERT_FALSE(add(u"A"_s, u"201"_s).refusal);
    // With building deletes refused, removing 201, the last room of the last floor, fails at the
    // cascade to its building.
    refuseChanges(db(), u"keep_buildings"_s, u"DELETE"_s, u"building"_s, u"refused by the test"_s);
    const QString id = column(u"SELECT id FROM room WHERE room_name='201'"_s);
    EXPECT_THROW(HS::deleteRoom(db(), {id, u"A"_s, u"2"_s, u"201"_s, {}, {}}), DatabaseError);
    // The room and floor deletes before that step are undone too.
    EXPECT_EQ(rooms(u"A"_s), QStringList({u"2/201/01"_s}));
    EXPECT_EQ(count(u"floor"_s), 1);
}

TEST_P(HotelStructureTest, TheSuiteEntryMarksSuitesAndRoomTypesAreEditedApart)
{
    // The name is stored trimmed, so "Double" is then already there.
    EXPECT_EQ(HS::addRoomType(db(), u" Double "_s), HS::RoomTypeChange::Done);
    ASSERT_FALSE(add(u"A"_s, u"101"_s, {}, {}, suite()).refusal);
    ASSERT_FALSE(add(u"A"_s, u"102"_s, {}, {}, u"Double"_s).refusal);
    EXPECT_EQ(column(u"SELECT roomtypeA FROM room WHERE room_name='101'"_s), u"1"_s);
    EXPECT_EQ(column(u"SELECT roomtypeA FROM room WHERE room_name='102'"_s), u"0"_s);
    // The desk model reads the suite mark as the text "True".
    EXPECT_EQ(dm->GetRoomTypeAFromRoomNo(u"A"_s, u"101"_s), u"True"_s);

    EXPECT_EQ(HS::addRoomType(db(), u"Double"_s), HS::RoomTypeChange::AlreadyThere);
    EXPECT_EQ(HS::addRoomType(db(), u"  "_s), HS::RoomTypeChange::Empty);
    EXPECT_EQ(HS::addRoomType(db(), u"Twin"_s), HS::RoomTypeChange::Done);
    // Renaming onto a name already in the list is refused, leaving both names as they were.
    EXPECT_EQ(HS::renameRoomType(db(), u"Double"_s, u"Twin"_s), HS::RoomTypeChange::AlreadyThere);
    EXPECT_EQ(HS::renameRoomType(db(), u"Triple"_s, u"Quad"_s), HS::RoomTypeChange::NotThere);
    EXPECT_EQ(HS::renameRoomType(db(), u"Double"_s, u"Queen"_s), HS::RoomTypeChange::Done);
    EXPECT_TRUE(HS::roomTypes(db()).contains(u"Queen"_s));
    EXPECT_FALSE(HS::roomTypes(db()).contains(u"Double"_s));
    // Rooms keep the name they were given.
    EXPECT_EQ(column(u"SELECT roomtype FROM room WHERE room_name='102'"_s), u"Double"_s);
    EXPECT_EQ(HS::deleteRoomType(db(), u"Queen"_s), HS::RoomTypeChange::Done);
    EXPECT_EQ(HS::deleteRoomType(db(), u"Queen"_s), HS::RoomTypeChange::NotThere);
    // Renaming and then deleting a type leaves the rooms' stored type text as it was.
    EXPECT_EQ(column(u"SELECT roomtype FROM room WHERE room_name='102'"_s), u"Double"_s);
}

FRONTDESK_ON_BOTH_BACKENDS(HotelStructureTest);
