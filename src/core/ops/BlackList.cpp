/*
 * Reads blacklist rows for the card-type scope on screen, and for a prefix search. blackListRows
 * and blackListSearch each build a WHERE clause with its bound values, and rows() puts the shared
 * column list in front and maps each record into a BlackListRow. In guest mode the rows are
 * filtered by the guest type and, optionally, by building and room; otherwise they are filtered by
 * one staff type, or by every type except the guest type.
 */
#include "BlackList.h"

#include "core/db/Database.h"

using namespace Qt::StringLiterals;

namespace {
// The column order must match the order in which rows() fills BlackListRow.
const QString kColumns =
    u"SELECT building_name, Black_RoomName, Staff_ID, Staff_name, Black_Type, Black_CardNo, "
    u"Black_IssueTm, CheckIn, CheckOut FROM blacklist WHERE "_s;

QList<BlackListRow> rows(const Database& db, const QString& condition, const QVariantList& values)
{
    QList<BlackListRow> result;
    // The values are bound to the ? marks in the order they appear in the condition.
    QSqlQuery query = db.exec(kColumns + condition, values);
    while (query.next()) {
        result.append(BlackListRow{query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).toString(), query.value(3).toString(),
                                   query.value(4).toString(), query.value(5).toString(),
                                   Database::toTime(query.value(6)), Database::toTime(query.value(7)),
                                   Database::toTime(query.value(8))});
    }
    return result;
}

// A prefix pattern that ignores letter case on both engines. PostgreSQL's LIKE would also take a
// backslash as an escape character, which the operator never means.
QString like(const Database& db)
{
    return db.dialect() == SqlDialect::Postgres ? u"ILIKE ? ESCAPE ''"_s : u"LIKE ?"_s;
}
} // namespace

QList<BlackListRow> blackListRows(const Database& db, const BlackListScope& scope)
{
    if (!scope.guestMode()) {
        // kAnyStaffCard selects every type except the guest type, grouped by type.
        if (scope.currentTypeName == kAnyStaffCard)
            return rows(db, u"Black_Type<>? ORDER BY Black_Type, Black_IssueTm DESC"_s,
                        {scope.guestTypeName});
        return rows(db, u"Black_Type=? ORDER BY Black_IssueTm DESC"_s, {scope.currentTypeName});
    }
    QString condition = u"Black_Type=?"_s;
    QVariantList values{scope.guestTypeName};
    // An empty building or room leaves that column unfiltered.
    if (!scope.building.isEmpty()) {
        condition += u" AND building_name=?"_s;
        values.append(scope.building);
    }
    if (!scope.room.isEmpty()) {
        condition += u" AND Black_RoomName=?"_s;
        values.append(scope.room);
    }
    return rows(db, condition + u" ORDER BY Black_RoomName, Black_IssueTm DESC"_s, values);
}

QList<BlackListRow> blackListSearch(const Database& db, const BlackListScope& scope, const QString& typed)
{
    // A trailing % makes this a prefix match. Guests are searched by room name, staff by staff
    // name.
    const QString pattern = typed + u'%';
    if (scope.guestMode())
        return rows(db, u"Black_RoomName %1 AND Black_Type=? ORDER BY Black_IssueTm DESC"_s.arg(like(db)),
                    {pattern, scope.guestTypeName});
    if (scope.currentTypeName == kAnyStaffCard)
        return rows(
            db, u"Staff_name %1 AND Black_Type<>? ORDER BY Black_Type, Black_IssueTm DESC"_s.arg(like(db)),
            {pattern, scope.guestTypeName});
    return rows(db, u"Staff_name %1 AND Black_Type=? ORDER BY Black_IssueTm DESC"_s.arg(like(db)),
                {pattern, scope.currentTypeName});
}
