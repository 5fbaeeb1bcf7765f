// The hotel's structure from a script: rooms added and deleted, room types, room groups; the
// settings window's operations, under its permission F1.
#include "FrontDeskCli.h"

#include "core/db/TDm.h"
#include "core/ops/hotel/HotelStructure.h"
#include "core/ops/hotel/RoomGroups.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
namespace HS = HotelStructure;

namespace {
// Joins a label from the installation's texts with a value, as "label: value"; the not-found
// messages are built from one or two of these.
QString named(TDm& dm, TextKey label, const QString& value)
{
    return dm.text(label) + u": "_s + value;
}
} // namespace

// Adds a range of rooms from --from to --to. HotelStructure::addRooms checks the range itself, and
// its refusal text is what gets reported. Each added room prints as building, floor and room
// separated by tabs.
int FrontDeskCli::addRooms(TDm& dm)
{
    // --room names a single room and belongs to delete, so it is refused here before anything is
    // opened.
    if (m_args.has(u"--room"_s))
        return usage(u"rooms add takes --from and --to, not --room"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;
    HS::RoomRange range;
    range.building = m_args.value(u"--building"_s);
    range.floorFromNumber = !m_args.has(u"--floor"_s);
    range.floor = m_args.value(u"--floor"_s);
    range.from = m_args.value(u"--from"_s).trimmed();
    range.to = m_args.value(u"--to"_s).trimmed();
    range.subroom = m_args.value(u"--subroom"_s).trimmed().toUpper();
    // subroomRequired depends only on whether --subroom was given, so an empty --subroom still
    // counts as given.
    range.subroomRequired = m_args.has(u"--subroom"_s);
    // The suite entry is a type like the stored ones, by its name in the installation's language.
    range.type = m_args.value(u"--type"_s);
    const HS::AddRoomsOutcome outcome =
        HS::addRooms(dm.db(), range, dm.text(TextKey{"RadioButton", "RadioButton17"}));
    if (outcome.refusal)
        return fail(Refused, dm, *outcome.refusal);

    for (const QString& room : outcome.added)
        line(QStringList{outcome.building, outcome.floor, room}.join(u'\t'));
    m_document.insert(u"building"_s, outcome.building);
    m_document.insert(u"buildingAddress"_s, outcome.buildingAddress);
    m_document.insert(u"newBuilding"_s, outcome.newBuilding);
    m_document.insert(u"floor"_s, outcome.floor);
    m_document.insert(u"newFloor"_s, outcome.newFloor);
    m_document.insert(u"added"_s, QJsonArray::fromStringList(outcome.added));
    m_document.insert(u"skipped"_s, QJsonArray::fromStringList(outcome.skipped));
    return Success;
}

// Deletes one room, one floor or a whole building, depending on which of --room and --floor are
// given; --room takes precedence.
int FrontDeskCli::deleteRooms(TDm& dm)
{
    // Range, type and sub-room options belong to add, so any of them ends in usage.
    for (const QString& option : {u"--from"_s, u"--to"_s, u"--type"_s, u"--subroom"_s})
        if (m_args.has(option))
            return usage(u"rooms delete does not take "_s + option);
    const QString building = m_args.value(u"--building"_s).trimmed();
    const QString floor = m_args.value(u"--floor"_s).trimmed();
    const QString room = m_args.value(u"--room"_s).trimmed();
    if (building.isEmpty())
        return usage(u"rooms delete needs --building"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;
    const QString notFound = dm.text(TextKey{"Message", "MsgNotFound"});
    // A building that is not among the known buildings is refused with the not-found message
    // naming it.
    if (!dm.buildingNames().contains(building))
        return fail(Refused, notFound.arg(named(dm, TextKey{"label", "lb0"}, building)));

    HS::DeleteOutcome outcome;
    if (!room.isEmpty()) {
        QList<HS::RoomRow> matches;
        // Names compare exactly after trimming. No match is refused as not found, and two or more
        // matches ask the script for --floor.
        for (const HS::RoomRow& row : HS::roomRows(dm.db(), building, floor))
            if (row.name == room)
                matches.append(row);
        if (matches.isEmpty())
            return fail(Refused, notFound.arg(named(dm, TextKey{"label", "lb0"}, building) + u", "_s +
                                              named(dm, TextKey{"label", "lb1"}, room)));
        if (matches.size() > 1)
            return usage(u"room "_s + room + u" is on more than one floor; name the floor with --floor"_s);
        outcome = HS::deleteRoom(dm.db(), matches.first());
    } else if (!floor.isEmpty()) {
        // The floor must be one of the building's floors as the floor picker lists them.
        if (!dm.LoadFloorOfCombo(building).contains(floor))
            return fail(Refused, notFound.arg(named(dm, TextKey{"label", "lb0"}, building) + u", "_s +
                                              named(dm, TextKey{"label", "lb10"}, floor)));
        outcome = HS::deleteFloor(dm.db(), building, floor);
    } else {
        // With neither --room nor --floor, the whole building is deleted.
        outcome = HS::deleteBuilding(dm.db(), building);
    }
    // The three values report what the chosen delete removed, whichever branch ran.
    m_document.insert(u"roomsRemoved"_s, outcome.roomsRemoved);
    m_document.insert(u"floorRemoved"_s, outcome.floorRemoved);
    m_document.insert(u"buildingRemoved"_s, outcome.buildingRemoved);
    return Success;
}

// Adds, renames or deletes a room type and then lists all types; any other action word, such as
// list, only lists.
int FrontDeskCli::roomTypes(TDm& dm)
{
    const QString action = m_args.words.value(0);
    const QString name = m_args.value(u"--name"_s).trimmed();
    const QString newName = m_args.value(u"--new-name"_s).trimmed();
    // Every action except list needs --name; for example "room-types add" with no name ends in
    // usage.
    if (action != u"list"_s && name.isEmpty())
        return usage(u"room-types "_s + action + u" needs --name"_s);
    // Rename and a non-empty --new-name must go together, so rename without it and add with it are
    // both refused.
    if ((action == u"rename"_s) != !newName.isEmpty())
        return usage(u"--new-name goes with rename, and rename needs it"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;

    // Starting at Done lets list, and any action word not matched below, fall straight through to
    // the listing.
    HS::RoomTypeChange change = HS::RoomTypeChange::Done;
    if (action == u"add"_s)
        change = HS::addRoomType(dm.db(), name);
    else if (action == u"rename"_s)
        change = HS::renameRoomType(dm.db(), name, newName);
    else if (action == u"delete"_s)
        change = HS::deleteRoomType(dm.db(), name);
    // Adding a type that is there already leaves the list as the script wants it.
    if (change == HS::RoomTypeChange::NotThere)
        return fail(Refused,
                    dm.text(TextKey{"Message", "MsgNotFound"}).arg(named(dm, TextKey{"label", "lb9"}, name)));
    if (change == HS::RoomTypeChange::AlreadyThere && action == u"rename"_s)
        return fail(Refused, dm, TextKey{"Message", "MsgRoomTypeExists"});
    // Control characters are refused with the message the window shows for such entries.
    if (change == HS::RoomTypeChange::ControlCharacters)
        return fail(Refused, dm, TextKey{"Message", "MsgControlChars"});

    // The list is read after the change, so it shows the type as added, renamed or removed.
    const QStringList types = HS::roomTypes(dm.db());
    for (const QString& type : types)
        line(type);
    m_document.insert(u"roomTypes"_s, QJsonArray::fromStringList(types));
    return Success;
}

// Turns a group name typed without its parenthesized part into the stored name. It picks the first
// group, in allGroups order, of the given building (or of any building when none is given) whose
// base name equals it. A name containing '(' or one with no match is returned unchanged.
QString FrontDeskCli::storedGroupName(TDm& dm, const QString& building, const QString& name)
{
    if (name.contains(u'('))
        return name;
    for (const RoomGroups::GroupOfHotel& group : RoomGroups::allGroups(dm.db()))
        if ((building.isEmpty() || group.building == building) &&
            RoomGroups::baseName(group.group.name) == name)
            return group.group.name;
    return name;
}

// Adds rooms to a group, removes one room from it, deletes it, or lists groups. Each action word
// accepts only its own options, and any other word lists.
int FrontDeskCli::groups(TDm& dm)
{
    const QString action = m_args.words.value(0);
    const QString building = m_args.value(u"--building"_s).trimmed();
    const QString name = m_args.value(u"--name"_s).trimmed();
    const QString room = m_args.value(u"--room"_s).trimmed();
    QStringList rooms;
    // "101, ,102," gives [101, 102]: empty and blank entries are dropped rather than refused.
    for (const QString& entry : m_args.value(u"--rooms"_s).split(u',', Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty())
            rooms.append(entry.trimmed());
    if (action == u"add"_s &&
        (building.isEmpty() || name.isEmpty() || rooms.isEmpty() || m_args.has(u"--room"_s)))
        return usage(u"groups add needs --building, --name and --rooms"_s);
    if (action == u"remove"_s && (building.isEmpty() || name.isEmpty() || room.isEmpty() || !rooms.isEmpty()))
        return usage(u"groups remove needs --building, --name and --room"_s);
    // delete works on the name alone, so a building, room or room list given with it is refused.
    if (action == u"delete"_s &&
        (name.isEmpty() || !building.isEmpty() || !room.isEmpty() || !rooms.isEmpty()))
        return usage(u"groups delete takes --name alone"_s);
    if (action == u"list"_s && (!name.isEmpty() || !room.isEmpty() || !rooms.isEmpty()))
        return usage(u"groups list takes --building only"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;
    const QString notFound = dm.text(TextKey{"Message", "MsgNotFound"});
    // A building, when one is given, must exist, whatever the action.
    if (!building.isEmpty() && !dm.buildingNames().contains(building))
        return fail(Refused, notFound.arg(named(dm, TextKey{"label", "lb0"}, building)));

    if (action == u"add"_s) {
        QStringList known;
        // Every listed room must be a room of the building; the first unknown one is refused by
        // name before anything is saved.
        for (const HS::RoomRow& row : HS::roomRows(dm.db(), building))
            known.append(row.name);
        for (const QString& entry : std::as_const(rooms))
            if (!known.contains(entry))
                return fail(Refused, notFound.arg(named(dm, TextKey{"label", "lb0"}, building) + u", "_s +
                                                  named(dm, TextKey{"label", "lb1"}, entry)));
        // saveGroup reports which rooms it added and which were members already, so re-adding a
        // member is not refused.
        const RoomGroups::SaveOutcome outcome =
            RoomGroups::saveGroup(dm.db(), building, storedGroupName(dm, building, name), rooms);
        if (outcome.refusal)
            return fail(Refused, dm, *outcome.refusal);
        for (const QString& added : outcome.added)
            line(QStringList{building, outcome.storedName, outcome.address, added}.join(u'\t'));
        m_document.insert(u"group"_s, outcome.storedName);
        m_document.insert(u"address"_s, outcome.address);
        m_document.insert(u"newGroup"_s, outcome.newGroup);
        m_document.insert(u"added"_s, QJsonArray::fromStringList(outcome.added));
        m_document.insert(u"alreadyMembers"_s, QJsonArray::fromStringList(outcome.alreadyMembers));
        return Success;
    }
    if (action == u"remove"_s || action == u"delete"_s) {
        const QString stored = storedGroupName(dm, building, name);
        // removed is the number of rows deleted. Zero means no such group, or no such room in it,
        // and is refused using the name as typed.
        const int removed = action == u"remove"_s
                                ? RoomGroups::removeGroupRoom(dm.db(), building, stored, room)
                                : RoomGroups::deleteGroup(dm.db(), stored);
        if (removed == 0)
            return fail(Refused,
                        notFound.arg(named(dm, TextKey{"RadioButton", "RadioButton2"}, name) +
                                     (room.isEmpty() ? QString()
                                                     : u", "_s + named(dm, TextKey{"label", "lb1"}, room))));
        m_document.insert(u"group"_s, stored);
        m_document.insert(u"rowsRemoved"_s, removed);
        return Success;
    }

    // Each group prints as building, name, address and its rooms joined by commas, separated by
    // tabs, filtered to --building when one is given.
    QJsonArray list;
    for (const RoomGroups::GroupOfHotel& group : RoomGroups::allGroups(dm.db())) {
        if (!building.isEmpty() && group.building != building)
            continue;
        line(QStringList{group.building, group.group.name, group.group.address, group.group.rooms.join(u',')}
                 .join(u'\t'));
        list.append(QJsonObject{{u"building"_s, group.building},
                                {u"group"_s, group.group.name},
                                {u"address"_s, group.group.address},
                                {u"rooms"_s, QJsonArray::fromStringList(group.group.rooms)}});
    }
    m_document.insert(u"groups"_s, list);
    return Success;
}
