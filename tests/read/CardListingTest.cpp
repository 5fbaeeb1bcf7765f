/*
 * Tests the listing the card reader builds from a card image. Each test writes bytes at numbered
 * positions with card(), puts the image in place with place(), and checks the lines, flags,
 * warnings and outcome that readListing() returns. The goldenCards table holds one setup per card
 * kind; one test compares each listing with its stored text file, and another counts those files'
 * lines when no language store is open. The other tests fix single rules: the option suffix,
 * lock-setting targets, version record counts, unreadable sectors, the elevator line, and how a
 * decode error stops the listing.
 */
#include "ReadFixture.h"

#include "core/ops/read/CardDecoder.h"

#include <functional>

using namespace Qt::StringLiterals;
using TestCards::putGroup;
using TestCards::putIssueTime;

namespace {
// A fixed moment for building dates, so the expected dates do not depend on when the test runs.
const QDateTime Now(QDate(2024, 5, 10), QTime(14, 30, 15));

// A guest card as the guest page writes it (check-in stored 100 days early, span sum, "53",
// checksum), for room 309 of Main, a suite.
CardImage guestCard(const ReadFixture& f)
{
    CardImage image = f.card({{3, "0D"},
                              {4, "01"},
                              {5, "01"},
                              {6, "03"},
                              {8, "15"},
                              {9, "12"},
                              {10, "34"},
                              {11, "56"},
                              {12, "65"},
                              {13, "43"},
                              {14, "21"},
                              {15, "05"},
                              {29, "07"},
                              {31, "01"},
                              {32, "09"},
                              {40, "01"},
                              {41, "53"}});
    // The check-in is written 100 days before Now, and the listing shows it as Now, as
    // TheCheckInStoredHundredDaysEarlyShowsAsWritten shows.
    putGroup(image, 16, Now.addDays(-100));
    putGroup(image, 22, QDateTime(QDate(2024, 5, 12), QTime(12, 0)));
    // The span sum goes in after every other byte is set, and the checksum is written last, so
    // both are computed from the finished image.
    image.put(28, CardCodecs::SpanByteSum(image));
    CardCodecs::PutCardChecksum(image);
    return image;
}

struct GoldenCard
{
    const char* name;
    // Sets up the fixture for one card: the image, any extra blocks and any register rows. The
    // name is also the base name of the golden file in FRONTDESK_READ_GOLDEN_DIR.
    std::function<void(ReadFixture&)> place;
};

const GoldenCard goldenCards[] = {
    {"guest",
     [](ReadFixture& f) {
         f.place(guestCard(f));
         // Elevator floors 3, 15 and 30 in sector 14.
         f.setBlock(56, u"031530"_s);
         // The register row's first value, 123456, equals the card number held at positions 9 to
         // 11. The card-type text is fetched from the language store, so it matches under any
         // loaded language.
         f.addRegisterRow(u"123456"_s, u"G-778"_s, u"Ann Lee"_s, f.text(TextKey{"Cardtype", "P7"}), u"309"_s,
                          u"Main"_s);
     }},
    {"guest-three-rooms",
     [](ReadFixture& f) {
         // Floor 01 at position 6 with rooms 01, 02 and 03 at positions 32 to 34. Neither a span
         // sum nor a checksum is written, yet the golden test still expects no failure and no
         // warning.
         CardImage image = f.card({{3, "0D"},
                                   {4, "00"},
                                   {5, "01"},
                                   {6, "01"},
                                   {9, "70"},
                                   {10, "71"},
                                   {11, "72"},
                                   {29, "07"},
                                   {32, "01"},
                                   {33, "02"},
                                   {34, "03"},
                                   {41, "53"}});
         putGroup(image, 16, Now.addDays(-100));
         putGroup(image, 22, QDateTime(QDate(2024, 5, 11), QTime(12, 0)));
         f.place(image);
     }},
    {"staff-building",
     [](ReadFixture& f) {
         // Buildings 1 and 2 (Main, Garden) in position 6, address 9 (no such building) in 7.
         CardImage image = f.card({{3, "0E"},
                                   {4, "01"},
                                   {5, "01"},
                                   {6, "03"},
                                   {7, "01"},
                                   {9, "22"},
                                   {10, "33"},
                                   {11, "44"},
                                   {12, "11"},
                                   {13, "22"},
                                   {14, "33"},
                                   {29, "07"}});
         // The check-in is stored 100 days early here too, counted back from 08:00 on 10 May 2024.
         putGroup(image, 16, QDateTime(QDate(2024, 5, 10), QTime(8, 0)).addDays(-100));
         putGroup(image, 22, QDateTime(QDate(2025, 5, 10), QTime(18, 0)));
         CardCodecs::PutCardChecksum(image);
         f.place(image);
         // The card number 223344 is read from positions 9 to 11.
         f.addRegisterRow(u"223344"_s, u"S-12"_s, u"Bo Chen"_s, f.text(TextKey{"Cardtype", "P3"}),
                          u"01-01-00"_s, u"Main"_s);
     }},
    {"staff-floor",
     [](ReadFixture& f) {
         // Declares floors 0 and 25 of Main, which the card below addresses at positions 43 and
         // 32.
         f.addFloor(u"Main"_s, u"0"_s, u"0"_s);
         f.addFloor(u"Main"_s, u"25"_s, u"25"_s);
         // Floor address 0 (position 43), floors 1 and 3 (position 6), floor 25 (position 32);
         // periods 08:00-12:00 and 13:30-23:59 stored minutes first; from 10 May (stored 31 January)
         // to 10 June 2024.
         f.place(f.card({{3, "0E"},  {5, "02"},  {6, "05"},  {9, "23"},  {10, "45"}, {11, "67"}, {15, "80"},
                         {16, "00"}, {17, "08"}, {18, "00"}, {19, "12"}, {20, "30"}, {21, "13"}, {22, "59"},
                         {23, "23"}, {24, "31"}, {25, "01"}, {26, "24"}, {27, "10"}, {28, "01"}, {29, "07"},
                         {30, "06"}, {31, "24"}, {32, "01"}, {43, "01"}}));
     }},
    {"staff-group",
     [](ReadFixture& f) {
         // Group address 1 of Garden, and address 7, which has no group.
         f.place(f.card({{3, "0E"},  {5, "04"},  {9, "31"},  {10, "41"}, {11, "51"}, {16, "00"},
                         {17, "00"}, {18, "00"}, {19, "12"}, {20, "00"}, {21, "12"}, {22, "59"},
                         {23, "23"}, {24, "31"}, {25, "01"}, {26, "24"}, {27, "10"}, {28, "02"},
                         {29, "07"}, {30, "06"}, {31, "24"}, {32, "01"}, {33, "07"}}));
     }},
    {"staff-room",
     [](ReadFixture& f) {
         // Room 205 of Main, count 30 written as the byte 1E.
         CardImage image = f.card({{3, "0E"},
                                   {5, "08"},
                                   {6, "01"},
                                   {7, "02"},
                                   {8, "05"},
                                   {9, "32"},
                                   {10, "42"},
                                   {11, "52"},
                                   {15, "03"},
                                   {28, "1E"},
                                   {29, "07"}});
         putGroup(image, 16, Now.addDays(-100));
         putGroup(image, 22, Now.addDays(31));
         f.place(image);
     }},
    {"master",
     [](ReadFixture& f) {
         f.place(f.card({{3, "0C"},
                         {4, "56"},
                         {5, "78"},
                         {6, "90"},
                         {7, "04"},
                         {8, "03"},
                         {15, "01"},
                         {29, "07"},
                         {31, "01"},
                         {40, "01"}}));
         // For the 0C kind, the card number comes from positions 4 to 6, here 56, 78 and 90,
         // giving 567890.
         f.addRegisterRow(u"567890"_s, u"S-01"_s, u"Dana Ortiz"_s, f.text(TextKey{"Cardtype", "P1"}), {},
                          u"03"_s);
     }},
    {"emergency",
     [](ReadFixture& f) {
         f.place(f.card({{3, "0C"}, {4, "57"}, {5, "79"}, {6, "91"}, {7, "01"}, {8, "00"}, {29, "07"}}));
     }},
    {"lockout",
     [](ReadFixture& f) {
         // The lockout function card shows neither version nor options.
         f.place(f.card({{3, "0C"}, {4, "58"}, {5, "70"}, {6, "92"}, {7, "02"}, {8, "05"}, {15, "FF"}}));
     }},
    {"check-out",
     [](ReadFixture& f) {
         f.place(f.card(
             {{3, "0C"}, {4, "59"}, {5, "71"}, {6, "93"}, {7, "88"}, {8, "01"}, {15, "40"}, {29, "07"}}));
     }},
    {"lock-setting",
     [](ReadFixture& f) {
         CardImage image = f.card({{3, "0A"},
                                   {4, "01"},
                                   {5, "01"},
                                   {6, "03"},
                                   {7, "09"},
                                   {15, "0F"},
                                   {16, "60"},
                                   {17, "61"},
                                   {18, "62"}});
         putIssueTime(image, Now);
         f.place(image);
     }},
    {"clock",
     [](ReadFixture& f) {
         f.place(f.card({{3, "0B"},
                         {4, "05"},
                         {5, "04"},
                         {6, "23"},
                         {7, "31"},
                         {8, "12"},
                         {9, "02"},
                         {10, "24"},
                         {12, "63"},
                         {13, "64"},
                         {14, "65"}}));
     }},
    {"record",
     [](ReadFixture& f) {
         f.place(f.card({{3, "0F"}, {15, "03"}}));
     }},
    {"power",
     [](ReadFixture& f) {
         f.place(f.card({{3, "66"}, {4, "66"}, {5, "67"}, {6, "68"}}));
     }},
    {"time-block",
     [](ReadFixture& f) {
         f.place(f.card(
             {{3, "77"}, {8, "00"}, {9, "18"}, {10, "00"}, {11, "08"}, {16, "69"}, {17, "70"}, {18, "71"}}));
     }},
    {"test-card",
     [](ReadFixture& f) {
         f.place(f.card({{3, "11"}, {4, "72"}, {5, "73"}, {6, "74"}}));
     }},
    {"version",
     [](ReadFixture& f) {
         // Position 8 holds 08, the record count. Blocks 128 to 131 each hold 16 bytes, that is
         // two 8-byte records, which makes eight records in all.
         f.place(f.card({{3, "A3"}, {4, "75"}, {5, "76"}, {6, "77"}, {8, "08"}}));
         // Records as the locks leave them: where the lock is (bytes 0-3), its firmware (4-7).
         f.setBlock(128, u"0000000101022024"
                         "0200000201022024"_s);
         f.setBlock(129, u"0104000301022024"
                         "000000050a0b1c2d"_s);
         f.setBlock(130, u"0000000a01022024"
                         "0103090d02000101"_s);
         f.setBlock(131, u"01030a0e02000101"
                         "0201030002000102"_s);
     }},
    {"channel",
     [](ReadFixture& f) {
         // The list of channels starts in block 128, one byte per channel, 16 per block.
         CardImage image = f.card({{3, "84"}, {5, "01"}, {15, "03"}, {16, "78"}, {17, "79"}, {18, "80"}});
         putIssueTime(image, Now);
         f.place(image);
         // Channel 1 on floor 0 (FF), channel 2 on none, channel 3 on floor 12, channel 64 on floor 96.
         f.setBlock(128, u"FF000C"_s);
         f.setBlock(131, u"000000000000000000000000000000"
                         "60"_s);
     }},
};
} // namespace

