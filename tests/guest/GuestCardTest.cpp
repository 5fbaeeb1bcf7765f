/*
 * Tests issuing guest cards through the fixture's issue() helper against a simulated encoder and
 * card store. Each test builds a request, issues it, and checks the outcome's status and message
 * key, the bytes of the main copy and of the backup in block 48, and the rows written to room,
 * blacklist and IssCardRec. Refusals must make no encoder call and must leave the card bytes
 * (store().raw) and the database snapshot() unchanged. One test fails, removes or swaps the card
 * at every encoder call of a clean issue in turn. State shared through the fixture, such as the
 * fixed clock, the seeded random source and the current serial, shapes what each later issue sees.
 */
#include "GuestFixture.h"
#include "HexText.h"
#include "core/card/CardCodecs.h"
#include "core/ops/guest/Elevator.h"
#include "core/ops/records/PendingCardWrites.h"

#include "core/card/EncoderLock.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so the spaced groups in the tests
// read as one byte per digit pair.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

class GuestCardTest : public GuestFixture
{
protected:
    // The table name is pasted straight into the SQL, so only the tests' own fixed table names are
    // passed here.
    int count(const char* table)
    {
        return db().scalar(u"SELECT count(*) FROM %1"_s.arg(QString::fromLatin1(table))).toInt();
    }
};
} // namespace

