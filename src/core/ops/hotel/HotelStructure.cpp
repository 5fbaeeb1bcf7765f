/*
 * Adds, lists and deletes the rooms, floors, buildings and room types stored in the database.
 * addRooms validates a range with checkRoomRange, then, inside one transaction, checks the room
 * type and finds the building's address before it inserts anything. It adds the rooms first and
 * the building and floor rows after them, and skips each room whose address is already taken on
 * that floor. The delete functions work inside a transaction and, through removeEmptied, drop a
 * floor or building left empty, together with the building's groups. Room type changes report
 * their outcome as a RoomTypeChange.
 */
#include "core/ops/hotel/HotelStructure.h"

#include "core/EntryText.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/YesNo.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HotelStructure {
namespace {
bool allDigits(const QString& text)
{
    // Empty text fails, and only ASCII '0' to '9' pass, so "12a", "-1" and " 5" are all rejected.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool validRoomNumber(const QString& number)
{
    // A number must be all digits and at most MaxRoomDigits long.
    return allDigits(number) && number.size() <= MaxRoomDigits;
}

// A floor typed by hand is its own address: a decimal number a card's byte can hold.
bool validTypedFloor(const QString& floor)
{
    // Checking the digits first keeps signs and spaces from ever reaching toInt.
    if (!allDigits(floor))
        return false;
    bool ok = false;
    const int value = floor.toInt(&ok);
    // ok is false when a long run of digits overflows int. "300" is refused because the address
    // must fit in one byte.
    return ok && value >= 0 && value <= 255;
}

QString floorOf(const RoomRange& range)
{
    // Either the floor comes from the room number, as in "1205" giving "12", or it is the typed
    // floor, trimmed.
    return range.floorFromNumber ? floorOfRoomNumber(range.from.trimmed()) : range.floor.trimmed();
}

// The lowest building address from 1 to 16 that no building uses; the pool's order plays no part,
// so a stray row above 16 early in the pool never hides a free lower address.
std::optional<int> freeBuildingAddress(const Database& db)
{
    // The LEFT JOIN with IS NULL keeps only the pool addresses that no building row uses.
    QSqlQuery query = db.exec(u"SELECT build.building_addr FROM build LEFT JOIN building"
                              u" ON building.building_addr = build.building_addr"
                              u" WHERE building.building_addr IS NULL"_s);
    std::optional<int> lowest;
    while (query.next()) {
        bool ok = false;
        // Rows that are not numbers or lie outside 1 to MaxBuildingAddress are ignored. For
        // example, free rows "20", "5" and "3" give 3.
        const int address = query.value(0).toString().trimmed().toInt(&ok);
        if (ok && address >= 1 && address <= MaxBuildingAddress && (!lowest || address < *lowest))
            lowest = address;
    }
    return lowest;
}

// One above the highest id in use, so that a room's id names that room alone. Ids are decimal text;
// natural order finds the highest without reading every row.
qlonglong nextRoomId(const Database& db)
{
    bool ok = false;
    // Ordering by length before text puts "100" above "99", which a plain text order would not.
    const qlonglong top =
        db.scalar(u"SELECT id FROM room WHERE id IS NOT NULL ORDER BY length(id) DESC, id DESC LIMIT 1"_s)
            .toString()
            .toLongLong(&ok);
    // A top id that is not a number falls back to the full scan below.
    if (ok && top >= 0)
        return top + 1;
    // An id that is not a number sorts anywhere: read them all.
    qlonglong highest = 0;
    QSqlQuery query = db.exec(u"SELECT id FROM room"_s);
    while (query.next()) {
        const qlonglong id = query.value(0).toString().toLongLong(&ok);
        if (ok)
            highest = std::max(highest, id);
    }
    // An empty table, or one with no numeric id, gives 1.
    return highest + 1;
}

int count(const Database& db, const QString& sql, const QVariantList& values)
{
    return db.scalar(sql, values).toInt();
}

// The floor goes with its last room, the building with its last floor.
void removeEmptied(const Database& db, const QString& building, const QString& floor, DeleteOutcome& outcome)
{
    // A null floor, as deleteFloor passes, skips the floor check and only tests the building.
    if (!floor.isNull() && count(db, u"SELECT count(*) FROM room WHERE building_name=? AND floor_name=?"_s,
                                 {building, floor}) == 0) {
        db.exec(u"DELETE FROM floor WHERE building_name=? AND floor_name=?"_s, {building, floor});
        outcome.floorRemoved = true;
    }
    if (count(db, u"SELECT count(*) FROM floor WHERE building_name=?"_s, {building}) == 0) {
        // buildingRemoved is true only when a building row was actually deleted.
        outcome.buildingRemoved =
            db.exec(u"DELETE FROM building WHERE building_name=?"_s, {building}).numRowsAffected() > 0;
        // A building made again under the same name must not find the old one's groups waiting.
        if (outcome.buildingRemoved)
            db.exec(u"DELETE FROM groups WHERE building_name=?"_s, {building});
    }
}

bool roomTypeExists(const Database& db, const QString& name)
{
    return db.scalar(u"SELECT RoomType FROM T_RoomType WHERE RoomType=?"_s, {name}).isValid();
}
} // namespace

QString floorOfRoomNumber(const QString& number)
{
    // "305" gives "3", "1205" gives "12" and "21205" gives the middle "12"; any other length gives
    // an empty floor.
    switch (number.size()) {
    case 3:
        return number.left(1);
    case 4:
        return number.left(2);
    case 5:
        return number.mid(1, 2);
    default:
        return {};
    }
}

QString roomAddressOf(const QString& name)
{
    // The last two characters form the address: "1205" gives "05", and a one-character name gives
    // itself.
    return name.right(2);
}

std::optional<TextKey> checkRoomRange(const RoomRange& range)
{
    const QString from = range.from.trimmed();
    const QString to = range.to.trimmed();
    // The raw fields are checked before trimming. The sub-room is not checked here; it is limited
    // to A to D further down.
    for (const QString* field : {&range.building, &range.floor, &range.from, &range.to, &range.type})
        if (hasControlCharacters(*field))
            return TextKey{"Message", "MsgControlChars"};
    if (range.building.trimmed().isEmpty())
        return TextKey{"Message", "Msg7"};
    if (!range.floorFromNumber) {
        if (range.floor.trimmed().isEmpty())
            return TextKey{"Message", "Msg8"};
        if (!validTypedFloor(range.floor.trimmed()))
            return TextKey{"Message", "MsgBadFloor"};
    }
    // When the floor comes from the number, at least 3 digits are needed, because
    // floorOfRoomNumber returns an empty floor for shorter numbers.
    if (!validRoomNumber(from) || (range.floorFromNumber && from.size() < 3))
        return TextKey{"Message", "Msg9"};
    if (range.type.trimmed().isEmpty())
        return TextKey{"Message", "Msg12"};
    const bool withSubroom = range.subroomRequired || !range.subroom.isEmpty();
    // A sub-room limits the range to one room: "to" must be empty or equal to "from".
    if (withSubroom && !to.isEmpty() && to != from)
        return TextKey{"Message", "Msg14"};
    if (range.subroomRequired && range.subroom.isEmpty())
        return TextKey{"Message", "Msg13"};
    // The comparison is case-sensitive, so "a" is refused.
    if (!range.subroom.isEmpty() && !QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}.contains(range.subroom))
        return TextKey{"Message", "Msg13"};
    if (!to.isEmpty()) {
        if (!validRoomNumber(to) || to.toInt() < from.toInt())
            return TextKey{"Message", "Msg10"};
        // Both ends must share everything but their last two digits: "1201" to "1299" passes,
        // while "1201" to "1301" gives Msg11.
        if (to.chopped(std::min<qsizetype>(2, to.size())) !=
            from.chopped(std::min<qsizetype>(2, from.size())))
            return TextKey{"Message", "Msg11"};
    }
    return std::nullopt;
}

