/*
 * Tests the Picker in its staff building, floor, group and room modes and its function room mode.
 * It reports each choice to a FakePickerCaller, whose lists, current building and room box the
 * tests read back. SetUp adds buildings, floors and rooms out of order, so the checks also cover
 * sorting, duplicates and the limit of eight entries with warning Msg39 and suffix "[8]". The
 * auto-close choice is stored in the installation config and read back by a new Picker.
 */
#include "core/ops/staff/Picker.h"
#include "FakePickerCaller.h"
#include "GuestFixture.h"
#include "core/settings/ConfigKeys.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace {
using FakeCaller = FakePickerCaller;

// Beside Tower (from the fixture): buildings B1 to B9 and "Annex", floors of Annex, and two groups
// of different buildings.
class PickerTest : public GuestFixture
{
protected:
    // Buildings are added from B9 down to B1 and Annex floors as 10, 2, 1, so the sorted lists
    // expected later prove that sorting happens.
    void SetUp() override
    {
        GuestFixture::SetUp();
        // Nothing is added when the fixture has skipped this backend.
        if (IsSkipped())
            return;
        for (int b = 9; b >= 1; --b)
            addBuilding(u"B%1"_s.arg(b), QString::number(b + 1));
        addBuilding(u"Annex", u"11");
        for (const char16_t* floor : {u"10", u"2", u"1"})
            addFloor(u"Annex", floor, floor);
        addRoom(u"Annex", u"1", u"110", u"10");
        addRoom(u"Annex", u"1", u"19", u"19");
        // Pool holds two Annex rooms and Gym one Tower room, so groups span two buildings.
        addGroupRoom(u"Annex"_s, u"Pool"_s, u"1"_s, u"19"_s);
        addGroupRoom(u"Annex"_s, u"Pool"_s, u"1"_s, u"110"_s);
        addGroupRoom(u"Tower"_s, u"Gym"_s, u"2"_s, u"305"_s);
    }
    using List = PickerTarget::List;
    FakeCaller caller;
};
} // namespace

TEST_P(PickerTest, BuildingsAreAddedSortedOnceAndANinthIsRefused)
{
    Picker picker(*dm, PickerMode::StaffBuilding, caller);
    EXPECT_TRUE(picker.showsOnlyBuildings());
    EXPECT_FALSE(picker.showsAutoClose());
    const QStringList rows = picker.buildingRows();
    EXPECT_EQ(rows.mid(0, 3), QStringList({u"B1"_s, u"B2"_s, u"B3"_s}));
    EXPECT_EQ(rows.mid(9), QStringList({u"Annex"_s, u"Tower"_s}));

    // B3 is clicked twice but listed once, and the list comes out sorted whatever the click order.
    // The current building is the last one clicked.
    for (const QString& building : {u"Tower"_s, u"B3"_s, u"Annex"_s, u"B3"_s}) {
        const Picker::Reaction reaction = picker.clickBuilding(building);
        EXPECT_FALSE(reaction.warning);
        EXPECT_FALSE(reaction.close);
    }
    EXPECT_EQ(caller.lists[List::Buildings], QStringList({u"Annex"_s, u"B3"_s, u"Tower"_s}));
    EXPECT_EQ(caller.CurrentBuildingName, u"B3"_s);

    for (const QString& building : {u"B1"_s, u"B2"_s, u"B4"_s, u"B5"_s, u"B6"_s})
        picker.clickBuilding(building);
    ASSERT_EQ(caller.lists[List::Buildings].size(), 8);
    const QStringList eight = caller.lists[List::Buildings];
    const Picker::Reaction ninth = picker.clickBuilding(u"B7"_s);
    ASSERT_TRUE(ninth.warning);
    EXPECT_EQ(ninth.warning->message.key, std::string_view("Msg39"));
    EXPECT_EQ(ninth.warning->suffix, u"[8]"_s);
    EXPECT_FALSE(ninth.close);
    // The ninth building is refused, and the list of eight stays as it was.
    EXPECT_EQ(caller.lists[List::Buildings], eight);
}