TEST_P(GuestCardTest, ANewCardForRoom305HoldsTheGuestLayoutInBothCopiesAndIsRecorded)
{
    const GuestCardOutcome out = issue(request(u"305"_s));
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written) << out.text(*dm).toStdString();
    EXPECT_EQ(out.message.key, std::string_view("Msg5"));
    EXPECT_TRUE(out.issueResult);
    EXPECT_EQ(out.result, CardResult::Ok);
    // WriteStatus is compared as a plain number, as the outcome reports it.
    EXPECT_EQ(out.WriteStatus, 4);
    EXPECT_EQ(encoder.beepCount(), 1);
    ASSERT_EQ(out.cardNumber.size(), 6);

    const QByteArray card = mainCopy();
    // The expected image is built in card order from the hotel code onward. The sum byte and the
    // CRC are left at zero and filled in last, because both are taken over the finished bytes.
    QByteArray expected = QByteArray::fromHex(hotel.toLatin1());
    expected += hex("0D 01 01 03 00 00");
    expected += QByteArray::fromHex(out.cardNumber.toLatin1());
    expected += hex("00 00 00 00");       // 12-14 no lost card, 15 no VIP option
    expected += hex("15 30 14 31 01 24"); // check-in 2024-05-10 14:30:15 less 100 days
    expected += hex("00 00 12 12 05 24"); // check-out 2024-05-12 12:00:00
    expected += '\0';                     // 28: span byte sum, below
    expected += hex("07 00 00");          // 29 options 16-18, 30, 31 ChkCK
    expected += hex("05 00 00 00 00 00 00 00 00 53");
    expected += hex("00 00 01 01 02 05"); // 42-43 checksum, below; format tag
    // The sum is taken while byte 28 is still zero, so it equals the sum of the other bytes in the
    // span. It is stored modulo 256.
    int sum = 0;
    for (char c : checksumSpan(expected))
        sum += static_cast<std::uint8_t>(c);
    expected[28] = static_cast<char>(sum % 256);
    // The CRC is taken after byte 28 is set, so it covers the span sum. Its low byte goes to 42
    // and its high byte to 43.
    const std::uint16_t crc = crcCcittFalse(checksumSpan(expected));
    expected[42] = static_cast<char>(crc & 0xFF);
    expected[43] = static_cast<char>(crc >> 8);
    EXPECT_EQ(hexText(card), hexText(expected));
    // The backup copy must match the main copy byte for byte.
    EXPECT_EQ(hexText(blocks(48)), hexText(card)) << "the backup copy in sector 12";

    // The backup is locked: sector 12 still opens with its key, but block 48 refuses a write.
    ASSERT_TRUE(cards.SelectCard(12));
    EXPECT_NE(encoder.writeHex(cards.handle(), 48, QByteArray(32, '0')), 0);
    EXPECT_EQ(hexText(blocks(48)), hexText(card));

    // The test clock does not move during the issue, so now() is the issue time that was recorded.
    const QDateTime checkIn = clock.now();
    const QDateTime checkOut(QDate(2024, 5, 12), QTime(12, 0));
    EXPECT_EQ(out.checkIn, checkIn);
    // Room 305 takes state 2 with guest, id and stay. Room 309 is not on the card and keeps state
    // 1.
    EXPECT_EQ(roomRow(u"305"_s), QVariantList({2, u"Ann O'Hara"_s, u"X-123"_s, checkIn, checkOut}));
    EXPECT_EQ(roomRow(u"309"_s).at(0), 1);

    // Exactly one blacklist row is written per issued card, carrying the card number, guest, card
    // type name, room list, stay, building and issue time.
    QSqlQuery black =
        db().exec(u"SELECT Black_CardNo, Staff_ID, Staff_name, Black_Type, Black_RoomName, CheckIn, "
                  u"CheckOut, building_name, Black_IssueTm FROM blacklist"_s);
    ASSERT_TRUE(black.next());
    EXPECT_EQ(black.value(0).toString(), out.cardNumber);
    EXPECT_EQ(black.value(1).toString(), u"X-123"_s);
    EXPECT_EQ(black.value(2).toString(), u"Ann O'Hara"_s);
    EXPECT_EQ(black.value(3).toString(), names.guest());
    EXPECT_EQ(black.value(4).toString(), u"305"_s);
    EXPECT_EQ(Database::toTime(black.value(5)), checkIn);
    EXPECT_EQ(Database::toTime(black.value(6)), checkOut);
    EXPECT_EQ(black.value(7).toString(), u"Tower"_s);
    EXPECT_EQ(Database::toTime(black.value(8)), clock.now());
    EXPECT_FALSE(black.next());

    // Exactly one IssCardRec row is written, with the operator name that the fixture logs in as.
    QSqlQuery issued =
        db().exec(u"SELECT CardType, CardName, CardNO, IssueCardTime, Operator, UserName, UserID, "
                  u"CheckIn, CheckOut FROM IssCardRec"_s);
    ASSERT_TRUE(issued.next());
    EXPECT_EQ(issued.value(0).toString(), names.guest());
    EXPECT_EQ(issued.value(1).toString(), u"305"_s);
    EXPECT_EQ(issued.value(2).toString(), out.cardNumber);
    EXPECT_EQ(Database::toTime(issued.value(3)), clock.now());
    EXPECT_EQ(issued.value(4).toString(), u"Desk One"_s);
    EXPECT_EQ(issued.value(5).toString(), u"Ann O'Hara"_s);
    EXPECT_EQ(issued.value(6).toString(), u"X-123"_s);
    EXPECT_EQ(Database::toTime(issued.value(7)), checkIn);
    EXPECT_EQ(Database::toTime(issued.value(8)), checkOut);
    EXPECT_FALSE(issued.next());
}

