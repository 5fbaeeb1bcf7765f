/*
 * Tests function cards, record cards and authorization cards against a simulated encoder and card
 * store from StaffFixture. The kind table issues each function card onto a fresh blank card. It
 * compares the main copy and the block-48 backup with expectedStaffCard built from a position map,
 * then reads the card back to check its listing. The refusal table checks that each bad request
 * stops before any encoder call. The fault tests inject an encoder failure, a card removal or a
 * card swap after each call in turn, and database triggers reject record changes. Together these
 * check that an overwritten staff card's register rows leave only once the new card is fully
 * written, and that pending writes settle when the card is read.
 */
#include "core/ops/staff/FunctionCard.h"
#include "HexText.h"
#include "StaffFixture.h"
#include "core/ops/read/ReadCard.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/ops/staff/AuthorizationCard.h"
#include "core/ops/staff/RecordCard.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {
using Status = FunctionCardOutcome::Status;

// 2024-05-10 14:30:15, a Friday: seconds, minutes, hours, day, month, weekday, year from 8 to 14.
const std::map<int, int> Composed{{8, 0x15},  {9, 0x30},  {10, 0x14}, {11, 0x10},
                                  {12, 0x05}, {13, 0x05}, {14, 0x24}};

// Returns a copy of positions with every entry of more added; on a shared key the value from more
// wins, so with({{3, 0x0A}}, Composed) gives position 3 plus positions 8 to 14.
std::map<int, int> with(std::map<int, int> positions, const std::map<int, int>& more)
{
    for (const auto& [p, value] : more)
        positions.insert_or_assign(p, value);
    return positions;
}

// Base request for the lock-setting kind in building Tower; the refusal table starts every case
// from lockSetting(LockTarget::Room) and changes only the fields it names.
FunctionCardRequest lockSetting(LockTarget target)
{
    FunctionCardRequest r;
    r.kind = FunctionKind::LockSetting;
    r.target = target;
    r.building = u"Tower"_s;
    return r;
}

class FunctionCardTest : public StaffFixture
{
protected:
    // The fixture's own SetUp runs first; when it marks the backend skipped there is no database
    // to add rows to, so the method stops there.
    void SetUp() override
    {
        StaffFixture::SetUp();
        if (IsSkipped())
            return;
        // Shed's address 300 does not fit in one byte, which the "building door" refusal relies on
        // for MsgBadAddress.
        addBuilding(u"Shed", u"300");
        // Room addresses are kept as the last two digits of the room's name.
        addRoom(u"Tower", u"3", u"307", u"07");
    }
    // Builds a new FunctionCard over the fixture's data module and card transactions on each call,
    // so no state carries over between issues.
    FunctionCardOutcome issueFunction(const FunctionCardRequest& r)
    {
        return FunctionCard(*dm, cards).issue(r);
    }
    // Reads whatever card lies on the encoder and returns the listing lines; a refusal here fails
    // the calling test but the lines are still returned.
    QStringList readBack()
    {
        ReadCard reader(*dm, cards);
        const ReadOutcome outcome = reader.read();
        EXPECT_FALSE(outcome.refusal.has_value());
        return reader.listing().lines;
    }
    // Counts register (blacklist) rows for a card number; the tests use it to see whether an
    // overwritten card's rows were removed or kept.
    int registerRows(const QString& number)
    {
        return db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {number}).toInt();
    }
    // A staff card of this hotel on the card lying on the encoder, in the register.
    QString staffCardOnTheEncoder()
    {
        // An emergency staff card written on the placed card gets exactly one register row, which
        // the later overwrite tests expect to lose or keep.
        const StaffCardOutcome staff = issueStaff(staffRequest(StaffKind::Emergency));
        EXPECT_TRUE(staff.ok());
        EXPECT_EQ(registerRows(staff.cardNumber), 1);
        return staff.cardNumber;
    }
};

// One row of the kind table: a trace name, a builder that may read the fixture, the expected byte
// positions, the position where the card number is placed, and texts the listing must contain.
struct Case
{
    const char* name;
    std::function<FunctionCardRequest(FunctionCardTest&)> request;
    std::map<int, int> positions; // every byte besides hotel code, number, checksum and tag
    // Where expectedStaffCard puts the card number: 16 for lock-setting and time-block cards, 12
    // for the clock card and 4 for the plain kinds.
    int numberAt;
    QStringList listed;
};
} // namespace

