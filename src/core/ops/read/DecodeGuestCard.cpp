#include "core/card/GuestCardLayout.h"
#include "core/ops/read/DecodeContext.h"

using namespace Qt::StringLiterals;
using namespace GuestCardLayout;

void decodeGuestCard(DecodeContext& c)
{
    CardListing& listing = c.listing();
    listing.guestCard = true;
    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"Menu", "m2"}));
    c.cardNumber(CardNumber, c.optionSuffix());

    const QString building = c.building(c.pos(Building));
    listing.guestBuilding = building;
    c.field(TextKey{"label", "lb0"}, building);
    const QString floor = c.floor(building, c.pos(Floor));
    c.field(TextKey{"label", "lb10"}, floor);
    const QString rooms = c.rooms(building, floor, c.positions(Rooms, Rooms + RoomCount - 1));
    // Change_RoomSta takes several rooms as a list with a "|" after each one.
    listing.guestRoom = rooms.contains(u'|') ? rooms + u'|' : rooms;
    c.field(TextKey{"label", "lb1"}, rooms);

    // Bit 0 of the sub-room byte only says that the room is a suite; bits 1 to 7 are its parts.
    const QString subRooms = c.bits(c.pos(SubRoom), c.text(TextKey{"RadioButton", "RadioButton17"}));
    QString letters;
    for (int bit = 1; bit <= 7; ++bit) {
        if (subRooms.at(7 - bit) == u'1')
            letters += QChar(static_cast<char16_t>(u'A' + bit - 1)) + u" "_s;
    }
    if (!letters.isEmpty())
        c.field(TextKey{"RadioButton", "RadioButton17"}, letters);

    // The check-in is stored 100 days early.
    c.field(TextKey{"label", "lb15"},
            c.dateTime(c.positions(CheckIn, CheckIn + 5), true, c.text(TextKey{"label", "lb15"})));
    c.field(TextKey{"label", "lb5"},
            c.dateTime(c.positions(CheckOut, CheckOut + 5), false, c.text(TextKey{"label", "lb5"})));
    c.options(Vip);
    c.lostCardNumber();
}
