/*
 * Tests staff card issue for every kind: the bytes of both copies, the strlc mask text, loss
 * counters, the log and register rows, and the read-back listing. Other tests cover the validity
 * and counter kept in the register, closing open check-out cards, and replacing a lost floor card.
 * They also cover refusing bad input before any encoder call and finding a holder by name. Fault
 * injection at every encoder call checks that the database stays unchanged unless the card is
 * written and recorded, and that a half-written card can be read and cleared. A concurrency test
 * runs two desks on one database to show that loss-counter raises are not lost.
 */
#include "ForgingTexts.h"
#include "HexText.h"
#include "StaffFixture.h"
#include "core/ops/read/ReadCard.h"
#include "core/ops/records/PendingCardWrites.h"

#include <algorithm>
#include <functional>
#include <latch>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
using Status = StaffCardOutcome::Status;

// 2024-05-10 14:30:15 less 100 days, and the end 31 days on, as date-time groups.
const std::map<int, int> StartEndGroups{{16, 0x15}, {17, 0x30}, {18, 0x14}, {19, 0x31},
                                        {20, 0x01}, {21, 0x24}, {22, 0x15}, {23, 0x30},
                                        {24, 0x14}, {25, 0x10}, {26, 0x06}, {27, 0x24}};
// Floor and group cards: the default periods 00:00-12:00 and 12:00-23:59, then the dates only.
const std::map<int, int> PeriodsAndDates{{16, 0x00}, {17, 0x00}, {18, 0x00}, {19, 0x12}, {20, 0x00},
                                         {21, 0x12}, {22, 0x59}, {23, 0x23}, {24, 0x31}, {25, 0x01},
                                         {26, 0x24}, {27, 0x10}, {30, 0x06}, {31, 0x24}};

// Returns a copy of positions with every entry of more added, the value from more winning on a
// shared position; nesting it lets the group case override positions 16 and 17 of PeriodsAndDates.
std::map<int, int> with(std::map<int, int> positions, const std::map<int, int>& more)
{
    for (const auto& [p, value] : more)
        positions.insert_or_assign(p, value);
    return positions;
}

// One row of the kind table: the request changes, an optional loss counter with its value before
// and after, the expected bytes, the strlc text and listing texts.
struct Case
{
    const char* name;
    StaffKind kind;
    std::function<void(StaffCardRequest&)> input;
    const char* lossColumn; // the counter set to lossBefore first, or nullptr
    // Written to lossColumn before the issue; with suspend the counter rises by one and wraps, so
    // 9 becomes 10 and 255 becomes 0, while without suspend 4 and 3 stay as they are.
    int lossBefore;
    // Checked both in LossTab and in the outcome's lossCounter after the card is written.
    int lossAfter;
    std::map<int, int> positions; // every byte besides hotel code, number, checksum and tag
    // The mask as hyphen-separated byte text: three bytes for buildings and twelve for floors,
    // which at eight per byte gives the 24-building and 96-floor limits the refusals test; empty
    // for other kinds.
    QString strlc;
    QStringList listed; // texts the read-card listing shows for the card
};

class StaffCardTest : public StaffFixture
{
protected:
    // Unlike the function-card fixture, this also fails the test when the listing reports a
    // failure, printing its failure text.
    QStringList readBack()
    {
        ReadCard reader(*dm, cards);
        const ReadOutcome outcome = reader.read();
        EXPECT_FALSE(outcome.refusal.has_value());
        EXPECT_FALSE(reader.listing().failed) << reader.listing().failure.toStdString();
        return reader.listing().lines;
    }
    // The table name is formatted into the SQL, so it is only called with fixed names from the
    // tests.
    int count(const char* table)
    {
        return db().scalar(u"SELECT count(*) FROM %1"_s.arg(QString::fromLatin1(table))).toInt();
    }
};
} // namespace