// Each case writes its own card; a failing write stops the test at that case with the outcome's
// text as the message.
TEST_P(FunctionCardTest, EachKindReadsBackWithTheChosenValues)
{
    // The third VIP name is taken from the installed texts, so both the request and the expected
    // listing follow whatever text the installation holds.
    const QString thirdVip = dm->text(TextKey{"CheckBox", "CheckBox3"});
    const std::vector<Case> cases{
        {"a lock setting card for a suite part C carries 01, the room's addresses and 10",
         [](FunctionCardTest&) {
             // Room 307 was added in SetUp on floor 3 with address 07, which is why positions 6
             // and 7 expect 0x03 and 0x07.
             FunctionCardRequest r = lockSetting(LockTarget::Room);
             r.room = u"307"_s;
             r.roomLock = RoomLock::C;
             return r;
         },
         with({{3, 0x0A}, {4, 0x01}, {5, 0x01}, {6, 0x03}, {7, 0x07}, {15, 0x10}}, Composed),
         16,
         {u"307-C"_s}},
        {"a standard room lock carries 00 at 15",
         [](FunctionCardTest&) {
             FunctionCardRequest r = lockSetting(LockTarget::Room);
             r.room = u"307"_s;
             r.roomLock = RoomLock::Standard;
             return r;
         },
         with({{3, 0x0A}, {4, 0x01}, {5, 0x01}, {6, 0x03}, {7, 0x07}}, Composed),
         16,
         {u"Tower Room No.:307)"_s}},
        {"a public door of a floor carries the building and floor addresses and 03",
         [](FunctionCardTest&) {
             // Floor "12" is expected at position 6 as 0x0C, its value as one byte.
             FunctionCardRequest r = lockSetting(LockTarget::PublicDoor);
             r.scope = DoorScope::Floor;
             r.floor = u"12"_s;
             return r;
         },
         with({{3, 0x0A}, {4, 0x02}, {5, 0x01}, {6, 0x0C}, {15, 0x03}}, Composed),
         16,
         {u"Tower: 12"_s}},
        {"a public door of the hotel carries 01 at 15 only",
         [](FunctionCardTest&) {
             FunctionCardRequest r = lockSetting(LockTarget::PublicDoor);
             r.scope = DoorScope::Hotel;
             return r;
         },
         with({{3, 0x0A}, {4, 0x02}, {15, 0x01}}, Composed),
         16,
         {}},
        {"the third VIP access name gives 04 and 06",
         [thirdVip](FunctionCardTest&) {
             FunctionCardRequest r = lockSetting(LockTarget::VipAccess);
             r.vipOption = thirdVip;
             return r;
         },
         with({{3, 0x0A}, {4, 0x04}, {5, 0x06}}, Composed),
         16,
         {thirdVip}},
        {"a group door carries the building address and the group's at 15",
         [](FunctionCardTest&) {
             FunctionCardRequest r = lockSetting(LockTarget::Group);
             r.group = u"Spa"_s;
             return r;
         },
         with({{3, 0x0A}, {4, 0x08}, {5, 0x01}, {15, 0x0C}}, Composed),
         16,
         {u"Spa"_s}},
        {"a clock card set on a Sunday carries 00 as its weekday",
         [](FunctionCardTest&) {
             // The clock card takes its own date and time rather than the composed groups, and its
             // number sits at 12 because its data ends earlier.
             FunctionCardRequest r;
             r.kind = FunctionKind::Clock;
             r.clockDate = QDate(2024, 5, 12);
             r.clockTime = QTime(7, 5, 9);
             return r;
         },
         {{3, 0x0B}, {4, 0x09}, {5, 0x05}, {6, 0x07}, {7, 0x12}, {8, 0x05}, {9, 0x00}, {10, 0x24}},
         12,
         {u"07:05:09"_s}},
        {"a time-block card with the default pickers carries 00 18 00 08",
         [](FunctionCardTest&) {
             // No pickers are set, so the time-block card carries the default period the listing
             // shows as 18:00 -- 08:00.
             FunctionCardRequest r;
             r.kind = FunctionKind::TimeBlock;
             return r;
         },
         {{3, 0x77}, {8, 0x00}, {9, 0x18}, {10, 0x00}, {11, 0x08}},
         16,
         {u"18:00 -- 08:00"_s}},
        {"the 0C function card carries 02 at 7",
         [](FunctionCardTest&) {
             FunctionCardRequest r;
             r.kind = FunctionKind::Function0C;
             return r;
         },
         {{3, 0x0C}, {7, 0x02}},
         4,
         {}},
        {"a test card",
         [](FunctionCardTest&) {
             FunctionCardRequest r;
             r.kind = FunctionKind::Test;
             return r;
         },
         {{3, 0x11}},
         4,
         {}},
        {"a version card",
         [](FunctionCardTest&) {
             FunctionCardRequest r;
             r.kind = FunctionKind::Version;
             return r;
         },
         {{3, 0xA3}},
         4,
         {}},
        {"a power-only card",
         [](FunctionCardTest&) {
             FunctionCardRequest r;
             r.kind = FunctionKind::PowerOnly;
             return r;
         },
         {{3, 0x66}},
         4,
         {dm->text(TextKey{"label", "lbpower"})}},
    };
    // Every case runs on a newly placed blank card, so no bytes or locked backup copy from an
    // earlier case reach the comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serial = placeNew();
        const FunctionCardOutcome out = issueFunction(c.request(*this));
        ASSERT_EQ(out.status, Status::Written) << out.text(*dm).toStdString();
        // Both flags are false for every function card; in the staff tests they are set only for
        // room and floor cards.
        const QByteArray expected =
            expectedStaffCard(hotel, c.positions, c.numberAt, out.cardNumber, false, false);
        // Comparing hex text instead of raw bytes makes a mismatch print readably in the failure
        // message.
        EXPECT_EQ(hexText(mainCopy()), hexText(expected));
        EXPECT_EQ(hexText(blocks(48)), hexText(expected)) << "the backup copy";
        // Each expected text is searched as a substring of the joined listing; an empty list
        // checks only that the read was not refused.
        const QString listing = readBack().join(u'\n');
        for (const QString& text : c.listed)
            EXPECT_TRUE(listing.contains(text)) << text.toStdString() << " in\n" << listing.toStdString();
    }
}

