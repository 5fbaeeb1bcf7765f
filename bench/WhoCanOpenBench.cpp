// Which cards open one room, over a register of 200,000 cards in circulation in a hotel of 5,000
// rooms (one building of 50 floors, 100 rooms a floor): 196,000 guest cards spread over the rooms
// and 4,000 staff cards of every kind.

#include "FixedClock.h"
#include "HotelFixture.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/card/CardImage.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/records/WhoCanOpen.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int kGuests = 196000;
constexpr int kStaff = 4000;
constexpr int kRooms = 5000;
const QDateTime kNow(QDate(2024, 5, 10), QTime(13, 0));

// Packs a number from 0 to 99 into one byte as two decimal digits, tens in the high half: 59 gives
// 0x59, and 2024 % 100 = 24 gives 0x24.
int bcd(int value)
{
    return (value / 10) << 4 | value % 10;
}

// Writes the low six decimal digits of number into three bytes, most significant pair first:
// 100123 gives 10, 01, 23, stored as 0x10 0x01 0x23.
void putNumber(CardImage& image, int first, int number)
{
    image.putByte(first, static_cast<std::uint8_t>(bcd(number / 10000 % 100)));
    image.putByte(first + 1, static_cast<std::uint8_t>(bcd(number / 100 % 100)));
    image.putByte(first + 2, static_cast<std::uint8_t>(bcd(number % 100)));
}

// Writes six bytes in the order second, minute, hour, day, month, two-digit year. For kNow (13:00
// on 10 May 2024) that is 00 00 13 10 05 24.
void putGroup(CardImage& image, int first, const QDateTime& t)
{
    const int values[] = {t.time().second(), t.time().minute(), t.time().hour(),
                          t.date().day(),    t.date().month(),  t.date().year() % 100};
    for (int i = 0; i < 6; ++i)
        image.putByte(first + i, static_cast<std::uint8_t>(bcd(values[i])));
}

// Builds the whole test hotel once: the installation, the data module, the tower of rooms, and
// then every card, both as a register row and filed for WhoCanOpen.
struct Desk
{
    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{7};
    TDm dm{Installation(installation.home()), messages, clock, random};

    Desk()
    {
        // The module is created first, then given the seeded source before the hotel code is set.
        // fill reads that code, so it runs last.
        dm.DataModuleCreate();
        dm.useSecretRandom(random);
        dm.SetAuthCard_Code();
        addTower(installation, kRooms);
        fill();
    }