TEST_P(ReadFixture, EveryCardKindListsAsItsGoldenFile)
{
    // Each entry places its own card before the read, so every listing comes from that entry's
    // setup.
    for (const GoldenCard& golden : goldenCards) {
        SCOPED_TRACE(golden.name);
        golden.place(*this);
        const CardListing listing = readListing();
        EXPECT_FALSE(outcome.refusal.has_value());
        EXPECT_FALSE(listing.failed) << listing.failure.toStdString();
        EXPECT_TRUE(listing.warnings.isEmpty());
        // Besides matching the golden file, each card must be read with no refusal, no failure and
        // no warning.
        expectGolden(QString::fromLatin1(golden.name), listing.lines);
    }
}

TEST_P(ReadFixture, AGuestCardKeepsWhatClearingNeeds)
{
    place(guestCard(*this));
    CardListing listing = readListing();
    EXPECT_TRUE(listing.guestCard);
    EXPECT_EQ(listing.guestBuilding, u"Main"_s);
    EXPECT_EQ(listing.guestRoom, u"309"_s);
    EXPECT_EQ(listing.oldCardNumber, u"123456"_s);

    // Several rooms become a room list with a "|" after each, as Change_RoomSta takes it.
    CardImage rooms = guestCard(*this);
    // Floor 01 with rooms 01, 02 and 03 lists as 101, 102 and 103.
    rooms.put(6, u"01"_s);
    rooms.put(32, u"01"_s);
    rooms.put(33, u"02"_s);
    rooms.put(34, u"03"_s);
    place(rooms);
    listing = readListing();
    // The room field keeps a trailing "|", while the displayed line drops it.
    EXPECT_EQ(listing.guestRoom, u"101|102|103|"_s);
    EXPECT_TRUE(listing.lines.contains(u"Room No.:101|102|103"_s));
}

