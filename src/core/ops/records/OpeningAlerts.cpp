#include "core/ops/records/OpeningAlerts.h"

#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/ConfigKeys.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The locks take a card from five minutes before its start (their clocks run behind the desk's).
constexpr int StartGraceSeconds = 5 * 60;

// The columns every rule reads from AllOpenings, in this order.
const QString kColumns =
    u"a.BuildingName, a.RoomNo, a.CardType, a.CardNo, a.UserName, a.OpeningsTm, a.Refused"_s;
constexpr int kFirstExtra = 7;

// The time of day of a stored time as "HH:mm" text. SQLite keeps times as ISO text; PostgreSQL
// prints a timestamp the same way when cast to text (ISO date style, its default), so one expression
// serves both and the night and period bounds stay bound values.
QString timeOfDay(const QString& column)
{
    return u"substr(CAST(%1 AS text),12,5)"_s.arg(column);
}

// `t` within a daily period from `from` to `to` (columns or bound values): the end minute counts
// whole, and a period whose end is earlier than its start runs across midnight. Null (unknown) when
// either bound is null. `t` is an expression the engine works out at every use, so each branch reads
// it as few times as it can.
QString inPeriod(const QString& t, const QString& from, const QString& to)
{
    return u"(CASE WHEN %2<=%3 THEN %1 BETWEEN %2 AND %3 WHEN %2>%3 THEN NOT (%1>%3 AND %1<%2) END)"_s.arg(
        t, from, to);
}

OpeningAlert alertOf(const ResultRow& row, AlertKind kind)
{
    return OpeningAlert{kind,
                        row.text(0),
                        row.text(1),
                        row.text(2),
                        row.text(3),
                        row.text(4),
                        row.time(5).toDateTime(),
                        row.number(6) != 0};
}

// The card's rooms as the log keeps them ("101|102"), each as the records name a room lock: the
// floor and room addresses as two decimal digits each.
class RoomLocks
{
public:
    explicit RoomLocks(const Database& db)
    {
        QSqlQuery rows =
            db.exec(u"SELECT r.building_name, r.room_name, f.floor_addr, r.room_addr FROM room r "
                    u"JOIN floor f ON f.building_name=r.building_name AND "
                    u"f.floor_name=r.floor_name"_s);
        while (rows.next()) {
            bool floorOk = false;
            bool roomOk = false;
            const int floor = rows.value(2).toString().trimmed().toInt(&floorOk);
            const int room = rows.value(3).toString().trimmed().toInt(&roomOk);
            if (floorOk && roomOk)
                m_lockOf.insert(key(rows.value(0).toString(), rows.value(1).toString()),
                                u"%1%2"_s.arg(floor, 2, 10, QChar(u'0')).arg(room, 2, 10, QChar(u'0')));
        }
    }

    // Whether the record's lock (building, "FFRR" with a sub-room letter or not) is a room lock of
    // one of the card's rooms. Another kind of lock (a public door, a floor door) is never "wrong".
    bool wrongRoom(const QString& building, const QString& lockRoom, const QString& cardRooms) const
    {
        static const QRegularExpression roomLock(u"^([0-9]{4})[A-D]?$"_s);
        const QRegularExpressionMatch match = roomLock.match(lockRoom);
        if (!match.hasMatch())
            return false;
        for (const QString& room : cardRooms.split(u'|', Qt::SkipEmptyParts)) {
            if (m_lockOf.value(key(building, room.trimmed())) == match.captured(1))
                return false;
        }
        return true;
    }

private:
    static QString key(const QString& building, const QString& room) { return building + u'\x1f' + room; }
    QHash<QString, QString> m_lockOf;
};

bool wanted(const AlertsRequest& request, std::initializer_list<AlertKind> kinds)
{
    if (request.kinds.isEmpty())
        return true;
    return std::any_of(kinds.begin(), kinds.end(), [&](AlertKind k) { return request.kinds.contains(k); });
}