TEST_P(GuestCardTest, OptionsSubRoomsAndBlanksAroundTheValuesLandInTheirPositions)
{
    // Each case edits the default request for room 305 and lists the card positions it expects, as
    // pairs of position and byte.
    struct Case
    {
        const char* name;
        std::function<void(GuestCardRequest&)> set;
        QList<std::pair<int, int>> positions; // position, byte
    };
    const QList<Case> cases = {
        {"suite with B and D ticked",
         [](GuestCardRequest& r) {
             r.rooms = u"309"_s;
             r.subRoomShown = true;
             r.subRoom = {false, true, false, true};
         },
         {{8, 0x15}, {32, 0x09}}},
        {"suite box shown, nothing ticked",
         [](GuestCardRequest& r) {
             r.rooms = u"309"_s;
             r.subRoomShown = true;
         },
         {{8, 0x01}}},
        {"all four sub-rooms",
         [](GuestCardRequest& r) {
             r.rooms = u"309"_s;
             r.subRoomShown = true;
             r.subRoom = {true, true, true, true};
         },
         {{8, 0x1F}}},
        {"VIP options 1 and 8",
         [](GuestCardRequest& r) { r.vip = {true, false, false, false, false, false, false, true}; },
         {{15, 0x81}, {8, 0x00}}},
        {"ChkFS and ChkCK",
         [](GuestCardRequest& r) {
             r.ChkFS = true;
             r.ChkCK = true;
         },
         {{40, 0x01}, {31, 0x01}}},
        {"options 17 and 18 unticked",
         [](GuestCardRequest& r) {
             r.options = {true, false, false};
         },
         {{29, 0x01}}},
        {"blanks around building and room",
         [](GuestCardRequest& r) {
             // Blanks around the building and the room are trimmed, so bytes 5, 6 and 32 come out
             // as for the plain Tower and 305.
             r.building = u"  Tower "_s;
             r.rooms = u" 305  "_s;
         },
         {{5, 0x01}, {6, 0x03}, {32, 0x05}}},
        {"a check-out at one second to midnight",
         [](GuestCardRequest& r) { r.checkOut = QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)); },
         {{22, 0x59}, {23, 0x59}, {24, 0x23}, {25, 0x31}, {26, 0x12}, {27, 0x99}}},
    };
    // Every case issues its own card from a fresh request, and SCOPED_TRACE names the failing
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestCardRequest r = request(u"305"_s);
        c.set(r);
        const GuestCardOutcome out = issue(r);
        ASSERT_EQ(out.status, GuestCardOutcome::Status::Written) << out.text(*dm).toStdString();
        const QByteArray card = mainCopy();
        for (const auto& [position, value] : c.positions)
            EXPECT_EQ(static_cast<std::uint8_t>(card.at(position)), value) << "position " << position;
        // The CRC is checked again in every case, since any changed byte changes it.
        const std::uint16_t crc = crcCcittFalse(checksumSpan(card));
        EXPECT_EQ(static_cast<std::uint8_t>(card.at(42)), crc & 0xFF);
        EXPECT_EQ(static_cast<std::uint8_t>(card.at(43)), crc >> 8);
    }
}

TEST_P(GuestCardTest, ThreeRoomsOfOneFloorAreOnOneCardAndEachRoomGetsTheGuest)
{
    // The room list is split on bars, and a trailing bar adds no empty room.
    const GuestCardOutcome out = issue(request(u"101|102|103|"_s));
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written) << out.text(*dm).toStdString();
    const QByteArray card = mainCopy();
    EXPECT_EQ(hexText(card.mid(5, 2)), u"01 01"_s);
    // The three room bytes fill positions 32-34, and the unused places of the eight-byte room area
    // stay zero.
    EXPECT_EQ(hexText(card.mid(32, 8)), u"0A 0B 0C 00 00 00 00 00"_s);
    int sum = 0;
    for (char c : checksumSpan(card))
        sum += static_cast<std::uint8_t>(c);
    // The sum byte must follow the room bytes that were actually written.
    EXPECT_EQ(static_cast<std::uint8_t>(card.at(28)), sum % 256);

    const QDateTime checkOut(QDate(2024, 5, 12), QTime(12, 0));
    for (const QString& room : {u"101"_s, u"102"_s, u"103"_s}) {
        SCOPED_TRACE(room.toStdString());
        EXPECT_EQ(roomRow(room), QVariantList({2, u"Ann O'Hara"_s, u"X-123"_s, clock.now(), checkOut}));
    }
    // Both records keep the room list exactly as entered, bars included.
    EXPECT_EQ(db().scalar(u"SELECT Black_RoomName FROM blacklist"_s).toString(), u"101|102|103|"_s);
    EXPECT_EQ(db().scalar(u"SELECT CardName FROM IssCardRec"_s).toString(), u"101|102|103|"_s);
}

