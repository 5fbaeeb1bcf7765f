#include "core/ops/guest/RoomBoard.h"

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

// Within a transaction, SQLite first copies every page a statement changes to a statement journal, so
// as to undo that statement alone, and writes the journal to a temporary file once it passes 64 KiB: for
// the timer, whose deletions change a few hundred KiB of index pages, that cost a third of its work. The
// journal stays in memory while temporary storage is kept there, a setting read as a transaction begins
// and put back once it ended (a long listing's sort still goes to a file). The setting is for the
// connection alone; a server keeps no such journal.
class StatementJournalInMemory
{
public:
    explicit StatementJournalInMemory(const Database& db)
        : m_db(db), m_sqlite(db.dialect() == SqlDialect::Sqlite)
    {
        if (m_sqlite)
            m_db.scalar(u"PRAGMA temp_store=MEMORY"_s);
    }
    ~StatementJournalInMemory()
    {
        if (!m_sqlite)
            return;
        try {
            m_db.scalar(u"PRAGMA temp_store=DEFAULT"_s);
        } catch (const DatabaseError&) {
            // Only the connection's memory is at stake, and the timer's own error is the one reported.
        }
    }
    StatementJournalInMemory(const StatementJournalInMemory&) = delete;
    StatementJournalInMemory& operator=(const StatementJournalInMemory&) = delete;

private:
    const Database& m_db;
    bool m_sqlite;
};
} // namespace

bool releaseExpiredStays(const Database& db, const QDateTime& now, const QString& guestTypeName,
                         bool showStates)
{
    const QVariant time = db.timeValue(now);
    if (!anythingEnded(db, time, guestTypeName, showStates))
        return false;
    const StatementJournalInMemory journal(db);
    Transaction transaction(db);
    // Two searches on the index of type and check-out: joined by OR, the engine would read every row
    // of the type instead. Run through scalar(), which keeps them prepared: the timer runs the same
    // few every few minutes, and parsing them costs more than the little they find to change.
    db.scalar(u"DELETE FROM blacklist WHERE Black_Type=? AND CheckOut<?"_s, {guestTypeName, time});
    db.scalar(u"DELETE FROM blacklist WHERE Black_Type=? AND CheckOut IS NULL"_s, {guestTypeName});
    if (showStates)
        db.scalar(u"UPDATE room SET room_sta=1 WHERE CheckOut<? AND room_sta<>1"_s, {time});
    transaction.commit();
    return true;
}