// Every check refuses before the card is touched: not one encoder call, card and register as they were.
TEST_P(FunctionCardTest, MissingChoicesAndUnknownAddressesLeaveTheCardUntouched)
{
    // One refusal: a change made to the base request, and the status and message key the issue
    // must return.
    struct Refusal
    {
        const char* name;
        std::function<void(FunctionCardRequest&)> input;
        Status status;
        const char* key;
    };
    const std::vector<Refusal> refusals{
        {"no setting target", [](FunctionCardRequest& r) { r.target = LockTarget::None; }, Status::Incomplete,
         "Msg17"},
        {"no room", [](FunctionCardRequest& r) { r.roomLock = RoomLock::Standard; }, Status::Incomplete,
         "Msg17"},
        {"a room without a lock kind", [](FunctionCardRequest& r) { r.room = u"305"_s; }, Status::Incomplete,
         "Msg17"},
        {"a suite lock without its letter",
         [](FunctionCardRequest& r) {
             r.room = u"305"_s;
             r.roomLock = RoomLock::PartUnchosen;
         },
         Status::Incomplete, "Msg17"},
        {"a room not in the building",
         [](FunctionCardRequest& r) {
             // Room 305 with lock A is looked up in Annex, so the request is complete but the
             // lookup fails.
             r.room = u"305"_s;
             r.roomLock = RoomLock::A;
             r.building = u"Annex"_s;
         },
         Status::LookupFailed, "MsgNotFound"},
        {"a public door without its scope", [](FunctionCardRequest& r) { r.target = LockTarget::PublicDoor; },
         Status::Incomplete, "Msg17"},
        {"a building door of a building whose address is no byte",
         [](FunctionCardRequest& r) {
             r.target = LockTarget::PublicDoor;
             r.scope = DoorScope::Building;
             r.building = u"Shed"_s;
         },
         Status::LookupFailed, "MsgBadAddress"},
        {"a floor door without the floor",
         [](FunctionCardRequest& r) {
             r.target = LockTarget::PublicDoor;
             r.scope = DoorScope::Floor;
         },
         Status::Incomplete, "Msg17"},
        {"a floor the building does not have",
         [](FunctionCardRequest& r) {
             r.target = LockTarget::PublicDoor;
             r.scope = DoorScope::Floor;
             r.floor = u"7"_s;
         },
         Status::LookupFailed, "MsgNotFound"},
        {"a VIP name not offered",
         [](FunctionCardRequest& r) {
             r.target = LockTarget::VipAccess;
             r.vipOption = u"Casino"_s;
         },
         Status::Incomplete, "Msg17"},
        {"a group of another building",
         [](FunctionCardRequest& r) {
             r.target = LockTarget::Group;
             r.group = u"Spa"_s;
             r.building = u"Annex"_s;
         },
         Status::LookupFailed, "MsgNotFound"},
        {"a clock date the card cannot hold",
         [](FunctionCardRequest& r) {
             r.kind = FunctionKind::Clock;
             // A date the card cannot hold is treated as an incomplete request (Msg17), not as a
             // lookup failure.
             r.clockDate = QDate(2100, 1, 1);
             r.clockTime = QTime(12, 0);
         },
         Status::Incomplete, "Msg17"},
    };
    // A registered staff card lies on the encoder for every refusal, so any write or register
    // change would show in the final row count.
    const QString number = staffCardOnTheEncoder();
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        FunctionCardRequest r = lockSetting(LockTarget::Room);
        c.input(r);
        // The helper issues the request, checks status and key, and compares the snapshot taken
        // before with the one after.
        expectRefusedBeforeTheCard<FunctionCardOutcome>([&] { return issueFunction(r); }, c.status, c.key,
                                                        [this] { return snapshot(); });
    }
    // After all refusals the staff card still has its single register row.
    EXPECT_EQ(registerRows(number), 1);
}