TEST_P(GuestCardTest, TheLostCardNumberGoesOnTheNextNewCardOnly)
{
    ReplacementFlow& replacement = dm->replacement();
    // Puts the replacement flow in the state where the operator has picked lost card 123456.
    const auto pick = [&] {
        replacement.state = ReplacementFlow::State::LostCardPicked;
        replacement.lostCardNumber = u"123456"_s;
    };

    // A write that fails keeps the replacement pending, so that the next try still bars the lost card.
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    // The encoder calls are counted on the second issue because, like the failing attempt, it
    // writes over a card that already holds a guest card.
    encoder.resetCounters();
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    const int calls = encoder.callCount();
    pick();
    encoder.resetCounters();
    encoder.failCall(calls - 1); // the main copy's first block, the last one written
    // A failed write leaves the replacement picked with its number unchanged.
    EXPECT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::WriteFailed);
    EXPECT_TRUE(replacement.picked());
    EXPECT_EQ(replacement.lostCardNumber, u"123456"_s);

    // A duplicate does not carry it.
    GuestCardRequest duplicate = request(u"305"_s);
    duplicate.mode = GuestCardRequest::Mode::Duplicate;
    EXPECT_EQ(issue(duplicate).status, GuestCardOutcome::Status::Written);
    // Bytes 12-14 hold the lost card number, and a duplicate leaves them zero.
    EXPECT_EQ(hexText(mainCopy().mid(12, 3)), u"00 00 00"_s);
    EXPECT_FALSE(replacement.picked()) << "recording any card ends the replacement";

    pick();
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    // The six-digit number 123456 is written as the three bytes 12 34 56.
    EXPECT_EQ(hexText(mainCopy().mid(12, 3)), u"12 34 56"_s);
    EXPECT_FALSE(replacement.picked());

    // Once a card has been recorded the number is gone, so the next new card carries zeros again.
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    EXPECT_EQ(hexText(mainCopy().mid(12, 3)), u"00 00 00"_s);
}

TEST_P(GuestCardTest, ADuplicateCarriesTheRecordedCheckInAndANewNumber)
{
    const GuestCardOutcome first = issue(request(u"305"_s));
    ASSERT_EQ(first.status, GuestCardOutcome::Status::Written);
    const QByteArray firstCard = mainCopy();

    // The clock is moved three hours ahead, so a duplicate that used the current time would differ
    // from the first check-in.
    clock.advanceSeconds(3 * 3600);
    GuestCardRequest duplicate = request(u"305"_s);
    duplicate.mode = GuestCardRequest::Mode::Duplicate;
    // The guest's second card: the first stays in the guest's hand.
    serial = placeNew();
    const GuestCardOutcome second = issue(duplicate);
    ASSERT_EQ(second.status, GuestCardOutcome::Status::Written) << second.text(*dm).toStdString();
    const QByteArray card = mainCopy();
    EXPECT_EQ(hexText(card.mid(16, 6)), hexText(firstCard.mid(16, 6)));
    // Byte 4 reads 00 on a duplicate, where a new card carries 01.
    EXPECT_EQ(static_cast<std::uint8_t>(card.at(4)), 0x00);
    EXPECT_NE(second.cardNumber, first.cardNumber);
    EXPECT_EQ(second.checkIn, first.checkIn);
    EXPECT_EQ(roomRow(u"305"_s).at(3), first.checkIn);
    // There are two blacklist rows with that check-in, one for each card of the stay.
    EXPECT_EQ(
        db().scalar(u"SELECT count(*) FROM blacklist WHERE CheckIn=?"_s, {db().timeValue(first.checkIn)})
            .toInt(),
        2);

    // The newest recorded stay counts; a row without a check-in, another room, another building and
    // another card type do not.
    const QDateTime later(QDate(2024, 5, 11), QTime(9, 5, 7));
    // Adds a register row with only the card number, type, room, building and check-in set.
    const auto stay = [this](const char* number, const QString& type, const QString& room,
                             const QDateTime& checkIn) {
        addRegisterRow(db(), {QString::fromLatin1(number), {}, {}, {}, type, room, u"Tower"_s, checkIn, {}});
    };
    // Only row 1 has the guest type, room 305, building Tower and a check-in. Rows 3, 4 and 5 are
    // newer but differ in type, room or building, and row 2 has no check-in.
    stay("1", names.guest(), u"305"_s, later);
    stay("2", names.guest(), u"305"_s, {});
    stay("3", u"Staff"_s, u"305"_s, later.addDays(1));
    stay("4", names.guest(), u"3051"_s, later.addDays(2));
    addRegisterRow(db(), {u"5"_s, {}, {}, {}, names.guest(), u"305"_s, u"Annex"_s, later.addDays(3), {}});
    const GuestCardOutcome third = issue(duplicate);
    ASSERT_EQ(third.status, GuestCardOutcome::Status::Written);
    EXPECT_EQ(third.checkIn, later);
    // The check-in is written 100 days early, so 2024-05-11 09:05:07 becomes 2024-02-01 09:05:07,
    // giving 07 05 09 01 02 24.
    EXPECT_EQ(hexText(mainCopy().mid(16, 6)), u"07 05 09 01 02 24"_s);
}