// The newest log row issued for the record's number up to the record: the card in hand then.
const QString kIssuedThen = u"NOT EXISTS (SELECT 1 FROM IssCardRec j WHERE j.CardNO=i.CardNO "
                            u"AND j.IssueCardTime>i.IssueCardTime AND j.IssueCardTime<=a.OpeningsTm)"_s;

// Every number the records hold, once each (n.CardNo, with a last row of null): one index step per
// number instead of a pass over every record of the range, which may be millions. The walk visits
// much of the records' index, so the rules that start from it share one walk (MATERIALIZED).
const QString kRecordedNumbers =
    u"WITH RECURSIVE n(CardNo) AS MATERIALIZED (SELECT min(CardNo) FROM AllOpenings UNION ALL "
    u"SELECT (SELECT min(o.CardNo) FROM AllOpenings o WHERE o.CardNo>n.CardNo) FROM n "
    u"WHERE n.CardNo IS NOT NULL)"_s;

// When the number of the log row `row` (a table or common table with CardNO and IssueCardTime) was
// issued next, null when never since: the card of that row is the one in hand until then. Worked out
// once per log row, where asking for every record whether a newer row came before it costs an index
// search per record.
QString nextIssue(const QString& row)
{
    return u"(SELECT min(j.IssueCardTime) FROM IssCardRec j WHERE j.CardNO=%1.CardNO "
           u"AND j.IssueCardTime>%1.IssueCardTime)"_s.arg(row);
}

// The rules that start from the numbers the records hold, in one statement over one walk of them.
//
// `stays`: guest cards against their stay, building and room staff cards against their dates: from
// the numbers to their log rows whose card has a record in the range after its check-out or before
// its check-in (the newest and the oldest record of the range are one index step each), to those
// records of the card issued then, until the number was issued again. (The log holds many stays
// whose cards no lock ever recorded; the numbers recorded are fewer.) The log rows are gathered first
// (MATERIALIZED keeps both engines from working out their next issue per record).
//
// `unknown`: numbers that neither the log nor the register knows, and their records of the range. (A
// record is stamped to the minute by a clock that lags the desk's, so "known by then" cannot be told
// apart from "issued a minute later"; a number the log holds counts as known.) The function cards
// that carry no number (000000) are left out.
void recordedNumberRules(const Database& db, const QVariantList& range, bool stays, bool unknown,
                         QList<OpeningAlert>& out)
{
    QString sql = kRecordedNumbers;
    QStringList parts;
    QVariantList values;
    if (stays) {
        sql +=
            u", s AS MATERIALIZED (SELECT i.CardNO, i.IssueCardTime, i.CheckIn, i.CheckOut, %1 AS NextIssue "
            u"FROM n CROSS JOIN IssCardRec i "
            u"WHERE i.CardNO=n.CardNo AND i.CheckOut IS NOT NULL AND i.IssueCardTime<? "
            u"AND ((SELECT max(o.OpeningsTm) FROM AllOpenings o WHERE o.CardNo=i.CardNO "
            u"AND o.OpeningsTm>=? AND o.OpeningsTm<?)>i.CheckOut "
            u"OR (SELECT min(o.OpeningsTm) FROM AllOpenings o WHERE o.CardNo=i.CardNO "
            u"AND o.OpeningsTm>=? AND o.OpeningsTm<?)<i.CheckIn))"_s.arg(nextIssue(u"i"_s));
        values << range.at(1) << range.at(0) << range.at(1) << range.at(0) << range.at(1);
        parts.append(
            u"SELECT %1, a.TypeCode, s.CheckIn, s.CheckOut, 0 FROM s CROSS JOIN AllOpenings a "
            u"WHERE a.CardNo=s.CardNO AND a.OpeningsTm>=? AND a.OpeningsTm<? "
            u"AND a.OpeningsTm>=s.IssueCardTime AND (s.NextIssue IS NULL OR a.OpeningsTm<s.NextIssue) "
            u"AND (a.OpeningsTm>s.CheckOut OR a.OpeningsTm<s.CheckIn) "
            u"AND a.TypeCode IN ('0D','0E')"_s.arg(kColumns));
        values << range.at(0) << range.at(1);
    }
    if (unknown) {
        parts.append(u"SELECT %1, NULL, NULL, NULL, 1 FROM n CROSS JOIN AllOpenings a "
                     u"WHERE n.CardNo IS NOT NULL AND n.CardNo<>'000000' "
                     u"AND NOT EXISTS (SELECT 1 FROM IssCardRec i WHERE i.CardNO=n.CardNo) "
                     u"AND NOT EXISTS (SELECT 1 FROM blacklist b WHERE b.Black_CardNo=n.CardNo) "
                     u"AND a.CardNo=n.CardNo AND a.OpeningsTm>=? AND a.OpeningsTm<?"_s.arg(kColumns));
        values << range.at(0) << range.at(1);
    }
    if (parts.isEmpty())
        return;
    db.forEachRow(sql + u' ' + parts.join(u" UNION ALL "_s), values, [&](const ResultRow& query) {
        if (query.number(kFirstExtra + 3) != 0) {
            out.append(alertOf(query, AlertKind::UnknownCard));
            return;
        }
        const bool guest = query.text(kFirstExtra) == u"0D"_s;
        const QDateTime at = query.time(5).toDateTime();
        const QDateTime checkIn = query.time(kFirstExtra + 1).toDateTime();
        const QDateTime checkOut = query.time(kFirstExtra + 2).toDateTime();
        const bool late = at > checkOut;
        const bool early = checkIn.isValid() && at.addSecs(StartGraceSeconds) < checkIn;
        if (!late && !early)
            return;
        out.append(alertOf(query, !guest ? AlertKind::StaffHours
                                  : late ? AlertKind::AfterCheckOut
                                         : AlertKind::BeforeCheckIn));
    });
}