// A fault at every encoder call in turn, the card taken away after it, or another card laid in its
// place: the staff card's register rows go only with a complete function card; otherwise the tables
// are as they were, the other card is never written to and no copy of the card is a complete card
// nobody was told of.
TEST_P(FunctionCardTest, AStaffCardOverwrittenLosesItsRowsOnlyOnceTheNewCardIsWritten)
{
    QString number;
    QByteArray used;
    // Issues a new registered staff card and keeps its raw bytes, so later attempts can lay the
    // same card on the encoder again.
    const auto freshStaffCard = [&] {
        number = staffCardOnTheEncoder();
        used = store().raw(serial);
    };
    FunctionCardRequest r;
    r.kind = FunctionKind::Function0C;
    // Each attempt lays the staff card back with its saved bytes. A fresh one is issued first if
    // an earlier success removed its rows. Counters are then reset before the fault is installed,
    // so call numbers count only the function card's own calls.
    const auto attempt = [&](const std::function<void()>& fault) {
        EXPECT_TRUE(store().place(serial));
        if (registerRows(number) == 0)
            freshStaffCard();
        EXPECT_TRUE(store().saveRaw(serial, used));
        encoder.resetCounters();
        fault();
        return issueFunction(r);
    };
    freshStaffCard();
    // The fault-free run gives the number of encoder calls and shows the baseline: the replaced
    // number is reported and the staff card's rows are gone.
    const FunctionCardOutcome first = attempt([] {});
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.replacedCardNumber, number);
    EXPECT_EQ(registerRows(number), 0);
    const int calls = encoder.callCount();
    int failures = 0;
    // Each of the three fault modes is tried at every call index from 1 to the fault-free call
    // count.
    for (const char* fault :
         {"fault at call ", "card taken away after call ", "other card laid after call "}) {
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(fault + std::to_string(n));
            QString before;
            // A separate blank card is the one swapped in; its bytes are kept to show the write
            // never reaches it.
            const QString other = store().newCard(CardKind::Classic1K, false);
            const QByteArray otherBefore = store().raw(other);
            const FunctionCardOutcome out = attempt([&] {
                // The snapshot is taken inside the fault step, after the card is restored and any
                // fresh staff card issued, so it is the state just before the issue.
                before = snapshot();
                // The mode is chosen by the first letter of its label: 'c' removes the card, 'o'
                // swaps in the other card, anything else fails the call.
                if (fault[0] == 'c')
                    encoder.removeCardAfterCall(n);
                else if (fault[0] == 'o')
                    encoder.swapCardAfterCall(n, other);
                else
                    encoder.failCall(n);
            });
            // Some faults still end in a written card; then the old card's rows go only if its
            // number was read.
            if (out.ok()) {
                // A card whose number could not be read leaves its rows to the register's own expiry.
                EXPECT_EQ(registerRows(number), out.replacedCardNumber.isEmpty() ? 1 : 0);
                continue;
            }
            // From here the write failed: the other card, the tables and the register must be as
            // they were.
            ++failures;
            EXPECT_EQ(store().raw(other), otherBefore);
            EXPECT_FALSE(out.cardWritten);
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(registerRows(number), 1);
            const std::string key = out.message.key;
            // A failure may only be reported with one of these four message keys.
            EXPECT_TRUE(key == "Msg44" || key == "Msg35" || key == "Msg6" || key == "MsgCardMayOpen") << key;
            // Checks that no copy of the card, compared with the staff card's saved bytes, is a
            // complete card the operator was not told of.
            expectNoUntoldCard(key, used);
        }
    }
    // With three modes of calls runs each, more than calls failures means the faults were not
    // mostly absorbed.
    EXPECT_GT(failures, calls);
}

