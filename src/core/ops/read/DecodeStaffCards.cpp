/*
 * Lists staff and master cards field by field through DecodeContext, reading values from numbered
 * byte positions of the card image. decodeStaffCard picks a layout from the byte at position 5 and
 * passes the context to one card helper, which adds its captions, sub-lines and validity. The
 * options and the lost-card number then follow for every staff card. decodeMasterCard branches on
 * the byte at position 7 instead. Each helper only appends to the listing, so the order of calls
 * is the order of the lines shown.
 */
#include "core/card/CardCodecs.h"
#include "core/card/StaffCardLayout.h"
#include "core/db/TDm.h"
#include "core/ops/read/DecodeContext.h"

using namespace Qt::StringLiterals;

namespace {
QString hexAddress(int address)
{
    return CardCodecs::hexByte(static_cast<std::uint8_t>(address));
}

// The most significant bit comes first in the string, so bit 0 is the last character: in
// "00000101", bits 0 and 2 are set.
bool bitSet(const QString& bits, int bit)
{
    return bits.at(7 - bit) == u'1';
}

// Building and room staff cards: a start stored 100 days early with its time, and an end of which
// only the date counts.
void validityWithTimes(DecodeContext& c)
{
    const QString caption = c.text(TextKey{"label", "lb44"});
    const QString from = c.dateTime(c.positions(16, 21), true, caption);
    const QString to = c.dateTime(u"000000"_s + c.positions(25, 27), false, caption);
    c.field(TextKey{"label", "lb44"}, c.text(TextKey{"label", "lb7"}) + u' ' + from + u' ' +
                                          c.text(TextKey{"label", "lb8"}) + u' ' + to);
}

// Floor and group cards: start and end dates only, the start stored 100 days early.
void validityDates(DecodeContext& c)
{
    const QString caption = c.text(TextKey{"label", "lb44"});
    const QString from = c.date(c.positions(24, 26), true, caption);
    // Position 28 between them holds the building, so the end date's three bytes are gathered from
    // positions 27, 30 and 31.
    const QString to = c.date(c.pos(27) + c.pos(30) + c.pos(31), false, caption);
    c.field(TextKey{"label", "lb44"}, c.text(TextKey{"label", "lb7"}) + u' ' + from + u' ' +
                                          c.text(TextKey{"label", "lb8"}) + u' ' + to);
}

// The two daily periods of floor and group cards, each stored minutes first.
void timeWindows(DecodeContext& c)
{
    const QString caption = c.text(TextKey{"label", "lb35"});
    c.add(caption + u':');
    // The first period spans positions 16 to 19 and the second 20 to 23. Each time passes its two
    // positions in the reverse of their stored order.
    const QString first = c.timeOfDay(17, 16, caption) + u" -- "_s + c.timeOfDay(19, 18, caption);
    c.sub(first);
    const QString second = c.timeOfDay(21, 20, caption) + u" -- "_s + c.timeOfDay(23, 22, caption);
    c.sub(second);
}

void buildingCard(DecodeContext& c)
{
    const QString caption = c.text(TextKey{"label", "lb0"});
    c.add(caption + u':');
    const QString first = c.bits(c.pos(6), caption);
    // Bits 0 to 7 of position 6 stand for buildings 1 to 8, looked up by hex address: bit 2 gives
    // address "03".
    for (int bit = 0; bit < 8; ++bit) {
        if (bitSet(first, bit))
            c.sub(c.dm().Get_BuildNmFromBuildAddr(hexAddress(bit + 1)));
    }
    const QString second = c.bits(c.pos(7), caption);
    // Position 7 continues with buildings 9 to 16, looked up by decimal number through the second
    // lookup: bit 0 gives "9" and bit 7 gives "16".
    for (int bit = 0; bit < 8; ++bit) {
        if (bitSet(second, bit))
            c.sub(c.dm().Get_BuildNmFromBuildAddr1(QString::number(bit + 9)));
    }
    validityWithTimes(c);
}

void floorCard(DecodeContext& c)
{
    c.add(c.text(TextKey{"label", "lb0"}) + u':');
    const QString building = c.building(c.pos(28));
    c.sub(building);
    c.add(c.text(TextKey{"label", "lb36"}) + u':');

    const QString caption = c.text(TextKey{"label", "lb10"});
    QStringList floors;
    // Floor address 0 has no bit of its own.
    if (c.pos(StaffCardLayout::Partial::FloorZero) == u"01"_s)
        floors.append(c.floor(building, u"00"_s));
    // Floors 1-24 in positions 6 to 8, floors 25-96 in 32 to 40; bit 0 is the lowest floor of a byte.
    const auto& floorBytes = StaffCardLayout::Partial::FloorMask;
    for (int i = 0; i < static_cast<int>(floorBytes.size()); ++i) {
        const QString bits = c.bits(c.pos(floorBytes.at(static_cast<std::size_t>(i))), caption);
        for (int bit = 0; bit < 8; ++bit) {
            // Byte i of the mask covers floors 8*i+1 to 8*i+8: bit 0 of the fourth byte (i = 3) is
            // floor 25, hex address "19".
            if (bitSet(bits, bit))
                floors.append(c.floor(building, hexAddress(8 * i + bit + 1)));
        }
    }
    c.sub(caption + u" ("_s + floors.join(u" , "_s) + u')');
    validityDates(c);
    timeWindows(c);
}

void groupCard(DecodeContext& c)
{
    c.add(c.text(TextKey{"label", "lb0"}) + u':');
    const QString building = c.building(c.pos(28));
    c.sub(building);
    c.add(c.text(TextKey{"RadioButton", "RadioButton2"}) + u':');
    // Positions 32 to 39 each hold one group address, and "00" marks an empty slot.
    for (int p = 32; p <= 39; ++p) {
        if (c.pos(p) != u"00"_s)
            c.sub(c.dm().Get_GroupNmFromGroupAddr(building, c.pos(p)));
    }
    validityDates(c);
    timeWindows(c);
}

void roomCard(DecodeContext& c)
{
    const QString building = c.building(c.pos(6));
    c.field(TextKey{"label", "lb0"}, building);
    const QString floor = c.floor(building, c.pos(7));
    c.field(TextKey{"label", "lb1"}, c.rooms(building, floor, c.pos(8) + u"00"_s));
    // The count is written as a byte ("1E" for 30), so it reads back as one.
    const std::uint64_t count = c.hexValue(c.pos(28), c.text(TextKey{"RadioButton", "RadioButton5"}));
    c.field(TextKey{"RadioButton", "RadioButton5"}, QString::number(count));
    validityWithTimes(c);
}
} // namespace