TEST_P(GuestCardTest, ADuplicateWithoutARecordedStayBeginsNow)
{
    GuestCardRequest duplicate = request(u"101|102|103|"_s);
    duplicate.mode = GuestCardRequest::Mode::Duplicate;
    const GuestCardOutcome out = issue(duplicate);
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written);
    EXPECT_EQ(out.checkIn, clock.now());
    EXPECT_EQ(hexText(mainCopy().mid(3, 2)), u"0D 00"_s);
    // With no register row the duplicate takes the current time, giving the same bytes as a new
    // card's check-in.
    EXPECT_EQ(hexText(mainCopy().mid(16, 6)), u"15 30 14 31 01 24"_s);
}

TEST_P(GuestCardTest, WhatIsRefusedBeforeTheCardIsTouchedLeavesCardDatabaseAndFloorsAsTheyWere)
{
    // Room 103 is given address 300, which is above 255 and cannot fit a byte; the bad-address
    // case relies on this.
    db().exec(u"UPDATE room SET room_addr='300' WHERE room_name='103'"_s);
    struct Case
    {
        const char* name;
        QString building;
        QString rooms;
        QDateTime checkOut;
        GuestCardOutcome::Status status;
        const char* key;
    };
    const QDateTime stay(QDate(2024, 5, 12), QTime(12, 0));
    // The later-room case shows that every room of the list is looked up, not only the first. The
    // year-2100 case lies past the two-digit year that 2099 still fits in.
    const Case cases[] = {
        {"no room", u"Tower"_s, u"  "_s, stay, GuestCardOutcome::Status::NoRoom, "Msg19"},
        {"a room list of bars only", u"Tower"_s, u"||"_s, stay, GuestCardOutcome::Status::NoRoom, "Msg19"},
        {"nine rooms", u"Tower"_s, u"101|102|103|104|105|106|107|108|109|"_s, stay,
         GuestCardOutcome::Status::TooManyRooms, "Msg39"},
        {"rooms of two floors", u"Tower"_s, u"305|101|"_s, stay,
         GuestCardOutcome::Status::RoomsOnSeveralFloors, "Msg20"},
        {"a room that is not set up", u"Tower"_s, u"306"_s, stay, GuestCardOutcome::Status::LookupFailed,
         "MsgNotFound"},
        {"a later room of the list not set up", u"Tower"_s, u"101|104|"_s, stay,
         GuestCardOutcome::Status::LookupFailed, "MsgNotFound"},
        {"a building that is not set up", u"Annex"_s, u"305"_s, stay, GuestCardOutcome::Status::LookupFailed,
         "MsgNotFound"},
        {"a room address no card byte holds", u"Tower"_s, u"101|103|"_s, stay,
         GuestCardOutcome::Status::LookupFailed, "MsgBadAddress"},
        {"a check-out the card cannot hold", u"Tower"_s, u"305"_s, QDateTime(QDate(2100, 1, 1), QTime(12, 0)),
         GuestCardOutcome::Status::InvalidStay, "Msg17"},
        {"no check-out", u"Tower"_s, u"305"_s, QDateTime(), GuestCardOutcome::Status::InvalidStay, "Msg17"},
        {"a check-out already past", u"Tower"_s, u"305"_s, QDateTime(QDate(2024, 5, 10), QTime(14, 30)),
         GuestCardOutcome::Status::InvalidStay, "MsgCheckOutPast"},
    };
    // Card and database are captured once, since no case may change either.
    const QByteArray before = store().raw(serial);
    const QString rows = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElevatorFloorList floors;
        floors.append(7);
        GuestCardRequest r = request(c.rooms);
        r.building = c.building;
        r.checkOut = c.checkOut;
        r.elevator = &floors;
        encoder.resetCounters();
        const GuestCardOutcome out = issue(r);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.message.key, std::string_view(c.key));
        EXPECT_EQ(out.icon, MessageIcon::Warning);
        EXPECT_EQ(out.caption, u"Hint"_s);
        EXPECT_FALSE(out.issueResult);
        EXPECT_FALSE(out.text(*dm).isEmpty());
        EXPECT_EQ(out.lookupError.has_value(), c.status == GuestCardOutcome::Status::LookupFailed);
        // No encoder call at all shows that every case is refused before the card is read.
        EXPECT_EQ(encoder.callCount(), 0);
        EXPECT_EQ(floors.floors(), QList<int>({7}));
    }
    EXPECT_TRUE(store().raw(serial) == before);
    EXPECT_EQ(snapshot(), rows);
}

