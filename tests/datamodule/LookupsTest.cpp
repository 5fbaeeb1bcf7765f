/*
 * Tests the data module's name and address lookups on a small hotel built in SetUp. Names turn
 * into addresses written as two upper-case hex digits, addresses read from a card turn back into
 * names, and combo, floor and room lists come out in fixed orders. A second building whose names
 * hold a quote and a percent sign checks that such characters are matched literally. A name
 * without a row, or a stored address outside 0 to 255 or not a number, throws LookupError, and
 * showLookupError turns that into one warning naming what was missing.
 */
#include "DataModuleFixture.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// A small hotel: building A (address 12) with floor 3 and floor 10, a building whose name carries a
// quote and a percent sign, and a group in each.
class LookupsTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        if (IsSkipped())
            return;
        // Building A has address 12 (hex 0C); floor 10's rooms take the last two digits of their
        // numbers as addresses, so 1012 is 0C.
        addBuilding(u"A"_s, u"12"_s);
        addFloor(u"A"_s, u"3"_s, u"3"_s);
        addRoom(u"A"_s, u"3"_s, u"305"_s, u"05"_s);
        // The true flag is what makes GetRoomTypeAFromRoomNo answer True for 310.
        addRoom(u"A"_s, u"3"_s, u"310"_s, u"10"_s, u"Suite"_s, true);
        addFloor(u"A"_s, u"10"_s, u"10"_s);
        for (const QString& room : {u"1000"_s, u"1005"_s, u"1012"_s, u"1013"_s})
            addRoom(u"A"_s, u"10"_s, room, room.right(2));
        addGroupRoom(u"A"_s, u"Pool(7)"_s, u"7"_s, u"305"_s);

        // 255 is the largest byte and shows as FF; the room's 99 shows as 63.
        addBuilding(quoted, u"255"_s);
        addFloor(quoted, u"9'%"_s, u"255"_s);
        addRoom(quoted, u"9'%"_s, u"9'%1"_s, u"99"_s, u"O'Neil's 100%"_s);
        addGroupRoom(quoted, u"Pool'side 50%(200)"_s, u"200"_s, u"9'%1"_s);
    }

    const QString quoted = u"O'Hara 100%"_s;
};
} // namespace

TEST_P(LookupsTest, NamesGiveTheirAddressesAsTwoUpperCaseHexDigits)
{
    const struct
    {
        const char* name;
        std::function<QString(TDm&)> lookUp;
        QString expected;
    } cases[] = {
        {"building 12", [](TDm& dm) { return dm.Get_BuildAddrFromBuildNm(u"A"_s); }, u"0C"_s},
        {"floor 3", [](TDm& dm) { return dm.Get_FloorAddrFromBuildAndFloor(u"A"_s, u"3"_s); }, u"03"_s},
        {"room 05", [](TDm& dm) { return dm.GetRoomAddrFromRoomNo(u"A"_s, u"305"_s); }, u"05"_s},
        {"group 7", [](TDm& dm) { return dm.Get_GroupAddrFromGroupNm(u"A"_s, u"Pool(7)"_s); }, u"07"_s},
        {"all three of a room, each followed by |",
         [](TDm& dm) { return dm.GetBildA_FloorAddr_RoomAddr(u"A"_s, u"305"_s); }, u"0C|03|05|"_s},
        {"the room's floor", [](TDm& dm) { return dm.GetRoomOfFloor(u"A"_s, u"1012"_s); }, u"10"_s},
        {"the room's type", [](TDm& dm) { return dm.GetRoomTypeFromRoomNo(u"A"_s, u"310"_s); }, u"Suite"_s},
        {"a suite", [](TDm& dm) { return dm.GetRoomTypeAFromRoomNo(u"A"_s, u"310"_s); }, u"True"_s},
        {"no suite", [](TDm& dm) { return dm.GetRoomTypeAFromRoomNo(u"A"_s, u"305"_s); }, u"False"_s},
        {"a room number still being typed is no suite",
         [](TDm& dm) { return dm.GetRoomTypeAFromRoomNo(u"A"_s, u"31"_s); }, u"False"_s},
        {"quote and percent: building 255", [this](TDm& dm) { return dm.Get_BuildAddrFromBuildNm(quoted); },
         u"FF"_s},
        {"quote and percent: all three",
         [this](TDm& dm) { return dm.GetBildA_FloorAddr_RoomAddr(quoted, u"9'%1"_s); }, u"FF|FF|63|"_s},
        {"quote and percent: room type",
         [this](TDm& dm) { return dm.GetRoomTypeFromRoomNo(quoted, u"9'%1"_s); }, u"O'Neil's 100%"_s},
        {"quote and percent: group 200",
         [this](TDm& dm) { return dm.Get_GroupAddrFromGroupNm(quoted, u"Pool'side 50%(200)"_s); }, u"C8"_s},
    };
    // Each stored decimal address is formatted as two upper-case hex digits, so 12 gives 0C and
    // 200 gives C8; a partial room number such as 31 gives False, not an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookUp(*dm), c.expected);
    }
}

