/*
 * Checks how room groups are saved, listed and freed on a hotel whose buildings A and B each hold
 * rooms 101 to 105, while building C's groups already hold addresses 1 to 6. A new group's name is
 * trimmed and given the lowest free address as a suffix. A base name may exist only once in the
 * whole hotel. Saving under an existing stored name adds only the rooms not yet in that group. The
 * rows helper reads the groups table back, so each test compares exactly what was stored.
 */
#include "core/ops/hotel/RoomGroups.h"
#include "DeskFixture.h"
#include "core/ops/hotel/HotelStructure.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
class RoomGroupsTest : public DeskFixture
{
protected:
    // No demo hotel, and the seeded random source starts from 1, so every run draws the same
    // values.
    RoomGroupsTest() : DeskFixture(false, 1) {}

    void SetUp() override
    {
        DeskFixture::SetUp();
        // Without the test server the base SetUp skips the test, and nothing may be added after
        // that.
        if (IsSkipped())
            return;
        HotelRows::addRoomType(db(), u"Standard"_s);
        for (const char* building : {"A", "B"}) {
            HotelStructure::RoomRange range;
            range.building = QString::fromLatin1(building);
            range.from = u"101"_s;
            range.to = u"105"_s;
            range.type = u"Standard"_s;
            ASSERT_FALSE(HotelStructure::addRooms(db(), range, u"Suite"_s).refusal);
        }
        // Addresses 1 to 6 are taken by the groups of a third building.
        for (int address = 1; address <= 6; ++address)
            addGroupRoom(u"C"_s, u"G%1(%1)"_s.arg(address), QString::number(address), u"101"_s);
    }
    // "building/group/address/room" of every row, in order.
    QStringList rows(const QString& building)
    {
        QStringList all;
        // Sorting by group name and then room keeps the expected lists stable whatever the
        // insertion order; room names compare as text.
        QSqlQuery query = db().exec(u"SELECT building_name, group_name, group_addr, group_room FROM groups "
                                    u"WHERE building_name=? ORDER BY group_name, group_room"_s,
                                    {building});
        while (query.next())
            all.append(QStringList{query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).toString(), query.value(3).toString()}
                           .join(u'/'));
        return all;
    }
    RoomGroups::SaveOutcome save(const QString& building, const QString& name, const QStringList& rooms)
    {
        return RoomGroups::saveGroup(db(), building, name, rooms);
    }
};
} // namespace

TEST_P(RoomGroupsTest, ANewGroupTakesTheFirstFreeAddressIntoItsName)
{
    const RoomGroups::SaveOutcome outcome = save(u"A"_s, u" Lobby "_s, {u"101"_s, u"102"_s});
    ASSERT_FALSE(outcome.refusal);
    EXPECT_TRUE(outcome.newGroup);
    // Addresses 1 to 6 are taken, so 7 is the first free one; the spaces are trimmed before "(7)"
    // is appended.
    EXPECT_EQ(outcome.storedName, u"Lobby(7)"_s);
    EXPECT_EQ(rows(u"A"_s), QStringList({u"A/Lobby(7)/7/101"_s, u"A/Lobby(7)/7/102"_s}));
    // The groups table holds the address as "7", while the data module hands it back as "07".
    EXPECT_EQ(dm->Get_GroupAddrFromGroupNm(u"A"_s, u"Lobby(7)"_s), u"07"_s);
}

TEST_P(RoomGroupsTest, ABaseNameIsTheHotelsOnceAndAnExistingGroupTakesOnlyNewRooms)
{
    ASSERT_FALSE(save(u"A"_s, u"Lobby"_s, {u"101"_s}).refusal);
    const RoomGroups::SaveOutcome elsewhere = save(u"B"_s, u"Lobby"_s, {u"101"_s});
    ASSERT_TRUE(elsewhere.refusal);
    // B may not reuse the base name that A's group already holds.
    EXPECT_STREQ(elsewhere.refusal->key, "Msg38");
    // So is the same name again in its own building.
    ASSERT_TRUE(save(u"A"_s, u"Lobby"_s, {u"103"_s}).refusal);
    EXPECT_TRUE(rows(u"B"_s).isEmpty());

    // Saving under the stored name reaches the existing group: 101 is reported as already a
    // member, and only 102 is inserted.
    const RoomGroups::SaveOutcome more = save(u"A"_s, u"Lobby(7)"_s, {u"101"_s, u"102"_s});
    ASSERT_FALSE(more.refusal);
    EXPECT_FALSE(more.newGroup);
    EXPECT_EQ(more.added, QStringList({u"102"_s}));
    EXPECT_EQ(more.alreadyMembers, QStringList({u"101"_s}));
    EXPECT_EQ(rows(u"A"_s), QStringList({u"A/Lobby(7)/7/101"_s, u"A/Lobby(7)/7/102"_s}));

    const RoomGroups::SaveOutcome unnamed = save(u"A"_s, u"  "_s, {u"103"_s});
    ASSERT_TRUE(unnamed.refusal);
    EXPECT_STREQ(unnamed.refusal->key, "Msg17");
    // Nothing pending: nothing happens.
    EXPECT_FALSE(save(u"A"_s, u"Bar"_s, {}).refusal);
    EXPECT_EQ(RoomGroups::groupNames(db(), u"A"_s), QStringList({u"Lobby(7)"_s}));
}

