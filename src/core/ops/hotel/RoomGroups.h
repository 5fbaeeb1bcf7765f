#pragma once

#include "core/settings/TextKey.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Room groups as the settings window's groups tab edits them. A group is its rows in `groups`, one
// per room; its stored name is the name typed followed by its address, Lobby(7). Base names (before
// the first "(") are unique over the hotel, and so are addresses.
namespace RoomGroups {

// Group addresses a new group may take: one byte on a card, 0 meaning none.
inline constexpr int MaxGroupAddress = 255;

// The part of a stored name before its first "(" (a name without "(" gives the empty base).
QString baseName(const QString& storedName);

struct Group
{
    QString name; // as stored
    QString address;
    QStringList rooms;
};
// The groups of a building with their rooms, in natural order of the names, rooms by name.
QList<Group> groupsOf(const Database& db, const QString& building);
// Every group of the hotel, with its building.
struct GroupOfHotel
{
    QString building;
    Group group;
};
QList<GroupOfHotel> allGroups(const Database& db);
// The stored names of a building's groups, ordered by name.
QStringList groupNames(const Database& db, const QString& building);

// A room offered to a group: every room of the building (or of one floor) not marked otherwise.
struct Candidate
{
    QString name;
    QString type;
    QString subroom;
};
QList<Candidate> candidates(const Database& db, const QString& building, const QString& floor = {});
// Rooms left marked "Temp" are offered again.
void resetTempMarks(const Database& db);

struct SaveOutcome
{
    // Msg17 (no name), MsgControlChars (a name holding control characters or direction overrides),
    // Msg38 (the base name is another group's), MsgNoGroupAddr (every address is in use). Nothing was
    // written.
    std::optional<TextKey> refusal;
    QString storedName;
    QString address;
    bool newGroup = false;
    QStringList added;
    // Already members; not added twice.
    QStringList alreadyMembers;
};
// Adds the rooms to the group named: an existing group of the building when the name is its stored
// name, else a new group with the lowest free address. One transaction. No rooms: nothing happens.
SaveOutcome saveGroup(const Database& db, const QString& building, const QString& name,
                      const QStringList& rooms);

// Removes one room from a group of a building; the number of rows removed.
int removeGroupRoom(const Database& db, const QString& building, const QString& group, const QString& room);
// Removes the whole group (every row of that stored name); its address is free again. Deleting a
// building (HotelStructure) removes its groups the same way.
int deleteGroup(const Database& db, const QString& group);
} // namespace RoomGroups