TEST_P(GuestCardTest, ADatabaseThatCannotRecordTheCardRefusesItBeforeItIsTouched)
{
    // The last statement of the records fails, after the room states, the guests and the register:
    // a database that cannot take the records refuses the card before it is touched.
    refuseChanges(db(), u"refuse_issue"_s, u"INSERT"_s, u"IssCardRec"_s, u"disk full"_s);
    dm->replacement().state = ReplacementFlow::State::LostCardPicked;
    dm->replacement().lostCardNumber = u"654321"_s;
    const QString rows = snapshot();
    const QByteArray before = store().raw(serial);
    encoder.resetCounters();

    const GuestCardOutcome out = issue(request(u"101|102|"_s));
    EXPECT_EQ(out.status, GuestCardOutcome::Status::DatabaseFailed);
    EXPECT_FALSE(out.cardWritten);
    EXPECT_FALSE(out.result.has_value());
    EXPECT_EQ(out.message.key, std::string_view("MsgDbFailed"));
    EXPECT_EQ(out.icon, MessageIcon::Error);
    EXPECT_TRUE(out.text(*dm).contains(u"disk full"_s)) << out.text(*dm).toStdString();
    EXPECT_EQ(snapshot(), rows);
    // The card is checked first (no card, another system's, a key in force end the write sooner),
    // and never written to.
    EXPECT_TRUE(store().raw(serial) == before);
    EXPECT_TRUE(dm->replacement().picked());
    EXPECT_EQ(dm->replacement().lostCardNumber, u"654321"_s);

    // Another connection holding the write lock: the bounded wait ends with its own message.
    {
        // A second connection to the same database opens a write transaction, so the issue has to
        // wait for the lock.
        const std::unique_ptr<Database> other = Database::open(installation.databaseLocation());
        ASSERT_TRUE(other);
        other->beginWrite();
        const GuestCardOutcome busy = issue(request(u"305"_s));
        EXPECT_EQ(busy.status, GuestCardOutcome::Status::DatabaseFailed);
        EXPECT_EQ(busy.message.key, std::string_view("MsgDbBusy"));
        EXPECT_TRUE(store().raw(serial) == before);
        // Rolling back releases the lock before the fault is lifted.
        other->rollback();
    }

    // The connection is usable afterwards: the same card is recorded once the fault is gone.
    allowChanges(db(), u"refuse_issue"_s, u"IssCardRec"_s);
    EXPECT_EQ(issue(request(u"101|102|"_s)).status, GuestCardOutcome::Status::Written);
    // One row each: the failed attempts left nothing behind, and the later issue recorded once.
    EXPECT_EQ(count("IssCardRec"), 1);
    EXPECT_EQ(count("blacklist"), 1);
}