TEST_P(LookupsTest, ANameWithoutRowOrAnAddressThatIsNoByteThrowsAndTheOperatorIsToldWhat)
{
    // Both rows exist, but 300 is above a byte and x is no number, which gives the two BadAddress
    // cases.
    addBuilding(u"Broken"_s, u"300"_s);
    addBuilding(u"C"_s, u"4"_s);
    addFloor(u"C"_s, u"1"_s, u"x"_s);
    addRoom(u"C"_s, u"1"_s, u"101"_s, u"01"_s);
    const struct
    {
        const char* name;
        std::function<QString(TDm&)> lookUp;
        LookupError::Kind kind;
        QString missing;
    } cases[] = {
        {"no building", [](TDm& dm) { return dm.Get_BuildAddrFromBuildNm(u"B"_s); },
         LookupError::Kind::NotFound, u"B"_s},
        // A pattern character must not find another building.
        {"a percent sign is no wildcard", [](TDm& dm) { return dm.Get_BuildAddrFromBuildNm(u"%"_s); },
         LookupError::Kind::NotFound, u"%"_s},
        {"no floor", [](TDm& dm) { return dm.Get_FloorAddrFromBuildAndFloor(u"A"_s, u"4"_s); },
         LookupError::Kind::NotFound, u"4"_s},
        {"no room", [](TDm& dm) { return dm.GetRoomAddrFromRoomNo(u"A"_s, u"306"_s); },
         LookupError::Kind::NotFound, u"306"_s},
        {"no room of a room list", [](TDm& dm) { return dm.GetBildA_FloorAddr_RoomAddr(u"A"_s, u"305|"_s); },
         LookupError::Kind::NotFound, u"305|"_s},
        {"no floor of a room", [](TDm& dm) { return dm.GetRoomOfFloor(u"A"_s, u"999"_s); },
         LookupError::Kind::NotFound, u"999"_s},
        {"no type of a room", [](TDm& dm) { return dm.GetRoomTypeFromRoomNo(u"B"_s, u"305"_s); },
         LookupError::Kind::NotFound, u"B"_s},
        {"no group", [](TDm& dm) { return dm.Get_GroupAddrFromGroupNm(u"A"_s, u"Pool"_s); },
         LookupError::Kind::NotFound, u"Pool"_s},
        {"a building address above 255", [](TDm& dm) { return dm.Get_BuildAddrFromBuildNm(u"Broken"_s); },
         LookupError::Kind::BadAddress, u"300"_s},
        {"a floor address that is no number",
         [](TDm& dm) { return dm.GetBildA_FloorAddr_RoomAddr(u"C"_s, u"101"_s); },
         LookupError::Kind::BadAddress, u"x"_s},
    };
    // Each lookup must throw, and a returned value fails the case with that value shown. The room
    // argument is taken whole, so 305| with its bar finds no row. showLookupError must then raise
    // one warning captioned Hint that contains the missing text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the single expected message is this case's own.
        messages.clear();
        try {
            const QString result = c.lookUp(*dm);
            ADD_FAILURE() << "no error, result " << result.toStdString();
        } catch (const LookupError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.missing().contains(c.missing)) << e.missing().toStdString();
            dm->showLookupError(e);
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_EQ(messages.entries()[0].caption, u"Hint"_s);
            EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(messages.entries()[0].text.contains(e.missing()))
                << messages.entries()[0].text.toStdString();
        }
    }
}

// Reverse lookups give empty text instead of throwing. Get_BuildNmFromBuildAddr reads hex in
// either case, so ff finds the building at 255. Get_BuildNmFromBuildAddr1 reads decimal, so 12
// finds A and 0C finds nothing.
TEST_P(LookupsTest, AddressesReadFromACardGiveNamesOrEmptyText)
{
    const struct
    {
        const char* name;
        std::function<QString(TDm&)> lookUp;
        QString expected;
    } cases[] = {
        {"building from hex", [](TDm& dm) { return dm.Get_BuildNmFromBuildAddr(u"0C"_s); }, u"A"_s},
        {"building from lower-case hex", [](TDm& dm) { return dm.Get_BuildNmFromBuildAddr(u"ff"_s); },
         u"O'Hara 100%"_s},
        {"building from decimal", [](TDm& dm) { return dm.Get_BuildNmFromBuildAddr1(u"12"_s); }, u"A"_s},
        {"decimal 0C is no address", [](TDm& dm) { return dm.Get_BuildNmFromBuildAddr1(u"0C"_s); }, u""_s},
        {"unknown building", [](TDm& dm) { return dm.Get_BuildNmFromBuildAddr(u"0D"_s); }, u""_s},
        {"garbage", [](TDm& dm) { return dm.Get_BuildNmFromBuildAddr(u"Z1"_s); }, u""_s},
        {"floor from hex", [](TDm& dm) { return dm.Get_FloorNmFromBuildAndFloor(u"A"_s, u"0A"_s); }, u"10"_s},
        {"floor of another building",
         [](TDm& dm) { return dm.Get_FloorNmFromBuildAndFloor(u"B"_s, u"03"_s); }, u""_s},
        {"group from hex", [](TDm& dm) { return dm.Get_GroupNmFromGroupAddr(u"A"_s, u"07"_s); },
         u"Pool(7)"_s},
        {"group with quote and percent",
         [this](TDm& dm) { return dm.Get_GroupNmFromGroupAddr(quoted, u"C8"_s); }, u"Pool'side 50%(200)"_s},
        {"unknown group", [](TDm& dm) { return dm.Get_GroupNmFromGroupAddr(u"A"_s, u"08"_s); }, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookUp(*dm), c.expected);
    }
}

