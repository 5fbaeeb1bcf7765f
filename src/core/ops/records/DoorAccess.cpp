/*
 * Decides whether a door lock opens for a card, and what the lock remembers afterwards.
 * withoutTimes parses a card's 48-byte main copy into CardAccess, and readTimes adds its dates.
 * decide checks blankness and the hotel code, then dispatches by type to the guest (0D), hotelwide
 * (0C) or partial (0E) rules, each giving a Verdict in the lock's words. learn then updates
 * LockMemory from that verdict: loss counters, lost cards, the newest check-in and the check-out
 * time, all of which the next decide reads. mayOpen and filingOf answer reach and filing without
 * times or memory.
 */
#include "core/ops/records/DoorAccess.h"

#include "core/card/CardBytes.h"
#include "core/card/GuestCardLayout.h"
#include "core/card/StaffCardLayout.h"

#include <algorithm>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace DoorAccess {
namespace {
namespace Partial = StaffCardLayout::Partial;
using namespace CardBytes;

// The loss counters the lock keeps, by 0C kind.
constexpr int CounterMaster = 0;
// Indices into LockMemory::lossCounters; counterOf maps a 0C subtype to one of them.
constexpr int CounterEmergency = 1;
constexpr int CounterCheckOut = 2;
// Check-in and staff card starts are written 100 days early.
constexpr int StartShiftDays = 100;

// Seconds, minutes, hours, day, month, year (BCD) from `first`; invalid when it is no time.
QDateTime dateTimeGroup(const QByteArray& card, int first)
{
    int v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = bcd(byteAt(card, first + i));
    const QDate date(2000 + v[5], v[4], v[3]);
    const QTime time(v[2], v[1], v[0]);
    // A year byte that bcd reports as negative would still give a valid year before 2000, so it is
    // refused on its own; bad day, month or time values already leave the date or time invalid.
    if (v[5] < 0 || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// From `from` to `to` within a day; a period whose end is before its start runs across midnight.
// The end minute counts whole.
bool inPeriod(const QTime& at, const QTime& from, const QTime& to)
{
    // Example: 22:00 to 06:00 has from > to, so it crosses midnight: 23:30 and 06:00:40 are
    // inside, 12:00 is not. The 59 added seconds keep the whole end minute.
    const QTime end = to.addSecs(59);
    if (from <= to)
        return at >= from && at <= end;
    return at >= from || at <= end;
}

bool bitSet(int byte, int bit)
{
    return (byte >> bit & 1) != 0;
}

// The 0C kinds' loss counters run modulo 256: a counter is new enough when it is the highest seen or
// up to 127 steps past it.
bool counterAccepted(int counter, int highest)
{
    // Example: with highest 250, counter 3 gives (3-250)&0xFF = 9, accepted; counter 200 gives
    // 206, refused. A highest of -1 means none has been seen yet, so the first card is taken.
    return highest < 0 || ((counter - highest) & 0xFF) < 128;
}

int counterOf(int subtype)
{
    // Any other 0C subtype is a function card with no counter, hence -1.
    return subtype == CardAccess::Master      ? CounterMaster
           : subtype == CardAccess::Emergency ? CounterEmergency
           : subtype == CardAccess::CheckOut  ? CounterCheckOut
                                              : -1;
}

Verdict refused(const QString& reason)
{
    return Verdict{false, reason, false};
}

Verdict opened(const QString& reason)
{
    return Verdict{true, reason, false};
}

bool vipAllows(const LockPlace& lock, int vip)
{
    // Option codes 04 to 0B select bits 0 to 7 of the card's VIP byte; option 06, for example,
    // tests bit 2.
    return lock.option >= 4 && lock.option <= 11 && bitSet(vip, lock.option - 4);
}

// Whether a guest card's building, floor, rooms and VIP options reach this lock; the reason when not.
QString guestPlaceRefusal(const LockPlace& lock, const CardAccess& card)
{
    const bool hotelDoor = lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::HotelScope;
    const bool sameBuilding = card.building == lock.building;
    const bool sameFloor = sameBuilding && card.floor == lock.floor;
    switch (lock.target) {
    case LockPlace::Room:
        // A room lock needs the card's building, floor and one of its rooms. A sub-room lock kind
        // (0x0E to 0x11) also needs its bit: part A is bit 1, part D bit 4.
        if (!sameFloor || !card.rooms.contains(lock.room))
            return u"another room's card"_s;
        if (lock.setting >= LockPlace::FirstSubRoom && lock.setting <= LockPlace::LastSubRoom &&
            !bitSet(card.subRooms, 1 + lock.setting - LockPlace::FirstSubRoom))
            return u"not for this part of the suite"_s;
        return {};
    case LockPlace::PublicDoor:
        // A hotel-scope public door takes any guest card of the hotel, a building-scope door needs
        // the building, and any other scope needs the floor too.
        if (!hotelDoor && !(lock.setting == LockPlace::BuildingScope ? sameBuilding : sameFloor))
            return u"not for this door"_s;
        return {};
    case LockPlace::VipAccess:
        return vipAllows(lock, card.vip) ? QString() : u"no VIP access"_s;
    default:
        return u"not for this door"_s;
    }
}

Verdict guestCard(const LockPlace& lock, const LockMemory& memory, const CardAccess& card,
                  const LockTime& now)
{
    if (memory.lostCards.contains(card.number))
        return refused(u"a lost card, replaced"_s);
    if (!card.arrival.isValid() || !card.checkOut.isValid())
        return refused(u"its stay cannot be read"_s);
    // Expiry is weighed at `at`, the start at `graced`, so a card whose arrival is up to
    // StartGrace after the lock's time already opens.
    if (now.at > card.checkOut)
        return refused(u"expired card"_s);
    if (now.graced < card.arrival)
        return refused(u"not valid yet"_s);
    if (const QString reason = guestPlaceRefusal(lock, card); !reason.isEmpty())
        return refused(reason);
    if (lock.target == LockPlace::Room) {
        // Both memory checks are filled in by learn: an arrival older than the newest check-in
        // this lock opened for, or older than the last check-out card shown to it, is shut out.
        if (memory.newestCheckIn.isValid() && card.arrival < memory.newestCheckIn)
            return refused(u"a later guest holds the room"_s);
        if (memory.checkedOutAt.isValid() && card.arrival < memory.checkedOutAt)
            return refused(u"checked out"_s);
    }
    // Only a public door with a valid blockFrom has a block, and the block may cross midnight as
    // inPeriod allows.
    if (lock.target == LockPlace::PublicDoor && lock.blockFrom.isValid() &&
        inPeriod(now.at.time(), lock.blockFrom, lock.blockTo))
        return refused(u"the door's time block"_s);
    return opened(u"guest card"_s);
}

Verdict hotelwideCard(const LockPlace& lock, const LockMemory& memory, const CardAccess& card)
{
    const int which = counterOf(card.subtype);
    if (which < 0)
        return refused(u"a function card opens no door"_s);
    // The counter is weighed before the door kind, so a check-out card with an old counter is
    // refused even at a room lock, without checksOut.
    const int highest = memory.lossCounters.at(static_cast<std::size_t>(which));
    if (!counterAccepted(card.lossCounter, highest))
        return refused(u"loss counter "_s + QString::number(card.lossCounter) + u" is below "_s +
                       QString::number(highest));
    if (which == CounterEmergency)
        return opened(u"emergency card"_s);
    if (which == CounterMaster)
        return opened(u"master card"_s);
    if (lock.target != LockPlace::Room)
        return refused(u"a check-out card opens no door"_s);
    // Opens nothing, but checksOut makes learn store now as checkedOutAt, which then refuses
    // guests who arrived earlier.
    return Verdict{false, u"guest cards issued before now are refused"_s, true};
}

// Whether a staff card of the 0E family reaches this lock by its masks and addresses.
bool partialReaches(const LockPlace& lock, const CardAccess& card)
{
    // Hotel-scope doors and VIP locks are decided before the subtype, so every known 0E subtype
    // reaches a hotel-scope door.
    if (lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::HotelScope)
        return true;
    if (lock.target == LockPlace::VipAccess)
        return vipAllows(lock, card.vip);
    const bool buildingDoor =
        lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::BuildingScope;
    const bool floorDoor = lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::FloorScope;
    switch (card.subtype) {
    case CardAccess::BuildingStaff: {
        // Buildings 1 to 24 are the 24 bits of three mask bytes; building 10, for example, is bit
        // 1 of byte 1.
        if (lock.building < 1 || lock.building > 24)
            return false;
        const int bit = lock.building - 1;
        return bitSet(card.buildingMask.at(static_cast<std::size_t>(bit / 8)), bit % 8);
    }
    case CardAccess::FloorStaff: {
        if (card.staffBuilding != lock.building)
            return false;
        if (buildingDoor)
            return true;
        if (lock.target != LockPlace::Room && !floorDoor)
            return false;
        // Floor 0 has its own flag, while floors 1 to 96 are the bits of twelve mask bytes; floor
        // 17, for example, is bit 0 of byte 2.
        if (lock.floor == 0)
            return card.floorZero;
        if (lock.floor > 96)
            return false;
        const int bit = lock.floor - 1;
        return bitSet(card.floorMask.at(static_cast<std::size_t>(bit / 8)), bit % 8);
    }
    case CardAccess::GroupStaff:
        // Group address 0 never matches, and withoutTimes drops zero group slots anyway.
        return lock.target == LockPlace::GroupDoor && card.staffBuilding == lock.building &&
               lock.setting != 0 && card.groups.contains(lock.setting);
    case CardAccess::RoomStaff:
        if (card.roomBuilding != lock.building)
            return false;
        if (buildingDoor)
            return true;
        if (card.roomFloor != lock.floor)
            return false;
        if (lock.target == LockPlace::PublicDoor)
            return floorDoor;
        // The room range is half-open from firstRoom: firstRoom 5 with count 3 covers rooms 5, 6
        // and 7.
        return lock.target == LockPlace::Room && lock.room >= card.firstRoom &&
               lock.room < card.firstRoom + card.count;
    default:
        return false;
    }
}

bool knownPartial(int subtype)
{
    return subtype == CardAccess::BuildingStaff || subtype == CardAccess::FloorStaff ||
           subtype == CardAccess::GroupStaff || subtype == CardAccess::RoomStaff;
}

// The dates and daily periods of a 0E card; a reason when the lock's time is outside them.
QString partialTimeRefusal(const CardAccess& card, const LockTime& lockTime)
{
    if (!card.start.isValid() || !card.end.isValid())
        return u"its dates cannot be read"_s;
    // Building and room staff cards hold full start and end times; floor and group cards are
    // weighed by whole days and then by their daily periods.
    if (card.subtype == CardAccess::BuildingStaff || card.subtype == CardAccess::RoomStaff) {
        if (lockTime.at > card.end)
            return u"expired card"_s;
        if (lockTime.graced < card.start)
            return u"not valid yet"_s;
        return {};
    }
    if (lockTime.at.date() > card.end.date())
        return u"expired card"_s;
    if (lockTime.at.date() < card.start.date())
        return u"not valid yet"_s;
    // Two pairs, periods 0-1 and 2-3. A pair with an invalid bound is skipped, so a card with
    // neither pair valid is always outside.
    for (std::size_t first : {std::size_t{0}, std::size_t{2}}) {
        const QTime from = card.periods.at(first);
        const QTime to = card.periods.at(first + 1);
        if (from.isValid() && to.isValid() && inPeriod(lockTime.at.time(), from, to))
            return {};
    }
    return u"outside its daily periods"_s;
}

Verdict partialCard(const LockPlace& lock, const LockMemory& memory, const CardAccess& card,
                    const LockTime& now)
{
    if (memory.lostCards.contains(card.number))
        return refused(u"a lost card, replaced"_s);
    if (!knownPartial(card.subtype))
        return refused(u"an unknown staff card"_s);
    if (const QString reason = partialTimeRefusal(card, now); !reason.isEmpty())
        return refused(reason);
    if (!partialReaches(lock, card))
        return refused(u"outside the card's doors"_s);
    return opened(u"staff card"_s);
}

void learnLost(LockMemory& memory, const QString& lost)
{
    // Empty numbers, "000000" (nothing replaced) and numbers already known are ignored. The list
    // keeps the newest LostCardsKept entries, dropping the oldest first.
    if (lost.isEmpty() || lost == u"000000"_s || memory.lostCards.contains(lost))
        return;
    memory.lostCards.append(lost);
    while (memory.lostCards.size() > LockMemory::LostCardsKept)
        memory.lostCards.removeFirst();
}
} // namespace

CardAccess CardAccess::fromMainCopy(const QByteArray& card)
{
    CardAccess out = withoutTimes(card);
    out.readTimes(card);
    return out;
}

CardAccess CardAccess::withoutTimes(const QByteArray& card)
{
    CardAccess out;
    // Any other size keeps the default CardAccess, which is blank and which decide refuses first.
    if (card.size() != 48)
        return out;
    // Blank unless bytes 44 to 47 hold the format tag and the first four bytes (hotel code and
    // type) are not all zero.
    out.blank = card.mid(44, 4) != QByteArray::fromHex("01010205") || card.left(4) == QByteArray(4, '\0');
    out.hotelCode = hex(card.left(3));
    out.type = byteAt(card, 3);
    const auto number = [&card](int first) {
        return hex(card.mid(first, 3));
    };
    switch (out.type) {
    case Guest: {
        namespace G = GuestCardLayout;
        out.number = number(G::CardNumber);
        out.lostNumber = number(G::LostCard);
        out.building = byteAt(card, G::Building);
        out.floor = byteAt(card, G::Floor);
        out.subRooms = byteAt(card, G::SubRoom);
        out.vip = byteAt(card, G::Vip);
        // A 00 after the first room ends the list.
        for (int i = 0; i < G::RoomCount; ++i) {
            const int address = byteAt(card, G::Rooms + i);
            if (address == 0 && i > 0)
                break;
            out.rooms.append(address);
        }
        break;
    }
    case Hotelwide: {
        namespace C = StaffCardLayout::Hotelwide;
        out.number = number(C::NumberFirst);
        out.subtype = byteAt(card, C::Subtype);
        out.lossCounter = byteAt(card, C::LossCounter);
        out.vip = byteAt(card, StaffCardLayout::Vip);
        break;
    }
    case Partial: {
        out.number = number(Partial::NumberFirst);
        out.subtype = byteAt(card, Partial::Subtype);
        // Only a replacement card has a lost number read; the others get "000000", which learnLost
        // ignores.
        out.replacement = byteAt(card, Partial::Replacement) == 0x01;
        out.lostNumber = out.replacement ? number(Partial::LostNumber) : u"000000"_s;
        out.vip = byteAt(card, StaffCardLayout::Vip);
        for (std::size_t i = 0; i < out.buildingMask.size(); ++i)
            out.buildingMask.at(i) = byteAt(card, Partial::BuildingMask.at(i));
        for (std::size_t i = 0; i < out.floorMask.size(); ++i)
            out.floorMask.at(i) = byteAt(card, Partial::FloorMask.at(i));
        out.floorZero = byteAt(card, Partial::FloorZero) == 0x01;
        out.staffBuilding = byteAt(card, Partial::BuildingAddress);
        for (int i = 0; i < Partial::MaxGroups; ++i)
            if (const int group = byteAt(card, Partial::FirstGroup + i); group != 0)
                out.groups.append(group);
        out.roomBuilding = byteAt(card, Partial::RoomAddress[0]);
        out.roomFloor = byteAt(card, Partial::RoomAddress[1]);
        out.firstRoom = byteAt(card, Partial::RoomAddress[2]);
        // A count of 0 is read as 1, so a room staff card covers at least its first room.
        out.count = std::max(1, byteAt(card, Partial::Count));
        break;
    }
    default:
        break;
    }
    return out;
}

void CardAccess::readTimes(const QByteArray& card)
{
    if (card.size() != 48)
        return;
    if (type == Guest) {
        namespace G = GuestCardLayout;
        const QDateTime checkIn = dateTimeGroup(card, G::CheckIn);
        // Adding StartShiftDays back gives the real arrival. An unreadable group leaves it
        // invalid, which guestCard refuses.
        arrival = checkIn.isValid() ? checkIn.addDays(StartShiftDays) : QDateTime();
        checkOut = dateTimeGroup(card, G::CheckOut);
    } else if (type == Partial && (subtype == BuildingStaff || subtype == RoomStaff)) {
        const QDateTime from = dateTimeGroup(card, Partial::StartGroup);
        start = from.isValid() ? from.addDays(StartShiftDays) : QDateTime();
        end = dateTimeGroup(card, Partial::EndGroup);
    } else if (type == Partial) {
        const QDate from = dateOf(byteAt(card, 24), byteAt(card, 25), byteAt(card, 26));
        const QDate to = dateOf(byteAt(card, 27), byteAt(card, 30), byteAt(card, 31));
        // Neither bound is set unless both dates read. The start becomes midnight StartShiftDays
        // on, and the end becomes the last second of its day.
        if (from.isValid() && to.isValid()) {
            start = QDateTime(from.addDays(StartShiftDays), QTime(0, 0));
            end = QDateTime(to, QTime(23, 59, 59));
        }
        for (std::size_t i = 0; i < Partial::Periods.size(); ++i)
            periods.at(i) = timeOfDay(card, Partial::Periods.at(i));
    }
}

// Unless the digits make exactly 48 bytes, the card comes out blank.
CardAccess CardAccess::fromHex(const QString& digits)
{
    return fromMainCopy(QByteArray::fromHex(digits.toLatin1()));
}

QDateTime CardAccess::validFrom() const
{
    // Hotelwide and unknown types have no bound, so both ends are invalid.
    if (type == Guest)
        return arrival;
    return type == Partial ? start : QDateTime();
}

QDateTime CardAccess::validUntil() const
{
    if (type == Guest)
        return checkOut;
    return type == Partial ? end : QDateTime();
}

Verdict decide(const LockPlace& lock, const LockMemory& memory, const CardAccess& card, const QDateTime& now)
{
    // Builds the LockTime for one card; a caller weighing many cards at once builds it once and
    // uses the other overload.
    return decide(lock, memory, card, LockTime(now));
}

Verdict decide(const LockPlace& lock, const LockMemory& memory, const CardAccess& card, const LockTime& now)
{
    if (card.blank)
        return refused(u"blank card"_s);
    if (card.hotelCode != lock.hotelCode)
        return refused(u"another hotel's card"_s);
    switch (card.type) {
    case CardAccess::Guest:
        return guestCard(lock, memory, card, now);
    case CardAccess::Hotelwide:
        return hotelwideCard(lock, memory, card);
    case CardAccess::Partial:
        return partialCard(lock, memory, card, now);
    default:
        // Types other than 0D, 0C and 0E end here, the lock-setting function cards among them.
        return refused(u"not a card that opens doors"_s);
    }
}

void learn(LockMemory& memory, const LockPlace& lock, const CardAccess& card, const Verdict& verdict,
           const QDateTime& now)
{
    // Matches decide's first checks: a blank card or one of another hotel teaches nothing.
    if (card.blank || card.hotelCode != lock.hotelCode)
        return;
    if (card.type == CardAccess::Hotelwide) {
        const int which = counterOf(card.subtype);
        if (which < 0)
            return;
        int& highest = memory.lossCounters.at(static_cast<std::size_t>(which));
        // A counter the lock took becomes the highest, also when the card opens nothing here.
        if (counterAccepted(card.lossCounter, highest))
            highest = card.lossCounter;
        // Set only for a check-out card at a room lock whose counter passed.
        if (verdict.checksOut)
            memory.checkedOutAt = now;
        return;
    }
    // For guest and 0E cards, only a card that opened teaches. Its replaced number becomes lost,
    // and a guest card at a room lock raises newestCheckIn when its arrival is later.
    if (!verdict.opens)
        return;
    if (card.type == CardAccess::Guest) {
        learnLost(memory, card.lostNumber);
        if (lock.target == LockPlace::Room &&
            (!memory.newestCheckIn.isValid() || card.arrival > memory.newestCheckIn))
            memory.newestCheckIn = card.arrival;
    } else if (card.type == CardAccess::Partial && card.replacement) {
        learnLost(memory, card.lostNumber);
    }
}

bool mayOpen(const LockPlace& lock, const CardAccess& card)
{
    if (card.blank || card.hotelCode != lock.hotelCode)
        return false;
    switch (card.type) {
    case CardAccess::Guest:
        // Only the place rules; times and the lock's memory are left to decide.
        return guestPlaceRefusal(lock, card).isEmpty();
    case CardAccess::Hotelwide:
        // What it opens aside, its loss counter teaches the lock.
        return counterOf(card.subtype) >= 0;
    case CardAccess::Partial:
        return knownPartial(card.subtype) && partialReaches(lock, card);
    default:
        return false;
    }
}

Filing filingOf(const CardAccess& card)
{
    switch (card.type) {
    case CardAccess::Guest:
        // A card for one room is filed under that room; a card for several rooms is filed under
        // building and floor only.
        if (card.rooms.size() == 1)
            return {card.building, card.floor, card.rooms.front()};
        return {card.building, card.floor, std::nullopt};
    case CardAccess::Partial:
        // Floor and group cards are filed under their building only. Building staff cards and
        // every 0C card get no filing, since they may reach several buildings.
        if (card.subtype == CardAccess::FloorStaff || card.subtype == CardAccess::GroupStaff)
            return {card.staffBuilding, std::nullopt, std::nullopt};
        if (card.subtype == CardAccess::RoomStaff)
            return {card.roomBuilding, card.roomFloor, std::nullopt};
        return {};
    default:
        return {};
    }
}

} // namespace DoorAccess
