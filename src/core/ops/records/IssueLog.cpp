#include "core/ops/records/IssueLog.h"

#include "core/db/Database.h"

using namespace Qt::StringLiterals;

IssueLogQuery IssueLogQuery::lastMonth(const QDate& today)
{
    return IssueLogQuery{today.addDays(-31), today, {}};
}

void forEachIssueLogRow(const Database& db, const IssueLogQuery& query,
                        const std::function<void(const ResultRow&)>& each)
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
    // Cards of the same second by number, the same on every engine (the engine's own order of ties
    // is not).
    sql += u" ORDER BY IssueCardTime DESC, CardNO DESC"_s;

    db.forEachRow(sql, values, each);
}

QList<IssueLogRow> issueLogRows(const Database& db, const IssueLogQuery& query)
{
    QList<IssueLogRow> rows;
    forEachIssueLogRow(db, query, [&rows](const ResultRow& row) {
        rows.append(IssueLogRow{row.text(0), row.text(1), row.text(2), row.time(3).toDateTime(), row.text(4),
                                row.text(5), row.text(6), row.time(7).toDateTime(),
                                row.time(8).toDateTime()});
    });
    return rows;
}
