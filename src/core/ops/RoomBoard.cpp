#include "RoomBoard.h"

#include "core/db/Database.h"

using namespace Qt::StringLiterals;

RoomBoardRows loadRoomBoard(const Database& db, const QString& building, const QString& floor)
{
    const QString columns = u"SELECT room_name, room_sta, floor_name, roomtype, UserName, UserId, CheckIn, "
                            u"CheckOut FROM room WHERE building_name=? "_s;
    const QString order = u" ORDER BY length(room_name), room_name"_s;
    QSqlQuery query = floor.isEmpty() ? db.exec(columns + order, {building})
                                      : db.exec(columns + u"AND floor_name=?"_s + order, {building, floor});
    RoomBoardRows rows;
    while (query.next()) {
        RoomTile tile{query.value(0).toString(), query.value(3).toString(), query.value(2).toString(),
                      query.value(1).toInt(), std::nullopt};
        if (tile.state != 1)
            tile.guest = RoomGuest{tile.name,
                                   tile.roomType,
                                   query.value(4).toString(),
                                   query.value(5).toString(),
                                   Database::toTime(query.value(6)),
                                   Database::toTime(query.value(7))};
        (tile.state == 1 ? rows.vacant : rows.occupied) += 1;
        rows.rooms.append(std::move(tile));
    }
    return rows;
}

std::optional<RoomGuest> roomGuest(const Database& db, const QString& building, const QString& room)
{
    QSqlQuery query = db.exec(u"SELECT room_name, roomtype, UserName, UserId, CheckIn, CheckOut FROM room "
                              u"WHERE building_name=? AND room_name=?"_s,
                              {building, room});
    if (!query.next())
        return std::nullopt;
    return RoomGuest{query.value(0).toString(),        query.value(1).toString(),
                     query.value(2).toString(),        query.value(3).toString(),
                     Database::toTime(query.value(4)), Database::toTime(query.value(5))};
}

namespace {
// Whether the timer has anything to change: each of its searches stopped at the first row found. Most
// runs find nothing, and then begin no write: on the window's thread, they never wait for a lock that
// another desk holds while it writes.
bool anythingEnded(const Database& db, const QVariant& time, const QString& guestTypeName, bool showStates)
{
    return !db.scalar(u"SELECT 1 FROM blacklist WHERE Black_Type=? AND CheckOut<? LIMIT 1"_s,
                      {guestTypeName, time})
                .isNull() ||
           !db.scalar(u"SELECT 1 FROM blacklist WHERE Black_Type=? AND CheckOut IS NULL LIMIT 1"_s,
                      {guestTypeName})
                .isNull() ||
           (showStates &&
            !db.scalar(u"SELECT 1 FROM room WHERE CheckOut<? AND room_sta<>1 LIMIT 1"_s, {time}).isNull());
}
} // namespace

void releaseExpiredStays(const Database& db, const QDateTime& now, const QString& guestTypeName,
                         bool showStates)
{
    const QVariant time = db.timeValue(now);
    if (!anythingEnded(db, time, guestTypeName, showStates))
        return;
    Transaction transaction(db);
    // Two searches on the index of type and check-out: joined by OR, the engine would read every row
    // of the type instead. Run through scalar(), which keeps them prepared: the timer runs the same
    // few every few minutes, and parsing them costs more than the little they find to change.
    db.scalar(u"DELETE FROM blacklist WHERE Black_Type=? AND CheckOut<?"_s, {guestTypeName, time});
    db.scalar(u"DELETE FROM blacklist WHERE Black_Type=? AND CheckOut IS NULL"_s, {guestTypeName});
    if (showStates)
        db.scalar(u"UPDATE room SET room_sta=1 WHERE CheckOut<? AND room_sta<>1"_s, {time});
    transaction.commit();
}
