#include "core/ops/records/WhoCanOpen.h"

#include "core/card/CardCodecs.h"
#include "core/card/CardImage.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/records/PendingCardWrites.h"

#include <QSqlQuery>

#include <algorithm>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;
using DoorAccess::CardAccess;
using DoorAccess::LockPlace;

namespace {
// A register row as the answer reads it.
struct Filed
{
    QString number;
    QString holderId;
    QString holder;
    QDateTime issued;
    QString kindName;
    QString room;
    QString building;
    CardAccess card;
};

int addressOf(const QString& hexAddress)
{
    return static_cast<int>(CardCodecs::HexToInt(hexAddress).valueOr(0));
}

QString hexOf(int address)
{
    return CardCodecs::hexByte(static_cast<std::uint8_t>(address));
}

// A check-out card opens nothing, and the desk cannot know when one was shown to a door.
bool checkOutCard(const CardAccess& card)
{
    return card.type == CardAccess::Hotelwide && card.subtype == CardAccess::CheckOut;
}
} // namespace

WhoCanOpen::WhoCanOpen(TDm& dm, CardTypeNames names) : m_dm(dm), m_names(std::move(names)) {}

LockPlace WhoCanOpen::roomLock(const QString& building, const QString& room, QChar part)
{
    const QStringList addresses =
        m_dm.GetBildA_FloorAddr_RoomAddr(building.trimmed(), room.trimmed()).split(u'|', Qt::SkipEmptyParts);
    LockPlace lock;
    lock.target = LockPlace::Room;
    lock.building = addressOf(addresses.value(0));
    lock.floor = addressOf(addresses.value(1));
    lock.room = addressOf(addresses.value(2));
    const int index = QStringLiteral("ABCD").indexOf(part.toUpper());
    lock.setting = part.isNull() || index < 0 ? LockPlace::StandardRoom : LockPlace::FirstSubRoom + index;
    return lock;
}

LockPlace WhoCanOpen::hotelDoor()
{
    LockPlace lock;
    lock.target = LockPlace::PublicDoor;
    lock.setting = LockPlace::HotelScope;
    return lock;
}

LockPlace WhoCanOpen::buildingDoor(const QString& building)
{
    LockPlace lock;
    lock.target = LockPlace::PublicDoor;
    lock.setting = LockPlace::BuildingScope;
    lock.building = addressOf(m_dm.Get_BuildAddrFromBuildNm(building.trimmed()));
    return lock;
}

LockPlace WhoCanOpen::floorDoor(const QString& building, const QString& floor)
{
    LockPlace lock = buildingDoor(building);
    lock.setting = LockPlace::FloorScope;
    lock.floor = addressOf(m_dm.Get_FloorAddrFromBuildAndFloor(building.trimmed(), floor.trimmed()));
    return lock;
}

LockPlace WhoCanOpen::vipDoor(int option)
{
    LockPlace lock;
    lock.target = LockPlace::VipAccess;
    // Options 1 to 8 are the codes 04 to 0B a VIP access lock setting card carries.
    lock.option = option + 3;
    return lock;
}

LockPlace WhoCanOpen::groupDoor(const QString& building, const QString& group)
{
    LockPlace lock;
    lock.target = LockPlace::GroupDoor;
    lock.building = addressOf(m_dm.Get_BuildAddrFromBuildNm(building.trimmed()));
    lock.setting = addressOf(m_dm.Get_GroupAddrFromGroupNm(building.trimmed(), group.trimmed()));
    return lock;
}

