#pragma once

#include "core/settings/TextKey.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The hotel's structure as the settings window edits it: rooms added in ranges with their building,
// floor and room addresses, rooms, floors and buildings deleted, and the room type list. The window
// and the command line both call these; each change is one transaction, all or nothing.
namespace HotelStructure {

// Room numbers are at most this many digits.
inline constexpr int MaxRoomDigits = 5;
// Building addresses a new building may take; a card holds the address in one byte, and the locks
// take no more buildings than this.
inline constexpr int MaxBuildingAddress = 16;

// A range of rooms to add, as the rooms tab or the command line gives it.
struct RoomRange
{
    QString building;
    // True: the floor is derived from the start number; `floor` is ignored.
    bool floorFromNumber = true;
    QString floor;
    // Digits as typed; the width of `from` is the width of every generated number.
    QString from;
    // Empty: only `from`.
    QString to;
    QString type;
    // "A" to "D", or empty. A sub-room is added one room at a time.
    QString subroom;
    // True when the window shows the sub-room choice: a letter must be chosen.
    bool subroomRequired = false;
};

// The floor a room number lies on: 3 digits give the first, 4 the first two, 5 the second and third
// (room 10203 is on floor 02). Empty for any other length.
QString floorOfRoomNumber(const QString& number);
// The room address of a room name: its last two characters (one character gives itself).
QString roomAddressOf(const QString& name);

// The first check a range fails, as its message key, or nothing. Run before anything is written:
// a field holding control characters or direction overrides (MsgControlChars), building (Msg7), floor typed
// by hand (Msg8; MsgBadFloor unless a decimal number from 0 to 255), start number (Msg9; digits only, at most
// 5, at least 3 when the floor is derived), room type (Msg12), a sub-room with a range (Msg14), a sub-room
// required and not chosen (Msg13), end number (digits only, at most 5), end below start (Msg10), start and
// end on different floors (Msg11).
std::optional<TextKey> checkRoomRange(const RoomRange& range);

struct AddRoomsOutcome
{
    // The check that refused the range, MsgRoomTypeUnknown when the type is neither in the room type
    // list nor the suite entry, or MsgNoZ when a new building would need an address and none from 1
    // to 16 is free. Nothing was written.
    std::optional<TextKey> refusal;
    QStringList added;
    // Numbers whose room address was already taken on that floor; skipped without a message.
    QStringList skipped;
    QString building;
    QString floor;
    QString buildingAddress;
    bool newBuilding = false;
    bool newFloor = false;
    // The name of the last number of the range.
    QString lastRoom;
};

// Adds the rooms of a range, then the building (the lowest free address from 1 to 16) and the floor
// (its number as address) when new; one transaction. Every room gets an id no other room has.
AddRoomsOutcome addRooms(const Database& db, const RoomRange& range, const QString& suiteType);

// One room as the rooms grid lists it.
struct RoomRow
{
    QString id;
    QString building;
    QString floor;
    QString name;
    QString type;
    QString subroom;
};
// The rooms of a building, or of one of its floors, by floor and natural room order.
QList<RoomRow> roomRows(const Database& db, const QString& building, const QString& floor = {});
// The building's address as stored; empty when there is no such building.
QString buildingAddress(const Database& db, const QString& building);

struct DeleteOutcome
{
    int roomsRemoved = 0;
    bool floorRemoved = false;
    bool buildingRemoved = false;
};
// Removes one room: the row with this id, building, floor and name, so that no other room goes
// with it. Its floor goes when it was the floor's last room, its building with its last floor.
DeleteOutcome deleteRoom(const Database& db, const RoomRow& room);
// Removes every room of a floor and the floor; the building too when no other floor is left.
DeleteOutcome deleteFloor(const Database& db, const QString& building, const QString& floor);
// Removes the building with all its floors, rooms and room groups; its address and its groups'
// addresses are free again. A building that goes with its last room or floor takes its groups too.
DeleteOutcome deleteBuilding(const Database& db, const QString& building);
// Group memberships of a building still standing, the register and the card records keep naming
// deleted rooms.

// The room type list as stored, in the table's order.
QStringList roomTypes(const Database& db);
enum class RoomTypeChange
{
    Done,
    Empty,             // the name, or the old name, is empty
    AlreadyThere,      // the new name is in the list already
    NotThere,          // the old name is not in the list
    ControlCharacters, // the new name holds control characters or direction overrides
};
RoomTypeChange addRoomType(const Database& db, const QString& name);
// Rooms keep the old name in their type.
RoomTypeChange renameRoomType(const Database& db, const QString& from, const QString& to);
// Rooms of that type keep it.
RoomTypeChange deleteRoomType(const Database& db, const QString& name);
} // namespace HotelStructure
