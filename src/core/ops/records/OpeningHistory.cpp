#include "core/ops/records/OpeningHistory.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"

#include <utility>

using namespace Qt::StringLiterals;

OpeningsFilter OpeningsFilter::lastMonth(const QDate& today)
{
    return OpeningsFilter{today.addDays(-31), today, {}, {}, {}};
}

namespace {
// The records of the filter: "FROM ... WHERE ..." with its values. The end is the next day's start,
// excluded, so that the last day counts to its very end. Every value is bound: a building or room
// holding a quote or a percent sign is only text.
QString historyRecords(const Database& db, const OpeningsFilter& filter, QVariantList* values)
{
    QString sql = u" FROM AllOpenings WHERE OpeningsTm>=? AND OpeningsTm<? AND Refused=0"_s;
    *values = {db.timeValue(filter.first.startOfDay()), db.timeValue(filter.last.addDays(1).startOfDay())};
    const auto narrow = [&sql, values](const QString& column, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        sql += u" AND "_s + column + u"=?"_s;
        values->append(value.trimmed());
    };
    narrow(u"CardType"_s, filter.cardType);
    narrow(u"BuildingName"_s, filter.building);
    narrow(u"RoomNo"_s, filter.room);
    return sql;
}
} // namespace

void forEachOpeningInHistory(const Database& db, const OpeningsFilter& filter,
                             const std::function<void(const ResultRow&)>& each)
{
    QVariantList values;
    QString sql = u"SELECT BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm"_s +
                  historyRecords(db, filter, &values);
    // Sorted on every column, the same record read from several cards comes in rows one after the
    // other, and only the first of them is listed: the engine's grouping would cost as much again as
    // its sort.
    sql += u" ORDER BY BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm"_s;

    QByteArray previous;
    QByteArray current;
    QByteArray scratch;
    db.forEachRow(sql, values, [&](const ResultRow& row) {
        current.resize(0);
        for (int column = 0; column < 6; ++column) {
            const QByteArrayView text = row.isNull(column) ? QByteArrayView() : row.utf8(column, scratch);
            // Each value with its length and whether it is null, so that no two rows run together.
            const qsizetype size = text.isNull() ? -1 : text.size();
            current.append(reinterpret_cast<const char*>(&size), sizeof size);
            current.append(text);
        }
        if (current == previous)
            return;
        std::swap(previous, current);
        each(row);
    });
}

QList<OpeningRow> openingHistory(const Database& db, const OpeningsFilter& filter)
{
    QList<OpeningRow> rows;
    // Counted first (from the index alone), the list is made once at its size: grown a row at a time
    // it moves to new memory at each doubling, which for a month of a busy hotel costs more than
    // reading its rows.
    QVariantList values;
    rows.reserve(db.scalar(u"SELECT count(*)"_s + historyRecords(db, filter, &values), values).toLongLong());
    forEachOpeningInHistory(db, filter, [&rows](const ResultRow& row) {
        rows.append(OpeningRow{QString(), row.text(0), row.text(1), row.text(2), row.text(3), row.text(4),
                               row.time(5).toDateTime()});
    });
    return rows;
}

QList<OpeningRow> lastCardOpenings(const Database& db)
{
    QList<OpeningRow> rows;
    QSqlQuery result =
        db.exec(u"SELECT CardID, BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm FROM openings "
                u"ORDER BY %1, OpeningsTm DESC"_s.arg(naturalOrder(u"CardID"_s)));
    while (result.next())
        rows.append(OpeningRow{result.value(0).toString(), result.value(1).toString(),
                               result.value(2).toString(), result.value(3).toString(),
                               result.value(4).toString(), result.value(5).toString(),
                               Database::toTime(result.value(6))});
    return rows;
}