DoorAnswer WhoCanOpen::answer(const LockPlace& asked, const QDateTime& at)
{
    const Database& db = m_dm.db();
    LockPlace lock = asked;
    lock.hotelCode = m_dm.GetAuthCard_Code().toUpper();

    // Only the rows filed under the lock's building and floor, or under none, can reach a room or
    // floor door, and of a room's floor only the guest cards of that room or of several rooms; each
    // part is one look-up of the register's door index. SQLite's statistics, once gathered, share
    // the register's rows out evenly over the few buildings, the nulls among them, and would have the
    // part filed nowhere read the whole register: the index is named there. PostgreSQL counts the
    // nulls apart and needs no hint.
    const QString columns = u"SELECT Black_CardNo, Staff_ID, Staff_name, Black_IssueTm, Black_Type, "
                            u"Black_RoomName, building_name, card_image FROM blacklist "_s;
    const QString select =
        columns +
        (db.dialect() == SqlDialect::Sqlite ? u"INDEXED BY blacklist_door_rooms WHERE "_s : u"WHERE "_s);
    QList<std::pair<QString, QVariantList>> parts;
    const bool oneFloor = lock.target == LockPlace::Room ||
                          (lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::FloorScope);
    const bool oneBuilding =
        lock.target == LockPlace::GroupDoor ||
        (lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::BuildingScope);
    if (lock.target == LockPlace::Room) {
        parts.append(
            {u"door_building=? AND door_floor=? AND door_room=?"_s, {lock.building, lock.floor, lock.room}});
        parts.append(
            {u"door_building=? AND door_floor=? AND door_room IS NULL"_s, {lock.building, lock.floor}});
    } else if (oneFloor) {
        parts.append({u"door_building=? AND door_floor=?"_s, {lock.building, lock.floor}});
    }
    if (oneFloor) {
        parts.append({u"door_building=? AND door_floor IS NULL"_s, {lock.building}});
        parts.append({u"door_building IS NULL"_s, {}});
    } else if (oneBuilding) {
        parts.append({u"door_building=?"_s, {lock.building}});
        parts.append({u"door_building IS NULL"_s, {}});
    }

    DoorAnswer out;
    std::vector<Filed> filed;
    const auto read = [&](QSqlQuery query) {
        while (query.next()) {
            const QString image = query.value(7).toString();
            if (image.isEmpty()) {
                ++out.unknown;
                continue;
            }
            // A card that cannot reach this lock neither opens it nor teaches it anything, and a
            // check-out card is never taken as shown: neither needs its times read.
            const QByteArray bytes = QByteArray::fromHex(image.toLatin1());
            CardAccess card = CardAccess::withoutTimes(bytes);
            if (!DoorAccess::mayOpen(lock, card) || checkOutCard(card))
                continue;
            card.readTimes(bytes);
            filed.push_back(Filed{query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString(), Database::toTime(query.value(3)),
                                  query.value(4).toString(), query.value(5).toString(),
                                  query.value(6).toString(), std::move(card)});
        }
    };
    if (parts.isEmpty())
        read(db.exec(columns)); // doors of the whole hotel: every card may reach them
    for (const auto& [where, values] : parts)
        read(db.exec(select + where, values));

    std::sort(filed.begin(), filed.end(), [](const Filed& a, const Filed& b) {
        return std::tie(a.issued, a.number) < std::tie(b.issued, b.number);
    });

    // What the lock has learnt once shown every card in circulation, oldest first.
    DoorAccess::LockMemory memory;
    const DoorAccess::LockTime lockTime(at);
    for (const Filed& row : filed) {
        const DoorAccess::Verdict verdict = DoorAccess::decide(lock, memory, row.card, lockTime);
        DoorAccess::learn(memory, lock, row.card, verdict, at);
    }
    // The lock's own names, once for every reason given.
    const PlaceNames place = placeNames(lock);
    for (const Filed& row : filed) {
        if (!DoorAccess::decide(lock, memory, row.card, lockTime).opens)
            continue;
        out.keys.append(DoorKey{row.kindName, row.number, row.holder, row.holderId, row.issued,
                                row.card.validFrom(), row.card.validUntil(),
                                why(lock, place, row.card, row.room, row.building), row.building, row.room,
                                row.card.type == CardAccess::Guest});
    }
    std::sort(out.keys.begin(), out.keys.end(), [](const DoorKey& a, const DoorKey& b) {
        if (a.until.isValid() != b.until.isValid())
            return a.until.isValid();
        return std::tie(a.until, a.number) < std::tie(b.until, b.number);
    });
    // A card recorded but never confirmed written opens the door if it exists: said so.
    const QList<PendingCardWrite> pending = PendingCardWrites::list(db);
    if (!pending.isEmpty()) {
        const QString mayOpen = m_dm.text(TextKey{"Message", "MsgPendingMayOpen"});
        for (DoorKey& key : out.keys) {
            for (const PendingCardWrite& write : pending)
                if (write.cardNumber.compare(key.number, Qt::CaseInsensitive) == 0)
                    key.why += u"; "_s + mayOpen;
        }
    }
    return out;
}

