#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The guest of a room, for the room information popup.
struct RoomGuest
{
    QString room, roomType, userName, userId;
    QDateTime checkIn, checkOut;
};

// What the room board shows: the rooms of one building (or one of its floors) in natural order.
struct RoomTile
{
    QString name;
    QString roomType;
    QString floor;
    int state = 1; // 1 vacant; any other value counts as occupied
    // An occupied room's guest, read in the board's one query; none for a vacant room, whatever its
    // row still holds.
    std::optional<RoomGuest> guest;
};

struct RoomBoardRows
{
    QList<RoomTile> rooms;
    int occupied = 0;
    int vacant = 0;
};

// An empty floor means every floor of the building.
RoomBoardRows loadRoomBoard(const Database& db, const QString& building, const QString& floor);

std::optional<RoomGuest> roomGuest(const Database& db, const QString& building, const QString& room);

// How often the desk runs the release timer's work, in milliseconds.
inline constexpr int ReleaseTimerIntervalMs = 300000;

// The release timer's work: guest cards whose stay has ended (or has no end) leave the register;
// with room states shown, every room whose check-out has passed becomes vacant. Whether there was
// anything to change. The desk runs it on a thread of its own (BackgroundRelease).
bool releaseExpiredStays(const Database& db, const QDateTime& now, const QString& guestTypeName,
                         bool showStates);
