// The release timer's two statements over 200,000 register rows and 20,000 rooms. Each run moves
// the clock on by five minutes, as the timer does, so every run finds the stays that ended since.

#include "HotelFixture.h"
#include "TestInstallation.h"
#include "core/ops/guest/RoomBoard.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
void ReleaseExpiredStays(benchmark::State& state)
{
    TestInstallation installation;
    addTower(installation, 20000);
    Database& db = installation.db();
    const QDateTime start(QDate(2025, 1, 1), QTime(12, 0));
    {
        Transaction transaction(db);
        for (int i = 0; i < 200000; ++i) {
            // Check-outs spread over a year, one every 2.6 minutes or so.
            const QDateTime checkOut = start.addSecs(static_cast<qint64>(i) * 157);
            db.exec(u"INSERT INTO blacklist(Black_CardNo, Staff_ID, Staff_name, Black_Type, Black_RoomName, "
                    u"building_name, CheckIn, CheckOut) VALUES(?,?,?,?,?,?,?,?)"_s,
                    {QString::number(100000 + i), u"ID"_s, u"Guest"_s,
                     i % 10 == 0 ? u"Master card"_s : u"Guest card"_s, QString::number(101 + i % 20000),
                     u"Tower"_s, db.timeValue(checkOut.addDays(-2)), db.timeValue(checkOut)});
        }
        QSqlQuery rooms = db.exec(u"SELECT room_name FROM room"_s);
        int i = 0;
        while (rooms.next())
            db.exec(u"UPDATE room SET CheckOut=? WHERE room_name=?"_s,
                    {db.timeValue(start.addSecs(static_cast<qint64>(i++) * 1577)), rooms.value(0)});
        transaction.commit();
    }
    QDateTime now = start;
    for (auto _ : state) {
        now = now.addSecs(300);
        releaseExpiredStays(db, now, u"Guest card"_s, true);
    }
}
BENCHMARK(ReleaseExpiredStays)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
