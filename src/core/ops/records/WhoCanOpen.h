#pragma once

#include "core/ops/records/DoorAccess.h"
#include "core/settings/CardTypeNames.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class CardImage;
class Database;
class TDm;

// One card in circulation that opens the door asked about.
struct DoorKey
{
    QString kindName; // the register's card-type name
    QString number;
    QString holder;
    QString holderId;
    QDateTime issued;
    QDateTime from;  // invalid: no start
    QDateTime until; // invalid: no end
    QString why;     // in the operator's language: "guest of 101", "floor card, floor 3", "master card"
    // The register row's building and room, which the blacklist window's listing is scoped by.
    QString building;
    QString room;
    bool guest = false;
};

struct DoorAnswer
{
    QList<DoorKey> keys; // by end (open-ended last), then number
    // Cards in the register recorded before the desk kept what they hold: the answer cannot tell
    // whether they open.
    int unknown = 0;
};

// Which cards in circulation open a door: the desk's side of the door rules (DoorAccess). A card is
// described from what the register kept of it when it was written, the lock from the hotel's
// structure; the lock is taken as having been shown every card in circulation in the order they were
// issued, so a replaced card, an earlier guest and a lower loss counter are refused as the lock would
// once it has seen the newer card. The desk cannot know when a check-out card was used, nor a public
// door's time block, so neither counts.
class WhoCanOpen
{
public:
    WhoCanOpen(TDm& dm, CardTypeNames names);

    // The lock of a room by its names: its main door, or with `part` 'A' to 'D' that part of a suite.
    // A room or building without a row throws LookupError.
    DoorAccess::LockPlace roomLock(const QString& building, const QString& room, QChar part = {});
    // Public doors of the hotel, a building or one of its floors; a VIP access door (option 1 to 8);
    // a group door of a building.
    DoorAccess::LockPlace hotelDoor();
    DoorAccess::LockPlace buildingDoor(const QString& building);
    DoorAccess::LockPlace floorDoor(const QString& building, const QString& floor);
    DoorAccess::LockPlace vipDoor(int option);
    DoorAccess::LockPlace groupDoor(const QString& building, const QString& group);

    // Every card in circulation that opens `lock` at `at`.
    DoorAnswer answer(const DoorAccess::LockPlace& lock, const QDateTime& at);

    // Files a card just entered in the register with what it holds (its main copy) and the building
    // and floor whose doors it may reach. Part of the writer's transaction.
    static void fileCard(const Database& db, const CardImage& image);

private:
    // The names of the lock's building, floor and group, as the reasons name them.
    struct PlaceNames
    {
        QString building;
        QString floor;
        QString group;
    };
    PlaceNames placeNames(const DoorAccess::LockPlace& lock);
    QString why(const DoorAccess::LockPlace& lock, const PlaceNames& place,
                const DoorAccess::CardAccess& card, const QString& room, const QString& building);

    TDm& m_dm;
    CardTypeNames m_names;
    QHash<QString, QString> m_texts;
};