TEST_P(ReadFixture, TheCheckInStoredHundredDaysEarlyShowsAsWritten)
{
    // 1 March 2024 minus 100 days crosses 29 February and is stored as 22 November 2023. The end
    // of 2099 checks that the last second of a year survives the round trip.
    const QDateTime checkIns[] = {Now, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)),
                                  QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))};
    for (const QDateTime& checkIn : checkIns) {
        SCOPED_TRACE(checkIn.toString(Qt::ISODate).toStdString());
        CardImage image = guestCard(*this);
        putGroup(image, 16, checkIn.addDays(-100));
        place(image);
        EXPECT_TRUE(
            readListing().lines.contains(u"Check-in time:"_s + checkIn.toString(u"yyyy/MM/dd HH:mm:ss"_s)));
    }
}

TEST_P(ReadFixture, TheOptionSuffixNamesEachOptionSet)
{
    struct Case
    {
        const char* deadbolt; // position 40
        const char* open;     // position 31
        QString number;
    };
    // Both options are listed as deadbolt first, then always open, joined by a comma without a
    // blank. A 00 at a position adds nothing.
    const Case cases[] = {{"00", "00", u"123456"_s},
                          {"01", "00", u"123456(Cannot open deadbolt)"_s},
                          {"00", "01", u"123456(Always open)"_s},
                          {"01", "01", u"123456(Cannot open deadbolt,Always open)"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        CardImage guest = guestCard(*this);
        guest.put(40, QString::fromLatin1(c.deadbolt));
        guest.put(31, QString::fromLatin1(c.open));
        place(guest);
        EXPECT_EQ(readListing().lines.value(1), u"Card No.:"_s + c.number);
        // The master card (0C, subtype 04) carries the same options at the same positions.
        place(card({{3, "0C"}, {4, "12"}, {5, "34"}, {6, "56"}, {7, "04"}, {31, c.open}, {40, c.deadbolt}}));
        EXPECT_EQ(readListing().lines.value(1), u"Card No.:"_s + c.number);
    }
}

TEST_P(ReadFixture, TheLockSettingCardNamesEachTarget)
{
    struct Case
    {
        const char* target;   // position 4
        const char* building; // 5: building address, or the option code of target 4
        const char* floor;    // 6
        const char* room;     // 7
        const char* kind;     // 15
        QString line;         // the line after "Set as:", empty when none
    };
    // Kinds 0D, 0E and 11 on a suite give the suffixes -Main door, -A and -D. Kind 12 gives an
    // empty suffix. Public door kind 04 and target 03 give no line. VIP codes 0B and 0C show
    // Reserved and an empty name.
    const Case cases[] = {
        {"01", "01", "03", "09", "00", u"    > Room lock( Building:Main Room No.:309)"_s},
        {"01", "01", "03", "09", "0D", u"    > Room lock(Suite Building:Main Room No.:309-Main door)"_s},
        {"01", "01", "03", "0A", "0E", u"    > Room lock(Suite Building:Main Room No.:310-A)"_s},
        {"01", "01", "03", "0A", "11", u"    > Room lock(Suite Building:Main Room No.:310-D)"_s},
        {"01", "01", "03", "0A", "12", u"    > Room lock(Suite Building:Main Room No.:310-)"_s},
        {"02", "00", "00", "00", "01", u"    > Public door(Main entrance)"_s},
        {"02", "02", "00", "00", "02", u"    > Public door > Building door(Garden)"_s},
        {"02", "02", "02", "00", "03", u"    > Public door > Floor door(Garden: 2)"_s},
        {"02", "02", "02", "00", "04", {}},
        {"04", "06", "00", "00", "00", u"    > VIP access(Swimming pool)"_s},
        {"04", "0B", "00", "00", "00", u"    > VIP access(Reserved)"_s},
        {"04", "0C", "00", "00", "00", u"    > VIP access()"_s},
        {"08", "02", "00", "00", "01", u"    > Group(Garden: Poolside(1))"_s},
        {"03", "01", "01", "01", "01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        CardImage image =
            card({{3, "0A"}, {4, c.target}, {5, c.building}, {6, c.floor}, {7, c.room}, {15, c.kind}});
        putIssueTime(image, Now);
        place(image);
        const QStringList lines = readListing().lines;
        const qsizetype setAs = lines.indexOf(u"Set as:"_s);
        ASSERT_GE(setAs, 0);
        // When no target line is expected, the next line must be "User ID:", which proves that
        // nothing was put between the two.
        EXPECT_EQ(lines.value(setAs + 1), c.line.isEmpty() ? u"User ID:"_s : c.line);
    }
}

TEST_P(ReadFixture, AStaffCardOfAnUnknownSubtypeShowsOnlyItsCommonLines)
{
    // Position 5 = 3 is neither a building, floor, group nor room card.
    place(card({{3, "0E"},
                {4, "01"},
                {5, "03"},
                {9, "33"},
                {10, "43"},
                {11, "53"},
                {12, "98"},
                {13, "76"},
                {14, "54"},
                {15, "02"}}));
    EXPECT_EQ(readListing().lines,
              QStringList({u"Card type:Staff card"_s, u"Card No.:334353"_s, u"VIP access:"_s,
                           u"    > Fitness centre"_s, u"Lost card No.:987654"_s, u"User ID:"_s, u"User:"_s}));
    // Without the replacement flag the lost card's number is not listed.
    place(card({{3, "0E"}, {4, "00"}, {5, "03"}, {9, "33"}, {10, "43"}, {11, "53"}, {12, "98"}}));
    EXPECT_EQ(readListing().lines,
              QStringList({u"Card type:Staff card"_s, u"Card No.:334353"_s, u"User ID:"_s, u"User:"_s}));
}

TEST_P(ReadFixture, AVersionCardCountsItsRecordsWhereTheLocksSay)
{
    // The same card under both spellings, so that the test can tell which one is shown.
    dm->stores().LanguageStore()->SetXmlText(u"Message"_s, u"MsgNoR"_s, u"no records (main)"_s);
    dm->stores().LanguageStore()->SetXmlText(u"Message"_s, u"MsgNOR"_s, u"no records (backup)"_s);
    const QString block = u"0000000101022024"_s;

    // Main copy's count 0.
    place(card({{3, "A3"}, {8, "00"}}));
    EXPECT_EQ(readListing().lines,
              QStringList({u"Card type:Version card"_s, u"no records (main)"_s, u"User ID:"_s, u"User:"_s}));

    // Block 254 ending in 1: the backup copy's count (position 8 of block 48) counts, here 0.
    place(card({{3, "A3"}, {8, "05"}}));
    // The last byte of block 254 is 1, so the count is taken from block 48. The empty block stands
    // for a count of 0 there.
    setBlock(254, QString(31, u'0') + u'1');
    setBlock(48, QString());
    EXPECT_EQ(readListing().lines.value(1), u"no records (backup)"_s);

    // The backup copy's count 1 beats the main copy's 5.
    setBlock(48, u"00000000000000000100000000000000"_s);
    setBlock(128, block);
    EXPECT_EQ(readListing().lines,
              QStringList({u"Card type:Version card"_s, u"No.1"_s, u"Type:Main entrance"_s,
                           u"Firmware:V01.02.2024"_s, QString(), u"User ID:"_s, u"User:"_s}));
}

TEST_P(ReadFixture, AVersionCountAboveThirtyListsTheRestWithEmptyFields)
{
    // Position 8 holds 20, which is 32 records. Blocks 128 to 142 hold 15 × 2 = 30 records.
    place(card({{3, "A3"}, {8, "20"}}));
    for (int b = 128; b <= 142; ++b)
        setBlock(b, u"0000000101022024"
                    "0000000101022024"_s);
    const QStringList lines = readListing().lines;
    ASSERT_TRUE(lines.contains(u"No.30"_s));
    // Records 31 and 32 have no data, so their fields are listed empty and the firmware shows only
    // its dots.
    const QStringList beyond = lines.mid(lines.indexOf(u"No.31"_s));
    EXPECT_EQ(beyond, QStringList({u"No.31"_s, u"Building:"_s, u"Floor:"_s, u"Room No.:"_s, u"Firmware:V.."_s,
                                   QString(), u"No.32"_s, u"Building:"_s, u"Floor:"_s, u"Room No.:"_s,
                                   u"Firmware:V.."_s, QString(), u"User ID:"_s, u"User:"_s}));
}

TEST_P(ReadFixture, SectorsThatCannotBeOpenedEndTheKindsLines)
{
    const QByteArray otherKey = "0123456789AB";
    const auto lockSector = [this, otherKey](int trailer) {
        // Key A of the sector replaced, so that the hotel's key no longer opens it.
        setBlock(trailer, QString::fromLatin1(otherKey) + u"FF078069FFFFFFFFFFFF"_s);
    };
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QStringList lines;
        bool warning; // Msg44 in a box
    };
    const QStringList userLines{u"User ID:"_s, u"User:"_s};
    const Case cases[] = {
        {"channel card on a 1K card",
         [&] {
             // A 1K card has no block 128 or beyond, so the channel list is skipped without any
             // warning.
             place(card({{3, "84"}}), CardKind::Classic1K);
         },
         userLines, false},
        {"channel card without its backup sector",
         [&] {
             place(card({{3, "84"}}));
             // Block 51 is the trailer of the sector holding block 48, the backup copy.
             lockSector(51);
         },
         userLines, true},
        {"version card on a 1K card",
         [&] {
             place(card({{3, "A3"}, {8, "01"}}), CardKind::Classic1K);
         },
         userLines, false},
        {"version card counted in a backup sector that cannot be read",
         [&] {
             place(card({{3, "A3"}, {8, "01"}}));
             setBlock(254, u"00000000000000000000000000000001"_s);
             lockSector(51);
         },
         userLines, true},
        {"version card whose record sector cannot be read",
         [&] {
             place(card({{3, "A3"}, {8, "01"}}));
             // Block 143 is the trailer of the record sector that starts at block 128. Here Msg44
             // becomes a line of the listing rather than a warning.
             lockSector(143);
         },
         QStringList({u"Card type:Version card"_s, text(TextKey{"Message", "Msg44"})}) + userLines, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const CardListing listing = readListing();
        EXPECT_EQ(listing.lines, c.lines);
        EXPECT_FALSE(listing.failed);
        EXPECT_EQ(listing.warnings.size(), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_STREQ(listing.warnings.value(0).key, "Msg44");
        }
    }
}

TEST_P(ReadFixture, TheElevatorLineNeedsThePermissionAndASectorCard)
{
    // With F13 (the administrator): the floors up to the first 00.
    place(guestCard(*this));
    // Reading stops at the first 00, so the 41 after it is never listed.
    setBlock(56, u"0315300041"_s);
    EXPECT_EQ(readListing().lines.last(), u"Elevator floors:03,15,30"_s);

    // A page card has no elevator sector: the caption with an empty list.
    place(guestCard(*this), CardKind::Ultralight);
    EXPECT_EQ(readListing().lines.last(), u"Elevator floors:"_s);

    // An elevator sector that will not open with the factory key: no line.
    place(guestCard(*this));
    // The trailer of the sector holding block 56 gets a different key A.
    setBlock(59, u"0123456789ABFF078069FFFFFFFFFFFF"_s);
    EXPECT_EQ(readListing().lines.last(), u"User:"_s);

    // Without F13: no line.
    installation.addOperator(u"7"_s, u"Desk"_s, u"pw"_s, {u"F2"_s, u"F5"_s});
    dm->session().CurrentStaffID = u"7"_s;
    place(guestCard(*this));
    EXPECT_EQ(readListing().lines.last(), u"User:"_s);
}

TEST_P(ReadFixture, GarbageEndsTheListingAtItsFieldAndKeepsTheLinesBefore)
{
    struct Case
    {
        const char* name;
        CardImage image;
        QString lastGoodLine;
        QString errorLine;
    };
    // Every error line starts with this text and a blank, then the caption of the field that
    // failed.
    const QString stop = text(TextKey{"Message", "MsgDecodeError"}) + u' ';
    CardImage hour25 = guestCard(*this);
    hour25.put(18, u"25"_s);
    CardImage february31 = guestCard(*this);
    february31.put(25, u"31"_s); // day 31 of the check-out
    february31.put(26, u"02"_s);
    CardImage letters = guestCard(*this);
    // 3A is not a decimal pair.
    letters.put(17, u"3A"_s);
    CardImage floorPeriod = card({{3, "0E"},
                                  {5, "02"},
                                  {16, "00"},
                                  {17, "08"},
                                  {18, "00"},
                                  {19, "12"},
                                  {20, "0B"},
                                  {21, "13"},
                                  {24, "31"},
                                  {25, "01"},
                                  {26, "24"},
                                  {27, "10"},
                                  {28, "01"},
                                  {30, "06"},
                                  {31, "24"}});
    CardImage clock = card({{3, "0B"}, {4, "05"}, {5, "04"}, {6, "23"}, {7, "30"}, {8, "02"}, {10, "24"}});
    CardImage timeBlock = card({{3, "77"}, {8, "60"}, {9, "18"}, {10, "00"}, {11, "08"}});
    CardImage issueTime =
        card({{3, "0A"}, {4, "01"}, {8, "00"}, {9, "00"}, {10, "24"}, {11, "10"}, {12, "05"}, {14, "24"}});
    CardImage validity = card({{3, "0E"},
                               {5, "08"},
                               {6, "01"},
                               {7, "02"},
                               {8, "05"},
                               {16, "00"},
                               {17, "00"},
                               {18, "00"},
                               {19, "31"},
                               {20, "01"},
                               {21, "24"},
                               {25, "FF"},
                               {26, "12"},
                               {27, "24"}});

    // Each case names the last line that decoded correctly and the caption at which the listing
    // stopped. For target 0A, the lb37 caption is listed with a colon and then repeated in the
    // error line.
    const Case cases[] = {
        {"check-in hour 25", hour25, u"Suite:B D "_s, stop + u"Check-in time:"_s},
        {"check-out on 31 February", february31, u"Check-in time:2024/05/10 14:30:15"_s,
         stop + u"Check-out time:"_s},
        {"a letter in the check-in minutes", letters, u"Suite:B D "_s, stop + u"Check-in time:"_s},
        {"a letter in a floor card's period", floorPeriod, u"    > 08:00 -- 12:00"_s, stop + u"Time:"_s},
        {"a clock card dated 30 February", clock, u"Card No.:000000"_s, stop + u"Date:"_s},
        {"a time-block card at minute 60", timeBlock, u"Card No.:000000"_s, stop + u"Time:"_s},
        {"a lock setting card issued at hour 24", issueTime, u"Date:2024/05/10"_s, stop + u"Time:"_s},
        {"a room staff card ending on day FF", validity, u"Room staff card:0"_s, stop + u"Valid:"_s},
        {"a staff card of kind 0A", card({{3, "0E"}, {5, "0A"}}), u"Card No.:000000"_s,
         stop + text(TextKey{"label", "lb36"})},
        {"a lock setting card for target 0A",
         card({{3, "0A"}, {4, "0A"}, {8, "00"}, {9, "00"}, {10, "12"}, {11, "10"}, {12, "05"}, {14, "24"}}),
         text(TextKey{"label", "lb37"}) + u':', stop + text(TextKey{"label", "lb37"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.image);
        const CardListing listing = readListing();
        EXPECT_TRUE(listing.failed);
        EXPECT_FALSE(listing.failure.isEmpty());
        // At least two lines are needed so that both the line before the error and the error line
        // can be checked.
        ASSERT_GE(listing.lines.size(), 2);
        EXPECT_EQ(listing.lines.at(listing.lines.size() - 2), c.lastGoodLine);
        EXPECT_TRUE(listing.lines.last().startsWith(c.errorLine)) << listing.lines.last().toStdString();
        // The operator sees that the card could not be decoded; it can still be cleared.
        EXPECT_FALSE(outcome.result.succeeded);
        EXPECT_STREQ(outcome.result.message.key, "MsgDecodeFail");
    }
}

TEST_P(ReadFixture, TheErrorLineShowsWhatTheCardHoldsInTheField)
{
    CardImage image = guestCard(*this);
    image.put(18, u"25"_s);
    place(image);
    // After the caption, the error line shows the raw hex of positions 16 to 21, including the bad
    // 25 at position 18.
    EXPECT_EQ(readListing().lines.last(), text(TextKey{"Message", "MsgDecodeError"}) + u" Check-in time:"_s +
                                              image.at(16) + image.at(17) + u"25"_s + image.at(19) +
                                              image.at(20) + image.at(21));
}

TEST_P(ReadFixture, ListingsStaySafeWithTheLanguageStore)
{
    // A text holding "%1" is shown as it is: no value of the card is put in its place.
    dm->stores().LanguageStore()->SetXmlText(u"label"_s, u"lb0"_s, u"Building %1"_s);
    place(guestCard(*this));
    const CardListing listing = readListing();
    EXPECT_TRUE(listing.lines.contains(u"Building %1:Main"_s));

    // Without a language store every text is empty, and every field keeps its line.
    dm->stores().CloseBoth();
    for (const GoldenCard& golden : goldenCards) {
        SCOPED_TRACE(golden.name);
        golden.place(*this);
        const CardListing silent = readListing();
        EXPECT_FALSE(silent.failed) << silent.failure.toStdString();
        QFile file(QStringLiteral(FRONTDESK_READ_GOLDEN_DIR) + u'/' + QString::fromLatin1(golden.name) +
                   u".txt"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(silent.lines.size(), file.readAll().count('\n'));
    }
}

FRONTDESK_ON_BOTH_BACKENDS(ReadFixture);
