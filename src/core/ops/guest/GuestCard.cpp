#include "core/ops/guest/GuestCard.h"

#include "core/Clock.h"
#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/card/GuestCardLayout.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/guest/Elevator.h"
#include "core/ops/records/KeyInForce.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/ops/records/RecordedCardWrite.h"
#include "core/ops/records/WhoCanOpen.h"

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
using Status = GuestCardOutcome::Status;

constexpr int MaxRooms = 8;
constexpr int MaxDraws = 100;

// On a card a date-time group holds two-digit years.
bool storable(const QDateTime& time)
{
    return time.isValid() && time.date().year() >= 2000 && time.date().year() <= 2099;
}

// The latest check-in recorded for this stay (same building, room list and guest type); rows without
// one do not count. Read as the greatest of the room's guest cards, which the index of type and room
// hands over (a room holds few at a time), rather than sorted by an index of its own that every card
// written and every card leaving the register would have to keep up.
QDateTime recordedCheckIn(const Database& db, const QString& building, const QString& rooms,
                          const QString& type)
{
    return Database::toTime(db.scalar(u"SELECT max(CheckIn) FROM blacklist WHERE Black_Type=? AND "
                                      u"Black_RoomName=? AND building_name=?"_s,
                                      {type, rooms, building}));
}

std::uint8_t subRoomByte(const std::array<bool, 4>& subRoom)
{
    int value = 1;
    for (int i = 0; i < 4; ++i) {
        if (subRoom[static_cast<std::size_t>(i)])
            value += 2 << i;
    }
    return static_cast<std::uint8_t>(value);
}

template <std::size_t N> QList<bool> boxes(const std::array<bool, N>& ticked)
{
    return QList<bool>(ticked.begin(), ticked.end());
}
} // namespace

// Everything the card's content takes from the request and the database. It does not depend on the
// card, so it is read before the card is touched: a room or building that is not set up then leaves
// the card as it was, instead of erased.
struct GuestCard::Stay
{
    bool isNew = true;
    QString building;
    QString rooms;
    QStringList entries;
    QString buildingAddress;
    QString floorAddress;
    QStringList roomAddresses;
    QDateTime checkIn;
    // The lost card a new card replaces.
    std::optional<QString> lostCard;
};

GuestCard::GuestCard(TDm& dm, CardTransactions& cards, CardTypeNames names)
    : m_dm(dm), m_cards(cards), m_names(std::move(names))
{}

QStringList GuestCard::roomEntries(const QString& rooms)
{
    return rooms.trimmed().split(u'|', Qt::SkipEmptyParts);
}

std::optional<GuestCardOutcome> GuestCard::lookUp(const GuestCardRequest& request, Stay& stay)
{
    stay.isNew = request.mode == GuestCardRequest::Mode::New;
    stay.building = request.building.trimmed();
    stay.rooms = request.rooms.trimmed();
    stay.entries = roomEntries(stay.rooms);
    const QString& building = stay.building;
    const QStringList& entries = stay.entries;

    if (entries.isEmpty())
        return GuestCardOutcome::refusal(Status::NoRoom, TextKey{"Message", "Msg19"});
    // Positions 32 to 39 hold eight rooms; a ninth would be recorded but never open.
    if (entries.size() > MaxRooms)
        return GuestCardOutcome::refusal(Status::TooManyRooms, TextKey{"Message", "Msg39"},
                                         u"[%1]"_s.arg(MaxRooms));

    try {
        const QStringList first = m_dm.GetBildA_FloorAddr_RoomAddr(building, entries.first()).split(u'|');
        stay.buildingAddress = first.value(0);
        stay.floorAddress = first.value(1);
        // The card carries one floor address for all its rooms.
        const QString floor = m_dm.GetRoomOfFloor(building, entries.first());
        for (const QString& room : entries) {
            stay.roomAddresses.append(m_dm.GetRoomAddrFromRoomNo(building, room));
            if (m_dm.GetRoomOfFloor(building, room) != floor)
                return GuestCardOutcome::refusal(Status::RoomsOnSeveralFloors, TextKey{"Message", "Msg20"});
        }
        if (!stay.isNew)
            stay.checkIn = recordedCheckIn(m_dm.db(), building, stay.rooms, m_names.guest());
        if (!stay.checkIn.isValid())
            stay.checkIn = m_dm.clock().now();
    } catch (const LookupError& e) {
        return GuestCardOutcome::lookupFailure(e);
    } catch (const DatabaseError& e) {
        return GuestCardOutcome::databaseFailure(e);
    }
    // Without the hotel's code the card would open no door of this hotel and read as another's.
    if (!usableHotelCode(m_cards.hotelCode()))
        return GuestCardOutcome::noHotelCode();
    if (!storable(stay.checkIn.addDays(-100)) || !storable(request.checkOut))
        return GuestCardOutcome::refusal(Status::InvalidStay, TextKey{"Message", "Msg17"});
    // A card that expires before it is handed over would be reported written and turn the room occupied.
    if (request.checkOut <= m_dm.clock().now())
        return GuestCardOutcome::refusal(Status::InvalidStay, TextKey{"Message", "MsgCheckOutPast"});
    return std::nullopt;
}