// Guest cards the locks refused within their stay at a room lock of a room not on the card: from the
// refused attempts of the range, which are few.
void wrongRoomRule(const Database& db, const QVariantList& range, QList<OpeningAlert>& out)
{
    std::optional<RoomLocks> rooms;
    db.forEachRow(u"SELECT %1, i.CheckIn, i.CheckOut, i.CardName FROM AllOpenings a CROSS JOIN IssCardRec i "
                  u"WHERE a.Refused=1 AND a.OpeningsTm>=? AND a.OpeningsTm<? AND a.TypeCode='0D' "
                  u"AND i.CardNO=a.CardNo AND i.IssueCardTime<=a.OpeningsTm AND i.CheckOut IS NOT NULL "
                  u"AND a.OpeningsTm<=i.CheckOut AND %2"_s.arg(kColumns, kIssuedThen),
                  {range.at(0), range.at(1)}, [&](const ResultRow& query) {
                      const QDateTime checkIn = query.time(kFirstExtra).toDateTime();
                      if (checkIn.isValid() &&
                          query.time(5).toDateTime().addSecs(StartGraceSeconds) < checkIn)
                          return;
                      if (!rooms)
                          rooms.emplace(db);
                      if (rooms->wrongRoom(query.text(0), query.text(1), query.text(kFirstExtra + 2)))
                          out.append(alertOf(query, AlertKind::WrongRoom));
                  });
}

// Floor and group staff cards against the dates and daily periods they were written with.
void periodRule(const Database& db, const QVariantList& range, QList<OpeningAlert>& out)
{
    // Only the index's columns are looked at before a record breaks the periods, so that the many
    // records within them cost one index entry each; the numbers are staff cards' by construction.
    const QString t = timeOfDay(u"a.OpeningsTm"_s);
    db.forEachRow(u"WITH p AS MATERIALIZED (SELECT s.CardNO, s.IssueCardTime, s.StartTm, s.EndTm, s.From1, "
                  u"s.To1, s.From2, s.To2, %4 AS NextIssue FROM staff_periods s WHERE s.IssueCardTime<?) "
                  u"SELECT %1 FROM p CROSS JOIN AllOpenings a "
                  u"WHERE a.CardNo=p.CardNO AND a.OpeningsTm>=? AND a.OpeningsTm<? "
                  u"AND a.OpeningsTm>=p.IssueCardTime AND (p.NextIssue IS NULL OR a.OpeningsTm<p.NextIssue) "
                  u"AND (a.OpeningsTm<p.StartTm OR a.OpeningsTm>=p.EndTm OR NOT (%2 OR %3))"_s.arg(
                      kColumns, inPeriod(t, u"p.From1"_s, u"p.To1"_s), inPeriod(t, u"p.From2"_s, u"p.To2"_s),
                      nextIssue(u"s"_s)),
                  {range.at(1), range.at(0), range.at(1)},
                  [&](const ResultRow& query) { out.append(alertOf(query, AlertKind::StaffHours)); });
}