// Only guest and staff cards are in the register: a function card written over another function card
// leaves the rows of a registered card that happens to carry the same number.
TEST_P(FunctionCardTest, AFunctionCardOverwrittenTakesNoRegisteredCardsRowsWithIt)
{
    FunctionCardRequest clock;
    clock.kind = FunctionKind::Clock;
    clock.clockDate = QDate(2024, 5, 10);
    clock.clockTime = QTime(9, 0);
    const FunctionCardOutcome first = issueFunction(clock);
    ASSERT_TRUE(first.ok());
    // A guest row is inserted under the clock card's number to stand for a registered card that
    // shares it.
    db().exec(u"INSERT INTO blacklist (Black_CardNo, Staff_ID, Black_Type) VALUES (?, 'G-1', ?)"_s,
              {first.cardNumber, names.guest()});

    FunctionCardRequest r;
    r.kind = FunctionKind::Test;
    const FunctionCardOutcome over = issueFunction(r);
    ASSERT_TRUE(over.ok());
    // The number of the overwritten function card is still reported, yet its row stays in the
    // register.
    EXPECT_EQ(over.replacedCardNumber, first.cardNumber);
    EXPECT_EQ(registerRows(first.cardNumber), 1);
}

TEST_P(FunctionCardTest, ACardWithoutANumberRemovesNoRegisterRows)
{
    // A register row without a number, as an old installation may hold.
    db().exec(u"INSERT INTO blacklist (Black_CardNo, Black_Type) VALUES ('', 'x')"_s);
    FunctionCardRequest r;
    r.kind = FunctionKind::Test;
    const FunctionCardOutcome out = issueFunction(r);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out.replacedCardNumber.isEmpty());
    EXPECT_EQ(registerRows(u""_s), 1);
}