CardImage GuestCard::compose(const GuestCardRequest& request, const Stay& stay) const
{
    CardImage image;
    CardCodecs::PutHotelCode(image, m_cards.hotelCode());
    image.put(GuestCardLayout::CardType, u"0D");
    image.put(GuestCardLayout::Deadbolt, request.ChkFS ? u"01" : u"00");
    image.put(GuestCardLayout::Building, stay.buildingAddress);
    image.put(GuestCardLayout::Floor, stay.floorAddress);
    if (request.subRoomShown)
        image.putByte(GuestCardLayout::SubRoom, subRoomByte(request.subRoom));
    image.put(GuestCardLayout::Vip, CardCodecs::PackCheckBoxes(boxes(request.vip)));
    CardCodecs::PutDateTimeGroup(image, GuestCardLayout::CheckIn, stay.checkIn.addDays(-100));
    CardCodecs::PutDateTimeGroup(image, GuestCardLayout::CheckOut, request.checkOut);
    for (qsizetype i = 0; i < stay.roomAddresses.size(); ++i)
        image.put(GuestCardLayout::Rooms + static_cast<int>(i), stay.roomAddresses.at(i));
    image.put(GuestCardLayout::Options, CardCodecs::PackCheckBoxes(boxes(request.options)));
    image.put(GuestCardLayout::NewCard, stay.isNew ? u"01" : u"00");
    if (stay.lostCard) {
        for (int i = 0; i < 3; ++i)
            image.put(GuestCardLayout::LostCard + i, QStringView(*stay.lostCard).mid(2 * i, 2));
    }
    image.put(GuestCardLayout::Marker, u"53");
    image.put(GuestCardLayout::AlwaysOpen, request.ChkCK ? u"01" : u"00");
    return image;
}

GuestCardOutcome GuestCard::issue(const GuestCardRequest& request)
{
    Stay stay;
    if (std::optional<GuestCardOutcome> refused = lookUp(request, stay))
        return *refused;

    // The flag is reset once the card is recorded (Pro_BlackList), and put back unless the card is
    // written (writeRecorded).
    const ReplacementFlow& replacement = m_dm.replacement();
    if (stay.isNew && replacement.picked())
        stay.lostCard = replacement.lostCardNumber;
    // The card's content does not depend on the card on the encoder: it is composed first.
    CardImage image = compose(request, stay);

    // One session from the check to the last write: the card checked is the card written. The
    // encoder is taken before the database, as every card operation does, so that a second program
    // on the encoder is refused here rather than write over this card once the database is free.
    CardSession session(m_cards);
    if (m_cards.encoderBusy()) {
        GuestCardOutcome busy =
            GuestCardOutcome::refusal(Status::Refused, TextKey{"Message", "MsgEncoderBusy"});
        busy.WriteStatus = m_cards.WriteStatus();
        return busy;
    }

    GuestCardOutcome out;
    out.checkIn = stay.checkIn;
    // The card is checked before anything is recorded: no card, or another system's, leaves the
    // register as it was. The serial it answered with names the card the records wait for.
    const CardCheck check = m_cards.PrepareCardImage();
    out.WriteStatus = m_cards.WriteStatus();
    if (!check.usable()) {
        if (request.elevator)
            request.elevator->clear();
        out.cardRefused(*check.refusal);
        return out;
    }
    std::optional<KeyInForce> inForce;
    if (std::optional<GuestCardOutcome> refused = checkKeyInForce<GuestCardOutcome>(
            m_dm, m_cards, m_names.guest(), request.replaceKeyInForce, inForce)) {
        if (request.elevator)
            request.elevator->clear();
        return *refused;
    }
    const auto recorded = [&](GuestCardOutcome& o, RegisterUndo& undo) {
        record(request, stay, image, o, undo);
    };
    const auto written = [&](GuestCardOutcome& o) {
        return writeCard(request, image, o);
    };
    if (!writeRecorded(m_dm, m_cards, out, inForce, recorded, written))
        return out;

    out.status = Status::Written;
    out.message = TextKey{"Message", "Msg5"};
    if (m_cards.family() == CardFamily::Sector && out.elevatorResult != CardResult::Ok) {
        out.status = Status::ElevatorNotWritten;
        out.message = TextKey{"Message", "MsgElevatorNotWritten"};
        out.icon = MessageIcon::Warning;
    }
    return out;
}

