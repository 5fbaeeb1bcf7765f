/*
 * Lists the lock setting, clock and time block cards, each writing its kind line, card number and
 * times through DecodeContext. For a lock setting card the target at position 4 picks one helper,
 * which adds a single sub-line for a room lock, public door, VIP access door or room group door,
 * naming the addresses read from positions 5, 6, 7 and 15.
 */
#include "core/db/TDm.h"
#include "core/ops/read/DecodeContext.h"

using namespace Qt::StringLiterals;

namespace {
// Target 1: the lock of one room, a standard room (kind "00") or a part of a suite.
void roomLock(DecodeContext& c)
{
    const QString building = c.building(c.pos(5));
    const QString floor = c.floor(building, c.pos(6));
    const QString head = u' ' + c.text(TextKey{"label", "lb0"}) + u':' + building + u' ' +
                         c.text(TextKey{"label", "lb1"}) + u':' +
                         c.rooms(building, floor, c.pos(7) + u"00"_s);
    const QString roomLock = c.text(TextKey{"RadioButton", "RadioButton9"});
    // Kind "00" is a standard room and "0D" to "11" are suite parts; any other kind leaves the
    // part empty, so the line ends in "-)".
    const QString kind = c.pos(15).toUpper();
    if (kind == u"00"_s) {
        c.sub(roomLock + u'(' + head + u')');
        return;
    }
    QString part;
    if (kind == u"0D"_s)
        part = c.text(TextKey{"RadioButton", "RadioButton18"});
    else if (kind == u"0E"_s)
        part = u"A"_s;
    else if (kind == u"0F"_s)
        part = u"B"_s;
    else if (kind == u"10"_s)
        part = u"C"_s;
    else if (kind == u"11"_s)
        part = u"D"_s;
    c.sub(roomLock + u'(' + c.text(TextKey{"RadioButton", "RadioButton17"}) + head + u'-' + part + u')');
}

// Target 2: a public door of the hotel, of a building or of a floor.
void publicDoor(DecodeContext& c)
{
    const QString door = c.text(TextKey{"RadioButton", "RadioButton10"});
    // Scope "01" is the whole hotel, "02" a building and "03" a floor of it; any other scope adds
    // no sub-line under the target caption.
    const QString scope = c.pos(15);
    if (scope == u"01"_s) {
        c.sub(door + u'(' + c.text(TextKey{"RadioButton", "RadioButton13"}) + u')');
    } else if (scope == u"02"_s) {
        c.sub(door + u" > "_s + c.text(TextKey{"RadioButton", "RadioButton14"}) + u'(' +
              c.building(c.pos(5)) + u')');
    } else if (scope == u"03"_s) {
        const QString building = c.building(c.pos(5));
        c.sub(door + u" > "_s + c.text(TextKey{"RadioButton", "RadioButton15"}) + u'(' + building + u": "_s +
              c.floor(building, c.pos(6)) + u')');
    }
}

// Target 4: a VIP access door; option codes 04 to 0B are the access names 1 to 8.
void vipAccess(DecodeContext& c)
{
    const QString caption = c.text(TextKey{"RadioButton", "RadioButton11"});
    QString option;
    // Read as hexadecimal, so "0A" is 10 and CheckBox7; a value outside 4 to 11 lists empty
    // parentheses, and non-hexadecimal digits throw.
    switch (c.hexValue(c.pos(5), caption)) {
    case 4:
        option = c.text(TextKey{"CheckBox", "CheckBox1"});
        break;
    case 5:
        option = c.text(TextKey{"CheckBox", "CheckBox2"});
        break;
    case 6:
        option = c.text(TextKey{"CheckBox", "CheckBox3"});
        break;
    case 7:
        option = c.text(TextKey{"CheckBox", "CheckBox4"});
        break;
    case 8:
        option = c.text(TextKey{"CheckBox", "CheckBox5"});
        break;
    case 9:
        option = c.text(TextKey{"CheckBox", "CheckBox6"});
        break;
    case 10:
        option = c.text(TextKey{"CheckBox", "CheckBox7"});
        break;
    case 11:
        option = c.text(TextKey{"CheckBox", "CheckBox8"});
        break;
    default:
        break;
    }
    c.sub(caption + u'(' + option + u')');
}

// Target 8: the door of a room group.
void groupDoor(DecodeContext& c)
{
    const QString building = c.building(c.pos(5));
    // Position 15 is the group address, looked up under the building's name rather than its
    // address.
    c.sub(c.text(TextKey{"RadioButton", "RadioButton2"}) + u'(' + building + u": "_s +
          c.dm().Get_GroupNmFromGroupAddr(building, c.pos(15)) + u')');
}
} // namespace

void decodeLockSettingCard(DecodeContext& c)
{
    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"bitbtn", "bitbtn3"}));
    c.cardNumber(16);
    c.issueTime();
    const QString caption = c.text(TextKey{"label", "lb37"});
    // The target caption goes out before the switch so the helper's sub-line follows it; position
    // 4 is read as BCD, so "08" is 8, and a target other than 1, 2, 4 or 8 leaves the caption
    // alone.
    c.add(caption + u':');
    switch (c.decimal(c.pos(4), caption)) {
    case 1:
        roomLock(c);
        break;
    case 2:
        publicDoor(c);
        break;
    case 4:
        vipAccess(c);
        break;
    case 8:
        groupDoor(c);
        break;
    default:
        break;
    }
}

void decodeClockCard(DecodeContext& c)
{
    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"bitbtn", "bitbtn4"}));
    c.cardNumber(12);
    // A clock card's date skips position 9: day 7, month 8, year 10, then hour 6, minute 5, second
    // 4.
    c.field(TextKey{"label", "lb34"}, c.shortDate(7, 8, 10, c.text(TextKey{"label", "lb34"})));
    c.field(TextKey{"label", "lb35"}, c.longTime(6, 5, 4, c.text(TextKey{"label", "lb35"})));
}

void decodeTimeBlockCard(DecodeContext& c)
{
    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"bitbtn", "BlockTime"}));
    c.cardNumber(16);
    // The period follows its caption as a sub-line on the same line, without a colon, as this
    // listing has always shown it.
    const QString caption = c.text(TextKey{"label", "lb35"});
    // The start is hour 9 and minute 8, the end hour 11 and minute 10; both name lb35 in an error
    // line.
    const QString from = c.timeOfDay(9, 8, caption);
    const QString to = c.timeOfDay(11, 10, caption);
    c.add(caption + u"    > "_s + from + u" -- "_s + to);
}
