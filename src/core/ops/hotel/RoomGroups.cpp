/*
 * Reads and edits room groups stored as one groups row per member room, keyed by building and
 * stored name, with the address repeated on every row. Readers build Group lists from ordered
 * rows, starting a new entry whenever the name (and, in allGroups, the building) changes, so they
 * rely on the ORDER BY keeping a group's rows together. saveGroup checks the name, reuses or
 * creates the group, and inserts only missing memberships in one transaction. The delete functions
 * remove rows directly. Candidate rooms are rows of room whose assign_group is "False".
 */
#include "core/ops/hotel/RoomGroups.h"

#include "core/EntryText.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace RoomGroups {
namespace {
// The lowest address from 1 to 255 no group uses.
std::optional<int> freeGroupAddress(const Database& db)
{
    // The join returns only addresses in the "Group" table that no groups row uses; the loop keeps
    // the lowest one that parses and lies in 1..MaxGroupAddress.
    QSqlQuery query =
        db.exec(u"SELECT \"Group\".group_addr FROM \"Group\" LEFT JOIN groups"
                u" ON \"Group\".group_addr = groups.group_addr WHERE groups.group_addr IS NULL"_s);
    // Stays empty when every listed address is taken or none parses, and saveGroup then refuses
    // with MsgNoGroupAddr.
    std::optional<int> lowest;
    while (query.next()) {
        bool ok = false;
        const int address = query.value(0).toString().trimmed().toInt(&ok);
        // " 7 " is trimmed before parsing; 0, 256 and non-numbers are ignored. For example, free
        // rows 12, 3 and 0 give 3.
        if (ok && address >= 1 && address <= MaxGroupAddress && (!lowest || address < *lowest))
            lowest = address;
    }
    return lowest;
}

// Columns are read as name, type, subroom, the order both queries in candidates select them in.
QList<Candidate> candidateRows(QSqlQuery query)
{
    QList<Candidate> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

void appendRow(QList<Group>& groups, const QString& name, const QString& address, const QString& room)
{
    // A new Group starts only when the name differs from the previous row's, so a group's rows
    // must be adjacent, as the ORDER BY in groupsOf makes them.
    if (groups.isEmpty() || groups.last().name != name)
        groups.append({name, address, {}});
    // A row with an empty room still creates its group but adds no member, so a group can be
    // listed with no rooms.
    if (!room.isEmpty())
        groups.last().rooms.append(room);
}
} // namespace

QString baseName(const QString& storedName)
{
    const qsizetype open = storedName.indexOf(u'(');
    // "Lobby(7)" gives "Lobby". "Lobby" gives "", which never equals the trimmed, non-empty name
    // that saveGroup compares against.
    return open < 0 ? QString() : storedName.left(open);
}

QList<Group> groupsOf(const Database& db, const QString& building)
{
    QSqlQuery query =
        db.exec(u"SELECT group_name, group_addr, group_room FROM groups WHERE building_name=?"
                u" ORDER BY %1, %2"_s.arg(naturalOrder(u"group_name"_s), naturalOrder(u"group_room"_s)),
                {building});
    QList<Group> groups;
    while (query.next())
        appendRow(groups, query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
    return groups;
}

QList<GroupOfHotel> allGroups(const Database& db)
{
    QSqlQuery query =
        db.exec(u"SELECT building_name, group_name, group_addr, group_room FROM groups"
                u" ORDER BY %1, %2, %3"_s.arg(naturalOrder(u"building_name"_s), naturalOrder(u"group_name"_s),
                                              naturalOrder(u"group_room"_s)));
    QList<GroupOfHotel> groups;
    while (query.next()) {
        const QString building = query.value(0).toString();
        const QString name = query.value(1).toString();
        // Grouping is keyed by building and name together, so equal stored names in two buildings
        // stay separate entries.
        if (groups.isEmpty() || groups.last().building != building || groups.last().group.name != name)
            groups.append({building, {name, query.value(2).toString(), {}}});
        const QString room = query.value(3).toString();
        if (!room.isEmpty())
            groups.last().group.rooms.append(room);
    }
    return groups;
}

QStringList groupNames(const Database& db, const QString& building)
{
    // GROUP BY leaves one row per stored name. This is plain text order, not the natural order
    // that groupsOf uses.
    QSqlQuery query = db.exec(
        u"SELECT group_name FROM groups WHERE building_name=? GROUP BY group_name ORDER BY group_name"_s,
        {building});
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QList<Candidate> candidates(const Database& db, const QString& building, const QString& floor)
{
    const QString order =
        u" ORDER BY %1, %2"_s.arg(naturalOrder(u"floor_name"_s), naturalOrder(u"room_name"_s));
    // An empty floor means the whole building. Rooms marked "Temp", or anything other than
    // "False", are not offered.
    if (floor.isEmpty())
        return candidateRows(db.exec(u"SELECT room_name, roomtype, subroom FROM room"
                                     u" WHERE building_name=? AND assign_group=?"_s +
                                         order,
                                     {building, u"False"_s}));
    return candidateRows(db.exec(u"SELECT room_name, roomtype, subroom FROM room"
                                 u" WHERE building_name=? AND floor_name=? AND assign_group=?"_s +
                                     order,
                                 {building, floor, u"False"_s}));
}

void resetTempMarks(const Database& db)
{
    // Turns every "Temp" mark in every building back into "False", so those rooms reappear in
    // candidates.
    db.exec(u"UPDATE room SET assign_group=? WHERE assign_group=?"_s, {u"False"_s, u"Temp"_s});
}

SaveOutcome saveGroup(const Database& db, const QString& building, const QString& name,
                      const QStringList& rooms)
{
    SaveOutcome outcome;
    const QString typed = name.trimmed();
    if (typed.isEmpty()) {
        outcome.refusal = TextKey{"Message", "Msg17"};
        return outcome;
    }
    if (hasControlCharacters(typed) || hasControlCharacters(building)) {
        outcome.refusal = TextKey{"Message", "MsgControlChars"};
        return outcome;
    }
    // Returns with no refusal, stored name or address, so an empty room list never creates a
    // group.
    if (rooms.isEmpty())
        return outcome;

    Transaction transaction(db);
    QSqlQuery existing =
        db.exec(u"SELECT group_name, group_addr FROM groups WHERE building_name=? AND group_name=?"_s,
                {building, typed});
    // Only an exact stored name such as "Lobby(7)" matches. Typing "Lobby" again misses here, and
    // the base-name check below then refuses it with Msg38.
    if (existing.next()) {
        outcome.storedName = existing.value(0).toString();
        outcome.address = existing.value(1).toString();
    } else {
        // Base names are compared across every building's groups, not just this building's.
        QSqlQuery names = db.exec(u"SELECT group_name FROM groups GROUP BY group_name"_s);
        while (names.next()) {
            if (baseName(names.value(0).toString()) == typed) {
                outcome.refusal = TextKey{"Message", "Msg38"};
                return outcome;
            }
        }
        const std::optional<int> address = freeGroupAddress(db);
        if (!address) {
            outcome.refusal = TextKey{"Message", "MsgNoGroupAddr"};
            return outcome;
        }
        outcome.address = QString::number(*address);
        // For example, typed "Lobby" with free address 7 gives stored name "Lobby(7)" and address
        // "7".
        outcome.storedName = u"%1(%2)"_s.arg(typed, outcome.address);
        outcome.newGroup = true;
    }

    // Each room is handled once; a repeat in the list is skipped without being reported.
    QSet<QString> seen;
    for (const QString& room : rooms) {
        if (seen.contains(room))
            continue;
        seen.insert(room);
        if (db.scalar(
                  u"SELECT group_room FROM groups WHERE building_name=? AND group_name=? AND group_room=?"_s,
                  {building, outcome.storedName, room})
                .isValid()) {
            outcome.alreadyMembers.append(room);
            continue;
        }
        db.exec(
            u"INSERT INTO groups (building_name, group_name, group_addr, group_room) VALUES (?, ?, ?, ?)"_s,
            {building, outcome.storedName, outcome.address, room});
        outcome.added.append(room);
    }
    transaction.commit();
    return outcome;
}

int removeGroupRoom(const Database& db, const QString& building, const QString& group, const QString& room)
{
    Transaction transaction(db);
    // The building is part of the match, so the same stored name and room in another building
    // stays.
    const int removed =
        db.exec(u"DELETE FROM groups WHERE group_name=? AND group_room=? AND building_name=?"_s,
                {group, room, building})
            .numRowsAffected();
    transaction.commit();
    return removed;
}

int deleteGroup(const Database& db, const QString& group)
{
    Transaction transaction(db);
    // There is no building condition: every row with this stored name goes, whichever building
    // holds it.
    const int removed = db.exec(u"DELETE FROM groups WHERE group_name=?"_s, {group}).numRowsAffected();
    transaction.commit();
    return removed;
}
} // namespace RoomGroups
