/*
 * Adds one building, its floors and its rooms to a test installation's database in a single
 * committed transaction, marking every third room with room_sta 2.
 */
#pragma once

#include "TestInstallation.h"
#include "core/db/Database.h"

#include <QDateTime>

// Fills a test installation with a large hotel: one building "Tower" of `rooms` rooms, 100 to a floor.
inline void addTower(TestInstallation& installation, int rooms)
{
    Database& db = installation.db();
    Transaction transaction(db);
    db.exec(QStringLiteral("INSERT INTO building(building_name, building_addr) VALUES('Tower', '3')"));
    for (int floor = 1; floor <= (rooms + 99) / 100; ++floor)
        db.exec(
            QStringLiteral("INSERT INTO floor(building_name, floor_name, floor_addr) VALUES('Tower', ?, ?)"),
            {QString::number(floor), QString::number(floor % 256)});
    for (int i = 0; i < rooms; ++i) {
        const int floor = i / 100 + 1;
        // Room i is named floor × 100 + i % 100, addressed by its last two digits: 250 rooms make
        // three floors, and i = 249 becomes room 349, address 49, floor 3.
        const QString name = QString::number(floor * 100 + i % 100);
        db.exec(
            QStringLiteral("INSERT INTO room(id, building_name, floor_name, room_name, room_addr, roomtype, "
                           "room_sta) VALUES(?, 'Tower', ?, ?, ?, 'Standard', ?)"),
            {QString::number(i), QString::number(floor), name, name.right(2), i % 3 == 0 ? 2 : 1});
    }
    transaction.commit();
}