void decodeStaffCard(DecodeContext& c)
{
    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"Menu", "m3"}));
    c.cardNumber(9);
    // The card kind is one of the single-bit values 1, 2, 4 or 8. Any other value lists no
    // kind-specific lines, but the options and the lost-card number still follow.
    switch (c.decimal(c.pos(5), c.text(TextKey{"label", "lb36"}))) {
    case 1:
        buildingCard(c);
        break;
    case 2:
        floorCard(c);
        break;
    case 4:
        groupCard(c);
        break;
    case 8:
        roomCard(c);
        break;
    default:
        break;
    }
    c.options(15);
    c.lostCardNumber();
}

void decodeMasterCard(DecodeContext& c)
{
    const QString subtype = c.pos(7);
    if (subtype == u"01"_s) {
        c.field(TextKey{"label", "lb17"}, c.text(TextKey{"Menu", "m3"}));
        c.cardNumber(4);
        c.field(TextKey{"label", "lb36"}, c.text(TextKey{"RadioButton", "RadioButton12"}));
        c.field(TextKey{"label", "lb26"}, c.pos(8));
    } else if (subtype == u"02"_s) {
        c.field(TextKey{"label", "lb17"}, c.text(TextKey{"RadioButton", "RadioButton8"}));
        c.cardNumber(4);
    } else if (subtype == u"88"_s) {
        c.field(TextKey{"label", "lb17"}, c.text(TextKey{"RadioButton", "RadioButton21"}));
        c.cardNumber(4);
        c.field(TextKey{"label", "lb26"}, c.pos(8));
    } else {
        c.field(TextKey{"label", "lb17"}, c.text(TextKey{"Menu", "m3"}));
        // Any subtype other than 01, 02 and 88 also adds the option suffix to its card number.
        c.cardNumber(4, c.optionSuffix());
        c.field(TextKey{"label", "lb36"}, c.text(TextKey{"RadioButton", "RadioButton4"}));
        c.field(TextKey{"label", "lb26"}, c.pos(8));
    }
    // The lockout function card carries no options.
    if (subtype != u"02"_s)
        c.options(15);
}