// Emergency cards, every use; master cards, in the night hours.
void hotelwideRule(const Database& db, const AlertsRequest& request, const QVariantList& range,
                   QList<OpeningAlert>& out)
{
    const QStringList masters{request.masterName.isEmpty() ? u"Master"_s : request.masterName, u"Master"_s};
    const QStringList emergencies{request.emergencyName.isEmpty() ? u"Emergency"_s : request.emergencyName,
                                  u"Emergency"_s};
    const QString t = timeOfDay(u"a.OpeningsTm"_s);
    // The night ends before its last minute starts: with NightTo 06:00, 06:00 is day again.
    const QString from = request.night.from.toString(u"HH:mm"_s);
    const QString to = request.night.to.addSecs(-60).toString(u"HH:mm"_s);
    QStringList conditions;
    QVariantList values{emergencies.at(0), emergencies.at(1), masters.at(0),
                        masters.at(1),     range.at(0),       range.at(1)};
    if (wanted(request, {AlertKind::Emergency})) {
        conditions.append(u"h.CardType IN (?,?)"_s);
        values << emergencies.at(0) << emergencies.at(1);
    }
    if (wanted(request, {AlertKind::MasterAtNight})) {
        conditions.append(
            u"(h.CardType IN (?,?) AND "_s +
            (from <= to ? t + u">=? AND "_s + t + u"<=?"_s : u"("_s + t + u">=? OR "_s + t + u"<=?)"_s) +
            u")"_s);
        values << masters.at(0) << masters.at(1) << from << to;
    }
    db.forEachRow(
        u"SELECT %1, h.CardType FROM (SELECT DISTINCT CardNO, CardType FROM IssCardRec "
        u"WHERE CardType IN (?,?,?,?)) h CROSS JOIN AllOpenings a "
        u"WHERE a.CardNo=h.CardNO AND a.OpeningsTm>=? AND a.OpeningsTm<? AND a.TypeCode='0C' AND (%2)"_s.arg(
            kColumns, conditions.join(u" OR "_s)),
        values, [&](const ResultRow& query) {
            const QString type = query.text(kFirstExtra);
            OpeningAlert alert =
                alertOf(query, emergencies.contains(type) ? AlertKind::Emergency : AlertKind::MasterAtNight);
            // The records name every numbered 0C card a master card; the log knows which it is.
            alert.cardType = type;
            out.append(alert);
        });
}

// A lost card's openings from its replacement on, until its number was issued again.
void lostRule(const Database& db, const QVariantList& range, QList<OpeningAlert>& out)
{
    db.forEachRow(u"SELECT %1 FROM card_replacements r CROSS JOIN AllOpenings a "
                  u"WHERE r.ReplacedAt<? AND a.CardNo=r.LostCardNO AND a.OpeningsTm>=? AND a.OpeningsTm<? "
                  u"AND a.OpeningsTm>=r.ReplacedAt AND a.TypeCode IN ('0D','0E') "
                  u"AND NOT EXISTS (SELECT 1 FROM IssCardRec j WHERE j.CardNO=r.LostCardNO "
                  u"AND j.IssueCardTime>r.ReplacedAt AND j.IssueCardTime<=a.OpeningsTm)"_s.arg(kColumns),
                  {range.at(1), range.at(0), range.at(1)},
                  [&](const ResultRow& query) { out.append(alertOf(query, AlertKind::LostCard)); });
}