// Each case issues its card on a freshly placed blank card and sets its loss counter first when
// the case names one.
TEST_P(StaffCardTest, EachKindReadsBackWithTheChosenValuesAndTheChecksumOfItsSpan)
{
    const std::vector<Case> cases{
        {"a building card for buildings 1 and 9 sets bits 0 of 6 and 7",
         StaffKind::Building,
         [](StaffCardRequest& r) {
             r.buildings = {u"Tower"_s, u"Annex"_s};
         },
         nullptr,
         0,
         0,
         with({{3, 0x0E}, {5, 0x01}, {6, 0x01}, {7, 0x01}}, StartEndGroups),
         u"01-01-00"_s,
         {u"Tower"_s, u"Annex"_s, u"2024/05/10 14:30:15"_s}},
        {"a floor card for floors 0 and 25 marks 43 and 32 and keeps only the low checksum byte",
         StaffKind::Floor,
         [](StaffCardRequest& r) {
             r.floors = {u"G"_s, u"25"_s};
         },
         nullptr,
         0,
         0,
         with({{3, 0x0E}, {5, 0x02}, {28, 0x01}, {32, 0x01}, {43, 0x01}}, PeriodsAndDates),
         u"00-00-00-01-00-00-00-00-00-00-00-00"_s,
         {u"G"_s, u"25"_s, u"2024/05/10"_s, u"12:00 -- 23:59"_s}},
        {"a group card holds its groups from 32 and the building at 28",
         StaffKind::Group,
         [](StaffCardRequest& r) {
             r.groups = {u"Wing"_s, u"Spa"_s};
             r.blockTimes[4] = QTime(7, 45);
         },
         nullptr,
         0,
         0,
         with(with({{3, 0x0E}, {5, 0x04}, {28, 0x01}, {32, 0x07}, {33, 0x0C}}, PeriodsAndDates),
              {{16, 0x45}, {17, 0x07}}),
         QString(),
         {u"Wing"_s, u"Spa"_s, u"07:45 -- 12:00"_s}},
        {"a room staff card for 30 carries 1E at 28, inside its own span",
         StaffKind::Room,
         [](StaffCardRequest& r) {
             r.room = u"101"_s;
             r.count = u"30"_s;
             r.vip = {true, false, true};
             r.options = {true, true, true};
         },
         nullptr,
         0,
         0,
         with({{3, 0x0E}, {5, 0x08}, {6, 0x01}, {7, 0x01}, {8, 0x0A}, {15, 0x05}, {28, 0x1E}, {29, 0x07}},
              StartEndGroups),
         QString(),
         {u"101"_s, u"30"_s, u"2024/05/10 14:30:15"_s}},
        {"a master card in suspend mode at 255 carries 00 and leaves 0",
         StaffKind::Master,
         [](StaffCardRequest& r) { r.suspend = true; },
         "MasterLoss",
         255,
         0,
         {{3, 0x0C}, {7, 0x04}, {8, 0x00}},
         QString(),
         {}},
        {"a master card with ChkFS carries 01 at 40 and 00 at 31",
         StaffKind::Master,
         [](StaffCardRequest& r) { r.ChkFS = true; },
         "MasterLoss",
         4,
         4,
         {{3, 0x0C}, {7, 0x04}, {8, 0x04}, {40, 0x01}},
         QString(),
         {}},
        {"an emergency card carries its counter unraised",
         StaffKind::Emergency,
         [](StaffCardRequest&) {},
         "EmergLoss",
         3,
         3,
         {{3, 0x0C}, {7, 0x01}, {8, 0x03}},
         QString(),
         {}},
        {"a check-out card in suspend mode carries the raised counter",
         StaffKind::CheckOut,
         [](StaffCardRequest& r) { r.suspend = true; },
         "Enclose",
         9,
         10,
         {{3, 0x0C}, {7, 0x88}, {8, 0x0A}},
         QString(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serial = placeNew();
        if (c.lossColumn)
            db().exec(u"UPDATE LossTab SET %1=?"_s.arg(QString::fromLatin1(c.lossColumn)), {c.lossBefore});
        StaffCardRequest r = staffRequest(c.kind);
        c.input(r);
        const StaffCardOutcome out = issueStaff(r);
        ASSERT_EQ(out.status, Status::Written) << out.text(*dm).toStdString();
        EXPECT_EQ(out.result, CardResult::Ok);
        EXPECT_EQ(out.strlc, c.strlc);

        // Hotel-wide kinds place the card number at 4, the others at 9; the two flags tell
        // expectedStaffCard the card is a room or a floor card.
        const bool hotelwide = isHotelwide(c.kind);
        const QByteArray expected = expectedStaffCard(hotel, c.positions, hotelwide ? 4 : 9, out.cardNumber,
                                                      c.kind == StaffKind::Room, c.kind == StaffKind::Floor);
        EXPECT_EQ(hexText(mainCopy()), hexText(expected));
        EXPECT_EQ(hexText(blocks(48)), hexText(expected)) << "the backup copy";
        if (c.lossColumn) {
            EXPECT_EQ(loss(c.lossColumn), c.lossAfter);
            EXPECT_EQ(out.lossCounter, c.lossAfter);
        }

        const QStringList lines = readBack();
        const QString listing = lines.join(u'\n');
        for (const QString& text : c.listed)
            EXPECT_TRUE(listing.contains(text)) << text.toStdString() << " in\n" << listing.toStdString();
        // The card number must appear in the listing for every kind, including those with no
        // listed texts.
        EXPECT_TRUE(listing.contains(out.cardNumber)) << listing.toStdString();
        EXPECT_FALSE(listing.contains(u"2024/01/31"_s)) << "the start is read back as chosen";

        // The log row must carry the kind's name, the holder's id and name, the latter holding an
        // apostrophe that has to survive the SQL, and the operator.
        const QString type = staffKindName(c.kind, names);
        EXPECT_EQ(
            db().scalar(u"SELECT count(*) FROM IssCardRec WHERE CardNO=? AND CardType=? AND UserID=? AND "
                        u"UserName=? AND Operator=?"_s,
                        {out.cardNumber, type, u"7"_s, u"Bo O'Neil"_s, u"Desk One"_s})
                .toInt(),
            1);
        // The register row has the kind's name and holder id, with both validity columns left
        // null.
        EXPECT_EQ(db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=? AND Black_Type=? AND "
                              u"Staff_ID=? AND CheckIn IS NULL AND CheckOut IS NULL"_s,
                              {out.cardNumber, type, u"7"_s})
                      .toInt(),
                  1);
    }
}

TEST_P(StaffCardTest, TheRegisterKeepsTheMaskTheRoomOrTheLossCounterAndTheLogTheValidity)
{
    StaffCardRequest building = staffRequest(StaffKind::Building);
    building.buildings = {u"Tower"_s, u"Annex"_s};
    building.currentBuilding = u"Annex"_s;
    const StaffCardOutcome b = issueStaff(building);
    ASSERT_TRUE(b.ok());
    // A building card stores its mask in Black_RoomName and the current building, not the first
    // chosen one, in building_name.
    QSqlQuery row = db().exec(u"SELECT Black_RoomName, building_name FROM blacklist WHERE Black_CardNo=?"_s,
                              {b.cardNumber});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), u"01-01-00"_s);
    EXPECT_EQ(row.value(1).toString(), u"Annex"_s);
    QSqlQuery log =
        db().exec(u"SELECT CheckIn, CheckOut, CardName FROM IssCardRec WHERE CardNO=?"_s, {b.cardNumber});
    ASSERT_TRUE(log.next());
    // The log keeps the card's validity: the start at the clock's time and the end 31 days later.
    EXPECT_EQ(Database::toTime(log.value(0)), clock.now());
    EXPECT_EQ(Database::toTime(log.value(1)), clock.now().addDays(31));

    serial = placeNew();
    // An emergency card in suspend mode raises 41 to 42, which the register keeps as the hex text
    // 2A.
    db().exec(u"UPDATE LossTab SET EmergLoss=41"_s);
    StaffCardRequest emergency = staffRequest(StaffKind::Emergency);
    emergency.suspend = true;
    const StaffCardOutcome e = issueStaff(emergency);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(
        db().scalar(u"SELECT building_name FROM blacklist WHERE Black_CardNo=?"_s, {e.cardNumber}).toString(),
        u"2A"_s);
    log = db().exec(u"SELECT CheckIn, CheckOut FROM IssCardRec WHERE CardNO=?"_s, {e.cardNumber});
    ASSERT_TRUE(log.next());
    // The emergency card's log row has no validity, both columns null.
    EXPECT_TRUE(log.value(0).isNull());
    EXPECT_TRUE(log.value(1).isNull());
}