TEST_P(LookupsTest, RoomPositionsOfACardGiveTheRoomList)
{
    const struct
    {
        const char* name;
        QString addresses;
        QString expected;
    } cases[] = {
        {"two rooms, then zeros end the list", u"0C0D000000000000"_s, u"1012|1013"_s},
        {"a first pair 00 is still the room with address 00", u"000C000000000000"_s, u"1000|1012"_s},
        {"an address below 10 is looked up with its leading zero", u"0500000000000000"_s, u"1005"_s},
        {"an address without a room adds an empty entry after the first name", u"0C0E0D0000000000"_s,
         u"1012||1013"_s},
        {"and nothing before it", u"0E0C0D0000000000"_s, u"1012|1013"_s},
        {"only eight places are read", u"0C0C0C0C0C0C0C0C0D"_s, u"1012|1012|1012|1012|1012|1012|1012|1012"_s},
        {"a short list ends where it ends", u"0C0"_s, u"1012"_s},
        {"a pair that is not hexadecimal ends the list", u"0CZZ0D"_s, u"1012"_s},
    };
    // Pairs are read as hex, at most eight. A 00 pair ends the list except in first place, where
    // it is the room with address 00, so 000C gives 1000|1012. An unknown address adds an empty
    // entry only after a name: 0C0E0D gives 1012||1013 but 0E0C0D gives 1012|1013. Reading also
    // stops at an incomplete pair or at one that is not hex.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dm->Get_RoomNoFromBuildAndRoomAddr(u"A"_s, u"10"_s, c.addresses), c.expected);
    }
    // Pair 63 is 99, the quoted building's only room, found through a floor name holding a quote
    // and a percent sign.
    EXPECT_EQ(dm->Get_RoomNoFromBuildAndRoomAddr(quoted, u"9'%"_s, u"6300000000000000"_s), u"9'%1"_s);
}

// Values are trimmed and a value equal to an earlier one, ignoring case, is dropped, so A, a, ' A
// ' and 'b ' give only A and b, in query order.
TEST_P(LookupsTest, ComboListsAreTrimmedWithoutCaseDuplicatesInTheirOrder)
{
    for (const QString& type : {u"A"_s, u"a"_s, u" A "_s, u"b "_s})
        HotelRows::addRoomType(db(), type);
    EXPECT_EQ(dm->LoadComboBoxData(
                  u"SELECT RoomType FROM T_RoomType WHERE RoomType IN (?, ?, ?, ?) ORDER BY RoomType"_s,
                  {u"A"_s, u"a"_s, u" A "_s, u"b "_s}, u"RoomType"_s),
              (QStringList{u"A"_s, u"b"_s}));
    // The field is found whatever its case.
    EXPECT_EQ(
        dm->LoadComboBoxData(u"SELECT RoomType FROM T_RoomType WHERE RoomType=?"_s, {u"b "_s}, u"roomtype"_s),
        QStringList{u"b"_s});
    // A failing statement is the database's failure, never an empty list; an unknown field is empty.
    EXPECT_THROW(dm->LoadComboBoxData(u"SELECT nothing FROM nowhere"_s, {}, u"nothing"_s), DatabaseError);
    EXPECT_TRUE(dm->LoadComboBoxData(u"SELECT RoomType FROM T_RoomType"_s, {}, u"other"_s).isEmpty());

    addBuilding(u"B"_s, u"2"_s);
    addBuilding(u"A1"_s, u"3"_s);
    // The quoted building was added second, yet the expected list puts it last, after B and A1.
    EXPECT_EQ(dm->buildingNames(), (QStringList{u"A"_s, u"B"_s, u"A1"_s, quoted}));
    addFloor(u"A"_s, u"9"_s, u"9"_s);
    // Floors come as 3, 9, 10, not in text order, where 10 would come first.
    EXPECT_EQ(dm->LoadFloorOfCombo(u"A"_s), (QStringList{u"3"_s, u"9"_s, u"10"_s}));
    EXPECT_EQ(dm->GetFloorFromBuilding(u"A"_s), (QStringList{u"3"_s, u"9"_s, u"10"_s}));
    EXPECT_EQ(dm->GetFloorFromBuilding(quoted), QStringList{u"9'%"_s});
    EXPECT_EQ(dm->GetRoomNoFromFloor(u"A"_s, u"10"_s),
              (QStringList{u"1000"_s, u"1005"_s, u"1012"_s, u"1013"_s}));
    EXPECT_EQ(dm->GetRoomNoFromFloor(quoted, u"9'%"_s), QStringList{u"9'%1"_s});
}

FRONTDESK_ON_BOTH_BACKENDS(LookupsTest);