struct KindName
{
    AlertKind kind;
    const char16_t* name;
    const char* key;
};
constexpr KindName kKindNames[] = {
    {AlertKind::AfterCheckOut, u"after-checkout", "AfterCheckOut"},
    {AlertKind::BeforeCheckIn, u"before-checkin", "BeforeCheckIn"},
    {AlertKind::WrongRoom, u"wrong-room", "WrongRoom"},
    {AlertKind::StaffHours, u"staff-hours", "StaffHours"},
    {AlertKind::Emergency, u"emergency", "Emergency"},
    {AlertKind::MasterAtNight, u"master-night", "MasterAtNight"},
    {AlertKind::LostCard, u"lost-card", "LostCard"},
    {AlertKind::UnknownCard, u"unknown-card", "UnknownCard"},
};
} // namespace

QString alertKindName(AlertKind kind)
{
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

std::optional<AlertKind> alertKindFromName(const QString& name)
{
    for (const KindName& entry : kKindNames) {
        if (name.trimmed() == QStringView(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

TextKey alertKindText(AlertKind kind)
{
    // Spelt out for the language-key scanner, which reads the literals.
    switch (kind) {
    case AlertKind::AfterCheckOut:
        return TextKey{"Alerts", "AfterCheckOut"};
    case AlertKind::BeforeCheckIn:
        return TextKey{"Alerts", "BeforeCheckIn"};
    case AlertKind::WrongRoom:
        return TextKey{"Alerts", "WrongRoom"};
    case AlertKind::StaffHours:
        return TextKey{"Alerts", "StaffHours"};
    case AlertKind::Emergency:
        return TextKey{"Alerts", "Emergency"};
    case AlertKind::MasterAtNight:
        return TextKey{"Alerts", "MasterAtNight"};
    case AlertKind::LostCard:
        return TextKey{"Alerts", "LostCard"};
    case AlertKind::UnknownCard:
        break;
    }
    return TextKey{"Alerts", "UnknownCard"};
}

NightHours NightHours::fromConfig(TDm& dm)
{
    NightHours hours;
    const QTime from = QTime::fromString(dm.config(ConfigKeys::NightFrom).trimmed(), u"H:mm"_s);
    const QTime to = QTime::fromString(dm.config(ConfigKeys::NightTo).trimmed(), u"H:mm"_s);
    if (from.isValid())
        hours.from = from;
    if (to.isValid())
        hours.to = to;
    return hours;
}

AlertsRequest AlertsRequest::forDesk(TDm& dm, const CardTypeNames& names, const QDate& first,
                                     const QDate& last)
{
    AlertsRequest request;
    request.first = first;
    request.last = last;
    request.night = NightHours::fromConfig(dm);
    request.masterName = names.P1;
    request.emergencyName = names.P2;
    return request;
}

QList<OpeningAlert> openingAlerts(const Database& db, const AlertsRequest& request)
{
    QList<OpeningAlert> alerts;
    if (!request.first.isValid() || !request.last.isValid() || request.first > request.last)
        return alerts;
    // The end is the next day's start, excluded, so that the last day counts to its very end.
    const QVariantList range{db.timeValue(request.first.startOfDay()),
                             db.timeValue(request.last.addDays(1).startOfDay())};
    recordedNumberRules(
        db, range,
        wanted(request, {AlertKind::AfterCheckOut, AlertKind::BeforeCheckIn, AlertKind::StaffHours}),
        wanted(request, {AlertKind::UnknownCard}), alerts);
    if (wanted(request, {AlertKind::WrongRoom}))
        wrongRoomRule(db, range, alerts);
    if (wanted(request, {AlertKind::StaffHours}))
        periodRule(db, range, alerts);
    if (wanted(request, {AlertKind::Emergency, AlertKind::MasterAtNight}))
        hotelwideRule(db, request, range, alerts);
    if (wanted(request, {AlertKind::LostCard}))
        lostRule(db, range, alerts);

    if (!request.kinds.isEmpty())
        alerts.removeIf([&](const OpeningAlert& alert) { return !request.kinds.contains(alert.kind); });
    // The holder and card type come last, so that alerts alike in every field lie side by side. Each
    // moment is worked out once: comparing two local times converts both, and there may be many
    // thousands of alerts to order.
    const auto rest = [](const OpeningAlert& a) {
        return std::tie(a.kind, a.building, a.room, a.cardNo, a.refused, a.cardType, a.holder);
    };
    std::vector<qint64> moment(static_cast<std::size_t>(alerts.size()));
    std::vector<qsizetype> order(moment.size());
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        const QDateTime& time = alerts.at(i).time;
        moment[static_cast<std::size_t>(i)] = time.isValid() ? time.toMSecsSinceEpoch() : 0;
        order[static_cast<std::size_t>(i)] = i;
    }
    std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const OpeningAlert& a = alerts.at(x);
        const OpeningAlert& b = alerts.at(y);
        if (a.time.isValid() && b.time.isValid()) {
            const qint64 ma = moment[static_cast<std::size_t>(x)];
            const qint64 mb = moment[static_cast<std::size_t>(y)];
            if (ma != mb)
                return ma < mb;
            return rest(a) < rest(b);
        }
        return std::tuple_cat(std::tie(a.time), rest(a)) < std::tuple_cat(std::tie(b.time), rest(b));
    });
    // A staff card both outside its dates and its periods, or a record read from several record
    // cards or found by two rows of the log, is one alert.
    QList<OpeningAlert> ordered;
    ordered.reserve(alerts.size());
    for (const qsizetype i : order) {
        OpeningAlert& alert = alerts[i];
        if (ordered.isEmpty() || !(ordered.constLast() == alert))
            ordered.append(std::move(alert));
    }
    return ordered;
}

QList<AlertDayCount> alertsPerDay(const QList<OpeningAlert>& alerts)
{
    QList<AlertDayCount> days;
    for (const OpeningAlert& alert : alerts) {
        const QDate day = alert.time.date();
        auto it =
            std::find_if(days.begin(), days.end(), [&](const AlertDayCount& d) { return d.day == day; });
        if (it == days.end()) {
            days.append(AlertDayCount{day, {}, 0});
            it = days.end() - 1;
        }
        ++it->perKind.at(static_cast<std::size_t>(alert.kind));
        ++it->total;
    }
    std::sort(days.begin(), days.end(),
              [](const AlertDayCount& x, const AlertDayCount& y) { return x.day < y.day; });
    return days;
}

std::array<int, 24> openingsPerHour(const Database& db, const QDate& first, const QDate& last,
                                    const OpeningsSubject& subject)
{
    std::array<int, 24> hours{};
    if (!first.isValid() || !last.isValid() || first > last)
        return hours;
    QString sql = u"SELECT %1, COUNT(*) FROM (SELECT DISTINCT BuildingName, RoomNo, CardNo, OpeningsTm "
                  u"FROM AllOpenings WHERE OpeningsTm>=? AND OpeningsTm<? AND Refused=0"_s.arg(
                      u"substr(CAST(OpeningsTm AS text),12,2)"_s);
    QVariantList values{db.timeValue(first.startOfDay()), db.timeValue(last.addDays(1).startOfDay())};
    if (!subject.cardNo.trimmed().isEmpty()) {
        sql += u" AND CardNo=?"_s;
        values.append(subject.cardNo.trimmed().toUpper());
    } else {
        sql += u" AND BuildingName=? AND RoomNo=?"_s;
        values.append(subject.building.trimmed());
        values.append(subject.room.trimmed());
    }
    sql += u") o GROUP BY 1"_s;
    QSqlQuery query = db.exec(sql, values);
    while (query.next()) {
        bool ok = false;
        const int hour = query.value(0).toString().toInt(&ok);
        if (ok && hour >= 0 && hour < 24)
            hours.at(static_cast<std::size_t>(hour)) = query.value(1).toInt();
    }
    return hours;
}