TEST_P(StaffCardTest, ANewCheckOutCardInSuspendModeClosesTheOpenOnesAtTheClocksTime)
{
    // The first check-out card is not suspended, so its register row stays open until the second
    // one is issued.
    const StaffCardOutcome first = issueStaff(staffRequest(StaffKind::CheckOut));
    ASSERT_TRUE(first.ok());
    serial = placeNew();
    StaffCardRequest r = staffRequest(StaffKind::CheckOut);
    r.suspend = true;
    const StaffCardOutcome second = issueStaff(r);
    ASSERT_TRUE(second.ok());
    // Issuing a suspended check-out card closes the earlier open row at the clock's time while its
    // own row stays open.
    EXPECT_EQ(Database::toTime(
                  db().scalar(u"SELECT CheckOut FROM blacklist WHERE Black_CardNo=?"_s, {first.cardNumber})),
              clock.now());
    EXPECT_TRUE(
        db().scalar(u"SELECT CheckOut FROM blacklist WHERE Black_CardNo=?"_s, {second.cardNumber}).isNull());
}

TEST_P(StaffCardTest, ALostFloorCardReplacedCarriesTheLostNumberAndMarksItsRows)
{
    StaffCardRequest r = staffRequest(StaffKind::Floor);
    r.floors = {u"3"_s};
    const StaffCardOutcome lost = issueStaff(r);
    ASSERT_TRUE(lost.ok());

    serial = placeNew();
    // Picking the lost card's number in the replacement flow makes the next issue write a
    // replacement instead of a new card.
    ReplacementFlow& flow = dm->replacement();
    flow.pick(lost.cardNumber);
    r.suspend = true;
    const StaffCardOutcome replacement = issueStaff(r);
    ASSERT_TRUE(replacement.ok()) << replacement.text(*dm).toStdString();
    const QByteArray card = mainCopy();
    // Byte 4 is 1 on the replacement, and bytes 12 to 14 carry the lost card's six hex digits as
    // three bytes.
    EXPECT_EQ(static_cast<int>(card.at(4)), 1);
    EXPECT_EQ(hexText(card.mid(12, 3)), hexText(QByteArray::fromHex(lost.cardNumber.toLatin1())));
    EXPECT_FALSE(flow.picked()) << "the flow ends once the replacement is recorded";

    // The lost card's rows are marked with the Suspend button text as their Staff_ID, while the
    // replacement keeps the holder id 7.
    const QString suspended = dm->text(TextKey{"bitbtn", "Suspend"});
    EXPECT_EQ(
        db().scalar(u"SELECT Staff_ID FROM blacklist WHERE Black_CardNo=?"_s, {lost.cardNumber}).toString(),
        suspended);
    EXPECT_EQ(db().scalar(u"SELECT Staff_ID FROM blacklist WHERE Black_CardNo=?"_s, {replacement.cardNumber})
                  .toString(),
              u"7"_s);
    EXPECT_TRUE(readBack().join(u'\n').contains(lost.cardNumber));
}