// Every encoder call of the whole sequence fails in turn, or the card is taken away after it, or
// replaced by another card after it. Either the card is written completely and recorded, or the
// database is as it was and the operator is told why (Msg44/Msg35 for the check, Msg6 for a write),
// or the card may open and stays recorded, listed as not confirmed (MsgCardMayOpen); a card put in
// its place is never written to.
TEST_P(GuestCardTest, AFaultAtAnyEncoderCallEitherWritesAndRecordsTheCardOrLeavesTheDatabaseUntouched)
{
    // A card that already holds a guest card, as at a real desk.
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    // The image of a used card is kept, and the records are then cleared, so each attempt starts
    // with no records over a card that still looks issued.
    const QByteArray used = store().raw(serial);
    db().exec(u"DELETE FROM blacklist"_s);
    db().exec(u"DELETE FROM IssCardRec"_s);
    db().exec(u"UPDATE room SET room_sta=1, UserName=NULL, UserId=NULL, CheckIn=NULL, CheckOut=NULL"_s);
    // Another card of the hotel with the same guest card; its own serial number (block 0).
    const QString other = store().newCard(CardKind::Classic1K, false);
    // The other card keeps its own first 16 bytes, which hold block 0 and its serial, and takes
    // everything after them from the used image.
    const QByteArray otherUsed = store().raw(other).left(16) + used.mid(16);
    ASSERT_TRUE(store().saveRaw(other, otherUsed));

    const auto attempt = [&](const std::function<void()>& fault) {
        // Each attempt uses a new serial loaded with the used image, so nothing written by one run
        // reaches the next.
        serial = store().newCard(CardKind::Classic1K, false);
        EXPECT_TRUE(store().saveRaw(serial, used));
        EXPECT_TRUE(store().place(serial));
        ElevatorFloorList floors;
        floors.append(3);
        GuestCardRequest r = request(u"305"_s);
        r.elevator = &floors;
        encoder.resetCounters();
        // The fault is armed after the counters are reset, so n counts calls of this issue only.
        fault();
        const GuestCardOutcome out = issue(r);
        // The floor list is expected empty after every attempt here, refusals from the card check
        // included.
        EXPECT_TRUE(floors.isEmpty());
        return out;
    };
    const GuestCardOutcome clean = attempt([] {});
    ASSERT_EQ(clean.status, GuestCardOutcome::Status::Written);
    // The clean run's call count bounds the loops, so each encoder call of a full issue is hit
    // once per fault kind.
    const int calls = encoder.callCount();

    enum Fault
    {
        Fail,
        Remove,
        Swap
    };
    QList<GuestCardOutcome::Status> runs; // the statuses of the failCall loop, repeats collapsed
    for (Fault fault : {Fail, Remove, Swap}) {
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE((fault == Fail     ? "fault at call "
                          : fault == Remove ? "card taken away after call "
                                            : "card swapped after call ") +
                         std::to_string(n));
            const QString rows = snapshot();
            const GuestCardOutcome out = attempt([&] {
                if (fault == Remove)
                    encoder.removeCardAfterCall(n);
                else if (fault == Swap)
                    encoder.swapCardAfterCall(n, other);
                else
                    encoder.failCall(n);
            });
            if (fault == Fail && (runs.isEmpty() || runs.last() != out.status))
                runs.append(out.status);
            // Swapped before its serial number was read (dc_card, the second call), the other card is
            // the card of the operation; swapped later, it is never written to.
            if (fault == Swap && n == 1)
                serial = other;
            else
                EXPECT_TRUE(store().raw(other) == otherUsed) << "the card swapped in is not written to";
            // A card without its elevator floors is written and recorded all the same.
            if (out.ok() || out.status == GuestCardOutcome::Status::ElevatorNotWritten) {
                // A written card must carry its own number at 9-11, a matching backup and a valid
                // CRC, and must be recorded once.
                const QByteArray card = mainCopy();
                EXPECT_EQ(hexText(card.mid(9, 3)), hexText(QByteArray::fromHex(out.cardNumber.toLatin1())));
                EXPECT_EQ(hexText(blocks(48)), hexText(card));
                const std::uint16_t crc = crcCcittFalse(checksumSpan(card));
                EXPECT_EQ(static_cast<std::uint8_t>(card.at(43)), crc >> 8);
                EXPECT_EQ(db().scalar(u"SELECT count(*) FROM IssCardRec WHERE CardNO=?"_s, {out.cardNumber})
                              .toInt(),
                          1);
                EXPECT_EQ(roomRow(u"305"_s).at(0), 2);
                // The rooms go back to state 1 and the other card to its image, so the next
                // attempt starts as this one did.
                db().exec(u"UPDATE room SET room_sta=1"_s);
                EXPECT_TRUE(store().saveRaw(other, otherUsed));
                continue;
            }
            const std::string key = out.message.key;
            // A card that may open stays recorded, listed as not confirmed, until it is read: here
            // it is read blank.
            if (key == "MsgCardMayOpen") {
                // Taking back the one pending write removes the record of a card that may open,
                // which brings the database back to the snapshot.
                EXPECT_EQ(takeBackPendingWrites(db()), 1);
            }
            EXPECT_EQ(snapshot(), rows);
            EXPECT_FALSE(out.cardWritten);
            if (out.status == GuestCardOutcome::Status::Refused)
                EXPECT_TRUE(key == "Msg44" || key == "Msg35") << key;
            else
                EXPECT_TRUE(key == "Msg6" || key == "MsgCardMayOpen") << key;
            // No card a lock would take comes out of a failure unless the operator is told so.
            expectNoUntoldCard(key, serial == other ? otherUsed : used);
        }
    }
    // The card check refuses; the guest card's write fails, except in the elevator sector, whose
    // result is not looked at, and in the beep.
    using S = GuestCardOutcome::Status;
    EXPECT_EQ(runs,
              QList<S>({S::Refused, S::WriteFailed, S::ElevatorNotWritten, S::WriteFailed, S::Written}));
}