AddRoomsOutcome addRooms(const Database& db, const RoomRange& range, const QString& suiteType)
{
    AddRoomsOutcome outcome;
    outcome.refusal = checkRoomRange(range);
    if (outcome.refusal)
        return outcome;

    const QString from = range.from.trimmed();
    const QString to = range.to.trimmed().isEmpty() ? from : range.to.trimmed();
    const QString type = range.type.trimmed();
    outcome.building = range.building.trimmed();
    outcome.floor = floorOf(range);
    // The floor text is turned into a number and kept within one byte.
    const int floorAddress = outcome.floor.toInt() % 256;

    Transaction transaction(db);
    // Everything that can refuse comes first, so that a refused save leaves no room behind.
    if (type != suiteType.trimmed() && !roomTypeExists(db, type)) {
        outcome.refusal = TextKey{"Message", "MsgRoomTypeUnknown"};
        // These refusals return before any insert has been run.
        return outcome;
    }
    const QVariant stored =
        db.scalar(u"SELECT building_addr FROM building WHERE building_name=?"_s, {outcome.building});
    // An existing building keeps the address it already has.
    if (stored.isValid()) {
        outcome.buildingAddress = stored.toString();
    } else {
        const std::optional<int> address = freeBuildingAddress(db);
        if (!address) {
            outcome.refusal = TextKey{"Message", "MsgNoZ"};
            return outcome;
        }
        outcome.buildingAddress = QString::number(*address);
        outcome.newBuilding = true;
    }

    const QVariant suite = yesNoValue(type == suiteType);
    // A null sub-room is stored as an empty string.
    const QString subroom = range.subroom.isNull() ? u""_s : range.subroom;
    qlonglong id = nextRoomId(db);
    // The width of "from" keeps leading zeros: "0101" to "0103" gives "0101", "0102" and "0103".
    const int width = static_cast<int>(from.size());
    for (int number = from.toInt(); number <= to.toInt(); ++number) {
        const QString name = QString::number(number).rightJustified(width, u'0');
        const QString address = roomAddressOf(name);
        outcome.lastRoom = name;
        // The clash test uses the floor and the room address, not the name. If floor 12 already
        // has a room at address "05", "1205" is skipped.
        if (db.scalar(
                  u"SELECT building_name FROM room WHERE building_name=? AND floor_name=? AND room_addr=?"_s,
                  {outcome.building, outcome.floor, address})
                .isValid()) {
            outcome.skipped.append(name);
            continue;
        }
        db.exec(
            u"INSERT INTO room (id, building_name, floor_name, room_name, subroom, room_addr, roomtype, "
            u"roomtypeA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {QString::number(id++), outcome.building, outcome.floor, name, subroom, address, type, suite});
        outcome.added.append(name);
    }

    // A new building's row is added only after its rooms, and only when it did not exist before.
    if (outcome.newBuilding)
        db.exec(u"INSERT INTO building (building_name, building_addr) VALUES (?, ?)"_s,
                {outcome.building, outcome.buildingAddress});
    // The floor row is added when it is missing, even if every room was skipped.
    if (!db.scalar(u"SELECT floor_name FROM floor WHERE building_name=? AND floor_name=?"_s,
                   {outcome.building, outcome.floor})
             .isValid()) {
        db.exec(u"INSERT INTO floor (building_name, floor_name, floor_addr) VALUES (?, ?, ?)"_s,
                {outcome.building, outcome.floor, QString::number(floorAddress)});
        outcome.newFloor = true;
    }
    transaction.commit();
    return outcome;
}

QList<RoomRow> roomRows(const Database& db, const QString& building, const QString& floor)
{
    QString sql = u"SELECT id, building_name, floor_name, room_name, roomtype, subroom FROM room"
                  u" WHERE building_name=?"_s;
    QVariantList values{building};
    if (!floor.isEmpty()) {
        sql += u" AND floor_name=?"_s;
        values.append(floor);
    }
    // Rows are sorted by floor, then by room, using naturalOrder.
    sql += u" ORDER BY %1, %2"_s.arg(naturalOrder(u"floor_name"_s), naturalOrder(u"room_name"_s));
    QSqlQuery query = db.exec(sql, values);
    QList<RoomRow> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString(), query.value(5).toString()});
    return rows;
}

