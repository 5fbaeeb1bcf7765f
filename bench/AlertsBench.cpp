// The alerts over a million opening records of 31 days: a 600-room hotel with a new guest in every
// room every other day (a year of stays before the range in the log), 40 housekeepers with daily
// periods, five master cards and an emergency card, 50 lost cards replaced, and a few percent of
// the records breaking a rule.

#include "TestInstallation.h"
#include "core/Clock.h"
#include "core/ListMemory.h"
#include "core/db/Database.h"
#include "core/ops/records/OpeningAlerts.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRows = 1000000;
constexpr int kRooms = 600;
constexpr int kStayDays = 2;
const QDate kFirst(2024, 3, 1);
const QDate kLast = kFirst.addDays(30);

QString number(int n)
{
    return u"%1"_s.arg(n, 6, 16, QChar(u'0')).toUpper();
}

// Guest card numbers: stay s of room r.
int guestCard(int room, int stay)
{
    return 0x100000 + stay * kRooms + room;
}

// Made once: filling a million records takes a while. Closed by main() while Qt's statics (the
// database connections' registry among them) still stand.
std::unique_ptr<TestInstallation> installation;

TestInstallation& filled()
{
    if (installation)
        return *installation;
    installation = std::make_unique<TestInstallation>();
    Database& db = installation->db();
    Transaction transaction(db);
    QSqlQuery issued(db.connection());
    issued.prepare(u"INSERT INTO IssCardRec (CardType, CardName, CardNO, IssueCardTime, Operator, UserName, "
                   u"UserID, CheckIn, CheckOut) VALUES (?,?,?,?,?,?,?,?,?)"_s);
    const auto issue = [&](const QString& type, const QString& room, int card, const QDateTime& at,
                           const QDateTime& in, const QDateTime& out) {
        for (const QVariant& value :
             QVariantList{type, room, number(card), db.timeValue(at), u"Desk"_s, u"Holder %1"_s.arg(card),
                          u"ID%1"_s.arg(card), in.isValid() ? db.timeValue(in) : QVariant(),
                          out.isValid() ? db.timeValue(out) : QVariant()})
            issued.addBindValue(value);
        issued.exec();
    };
    // A year of stays before the range, and the stays of the range.
    const QDateTime origin = kFirst.addDays(-365).startOfDay();
    const int stays = (365 + 31) / kStayDays + 1;
    for (int stay = 0; stay < stays; ++stay) {
        for (int room = 0; room < kRooms; ++room) {
            const QDateTime in = origin.addDays(qint64(stay) * kStayDays).addSecs(14 * 3600);
            issue(u"Guest card"_s, QString::number(101 + room), guestCard(room, stay), in, in,
                  in.addDays(kStayDays));
        }
    }
    for (int m = 0; m < 5; ++m)
        issue(u"Master"_s, {}, 0x200000 + m, origin, {}, {});
    issue(u"Emergency"_s, {}, 0x210000, origin, {}, {});
    QSqlQuery periods(db.connection());
    periods.prepare(
        u"INSERT INTO staff_periods (CardNO, IssueCardTime, StartTm, EndTm, From1, To1, From2, To2) "
        u"VALUES (?,?,?,?,?,?,?,?)"_s);
    for (int h = 0; h < 40; ++h) {
        issue(u"Floor card"_s, {}, 0x300000 + h, origin, {}, {});
        for (const QVariant& value :
             QVariantList{number(0x300000 + h), db.timeValue(origin), db.timeValue(origin),
                          db.timeValue(kLast.addDays(365).startOfDay()), u"08:00"_s, u"12:00"_s, u"13:00"_s,
                          u"17:00"_s})
            periods.addBindValue(value);
        periods.exec();
    }
    for (int l = 0; l < 50; ++l)
        db.exec(u"INSERT INTO card_replacements (LostCardNO, ReplacedAt) VALUES (?,?)"_s,
                {number(guestCard(l, 365 / kStayDays + 3)), db.timeValue(kFirst.addDays(7).startOfDay())});

    QSqlQuery opening(db.connection());
    opening.prepare(u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm, "
                    u"TypeCode, Refused) VALUES (?,?,?,?,?,?,?,?)"_s);
    const double step = 31 * 86400.0 / kRows;
    for (int i = 0; i < kRows; ++i) {
        const QDateTime time = kFirst.startOfDay().addSecs(qint64(i * step));
        const int room = i % kRooms;
        const int stay = int((origin.secsTo(time) - 14 * 3600) / (kStayDays * 86400));
        QString type = u"0D"_s;
        int card = guestCard(room, stay);
        bool refused = false;
        if (i % 10 == 1) {
            type = u"0E"_s; // housekeepers, a few of them late
            card = 0x300000 + i % 40;
            refused = time.time() >= QTime(17, 0);
        } else if (i % 50 == 2) {
            type = u"0C"_s;
            card = 0x200000 + i % 5;
        } else if (i % 20000 == 3) {
            type = u"0C"_s;
            card = 0x210000;
        } else if (i % 100 == 4) {
            card = guestCard(room, stay - 1); // the previous guest, after the check-out
            refused = true;
        } else if (i % 1000 == 5) {
            card = 0x500000 + i % 97; // numbers nobody issued
        }
        for (const QVariant& value : QVariantList{
                 u"Main"_s,
                 u"%1%2"_s.arg(1 + room / 100, 2, 10, QChar(u'0')).arg(room % 100, 2, 10, QChar(u'0')),
                 type == u"0D"_s ? u"Guest card"_s : u"Staff"_s, number(card), u"Holder %1"_s.arg(card),
                 db.timeValue(time), type, refused ? 1 : 0})
            opening.addBindValue(value);
        opening.exec();
    }
    transaction.commit();
    db.exec(u"ANALYZE"_s);
    return *installation;
}

void Alerts31DaysMillionOpenings(benchmark::State& state)
{
    Database& db = filled().db();
    AlertsRequest request;
    request.first = kFirst;
    request.last = kLast;
    qsizetype alerts = 0;
    for (auto _ : state)
        alerts = openingAlerts(db, request).size();
    state.counters["alerts"] = double(alerts);
}
BENCHMARK(Alerts31DaysMillionOpenings)->Unit(benchmark::kMillisecond);

// One kind at a time, to tell which rule costs (the argument is the kind's place in AllAlertKinds).
void Alerts31DaysOneKind(benchmark::State& state)
{
    Database& db = filled().db();
    AlertsRequest request;
    request.first = kFirst;
    request.last = kLast;
    request.kinds = {AllAlertKinds.at(std::size_t(state.range(0)))};
    state.SetLabel(alertKindName(request.kinds.front()).toStdString());
    qsizetype alerts = 0;
    for (auto _ : state)
        alerts = openingAlerts(db, request).size();
    state.counters["alerts"] = double(alerts);
}
BENCHMARK(Alerts31DaysOneKind)->DenseRange(0, int(AllAlertKinds.size()) - 1)->Unit(benchmark::kMillisecond);

void OpeningsPerHourOfOneLock(benchmark::State& state)
{
    Database& db = filled().db();
    int total = 0;
    for (auto _ : state) {
        const std::array<int, 24> hours =
            openingsPerHour(db, kFirst, kLast, OpeningsSubject{u"Main"_s, u"0101"_s, {}});
        total = 0;
        for (int n : hours)
            total += n;
    }
    state.counters["openings"] = double(total);
}
BENCHMARK(OpeningsPerHourOfOneLock)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // As the programs run: the local time zone read once.
    settleLocalTimeZone();
    keepListMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    installation.reset();
    return 0;
}