// Every check refuses before the card is touched: not one encoder call, the card and the database
// as they were.
TEST_P(StaffCardTest, RefusedInputLeavesTheCardUntouched)
{
    struct Refusal
    {
        const char* name;
        StaffKind kind;
        std::function<void(StaffCardRequest&)> input;
        Status status;
        const char* key;
    };
    std::vector<Refusal> refusals{
        {"no holder", StaffKind::Master, [](StaffCardRequest& r) { r.holder.name = u"  "_s; },
         Status::NoHolder, "Msg18"},
        {"no kind chosen", StaffKind::None, [](StaffCardRequest&) {}, Status::Incomplete, "Msg17"},
        {"a building card without buildings", StaffKind::Building, [](StaffCardRequest&) {},
         Status::Incomplete, "Msg17"},
        {"count 0", StaffKind::Room,
         [](StaffCardRequest& r) {
             // Counts must be whole numbers from 1 to 255, so 0, 256 and a non-number are all
             // refused with Msg37.
             r.room = u"305"_s;
             r.count = u"0"_s;
         },
         Status::BadCount, "Msg37"},
        {"count 256", StaffKind::Room,
         [](StaffCardRequest& r) {
             r.room = u"305"_s;
             r.count = u"256"_s;
         },
         Status::BadCount, "Msg37"},
        {"a count that is no number", StaffKind::Room,
         [](StaffCardRequest& r) {
             r.room = u"305"_s;
             r.count = u"x"_s;
         },
         Status::BadCount, "Msg37"},
        {"no room", StaffKind::Room, [](StaffCardRequest& r) { r.count = u"1"_s; }, Status::Incomplete,
         "Msg17"},
        {"a room that does not exist", StaffKind::Room,
         [](StaffCardRequest& r) {
             r.room = u"999"_s;
             r.count = u"1"_s;
         },
         Status::LookupFailed, "MsgNotFound"},
        {"nine groups", StaffKind::Group, [](StaffCardRequest& r) { r.groups = QStringList(9, u"Wing"_s); },
         Status::TooManyGroups, "Msg39"},
        {"a group removed since it was listed", StaffKind::Group,
         [](StaffCardRequest& r) {
             r.groups = {u"Wing"_s, u"Gone"_s};
         },
         Status::LookupFailed, "MsgNotFound"},
        {"a floor of another building", StaffKind::Floor,
         [](StaffCardRequest& r) {
             r.floors = {u"3"_s};
             r.currentBuilding = u"Annex"_s;
         },
         Status::LookupFailed, "MsgNotFound"},
        {"a building address above 24", StaffKind::Building,
         [this](StaffCardRequest& r) {
             // The building is added while the request is built, before the snapshot is taken, so
             // the new row is part of the state compared.
             addBuilding(u"Far", u"25");
             r.buildings = {u"Tower"_s, u"Far"_s};
         },
         Status::OutsideMask, "MsgOutsideMask"},
        {"a floor address above 96", StaffKind::Floor,
         [this](StaffCardRequest& r) {
             addFloor(u"Tower", u"Roof", u"97");
             r.floors = {u"Roof"_s};
         },
         Status::OutsideMask, "MsgOutsideMask"},
        {"an end the card cannot hold", StaffKind::Building,
         [](StaffCardRequest& r) {
             r.buildings = {u"Tower"_s};
             r.end = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
         },
         Status::InvalidDates, "Msg17"},
        {"an end a minute ago", StaffKind::Building,
         [this](StaffCardRequest& r) {
             r.buildings = {u"Tower"_s};
             r.start = clock.now().addDays(-3);
             r.end = clock.now().addSecs(-60);
         },
         Status::EndPassed, "MsgStaffEndPassed"},
        {"a floor card that ended yesterday", StaffKind::Floor,
         [this](StaffCardRequest& r) {
             // An end at 23:59 yesterday has passed, whereas the next test accepts a floor card
             // ending earlier today.
             r.floors = {u"3"_s};
             r.start = clock.now().addDays(-3);
             r.end = QDateTime(clock.now().date().addDays(-1), QTime(23, 59));
         },
         Status::EndPassed, "MsgStaffEndPassed"},
        {"an end before the start", StaffKind::Room,
         [this](StaffCardRequest& r) {
             r.room = u"305"_s;
             r.count = u"1"_s;
             r.start = clock.now().addDays(10);
             r.end = clock.now().addDays(5);
         },
         Status::EndBeforeStart, "MsgStaffEndBeforeStart"},
        {"a group card ending the day before it starts", StaffKind::Group,
         [this](StaffCardRequest& r) {
             r.groups = {u"Wing"_s};
             r.start = clock.now().addDays(2);
             r.end = clock.now().addDays(1);
         },
         Status::EndBeforeStart, "MsgStaffEndBeforeStart"},
    };
    // A holder listed in the register and the lost-card listings, one line per card.
    for (const ForgingText& forging : forgingTexts()) {
        refusals.push_back({forging.sentence, StaffKind::Master,
                            [text = forging.text](StaffCardRequest& r) { r.holder.name = u"Bo "_s + text; },
                            Status::HolderText, "MsgControlChars"});
        refusals.push_back({forging.sentence, StaffKind::Building,
                            [text = forging.text](StaffCardRequest& r) {
                                r.buildings = {u"Tower"_s};
                                r.holder.id = text;
                            },
                            Status::HolderText, "MsgControlChars"});
    }
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        StaffCardRequest r = staffRequest(c.kind);
        c.input(r);
        std::optional<StaffCardOutcome> out;
        // The outcome is kept in an optional so the mask refusal's detail text can be checked
        // after the helper returns.
        expectRefusedBeforeTheCard<StaffCardOutcome>([&] { return *(out = issueStaff(r)); }, c.status, c.key,
                                                     [this] { return staffSnapshot(); });
        // A mask refusal must also say which address lies outside the mask.
        if (c.status == Status::OutsideMask) {
            EXPECT_FALSE(out->detail.isEmpty());
        }
    }
}