    void fill()
    {
        const QString hotel = dm.GetAuthCard_Code();
        const Database& db = dm.db();
        // One transaction around all 200,000 inserts and filings, committed only after the loop.
        Transaction transaction(db);
        QSqlQuery insert(db.connection());
        insert.prepare(
            u"INSERT INTO blacklist (Black_CardNo, Staff_ID, Staff_name, Black_IssueTm, Black_Type, "
            u"Black_RoomName, building_name, CheckIn, CheckOut) VALUES (?,?,?,?,?,?,?,?,?)"_s);
        // Each card is numbered 100000 + i, so the numbers run from 100000 to 299999 with no
        // repeats.
        for (int i = 0; i < kGuests + kStaff; ++i) {
            CardImage image;
            image.put(0, QStringView(hotel).mid(0, 2));
            image.put(1, QStringView(hotel).mid(2, 2));
            image.put(2, QStringView(hotel).mid(4, 2));
            const int number = 100000 + i;
            QString room;
            QString type;
            // Issue times step back one minute per card and start over every 9,000 cards.
            const QDateTime issued = kNow.addSecs(-qint64(i % 9000) * 60);
            if (i < kGuests) {
                // Stays of one to four nights around now, most of them ended.
                const int index = i % kRooms;
                // Rooms are numbered floor * 100 + index % 100. For example, index 2634 is floor
                // 27, room 2734. The guests for that room are i = 2634 + 5000k with k from 0 to
                // 38, which makes 39 cards.
                const int floor = index / 100 + 1;
                room = QString::number(floor * 100 + index % 100);
                // The arrival goes back (i / 5000) % 30 days, then one more hour. The card's start
                // time is set 100 days before that, and its end 1 to 4 days after the arrival.
                const QDateTime arrival = kNow.addDays(-(i / kRooms) % 30).addSecs(-3600);
                image.putByte(3, 0x0D);
                image.putByte(5, 3);
                image.putByte(6, static_cast<std::uint8_t>(floor));
                putNumber(image, 9, number);
                putGroup(image, 16, arrival.addDays(-100));
                putGroup(image, 22, arrival.addDays(1 + i % 4));
                image.putByte(32, static_cast<std::uint8_t>(index % 100));
                type = u"Guest card"_s;
            } else {
                // Staff indices start at 196,000, a multiple of 8, so each kind has 500 cards.
                // Kind 0 gives 500 master cards. Kinds 1 to 7 give 500 of subtype 0x01, 1,500 of
                // 0x02, 500 of 0x04 and 1,000 of 0x08.
                const int kind = i % 8;
                const QDateTime start = kNow.addDays(-10);
                const QDateTime end = kNow.addDays(20);
                if (kind == 0) {
                    image.putByte(3, 0x0C);
                    putNumber(image, 4, number);
                    image.putByte(7, 0x04);
                    type = u"Master card"_s;
                } else {
                    image.putByte(3, 0x0E);
                    putNumber(image, 9, number);
                    const int subtype = kind == 1 ? 0x01 : kind <= 4 ? 0x02 : kind == 5 ? 0x04 : 0x08;
                    image.putByte(5, static_cast<std::uint8_t>(subtype));
                    // Subtypes 0x01 and 0x08 carry full time groups. Subtypes 0x02 and 0x04 carry
                    // dates only, in positions 24 to 27 and 30 to 31, plus the period bytes 18 and
                    // 19.
                    if (subtype == 0x01 || subtype == 0x08) {
                        putGroup(image, 16, start.addDays(-100));
                        putGroup(image, 22, end);
                    } else {
                        const QDate from = start.date().addDays(-100);
                        image.putByte(24, static_cast<std::uint8_t>(bcd(from.day())));
                        image.putByte(25, static_cast<std::uint8_t>(bcd(from.month())));
                        image.putByte(26, static_cast<std::uint8_t>(bcd(from.year() % 100)));
                        image.putByte(27, static_cast<std::uint8_t>(bcd(end.date().day())));
                        image.putByte(30, static_cast<std::uint8_t>(bcd(end.date().month())));
                        image.putByte(31, static_cast<std::uint8_t>(bcd(end.date().year() % 100)));
                        image.putByte(19, 0x23); // one period all day
                        image.putByte(18, 0x59);
                    }
                    // Floor cards here hold floors 1 to 24, which the card keeps in positions 6 to 8.
                    const int floor = i % 24 + 1;
                    if (subtype == 0x01)
                        image.putByte(6, 0x04); // building 3
                    if (subtype == 0x02) {
                        image.putByte(28, 3);
                        // Sets one bit for the floor. Floor 11 lands in byte 7 as bit 2, which is
                        // 0x04.
                        image.putByte(6 + (floor - 1) / 8, static_cast<std::uint8_t>(1 << (floor - 1) % 8));
                    }
                    if (subtype == 0x04) {
                        image.putByte(28, 3);
                        image.putByte(32, static_cast<std::uint8_t>(i % 200 + 1));
                    }
                    if (subtype == 0x08) {
                        image.putByte(6, 3);
                        image.putByte(7, static_cast<std::uint8_t>(floor));
                        image.putByte(8, static_cast<std::uint8_t>(i % 90));
                        image.putByte(28, 10);
                    }
                    type = u"Staff card"_s;
                }
            }
            // Reads the card number back from where putNumber wrote it: positions 4 to 6 for a
            // card whose position 3 reads "0C", and positions 9 to 11 for every other card.
            const QString cardNo = image.at(3) == u"0C"_s ? image.at(4) + image.at(5) + image.at(6)
                                                          : image.at(9) + image.at(10) + image.at(11);
            insert.addBindValue(cardNo);
            insert.addBindValue(u"ID%1"_s.arg(i));
            insert.addBindValue(u"Holder %1"_s.arg(i));
            insert.addBindValue(db.timeValue(issued));
            insert.addBindValue(type);
            insert.addBindValue(room);
            insert.addBindValue(u"Tower"_s);
            // CheckIn and CheckOut are stored as null for every card.
            insert.addBindValue(QVariant());
            insert.addBindValue(QVariant());
            insert.exec();
            // Filed inside the same transaction as its register row, so nothing is committed until
            // the whole loop has run.
            WhoCanOpen::fileCard(db, image);
        }
        transaction.commit();
        // Gathers statistics on the filled tables after the commit, so the queries being timed can
        // use them.
        db.exec(u"ANALYZE"_s);
    }
};

Desk& desk()
{
    // Built on the first call and shared by every run of the benchmark, which keeps the setup out
    // of the timed loop.
    static Desk made;
    return made;
}

void WhoCanOpenOneRoom(benchmark::State& state)
{
    Desk& d = desk();
    WhoCanOpen who(d.dm, CardTypeNames{});
    // The lock for room 2734 is found once, outside the loop, so that only answer is timed.
    const DoorAccess::LockPlace room = who.roomLock(u"Tower"_s, u"2734"_s);
    qsizetype cards = 0;
    for (auto _ : state)
        cards = who.answer(room, kNow).keys.size();
    // Reports the number of keys in the last answer.
    state.counters["cards"] = double(cards);
}
BENCHMARK(WhoCanOpenOneRoom)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