TEST_P(FunctionCardTest, ARecordCardCarriesItsDataNumberAndClearsTheStatusBlock)
{
    // A 4K card is used because record cards refuse the 16-sector card the fixture places by
    // default.
    serial = placeNew(CardKind::Classic4K);
    // Something in the status block that the write must clear.
    ASSERT_TRUE(store().setBlock(serial, 254, QByteArray(16, '\x5A')));
    const FunctionCardOutcome out = RecordCard(cards).write(11); // item "12"
    ASSERT_TRUE(out.ok()) << out.text(*dm).toStdString();
    // The header is the hotel code, 0F, eleven zero bytes and the number; the expected last byte
    // for write(11) is 0x11.
    QByteArray header = QByteArray::fromHex(hotel.toLatin1()) + QByteArray::fromHex("0F") +
                        QByteArray(11, '\0') + QByteArray::fromHex("11");
    const auto block = [this](int b) {
        return hexText(store().block(serial, b).value_or(QByteArray()));
    };
    // Block 52 and its backup block 48 carry the header, while blocks 53, 49 and the status block
    // 254 read back as zeros.
    EXPECT_EQ(block(52), hexText(header));
    EXPECT_EQ(block(48), hexText(header));
    for (int b : {53, 49, 254})
        EXPECT_EQ(block(b), hexText(QByteArray(16, '\0'))) << b;
    // headerText puts the number as two digits after 22 zero characters, so 3 gives "03" at the
    // end of the 32-character text.
    EXPECT_EQ(RecordCard::headerText(u"123456"_s, 3), u"1234560F000000000000000000000003"_s);
    EXPECT_TRUE(readBack().join(u'\n').contains(dm->text(TextKey{"RadioButton", "RadioButton7"})));
}

TEST_P(FunctionCardTest, RecordAndChannelCardsRefuseACardWith16SectorsBeforeWriting)
{
    // The raw card and reset counters are kept to show the refusal leaves the card's bytes
    // unchanged.
    const QByteArray card = store().raw(serial);
    encoder.resetCounters();
    const FunctionCardOutcome out = RecordCard(cards).write(0);
    EXPECT_EQ(out.status, Status::SmallCard);
    EXPECT_EQ(std::string(out.message.key), "MsgNeed40Sectors");
    // The outcome carries no issue result, since nothing was sent to the card.
    EXPECT_FALSE(out.issueResult);
    EXPECT_EQ(store().raw(serial), card);
}

TEST_P(FunctionCardTest, AnAuthorizationCardCarriesTheCodeInBothCopiesAndIsLogged)
{
    // A card written before: its backup copy is locked against writing.
    FunctionCardRequest r;
    // The power-only card written first locks the backup copy, so the authorization write must
    // still reach block 48.
    r.kind = FunctionKind::PowerOnly;
    ASSERT_TRUE(issueFunction(r).ok());
    // The code is passed with surrounding spaces; the expected blocks hold the plain hotel code.
    const FunctionCardOutcome out =
        AuthorizationCard(*dm, cards).write(u" "_s + hotel + u" "_s, names.P8, u"Desk One"_s);
    ASSERT_TRUE(out.ok()) << out.text(*dm).toStdString();
    EXPECT_EQ(std::string(out.message.key), "Msg30");
    // Each copy is AA, the hotel code bytes, BB and eleven zero bytes.
    const QString expected = hexText(QByteArray::fromHex("AA") + QByteArray::fromHex(hotel.toLatin1()) +
                                     QByteArray::fromHex("BB") + QByteArray(11, '\0'));
    EXPECT_EQ(hexText(store().block(serial, 52).value_or(QByteArray())), expected);
    EXPECT_EQ(hexText(store().block(serial, 48).value_or(QByteArray())), expected);
    // The read-card window lists it with its code, not as another hotel's card.
    EXPECT_EQ(readBack(),
              (QStringList{names.P8, dm->text(TextKey{"label", "lb25"}) + u':' + hotel.toUpper()}));
    // One log row is written with card number 000000, the card type, the operator and the clock's
    // time.
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM IssCardRec WHERE CardNO='000000' AND CardType=? AND "
                          u"Operator='Desk One' AND IssueCardTime=?"_s,
                          {names.P8, db().timeValue(clock.now())})
                  .toInt(),
              1);
}

