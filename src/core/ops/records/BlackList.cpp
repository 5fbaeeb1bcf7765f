#include "core/ops/records/BlackList.h"

#include "core/db/Database.h"

using namespace Qt::StringLiterals;

namespace {
const QString kColumns =
    u"SELECT building_name, Black_RoomName, Staff_ID, Staff_name, Black_Type, Black_CardNo, "
    u"Black_IssueTm, CheckIn, CheckOut FROM blacklist WHERE "_s;

using Each = std::function<void(const ResultRow&)>;

// Every listing ends its order on the card number: cards written in the same second would otherwise
// come in whatever order the engine meets them, which differs between SQLite and a server (and so
// between a hotel's listings before and after it moved).

void each(const Database& db, const QString& condition, const QVariantList& values, const Each& each)
{
    db.forEachRow(kColumns + condition, values, each);
}

// Every type but one, by type and then newest first: the types below it and then those above, two
// ranges on the index of type and time where "<>" would read the whole table and sort it.
void eachOtherType(const Database& db, const QString& condition, const QVariantList& values,
                   const QString& excluded, const Each& each)
{
    for (const QString& range : {u"Black_Type<?"_s, u"Black_Type>?"_s})
        ::each(db, condition + range + u" ORDER BY Black_Type, Black_IssueTm DESC, Black_CardNo DESC"_s,
               values + QVariantList{excluded}, each);
}

BlackListRow listed(const ResultRow& row)
{
    return BlackListRow{row.text(0),
                        row.text(1),
                        row.text(2),
                        row.text(3),
                        row.text(4),
                        row.text(5),
                        row.time(6).toDateTime(),
                        row.time(7).toDateTime(),
                        row.time(8).toDateTime()};
}

QList<BlackListRow> collected(const std::function<void(const Each&)>& listing)
{
    QList<BlackListRow> rows;
    listing([&rows](const ResultRow& row) { rows.append(listed(row)); });
    return rows;
}

// The typed text as a LIKE pattern that ignores letter case on both engines. PostgreSQL's LIKE would
// also take a backslash as an escape character, which the operator never means.
QString like(const Database& db)
{
    return db.dialect() == SqlDialect::Postgres ? u"ILIKE ? ESCAPE ''"_s : u"LIKE ?"_s;
}

// How a prefix bounds the column on SQLite: as a range of lower(column), which an index on that
// expression serves, or as the range of the column itself that holds every way of writing the prefix
// in either letter case (upper-case letters sort before lower-case ones), which an index on the
// column serves. The latter also holds other texts the LIKE then turns away, such as "Ab" for "aa".
enum class Bound
{
    Lowered,
    EitherCase
};

// The condition that `column` starts with the typed text as LIKE reads it, and its values. On SQLite
// the literal start of the text (up to a wildcard or a letter whose case SQLite does not fold) also
// bounds the column as a range (see Bound); the LIKE still decides. PostgreSQL orders text by its
// collation, where a prefix is no range, so it has the LIKE alone.
QString startsWith(const Database& db, const QString& column, const QString& typed, Bound bound,
                   QVariantList* values)
{
    QString condition = column + u' ' + like(db) + u" AND "_s;
    values->append(typed + u'%');
    if (db.dialect() != SqlDialect::Sqlite)
        return condition;
    QString lower;
    QString upper;
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if (u == u'%' || u == u'_' || u >= 0x7f)
            break;
        lower += u >= u'A' && u <= u'Z' ? QChar(u + 32) : c;
        upper += u >= u'a' && u <= u'z' ? QChar(u - 32) : c;
    }
    if (lower.isEmpty())
        return condition;
    QString next = lower;
    next.back() = QChar(next.back().unicode() + 1);
    values->append(bound == Bound::Lowered ? lower : upper);
    values->append(next);
    const QString bounded = bound == Bound::Lowered ? u"lower("_s + column + u')' : column;
    return condition + bounded + u">=? AND "_s + bounded + u"<? AND "_s;
}
} // namespace

void forEachBlackListRow(const Database& db, const BlackListScope& scope,
                         const std::function<void(const ResultRow&)>& each)
{
    if (!scope.guestMode()) {
        if (scope.currentTypeName == kAnyStaffCard)
            return eachOtherType(db, QString(), {}, scope.guestTypeName, each);
        return ::each(db, u"Black_Type=? ORDER BY Black_IssueTm DESC, Black_CardNo DESC"_s,
                      {scope.currentTypeName}, each);
    }
    QString condition = u"Black_Type=?"_s;
    QVariantList values{scope.guestTypeName};
    if (!scope.building.isEmpty()) {
        condition += u" AND building_name=?"_s;
        values.append(scope.building);
    }
    if (!scope.room.isEmpty()) {
        condition += u" AND Black_RoomName=?"_s;
        values.append(scope.room);
    }
    ::each(db, condition + u" ORDER BY Black_RoomName, Black_IssueTm DESC, Black_CardNo DESC"_s, values,
           each);
}

QList<BlackListRow> blackListRows(const Database& db, const BlackListScope& scope)
{
    return collected([&](const Each& each) { forEachBlackListRow(db, scope, each); });
}

QList<BlackListRow> blackListSearch(const Database& db, const BlackListScope& scope, const QString& typed)
{
    return collected([&](const Each& each) {
        QVariantList values;
        if (scope.guestMode()) {
            const QString condition = startsWith(db, u"Black_RoomName"_s, typed, Bound::EitherCase, &values);
            ::each(db, condition + u"Black_Type=? ORDER BY Black_IssueTm DESC, Black_CardNo DESC"_s,
                   values + QVariantList{scope.guestTypeName}, each);
            return;
        }
        const QString condition = startsWith(db, u"Staff_name"_s, typed, Bound::Lowered, &values);
        // Where the typed prefix bounds a range of the name index, it narrows the rows, which are
        // sorted anyway: one statement reads each holder's rows once, where the two ranges of
        // eachOtherType would read them twice.
        const bool prefixRange = values.size() > 1;
        if (scope.currentTypeName == kAnyStaffCard && prefixRange)
            return ::each(
                db, condition + u"Black_Type<>? ORDER BY Black_Type, Black_IssueTm DESC, Black_CardNo DESC"_s,
                values + QVariantList{scope.guestTypeName}, each);
        if (scope.currentTypeName == kAnyStaffCard)
            return eachOtherType(db, condition, values, scope.guestTypeName, each);
        ::each(db, condition + u"Black_Type=? ORDER BY Black_IssueTm DESC, Black_CardNo DESC"_s,
               values + QVariantList{scope.currentTypeName}, each);
    });
}

QString registerByCardNumber(const Database& db)
{
    return db.dialect() == SqlDialect::Sqlite ? u"blacklist INDEXED BY blacklist_cardno_time"_s
                                              : u"blacklist"_s;
}