TEST_P(GuestCardTest, WithoutAUsableHotelCodeNoCardIsWritten)
{
    const QByteArray before = store().raw(serial);
    const QString rows = snapshot();
    // None of the three codes is accepted: an empty one, five digits, and one containing a blank.
    for (const QString& code : {QString(), u"fffff"_s, u"12 456"_s}) {
        SCOPED_TRACE(code.toStdString());
        cards.setHotelCode(code);
        encoder.resetCounters();
        const GuestCardOutcome out = issue(request(u"305"_s));
        EXPECT_EQ(out.status, GuestCardOutcome::Status::NoHotelCode);
        EXPECT_EQ(out.message.key, std::string_view("MsgNoHotelCode"));
        EXPECT_EQ(out.icon, MessageIcon::Error);
        EXPECT_EQ(encoder.callCount(), 0);
    }
    EXPECT_TRUE(store().raw(serial) == before);
    EXPECT_EQ(snapshot(), rows);
}

TEST_P(GuestCardTest, ANumberAlreadyInTheRegisterIsDrawnAgain)
{
    // The number the next draw gives, already carried by another card in circulation.
    SeededRandom next = random;
    CardImage scratch;
    const QString taken = CardCodecs::MakeCardNumber(scratch, 9, 11, next);
    db().exec(
        u"INSERT INTO blacklist (Black_CardNo, Staff_ID, Staff_name, Black_Type) VALUES (?, 'S-1', 'Staff', "
        u"'Staff card')"_s,
        {taken});

    const GuestCardOutcome out = issue(request(u"305"_s));
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written);
    // The number already in the blacklist is skipped, and a new draw is used instead.
    EXPECT_NE(out.cardNumber, taken);
    EXPECT_EQ(hexText(mainCopy().mid(9, 3)), hexText(QByteArray::fromHex(out.cardNumber.toLatin1())));
    // The staff row that carries the taken number is still the only row with it.
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {taken}).toInt(), 1);
}

TEST_P(GuestCardTest, AnEncoderKeptByAnotherProgramRefusesTheCardAfterAShortWait)
{
    // Sets a short wait for the encoder, so the refusal comes quickly.
    cards.setEncoderWait(50);
    const QByteArray before = store().raw(serial);
    const QString rows = snapshot();
    // Another program's hold on the device, whichever user runs it.
    std::optional<EncoderLock> other(std::in_place, encoder.deviceName());
    // tryLock(0) takes the device at once and must succeed, since nothing else holds it yet.
    ASSERT_TRUE(other->tryLock(0));
    encoder.resetCounters();
    const GuestCardOutcome out = issue(request(u"305"_s));
    EXPECT_EQ(out.status, GuestCardOutcome::Status::Refused);
    EXPECT_EQ(out.message.key, std::string_view("MsgEncoderBusy"));
    EXPECT_EQ(encoder.callCount(), 0);
    EXPECT_TRUE(store().raw(serial) == before);
    EXPECT_EQ(snapshot(), rows);

    other.reset();
    // Once the other hold is released, the same request writes normally.
    EXPECT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
}

// Runs every GuestCardTest case on each database backend that the macro covers.
FRONTDESK_ON_BOTH_BACKENDS(GuestCardTest);
