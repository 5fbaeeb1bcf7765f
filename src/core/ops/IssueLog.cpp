#include "IssueLog.h"

#include "core/db/Database.h"

using namespace Qt::StringLiterals;

IssueLogQuery IssueLogQuery::lastMonth(const QDate& today)
{
    return IssueLogQuery{today.addDays(-31), today, {}};
}

QList<IssueLogRow> issueLogRows(const Database& db, const IssueLogQuery& query)
{
    // The end is the next day's start, excluded: a bound of 23:59 would drop the cards of the last
    // minute, and one of 23:59:59 those written in its last fraction of a second.
    QString sql = u"SELECT CardType, CardName, CardNO, IssueCardTime, Operator, UserName, UserID, CheckIn, "
                  u"CheckOut FROM IssCardRec WHERE IssueCardTime>=? AND IssueCardTime<?"_s;
    QVariantList values{db.timeValue(query.first.startOfDay()),
                        db.timeValue(query.last.addDays(1).startOfDay())};
    if (!query.cardType.isEmpty()) {
        sql += u" AND CardType=?"_s;
        values.append(query.cardType);
    }
    sql += u" ORDER BY IssueCardTime DESC"_s;

    QList<IssueLogRow> rows;
    QSqlQuery result = db.exec(sql, values);
    while (result.next()) {
        rows.append(IssueLogRow{result.value(0).toString(), result.value(1).toString(),
                                result.value(2).toString(), Database::toTime(result.value(3)),
                                result.value(4).toString(), result.value(5).toString(),
                                result.value(6).toString(), Database::toTime(result.value(7)),
                                Database::toTime(result.value(8))});
    }
    return rows;
}