// The card holds the end day whole, as the locks take it: a floor card whose end is earlier today
// still opens until midnight, and is written.
TEST_P(StaffCardTest, AFloorCardEndingEarlierTodayIsWritten)
{
    StaffCardRequest r = staffRequest(StaffKind::Floor);
    r.floors = {u"3"_s};
    // The end at 08:00 today is earlier than the clock's time, yet the card is accepted because
    // the whole end day counts.
    r.start = clock.now().addDays(-1);
    r.end = QDateTime(clock.now().date(), QTime(8, 0));
    const StaffCardOutcome out = issueStaff(r);
    EXPECT_TRUE(out.ok()) << out.text(*dm).toStdString();
}

TEST_P(StaffCardTest, AHolderTypedIsTheStaffRowOfThatNameOr000)
{
    db().exec(u"INSERT INTO staff(staff_ID, staff_name) VALUES('42', 'Kim Lee')"_s);
    // Surrounding spaces are trimmed before the exact name match, so the staff row 42 is found.
    const StaffCardHolder found = StaffCardHolder::lookUp(*dm, u" Kim Lee "_s);
    EXPECT_EQ(found.id, u"42"_s);
    EXPECT_EQ(found.name, u"Kim Lee"_s);
    // The match is case-sensitive: a lower-case name finds no row, gives id 000 and keeps the name
    // as typed.
    const StaffCardHolder typed = StaffCardHolder::lookUp(*dm, u"kim lee"_s);
    EXPECT_EQ(typed.id, u"000"_s);
    EXPECT_EQ(typed.name, u"kim lee"_s);
}