TEST_P(RoomGroupsTest, RemovingAndDeletingFreeRoomsAndAddresses)
{
    ASSERT_FALSE(save(u"A"_s, u"Lobby"_s, {u"101"_s, u"102"_s}).refusal);
    ASSERT_FALSE(save(u"A"_s, u"Spa"_s, {u"103"_s}).refusal);
    EXPECT_EQ(RoomGroups::removeGroupRoom(db(), u"A"_s, u"Lobby(7)"_s, u"101"_s), 1);
    EXPECT_EQ(rows(u"A"_s), QStringList({u"A/Lobby(7)/7/102"_s, u"A/Spa(8)/8/103"_s}));

    // Deleting the group frees address 7, so the next new group in any building takes 7 again.
    EXPECT_EQ(RoomGroups::deleteGroup(db(), u"Lobby(7)"_s), 1);
    const RoomGroups::SaveOutcome next = save(u"B"_s, u"Lobby"_s, {u"104"_s});
    ASSERT_FALSE(next.refusal);
    EXPECT_EQ(next.storedName, u"Lobby(7)"_s);

    // A room deleted from the hotel stays listed in its groups.
    const QString id =
        db().scalar(u"SELECT id FROM room WHERE building_name='A' AND room_name='103'"_s).toString();
    HotelStructure::deleteRoom(db(), {id, u"A"_s, u"1"_s, u"103"_s, {}, {}});
    const QList<RoomGroups::Group> groups = RoomGroups::groupsOf(db(), u"A"_s);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, u"Spa(8)"_s);
    EXPECT_EQ(groups[0].rooms, QStringList({u"103"_s}));
}

TEST_P(RoomGroupsTest, AFullPoolRefusesANewGroupButNotAnExistingOne)
{
    // With 7 to 255 also taken, every address from 1 to 255 is in use.
    for (int address = 7; address <= 255; ++address)
        addGroupRoom(u"C"_s, u"G%1(%1)"_s.arg(address), QString::number(address), u"101"_s);
    const RoomGroups::SaveOutcome refused = save(u"A"_s, u"Lobby"_s, {u"101"_s});
    ASSERT_TRUE(refused.refusal);
    EXPECT_STREQ(refused.refusal->key, "MsgNoGroupAddr");
    EXPECT_TRUE(rows(u"A"_s).isEmpty());
    // An existing group needs no new address, so it still takes a room.
    EXPECT_FALSE(save(u"C"_s, u"G9(9)"_s, {u"102"_s}).refusal);
}

TEST_P(RoomGroupsTest, CandidatesAreTheRoomsNotMarkedAndTempMarksAreReset)
{
    // Room 102 gets a temporary mark and room 103 a lasting one, and both are left out of the
    // candidates.
    db().exec(u"UPDATE room SET assign_group='Temp' WHERE building_name='A' AND room_name='102'"_s);
    db().exec(u"UPDATE room SET assign_group='True' WHERE building_name='A' AND room_name='103'"_s);
    const auto names = [this] {
        QStringList list;
        for (const RoomGroups::Candidate& room : RoomGroups::candidates(db(), u"A"_s))
            list.append(room.name);
        return list;
    };
    EXPECT_EQ(names(), QStringList({u"101"_s, u"104"_s, u"105"_s}));
    RoomGroups::resetTempMarks(db());
    // Only the temporary mark is cleared, so 102 returns while 103 stays out.
    EXPECT_EQ(names(), QStringList({u"101"_s, u"102"_s, u"104"_s, u"105"_s}));
    // With "2" as the third argument, no room of building A is a candidate.
    EXPECT_TRUE(RoomGroups::candidates(db(), u"A"_s, u"2"_s).isEmpty());
}

// Runs each TEST_P on SQLite and on the test server.
FRONTDESK_ON_BOTH_BACKENDS(RoomGroupsTest);
