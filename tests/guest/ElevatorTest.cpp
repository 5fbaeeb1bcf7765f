#include "core/ops/guest/Elevator.h"
#include "GuestFixture.h"
#include "HexText.h"

using namespace Qt::StringLiterals;

namespace {
QString zeros(int count)
{
    return hexText(QByteArray(count, '\0'));
}

using ElevatorTest = GuestFixture;
} // namespace

TEST(ElevatorFloors, TheOwnFloorIsTheRoomWithoutItsLastTwoCharacters)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"1205", u"12"}, {u"305", u"3"}, {u" 1205 ", u"12"}, {u"05", u""}, {u"5", u""}, {u"", u""}};
    for (const auto& [room, floor] : cases) {
        SCOPED_TRACE(QString::fromUtf16(room).toStdString());
        EXPECT_EQ(ElevatorOwnFloor(QString::fromUtf16(room)), QString::fromUtf16(floor));
    }
}

TEST(ElevatorFloors, EightFloorsAreAcceptedAscendingAndANinthIsRefused)
{
    ElevatorFloorList list;
    EXPECT_EQ(chooseElevatorFloors({30, 3, 15}, list), FloorChoice::Accepted);
    EXPECT_EQ(list.floors(), QList<int>({3, 15, 30}));

    EXPECT_EQ(chooseElevatorFloors({64, 9, 8, 7, 6, 5, 2, 1}, list), FloorChoice::Accepted);
    EXPECT_EQ(list.floors(), QList<int>({1, 2, 5, 6, 7, 8, 9, 64}));

    // The eight collected before the ninth stay, in the window's order; the earlier choice is gone.
    EXPECT_EQ(chooseElevatorFloors({40, 9, 8, 7, 6, 5, 2, 1, 64}, list), FloorChoice::TooMany);
    EXPECT_EQ(list.floors(), QList<int>({40, 9, 8, 7, 6, 5, 2, 1}));

    EXPECT_EQ(chooseElevatorFloors({}, list), FloorChoice::Accepted);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.append(0));
    EXPECT_FALSE(list.append(65));
}

TEST_P(ElevatorTest, TheChosenFloorsAreWrittenToSector14BeforeTheGuestCardAndTheListIsEmptied)
{
    ElevatorFloorList floors;
    ASSERT_EQ(chooseElevatorFloors({30, 3, 15}, floors), FloorChoice::Accepted);
    GuestCardRequest r = request(u"1205"_s);
    r.elevator = &floors;
    const GuestCardOutcome out = issue(r);
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written) << out.text(*dm).toStdString();
    EXPECT_EQ(out.elevatorResult, CardResult::Ok);
    EXPECT_EQ(hexText(blocks(56)), u"03 15 30 "_s + zeros(45));
    EXPECT_TRUE(floors.isEmpty());
    // The guest card itself starts from the blank template again.
    EXPECT_EQ(hexText(mainCopy().mid(44, 4)), u"01 01 02 05"_s);
    EXPECT_EQ(hexText(mainCopy().mid(5, 2)), u"01 0C"_s);
}

TEST_P(ElevatorTest, WithNoFloorChosenTheSectorIsCleared)
{
    for (int block = 56; block <= 58; ++block)
        ASSERT_TRUE(store().setBlock(serial, block, QByteArray(16, '\x42')));
    ElevatorFloorList floors;
    GuestCardRequest r = request(u"305"_s);
    r.elevator = &floors;
    ASSERT_EQ(issue(r).status, GuestCardOutcome::Status::Written);
    EXPECT_EQ(hexText(blocks(56)), zeros(48));

    // Without the operator's permission the sector is cleared all the same: a card used again never
    // keeps the floors of the guest before.
    for (int block = 56; block <= 58; ++block)
        ASSERT_TRUE(store().setBlock(serial, block, QByteArray(16, '\x42')));
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    EXPECT_EQ(hexText(blocks(56)), zeros(48));
}

// The card opens its rooms and is recorded, but without the floors asked for it is no success.
TEST_P(ElevatorTest, ASectorThatCannotBeOpenedDoesNotStopTheGuestCard)
{
    // Sector 14 with a key other than the factory key.
    QByteArray trailer = QByteArray::fromHex("112233445566FF078069FFFFFFFFFFFF");
    ASSERT_TRUE(store().setBlock(serial, 59, trailer));
    ElevatorFloorList floors;
    floors.append(4);
    GuestCardRequest r = request(u"305"_s);
    r.elevator = &floors;
    const GuestCardOutcome out = issue(r);
    EXPECT_EQ(out.elevatorResult, CardResult::Failed);
    EXPECT_EQ(out.status, GuestCardOutcome::Status::ElevatorNotWritten);
    EXPECT_EQ(out.failure(), CardWriteOutcome::Failure::Partial);
    EXPECT_TRUE(out.cardWritten);
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {out.cardNumber}).toInt(),
              1);
    EXPECT_TRUE(floors.isEmpty());
    EXPECT_EQ(hexText(blocks(56)), zeros(48));
}

// Page cards have no elevator sector; the floors must not take the place of the guest card's pages.
TEST_P(ElevatorTest, APageCardGetsNoFloorsAndHoldsTheGuestCardInPages4To15)
{
    serial = placeNew(CardKind::Ultralight);
    ElevatorFloorList floors;
    floors.append(9);
    GuestCardRequest r = request(u"305"_s);
    r.elevator = &floors;
    const GuestCardOutcome out = issue(r);
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written) << out.text(*dm).toStdString();
    EXPECT_EQ(out.elevatorResult, CardResult::Failed);
    EXPECT_TRUE(floors.isEmpty());
    QByteArray pages;
    for (int page = 4; page <= 15; ++page)
        pages += store().block(serial, page).value_or(QByteArray());
    EXPECT_EQ(hexText(pages.mid(3, 6)), u"0D 01 01 03 00 00"_s);
    EXPECT_EQ(hexText(pages.mid(16, 6)), u"15 30 14 31 01 24"_s);
    EXPECT_EQ(hexText(pages.mid(44, 4)), u"01 01 02 05"_s);
}

FRONTDESK_ON_BOTH_BACKENDS(ElevatorTest);