TEST_P(FunctionCardTest, AnAuthorizationCardThatFailsIsNotLogged)
{
    // The keys are loaded into the encoder once per opening: count the calls of a later write.
    ASSERT_TRUE(AuthorizationCard(*dm, cards).write(hotel, names.P8, u"Desk One"_s).ok());
    encoder.resetCounters();
    ASSERT_TRUE(AuthorizationCard(*dm, cards).write(hotel, names.P8, u"Desk One"_s).ok());
    const int calls = encoder.callCount();
    // The log is emptied before the loop, so each failed write must leave zero rows.
    db().exec(u"DELETE FROM IssCardRec"_s);
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("fault at call " + std::to_string(n));
        encoder.resetCounters();
        encoder.failCall(n);
        const FunctionCardOutcome out = AuthorizationCard(*dm, cards).write(hotel, names.P8, u"Desk One"_s);
        // A fault at the last call still leaves a complete card, so the write succeeds and its log
        // row is removed before the next index.
        if (n == calls) {
            // The beep is the last call; a card fully written is a success.
            EXPECT_TRUE(out.ok());
            db().exec(u"DELETE FROM IssCardRec"_s);
            continue;
        }
        EXPECT_EQ(out.status, Status::WriteFailed);
        EXPECT_TRUE(out.text(*dm).startsWith(dm->text(TextKey{"Message", "Msg31"})));
        EXPECT_EQ(db().scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 0);
    }
}

// The database refuses the records made before the card is touched (the authorization card's log
// row, the mark that a card in force is being written over): the card stays as it was and the
// operator is told why. When only the old card's rows cannot go once the function card is on it,
// they stay listed as a card being written over, which reading the card settles.
TEST_P(FunctionCardTest, ADatabaseThatRefusesTheRecordsRefusesTheCardBeforeItIsTouched)
{
    const QString number = staffCardOnTheEncoder();
    const QByteArray card = store().raw(serial);
    // Triggers refuse inserts into the pending-write table and the log, each failing with the text
    // "kept", which the operator's message must show.
    refuseChanges(db(), u"keep_mark"_s, u"INSERT"_s, u"card_writes"_s, u"kept"_s);
    refuseChanges(db(), u"keep_log"_s, u"INSERT"_s, u"IssCardRec"_s, u"kept"_s);
    FunctionCardRequest r;
    r.kind = FunctionKind::Function0C;
    // The function card needs the pending-write mark because a registered card is being written
    // over; the authorization card needs its log row; both are refused before the card.
    const FunctionCardOutcome function = issueFunction(r);
    const FunctionCardOutcome authorization =
        AuthorizationCard(*dm, cards).write(hotel, names.P8, u"Desk One"_s);
    for (const FunctionCardOutcome& out : {function, authorization}) {
        EXPECT_EQ(out.status, Status::DatabaseFailed);
        EXPECT_FALSE(out.cardWritten);
        EXPECT_EQ(std::string(out.message.key), "MsgDbFailed");
        EXPECT_TRUE(out.text(*dm).contains(u"kept"_s)) << out.text(*dm).toStdString();
    }
    EXPECT_EQ(registerRows(number), 1);
    EXPECT_EQ(store().raw(serial), card);

    // With marks allowed and register deletes refused, the card is written, but the old rows stay
    // and one pending write names the old number.
    allowChanges(db(), u"keep_mark"_s, u"card_writes"_s);
    refuseChanges(db(), u"keep_rows"_s, u"DELETE"_s, u"blacklist"_s, u"kept"_s);
    const FunctionCardOutcome written = issueFunction(r);
    EXPECT_EQ(written.status, Status::DatabaseFailed);
    EXPECT_TRUE(written.cardWritten);
    EXPECT_EQ(std::string(written.message.key), "MsgCardNotRecorded");
    EXPECT_EQ(registerRows(number), 1);
    ASSERT_EQ(PendingCardWrites::list(db()).size(), 1);
    EXPECT_EQ(PendingCardWrites::list(db()).first().cardNumber, number);

    // Once deletes are allowed again, reading the card settles the pending write: the rows go and
    // the list is empty.
    allowChanges(db(), u"keep_rows"_s, u"blacklist"_s);
    ReadCard(*dm, cards).read();
    EXPECT_EQ(registerRows(number), 0) << "the staff card written over leaves the register";
    EXPECT_TRUE(PendingCardWrites::list(db()).isEmpty());
}

// Runs every test of this suite once on each database backend.
FRONTDESK_ON_BOTH_BACKENDS(FunctionCardTest);