QString buildingAddress(const Database& db, const QString& building)
{
    return db.scalar(u"SELECT building_addr FROM building WHERE building_name=?"_s, {building}).toString();
}

DeleteOutcome deleteRoom(const Database& db, const RoomRow& room)
{
    DeleteOutcome outcome;
    Transaction transaction(db);
    // All four columns must match. When no row is deleted, nothing else is touched.
    outcome.roomsRemoved =
        db.exec(u"DELETE FROM room WHERE id=? AND building_name=? AND floor_name=? AND room_name=?"_s,
                {room.id, room.building, room.floor, room.name})
            .numRowsAffected();
    if (outcome.roomsRemoved > 0)
        removeEmptied(db, room.building, room.floor, outcome);
    transaction.commit();
    return outcome;
}

DeleteOutcome deleteFloor(const Database& db, const QString& building, const QString& floor)
{
    DeleteOutcome outcome;
    Transaction transaction(db);
    outcome.roomsRemoved =
        db.exec(u"DELETE FROM room WHERE building_name=? AND floor_name=?"_s, {building, floor})
            .numRowsAffected();
    outcome.floorRemoved =
        db.exec(u"DELETE FROM floor WHERE building_name=? AND floor_name=?"_s, {building, floor})
            .numRowsAffected() > 0;
    // The floor row is already gone, so only the building is checked.
    removeEmptied(db, building, QString(), outcome);
    transaction.commit();
    return outcome;
}