// Every encoder call of the write fails in turn, or the card is taken away after it, or another card
// is laid in its place: either the card is written and recorded with the raised counter, or the log,
// the register and the counter are as they were, the other card is never written to, no copy of the
// card is a complete card nobody was told of, and a card left half written lists and clears.
TEST_P(StaffCardTest, AFaultAtAnyEncoderCallLeavesTheDatabaseUnchangedAndNoCardNobodyWasToldOf)
{
    // A master card is written first; its bytes, with the backup copy locked, are what every
    // attempt lays on a new card.
    ASSERT_TRUE(issueStaff(staffRequest(StaffKind::Master)).ok());
    const QByteArray used = store().raw(serial);
    // The master card locks its backup copy; the room staff card leaves it open.
    for (StaffKind kind : {StaffKind::Master, StaffKind::Room}) {
        SCOPED_TRACE(kind == StaffKind::Master ? "master card" : "room staff card");
        // Each attempt puts the saved master card's bytes on a new card and places it. It fills
        // the room fields only the room kind uses and resets the counters. The fault is installed
        // before the issue.
        const auto attempt = [&](const std::function<void()>& fault) {
            serial = store().newCard(CardKind::Classic1K, false);
            EXPECT_TRUE(store().saveRaw(serial, used));
            EXPECT_TRUE(store().place(serial));
            StaffCardRequest r = staffRequest(kind);
            r.suspend = true;
            r.room = u"305"_s;
            r.count = u"3"_s;
            encoder.resetCounters();
            fault();
            return issueStaff(r);
        };
        // The fault-free run gives the call count for this kind and must succeed.
        ASSERT_TRUE(attempt([] {}).ok());
        const int calls = encoder.callCount();
        int failures = 0;
        for (const char* fault :
             {"fault at call ", "card taken away after call ", "other card laid after call "}) {
            for (int n = 1; n <= calls; ++n) {
                SCOPED_TRACE(fault + std::to_string(n));
                const QString rows = staffSnapshot();
                // The counter is read before each attempt so a success can be checked for a raise
                // of exactly one.
                const int counter = loss("MasterLoss");
                const QString other = store().newCard(CardKind::Classic1K, false);
                const QByteArray otherBefore = store().raw(other);
                const StaffCardOutcome out = attempt([&] {
                    if (fault[0] == 'c')
                        encoder.removeCardAfterCall(n);
                    else if (fault[0] == 'o')
                        encoder.swapCardAfterCall(n, other);
                    else
                        encoder.failCall(n);
                });
                if (out.ok()) {
                    // A card laid before the first select is simply the card written.
                    if (kind == StaffKind::Master) {
                        EXPECT_EQ(loss("MasterLoss"), counter + 1);
                        if (store().raw(other) == otherBefore) {
                            EXPECT_EQ(static_cast<int>(mainCopy().at(8)), counter + 1);
                        }
                    }
                    continue;
                }
                EXPECT_EQ(store().raw(other), otherBefore);
                ++failures;
                EXPECT_FALSE(out.cardWritten);
                // A failed issue returns no card number and no written card.
                EXPECT_TRUE(out.cardNumber.isEmpty());
                const std::string key = out.message.key;
                // A card that may open stays recorded, listed as not confirmed, until it is read;
                // taken back here as a read that found it blank would.
                if (key == "MsgCardMayOpen") {
                    // Exactly one pending write is taken back, which leaves the snapshot
                    // comparable to the one taken before.
                    EXPECT_EQ(takeBackPendingWrites(db()), 1);
                }
                EXPECT_EQ(staffSnapshot(), rows);
                EXPECT_TRUE(key == "Msg44" || key == "Msg35" || key == "Msg6" || key == "MsgCardMayOpen")
                    << key;
                expectNoUntoldCard(key, used);

                // A card with this hotel's code in either copy lists and clears.
                ASSERT_TRUE(store().place(serial));
                encoder.resetCounters();
                const QByteArray code = QByteArray::fromHex(hotel.toLatin1());
                // Cards with the hotel code in neither copy are left alone; any other card must
                // read without refusal, be clearable and lose the code from both copies.
                if (mainCopy().left(3) != code && backupCopy().left(3) != code)
                    continue;
                ReadCard reader(*dm, cards);
                EXPECT_FALSE(reader.read().refusal.has_value());
                ASSERT_TRUE(reader.clearable());
                EXPECT_TRUE(reader.clear().cleared);
                EXPECT_NE(mainCopy().left(3), code);
                EXPECT_NE(backupCopy().left(3), code);
            }
        }
        // More than one full round of failures over the three modes shows the faults mostly stop
        // the write.
        EXPECT_GT(failures, calls);
    }
}

