/*
 * Inserts the rows of a hotel's structure and its staff, one INSERT per call, with no checks and
 * no transaction of its own. A caller that builds many rows decides how they are grouped.
 * addOperator builds on addStaff and adds the matching permission row.
 */
#include "core/ops/hotel/HotelRows.h"

#include "core/db/Database.h"
#include "core/db/PasswordHash.h"
#include "core/db/YesNo.h"

using namespace Qt::StringLiterals;

namespace HotelRows {
void addRoomType(const Database& db, const QString& type)
{
    db.exec(u"INSERT INTO T_RoomType (RoomType) VALUES (?)"_s, {type});
}

void addBuilding(const Database& db, const QString& name, const QString& address)
{
    db.exec(u"INSERT INTO building (building_name, building_addr) VALUES (?, ?)"_s, {name, address});
}

void addFloor(const Database& db, const QString& building, const QString& floor, const QString& address)
{
    db.exec(u"INSERT INTO floor (building_name, floor_name, floor_addr) VALUES (?, ?, ?)"_s,
            {building, floor, address});
}

void addRoom(const Database& db, const Room& room)
{
    // The suite flag is stored through yesNoValue in roomtypeA, the column that showsSubRooms
    // later reads back.
    db.exec(u"INSERT INTO room (id, building_name, floor_name, room_name, subroom, room_addr, roomtype, "
            u"roomtypeA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {room.id, room.building, room.floor, room.name, room.subroom, room.address, room.type,
             yesNoValue(room.suite)});
}

void addGroupRoom(const Database& db, const QString& building, const QString& group, const QString& address,
                  const QString& room)
{
    db.exec(u"INSERT INTO groups (building_name, group_name, group_addr, group_room) VALUES (?, ?, ?, ?)"_s,
            {building, group, address, room});
}

void addStaff(const Database& db, const Operator& op, PasswordCost cost)
{
    // Only the hash made at the given cost reaches staff_passwrd; the clear password is never
    // stored.
    db.exec(u"INSERT INTO staff (staff_ID, staff_name, staff_code, staff_passwrd) VALUES (?, ?, ?, ?)"_s,
            {op.id, op.name, op.code, hashPassword(op.password, cost)});
}

void addOperator(const Database& db, const Operator& op, PasswordCost cost)
{
    // The staff row goes in first. If the permission insert then fails, the staff row stays unless
    // the caller's transaction undoes it.
    addStaff(db, op, cost);
    QVariantList values{op.id, op.name};
    // The id, the name and the 14 flags in array order give 16 values, one for each placeholder
    // from staff_ID to F14.
    for (bool permitted : op.permissions)
        values.append(yesNoValue(permitted));
    db.exec(u"INSERT INTO permission (staff_ID, staff_Name, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, "
            u"F12, F13, F14) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            values);
}
} // namespace HotelRows