DeleteOutcome deleteBuilding(const Database& db, const QString& building)
{
    DeleteOutcome outcome;
    Transaction transaction(db);
    outcome.roomsRemoved = db.exec(u"DELETE FROM room WHERE building_name=?"_s, {building}).numRowsAffected();
    outcome.floorRemoved =
        db.exec(u"DELETE FROM floor WHERE building_name=?"_s, {building}).numRowsAffected() > 0;
    outcome.buildingRemoved =
        db.exec(u"DELETE FROM building WHERE building_name=?"_s, {building}).numRowsAffected() > 0;
    // The groups are deleted whether or not a building row existed.
    db.exec(u"DELETE FROM groups WHERE building_name=?"_s, {building});
    transaction.commit();
    return outcome;
}

QStringList roomTypes(const Database& db)
{
    QStringList types;
    QSqlQuery query = db.exec(u"SELECT RoomType FROM T_RoomType"_s);
    while (query.next())
        types.append(query.value(0).toString());
    return types;
}

RoomTypeChange addRoomType(const Database& db, const QString& name)
{
    const QString type = name.trimmed();
    if (type.isEmpty())
        return RoomTypeChange::Empty;
    if (hasControlCharacters(type))
        return RoomTypeChange::ControlCharacters;
    // An existing name, as trimmed, is reported and nothing is inserted.
    if (roomTypeExists(db, type))
        return RoomTypeChange::AlreadyThere;
    db.exec(u"INSERT INTO T_RoomType (RoomType) VALUES (?)"_s, {type});
    return RoomTypeChange::Done;
}

RoomTypeChange renameRoomType(const Database& db, const QString& from, const QString& to)
{
    const QString newName = to.trimmed();
    // "from" is used untrimmed because it must match the stored name exactly.
    if (from.isEmpty() || newName.isEmpty())
        return RoomTypeChange::Empty;
    if (hasControlCharacters(newName))
        return RoomTypeChange::ControlCharacters;
    if (!roomTypeExists(db, from))
        return RoomTypeChange::NotThere;
    if (roomTypeExists(db, newName))
        return RoomTypeChange::AlreadyThere;
    db.exec(u"UPDATE T_RoomType SET RoomType=? WHERE RoomType=?"_s, {newName, from});
    return RoomTypeChange::Done;
}

RoomTypeChange deleteRoomType(const Database& db, const QString& name)
{
    if (name.isEmpty())
        return RoomTypeChange::Empty;
    // Removing no row means the name was not there.
    if (db.exec(u"DELETE FROM T_RoomType WHERE RoomType=?"_s, {name}).numRowsAffected() == 0)
        return RoomTypeChange::NotThere;
    return RoomTypeChange::Done;
}
} // namespace HotelStructure