// Two desks on one database write a master card in suspend mode at the same moment: the second waits
// for the first to record its card, so each card carries its own raised counter and both raises stay.
TEST_P(StaffCardTest, TwoDesksRaisingTheSameLossCounterLoseNoUpdate)
{
    db().exec(u"UPDATE LossTab SET MasterLoss=5"_s);
    // The latch releases both threads only when both desks are set up, so the two issues start
    // together.
    std::latch ready(2);
    struct Desk
    {
        StaffCardOutcome out;
        QByteArray card;
    };
    std::array<Desk, 2> desks;
    // Each desk has its own clock, seeded random source, messages, data module and encoder
    // directory, sharing only the installation's database.
    const auto run = [&](Desk& desk, int index) {
        FixedClock deskClock;
        SeededRandom deskRandom(static_cast<std::uint64_t>(11 + index));
        RecordingMessages deskMessages;
        TDm deskDm(Installation(installation.home()), deskMessages, deskClock, deskRandom);
        // A desk whose data module cannot be created returns, leaving its outcome as
        // default-constructed.
        if (!deskDm.DataModuleCreate())
            return;
        SimEncoder deskEncoder(installation.path(u"desk%1"_s.arg(index)));
        // A 5 ms latency per encoder call keeps both issues in progress at the same time.
        deskEncoder.setLatencyMs(5);
        const QString card = deskEncoder.store().newCard(CardKind::Classic1K, false);
        deskEncoder.store().place(card);
        CardTransactions deskCards(deskEncoder, hotel);
        deskCards.OpenEncoder();
        StaffCardRequest r = staffRequest(StaffKind::Master);
        r.suspend = true;
        ready.arrive_and_wait();
        desk.out = StaffCard(deskDm, deskCards, names).issue(r);
        desk.card = deskEncoder.store().raw(card);
    };
    std::thread first(run, std::ref(desks[0]), 0);
    std::thread second(run, std::ref(desks[1]), 1);
    first.join();
    second.join();

    QList<int> carried;
    for (const Desk& desk : desks) {
        ASSERT_TRUE(desk.out.ok()) << desk.out.text(*dm).toStdString();
        // A 1K card is 1024 bytes, so sector 13's first block lies inside it.
        ASSERT_EQ(desk.card.size(), 1024);
        // Sector 13 starts at byte 13 * 64; position 8 of its first block.
        EXPECT_EQ(static_cast<int>(desk.card.at(13 * 64 + 8)), desk.out.lossCounter);
        carried.append(desk.out.lossCounter);
    }
    // Starting from 5, the two raises give 6 and 7 in either order, and the table ends at 7 with
    // one register row per card.
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(carried, QList<int>({6, 7}));
    EXPECT_EQ(loss("MasterLoss"), 7);
    EXPECT_EQ(count("blacklist"), 2);
}

// Runs every test of this suite once on each database backend.
FRONTDESK_ON_BOTH_BACKENDS(StaffCardTest);
