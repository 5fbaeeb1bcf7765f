#pragma once

#include "core/ops/guest/GuestCard.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

class ElevatorFloorList;
class TDm;

// What the guest card page (or the command line) holds when a card is asked for, before the rules
// that the page and the command line share turn it into a GuestCardRequest.
struct GuestCardEntry
{
    GuestCardRequest::Mode mode = GuestCardRequest::Mode::New;
    QString building;
    // The room names in the order chosen.
    QStringList rooms;
    QString guestName;
    QString guestId;
    QDate checkOutDate;
    // Without a time the hotel's check-out time (CheckOutTime) is taken.
    std::optional<QTime> checkOutTime;
    std::array<bool, 8> vip{};
    // Ticked sub-rooms A to D; they reach the card only when the room list is one suite.
    std::array<bool, 4> subRoom{};
    // The deadbolt option (ChkFS) as the operator left it; without a value, as permission F14 says.
    std::optional<bool> deadbolt;
    bool ChkCK = false;
    std::array<bool, 3> options{true, true, true};
    // The chosen elevator floors; written only when the operator holds F13.
    ElevatorFloorList* elevatorFloors = nullptr;
    // A card holding a key in force may be written over (GuestCardRequest::replaceKeyInForce).
    bool overwrite = false;
};

// The request GuestCard::issue writes from the entry. Asks the database for the permissions and the
// room type; a database failure throws DatabaseError.
GuestCardRequest makeGuestCardRequest(TDm& dm, const GuestCardEntry& entry);

// The room field a card's records hold: one room as it is, several each followed by "|".
QString roomField(const QStringList& rooms);

// The sub-room options apply to a list of exactly one room that is a suite.
bool showsSubRooms(TDm& dm, const QString& building, const QStringList& rooms);

// The time of day a stay ends when only its date is chosen: CheckOutTime ("H:mm"), else 12:00.
QTime defaultCheckOutTime(const TDm& dm);

// Marks a lost guest card for replacement by the next new card. False, nothing marked, when the
// number is not a guest card in the register of cards in circulation: a lost card that is not
// barred would stay open without anyone noticing.
bool pickLostGuestCard(TDm& dm, const QString& guestTypeName, const QString& cardNo);
