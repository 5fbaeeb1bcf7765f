/*
 * Fills an empty database with the generated hotel in one transaction: buildings and their floors,
 * a room type, the rooms, then the issued-card log, the opening records and the card register,
 * with row counts from BigHotelSize. Rooms, buildings and card numbers are computed from each
 * row's index, and every timestamp spreads row i of n evenly from end minus historyDays towards
 * end.
 */
#pragma once

// A hotel with a long history, generated for the benchmarks: 5,000 rooms in five buildings (ten floors
// of a hundred), three in five occupied; a year of issued-card log rows and opening records (a million
// each); and a register of 200,000 cards in circulation (180,000 guest cards, the rest staff cards of
// four kinds). Times run up to `end`, so that the last 31 days hold about a twelfth of the history.

#include "core/db/Database.h"
#include "core/db/PreparedStatement.h"

#include <QDateTime>
#include <QStringList>

struct BigHotelSize
{
    int buildings = 5;
    int floors = 10;
    int roomsPerFloor = 100;
    int logRows = 1000000;
    int openingRows = 1000000;
    int registerRows = 200000;
    int historyDays = 365;
};

inline void fillBigHotel(const Database& db, const QDateTime& end, const QString& guestType,
                         const BigHotelSize& size = {})
{
    using namespace Qt::StringLiterals;
    const QStringList staffTypes{u"Master"_s, u"Floor"_s, u"Building"_s, u"Emergency"_s};
    const QDateTime start = end.addDays(-size.historyDays);
    const qint64 span = start.secsTo(end);
    const int rooms = size.buildings * size.floors * size.roomsPerFloor;
    const auto building = [](int b) {
        return u"B%1"_s.arg(b + 1);
    };
    // Rooms count floor by floor within a building: r = 1234 gives floor 1234 / 100 % 10 + 1 = 3
    // and room 335, in building B2 since 1234 / 1000 = 1.
    const auto roomName = [&size](int r) {
        return QString::number((r / size.roomsPerFloor % size.floors + 1) * 100 + r % size.roomsPerFloor + 1);
    };
    const auto roomBuilding = [&](int r) {
        return building(r / (size.floors * size.roomsPerFloor));
    };
    // Row i of count gets start plus span × i / count seconds, in 64 bits since a year in seconds
    // times a million rows overflows int; the last row falls just short of end.
    const auto at = [&](qint64 i, qint64 count) {
        return db.timeValue(start.addSecs(span * i / count));
    };

    Transaction transaction(db);
    PreparedStatement addBuilding(db, u"INSERT INTO building (building_name, building_addr) VALUES (?, ?)"_s);
    PreparedStatement addFloor(
        db, u"INSERT INTO floor (building_name, floor_name, floor_addr) VALUES (?, ?, ?)"_s);
    for (int b = 0; b < size.buildings; ++b) {
        addBuilding.run({building(b), QString::number(b + 1)});
        for (int f = 1; f <= size.floors; ++f)
            addFloor.run({building(b), QString::number(f), QString::number(f)});
    }
    db.exec(u"INSERT INTO T_RoomType (RoomType) VALUES ('Standard')"_s);
    PreparedStatement addRoom(
        db, u"INSERT INTO room (id, building_name, floor_name, room_name, room_addr, roomtype, room_sta, "
            u"UserName, "
            u"UserId, CheckIn, CheckOut) VALUES (?, ?, ?, ?, ?, 'Standard', ?, ?, ?, ?, ?)"_s);
    for (int r = 0; r < rooms; ++r) {
        // Three rooms in five are occupied (room_sta 2, else 1); check-outs run from 40 hours
        // before end (r % 97 = 0) to 56 hours after it (r % 97 = 96), each check-in two days
        // earlier.
        const bool occupied = r % 5 < 3;
        const QDateTime checkOut = end.addSecs(qint64(r % 97) * 3600 - 40 * 3600);
        addRoom.run({QString::number(r + 1), roomBuilding(r),
                     QString::number(r / size.roomsPerFloor % size.floors + 1), roomName(r),
                     QString::number(r % size.roomsPerFloor + 1), occupied ? 2 : 1, u"Guest %1"_s.arg(r),
                     u"ID%1"_s.arg(r), db.timeValue(checkOut.addDays(-2)), db.timeValue(checkOut)});
    }

    PreparedStatement addLog(db,
                             u"INSERT INTO IssCardRec (CardType, CardName, CardNO, IssueCardTime, Operator, "
                             u"UserName, UserID, CheckIn, CheckOut) VALUES (?,?,?,?,?,?,?,?,?)"_s);
    // Nine log rows in ten are guest cards, checking out logRows / 180 rows later on the time line
    // (about two days of a year, so the last ones fall past end); the rest cycle through the four
    // staff kinds with null stay times. Card numbers repeat after 900,000 rows.
    for (int i = 0; i < size.logRows; ++i) {
        const QVariant time = at(i, size.logRows);
        const bool guestCard = i % 10 != 0;
        const int r = i % rooms;
        addLog.run({guestCard ? guestType : staffTypes.at(i % 4),
                    guestCard ? roomName(r) : u"Staff %1"_s.arg(i % 300),
                    QString::number(100000 + i % 900000), time, u"Desk"_s, u"Guest %1"_s.arg(i % 50000),
                    u"ID%1"_s.arg(i), guestCard ? time : QVariant(QMetaType::fromType<QString>()),
                    guestCard ? at(i + size.logRows / 180, size.logRows)
                              : QVariant(QMetaType::fromType<QString>())});
    }

    PreparedStatement addOpening(
        db, u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, "
            u"OpeningsTm) VALUES (?,?,?,?,?,?)"_s);
    for (int i = 0; i < size.openingRows; ++i) {
        // With the default 5,000 rooms, a step of 7 reaches every room once in each 5,000 records;
        // every seventh record is a Master card, and record i carries the card number of log row
        // i.
        const int r = (i * 7) % rooms;
        addOpening.run({roomBuilding(r), roomName(r), i % 7 == 0 ? staffTypes.at(0) : guestType,
                        QString::number(100000 + i % 900000), u"Guest %1"_s.arg(i % 50000),
                        at(i, size.openingRows)});
    }

    PreparedStatement addCard(db,
                              u"INSERT INTO blacklist (Black_CardNo, Staff_ID, Staff_name, Black_IssueTm, "
                              u"Black_Type, Black_RoomName, CheckIn, CheckOut, building_name) "
                              u"VALUES (?,?,?,?,?,?,?,?,?)"_s);
    // Register numbers 200000 + i never repeat; a guest row's check-out lies 600 s plus (i %
    // 20000) × 157 s after end, so from ten minutes up to 3,140,443 s, about 36 days.
    for (int i = 0; i < size.registerRows; ++i) {
        const bool guestCard = i % 10 != 0;
        const int r = i % rooms;
        const QVariant issued = at(i, size.registerRows);
        // Guest cards stay in the register until the timer finds their stay ended: most end later.
        const QVariant checkOut = db.timeValue(end.addSecs(qint64(i % 20000) * 157 + 600));
        addCard.run({QString::number(200000 + i), guestCard ? u"ID%1"_s.arg(i) : u"S%1"_s.arg(i % 300),
                     guestCard ? u"Guest %1"_s.arg(i) : u"Staff %1"_s.arg(i % 300), issued,
                     guestCard ? guestType : staffTypes.at(i % 4), guestCard ? roomName(r) : QString(),
                     guestCard ? issued : QVariant(QMetaType::fromType<QString>()),
                     guestCard ? checkOut : QVariant(QMetaType::fromType<QString>()),
                     guestCard ? roomBuilding(r) : QString()});
    }
    transaction.commit();
}