WhoCanOpen::PlaceNames WhoCanOpen::placeNames(const LockPlace& lock)
{
    PlaceNames names;
    names.building = m_dm.Get_BuildNmFromBuildAddr1(QString::number(lock.building));
    if (names.building.isEmpty())
        return names;
    names.floor = m_dm.Get_FloorNmFromBuildAndFloor(names.building, hexOf(lock.floor));
    if (lock.target == LockPlace::GroupDoor)
        names.group = m_dm.Get_GroupNmFromGroupAddr(names.building, hexOf(lock.setting));
    return names;
}

QString WhoCanOpen::why(const LockPlace& lock, const PlaceNames& place, const CardAccess& card,
                        const QString& room, const QString& building)
{
    // A reason is asked for every card listed; each text is looked up once.
    const auto text = [this](TextKey key) {
        const QString name = QString::fromLatin1(key.key);
        auto known = m_texts.constFind(name);
        if (known == m_texts.cend())
            known = m_texts.insert(name, m_dm.text(key));
        return *known;
    };
    const QString& buildingName = place.building;
    switch (card.type) {
    case CardAccess::Guest: {
        QStringList rooms = room.split(u'|', Qt::SkipEmptyParts);
        return text(TextKey{"WhoCanOpen", "WhyGuest"}).arg(rooms.join(u", "_s));
    }
    case CardAccess::Hotelwide:
        return card.subtype == CardAccess::Master ? text(TextKey{"WhoCanOpen", "WhyMaster"})
                                                  : text(TextKey{"WhoCanOpen", "WhyEmergency"});
    case CardAccess::Partial:
        break;
    default:
        return {};
    }
    if (lock.target == LockPlace::VipAccess)
        return text(TextKey{"WhoCanOpen", "WhyVip"});
    if (lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::HotelScope)
        return text(TextKey{"WhoCanOpen", "WhyHotelDoor"});
    switch (card.subtype) {
    case CardAccess::BuildingStaff:
        return text(TextKey{"WhoCanOpen", "WhyBuilding"}).arg(buildingName);
    case CardAccess::FloorStaff: {
        if (lock.target == LockPlace::PublicDoor && lock.setting == LockPlace::BuildingScope)
            return text(TextKey{"WhoCanOpen", "WhyBuilding"}).arg(buildingName);
        const QString& floor = place.floor;
        return text(TextKey{"WhoCanOpen", "WhyFloor"})
            .arg(floor.isEmpty() ? QString::number(lock.floor) : floor);
    }
    case CardAccess::GroupStaff: {
        const QString& group = place.group;
        return text(TextKey{"WhoCanOpen", "WhyGroup"})
            .arg(group.isEmpty() ? QString::number(lock.setting) : group);
    }
    default:
        return text(TextKey{"WhoCanOpen", "WhyRoomStaff"})
            .arg(room.isEmpty() ? building : room)
            .arg(card.count);
    }
}

void WhoCanOpen::fileCard(const Database& db, const CardImage& image)
{
    const CardAccess card = CardAccess::fromHex(image.joined());
    const DoorAccess::Filing filing = filingOf(card);
    const auto value = [](const std::optional<int>& address) {
        return address ? QVariant(*address) : QVariant(QMetaType(QMetaType::Int));
    };
    db.exec(
        u"UPDATE blacklist SET card_image=?, door_building=?, door_floor=?, door_room=? WHERE Black_CardNo=?"_s,
        {image.joined(), value(filing.building), value(filing.floor), value(filing.room), card.number});
}