void GuestCard::record(const GuestCardRequest& request, const Stay& stay, CardImage& image,
                       GuestCardOutcome& out, RegisterUndo& undo)
{
    const Database& db = m_dm.db();
    const QString guestName = request.guestName.trimmed();
    const QString guestId = request.guestId.trimmed();
    const QString guestType = m_names.guest();
    out.cardNumber = freeCardNumber(image);
    image.put(GuestCardLayout::SpanSum, CardCodecs::SpanByteSum(image));
    CardCodecs::PutCardChecksum(image);
    undo.cardNumber = out.cardNumber;
    undo.cardType = guestType;
    undo.guestName = guestName;
    undo.guestId = guestId;
    for (const QString& room : stay.entries) {
        QSqlQuery before = db.exec(u"SELECT room_sta,UserName,UserId,CheckIn,CheckOut FROM room WHERE "
                                   u"building_name=? AND room_name=?"_s,
                                   {stay.building, room});
        if (before.next())
            undo.rooms.append(RegisterUndo::Room{stay.building, room, before.value(0).toInt(),
                                                 before.value(1).toString(), before.value(2).toString(),
                                                 Database::toTime(before.value(3)),
                                                 Database::toTime(before.value(4))});
    }
    if (stay.lostCard)
        undo.lostCardNumber = *stay.lostCard;
    m_dm.Change_RoomSta(stay.building, stay.rooms, 2);
    // Each room of the list gets the guest, so that the room popup shows who is in and the
    // release timer frees every room at check-out, not only single-room stays.
    for (const QString& room : stay.entries)
        db.exec(u"UPDATE room SET UserName=?,UserId=?,CheckIn=?,CheckOut=? WHERE building_name=? AND "
                u"room_name=?"_s,
                {guestName, guestId, db.timeValue(stay.checkIn), db.timeValue(request.checkOut),
                 stay.building, room});
    m_dm.Pro_BlackList(image, guestId, guestName, stay.rooms, guestType, stay.checkIn, request.checkOut,
                       stay.building, m_names);
    WhoCanOpen::fileCard(db, image);
    m_dm.InsertIssCardRec(guestType, stay.rooms, out.cardNumber, m_dm.clock().now(), request.checkOut,
                          stay.checkIn, guestId, guestName, request.operatorName);
    if (stay.lostCard)
        m_dm.InsertCardReplacement(*stay.lostCard, m_dm.clock().now());
}

bool GuestCard::writeCard(const GuestCardRequest& request, const CardImage& image, GuestCardOutcome& out)
{
    // A failed card keeps no floors for the next try; a written one has them on it.
    const auto done = [&request](bool written) {
        if (request.elevator)
            request.elevator->clear();
        return written;
    };
    out.issueResult = true;
    out.icon = MessageIcon::Information;
    m_cards.image() = image;
    // A sector card's elevator sector always holds this stay's floors, zeros when it has none, so
    // that a card used again never keeps the floors of the guest before. It is written while the
    // guest card is not complete yet: the card is whole when it first opens a door.
    ElevatorFloorList noFloors;
    ElevatorFloorList& floors = request.elevator ? *request.elevator : noFloors;
    // A failed elevator write does not stop the guest card; it is reported once the card is written.
    const auto elevator = [&] {
        out.elevatorResult = WriteElevatorFloors(m_cards, floors);
        return true;
    };
    out.result = m_cards.WriteLockedCardImage(true, elevator);
    out.WriteStatus = m_cards.WriteStatus();
    if (out.result != CardResult::Ok) {
        out.writeFailed(m_cards.mayStillOpen());
        return done(false);
    }
    out.cardWritten = true;
    return done(true);
}

QString GuestCard::freeCardNumber(CardImage& image)
{
    // Numbers are drawn from some 700,000 values; one already in the register is drawn again, or
    // clearing either card would take the other's rows with it.
    QString number;
    for (int attempt = 0; attempt < MaxDraws; ++attempt) {
        number = CardCodecs::MakeCardNumber(image, GuestCardLayout::CardNumber,
                                            GuestCardLayout::CardNumber + 2, m_dm.random());
        if (!m_dm.CardNoInRegister(number))
            return number;
    }
    return number;
}