TEST_P(PickerTest, FloorsOfSeveralBuildingsAreAddedInOrderAndTheLastBuildingCounts)
{
    Picker picker(*dm, PickerMode::StaffFloor, caller);
    EXPECT_TRUE(picker.showsAutoClose());
    EXPECT_FALSE(picker.autoClose());
    EXPECT_TRUE(picker.lowerRows().isEmpty());

    picker.clickBuilding(u"Annex"_s);
    EXPECT_EQ(picker.lowerColumn(), u"floor_name"_s);
    // Floor names sort as numbers, so 10 comes after 2.
    EXPECT_EQ(picker.lowerRows(), QStringList({u"1"_s, u"2"_s, u"10"_s}));
    EXPECT_FALSE(picker.pickLower(u"10"_s).close);
    EXPECT_FALSE(picker.pickLower(u"10"_s).warning);
    picker.clickBuilding(u"Tower"_s);
    EXPECT_EQ(picker.lowerRows(), QStringList({u"1"_s, u"3"_s, u"12"_s}));
    picker.pickLower(u"3"_s);
    // Floors of different buildings stay in the order they were picked.
    EXPECT_EQ(caller.lists[List::Floors], QStringList({u"10"_s, u"3"_s}));
    EXPECT_EQ(caller.CurrentBuildingName, u"Tower"_s);

    picker.setAutoClose(true);
    EXPECT_EQ(installation.config(ConfigKeys::AutoCloseShowData), u"1"_s);
    EXPECT_TRUE(picker.pickLower(u"1"_s).close);
    EXPECT_TRUE(Picker(*dm, PickerMode::StaffFloor, caller).autoClose());
    picker.setAutoClose(false);
    EXPECT_EQ(installation.config(ConfigKeys::AutoCloseShowData), u"0"_s);

    // Filling the caller's list directly brings it to the limit without picking eight floors.
    caller.lists[List::Floors] = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    const Picker::Reaction ninth = picker.pickLower(u"12"_s);
    ASSERT_TRUE(ninth.warning);
    EXPECT_EQ(ninth.warning->suffix, u"[8]"_s);
    EXPECT_FALSE(caller.lists[List::Floors].contains(u"12"_s));
}

TEST_P(PickerTest, GroupsAreListedOnceAndThePickedGroupsBuildingBecomesCurrent)
{
    Picker picker(*dm, PickerMode::StaffGroup, caller);
    EXPECT_FALSE(picker.showsBuildingGrid());
    EXPECT_EQ(picker.lowerColumn(), u"group_name"_s);
    // Pool is listed once even though it holds two rooms.
    EXPECT_EQ(picker.lowerRows(), QStringList({u"Gym"_s, u"Pool"_s}));

    picker.pickLower(u"Pool"_s);
    EXPECT_EQ(caller.CurrentBuildingName, u"Annex"_s);
    picker.pickLower(u"Gym"_s);
    EXPECT_EQ(caller.CurrentBuildingName, u"Tower"_s);
    EXPECT_EQ(caller.lists[List::Groups], QStringList({u"Gym"_s, u"Pool"_s}));
}

TEST_P(PickerTest, ARoomIsHandedToTheCallersRoomBoxAndClosesThePicker)
{
    for (PickerMode mode : {PickerMode::StaffRoom, PickerMode::FunctionRoom}) {
        SCOPED_TRACE(static_cast<int>(mode));
        caller.room.clear();
        Picker picker(*dm, mode, caller);
        EXPECT_FALSE(picker.showsAutoClose());
        picker.clickBuilding(u"Annex"_s);
        EXPECT_EQ(picker.lowerColumn(), u"room_name"_s);
        // Rooms also sort as numbers, 19 before 110.
        EXPECT_EQ(picker.lowerRows(), QStringList({u"19"_s, u"110"_s}));
        EXPECT_TRUE(picker.pickLower(u"110"_s).close);
        EXPECT_EQ(caller.room, u"110"_s);
        // A room goes only to the caller's room box, and no list is filled.
        EXPECT_TRUE(caller.lists.isEmpty());
    }
}

FRONTDESK_ON_BOTH_BACKENDS(PickerTest);
