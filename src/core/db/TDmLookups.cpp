/*
 * Resolves the building, floor, group and room names the operator picks into the two-digit
 * hexadecimal addresses written on cards, and turns addresses read from a card back into names.
 * The name-to-address side throws LookupError carrying a localized description built by describe
 * and describeRoom. The address-to-name side answers empty text for anything it cannot match.
 * Every room look-up goes through roomRow, and the combo-box lists share LoadComboBoxData.
 */
#include "TDm.h"

#include "core/Messages.h"
#include "core/card/CardCodecs.h"
#include "core/db/Schema.h"
#include "core/db/YesNo.h"

#include <QSet>
#include <QSqlRecord>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A card address back to the decimal text the tables hold ("0C" is "12"); empty when it is not
// hexadecimal, so that no row can match.
QString decimalFromHex(const QString& hex)
{
    // An address that fails to parse yields empty text, and the callers below return before
    // querying, so that value is never bound.
    const Decoded<std::uint64_t> value = CardCodecs::HexToInt(hex);
    return value ? QString::number(*value) : QString();
}

QString firstText(const Database& db, const QString& sql, const QVariantList& values)
{
    // Only the value's text is used; a null or invalid QVariant converts to empty text.
    return db.scalar(sql, values).toString();
}
} // namespace

QString TDm::describe(TextKey what, const QString& value) const
{
    // Label text, colon and value; callers join several of these with ", ".
    return text(what) + u": "_s + value;
}

QString TDm::addressOf(const QVariant& stored, const QString& missing) const
{
    bool isNumber = false;
    const int value = stored.toString().trimmed().toInt(&isNumber);
    // One card byte holds the address; a larger number would spill into the next position.
    if (!isNumber || value < 0 || value > 0xFF)
        throw LookupError(missing + u" ("_s + stored.toString() + u')', LookupError::Kind::BadAddress);
    // The range check keeps this cast from wrapping: 256 would otherwise become byte 0 and name
    // another place.
    return CardCodecs::hexByte(static_cast<std::uint8_t>(value));
}

QString TDm::Get_BuildAddrFromBuildNm(const QString& building)
{
    const QString missing = describe(TextKey{"label", "lb0"}, building);
    QSqlQuery query = db().exec(u"SELECT building_addr FROM building WHERE building_name=?"_s, {building});
    // No row means the name is unknown; a row with an unusable address is reported by addressOf
    // under the same description.
    if (!query.next())
        throw LookupError(missing);
    return addressOf(query.value(0), missing);
}

QString TDm::Get_FloorAddrFromBuildAndFloor(const QString& building, const QString& floor)
{
    const QString missing =
        describe(TextKey{"label", "lb0"}, building) + u", "_s + describe(TextKey{"label", "lb10"}, floor);
    QSqlQuery query = db().exec(u"SELECT floor_addr FROM floor WHERE building_name=? AND floor_name=?"_s,
                                {building, floor});
    if (!query.next())
        throw LookupError(missing);
    return addressOf(query.value(0), missing);
}

QString TDm::Get_GroupAddrFromGroupNm(const QString& building, const QString& group)
{
    const QString missing = describe(TextKey{"label", "lb0"}, building) + u", "_s +
                            describe(TextKey{"RadioButton", "RadioButton2"}, group);
    QSqlQuery query = db().exec(u"SELECT group_addr FROM groups WHERE building_name=? AND group_name=?"_s,
                                {building, group});
    if (!query.next())
        throw LookupError(missing);
    return addressOf(query.value(0), missing);
}

namespace {
// The room columns the look-ups need, read once per call; roomTypeA stays a QVariant so yesNoText
// can apply its reading rules to whatever type the engine returns.
struct RoomRow
{
    QString floor, roomAddr, roomType;
    QVariant roomTypeA;
};

// The room row every room look-up reads; nullopt when the building has no such room.
std::optional<RoomRow> roomRow(const Database& db, const QString& building, const QString& room)
{
    // Only the first row is read, so a room name repeated within a building still gives one row.
    QSqlQuery query = db.exec(u"SELECT floor_name, room_addr, roomtype, roomtypeA FROM room "
                              u"WHERE building_name=? AND room_name=? ORDER BY room_name"_s,
                              {building, room});
    if (!query.next())
        return std::nullopt;
    return RoomRow{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                   query.value(3)};
}

// The room's row; a room without one ends the caller's action with `missing`.
RoomRow requireRoom(const Database& db, const QString& building, const QString& room, const QString& missing)
{
    std::optional<RoomRow> row = roomRow(db, building, room);
    if (!row)
        throw LookupError(missing);
    return *std::move(row);
}
} // namespace

QString TDm::describeRoom(const QString& building, const QString& room) const
{
    return describe(TextKey{"label", "lb0"}, building) + u", "_s + describe(TextKey{"label", "lb1"}, room);
}

QString TDm::GetRoomAddrFromRoomNo(const QString& building, const QString& room)
{
    const QString missing = describeRoom(building, room);
    return addressOf(requireRoom(db(), building, room, missing).roomAddr, missing);
}

QString TDm::GetBildA_FloorAddr_RoomAddr(const QString& building, const QString& room)
{
    // The building is resolved first, so an unknown building is reported as such before the room
    // is tried; any throw leaves no partial result.
    const QString buildingAddress = Get_BuildAddrFromBuildNm(building);
    const QString missing = describeRoom(building, room);
    const RoomRow row = requireRoom(db(), building, room, missing);
    const QString roomAddress = addressOf(row.roomAddr, missing);
    // The floor comes from the room's own row, so a room whose floor has no floor row throws with
    // the floor's description.
    const QString floorAddress = Get_FloorAddrFromBuildAndFloor(building, row.floor);
    return buildingAddress + u'|' + floorAddress + u'|' + roomAddress + u'|';
}

QString TDm::GetRoomOfFloor(const QString& building, const QString& room)
{
    return requireRoom(db(), building, room, describeRoom(building, room)).floor;
}

QString TDm::GetRoomTypeFromRoomNo(const QString& building, const QString& room)
{
    return requireRoom(db(), building, room, describeRoom(building, room)).roomType;
}

QString TDm::GetRoomTypeAFromRoomNo(const QString& building, const QString& room)
{
    const std::optional<RoomRow> row = roomRow(db(), building, room);
    return row ? yesNoText(row->roomTypeA) : u"False"_s;
}

QString TDm::Get_BuildNmFromBuildAddr(const QString& hexAddress)
{
    const QString decimal = decimalFromHex(hexAddress);
    if (decimal.isEmpty())
        return {};
    return Get_BuildNmFromBuildAddr1(decimal);
}

QString TDm::Get_BuildNmFromBuildAddr1(const QString& decimalAddress)
{
    return firstText(db(), u"SELECT building_name FROM building WHERE building_addr=?"_s, {decimalAddress});
}

QString TDm::Get_FloorNmFromBuildAndFloor(const QString& building, const QString& hexFloorAddress)
{
    const QString decimal = decimalFromHex(hexFloorAddress);
    if (decimal.isEmpty())
        return {};
    return firstText(db(), u"SELECT floor_name FROM floor WHERE building_name=? AND floor_addr=?"_s,
                     {building, decimal});
}

QString TDm::Get_GroupNmFromGroupAddr(const QString& building, const QString& hexGroupAddress)
{
    const QString decimal = decimalFromHex(hexGroupAddress);
    if (decimal.isEmpty())
        return {};
    return firstText(db(), u"SELECT group_name FROM groups WHERE building_name=? AND group_addr=?"_s,
                     {building, decimal});
}

QString TDm::Get_RoomNoFromBuildAndRoomAddr(const QString& building, const QString& floor,
                                            const QString& addressList)
{
    QString result;
    // At most eight pairs are read, one per room position: "05070000" reads "05" and "07", then
    // stops at the "00" in the third place.
    for (int i = 0; i < 8; ++i) {
        const QString pair = addressList.mid(2 * i, 2);
        // The first place is always a room: a room named x00 has the address 00.
        if (pair.size() < 2 || (pair == u"00"_s && i > 0))
            break;
        // A pair that is not hexadecimal ends the list just as "00" does, keeping the names
        // already found.
        const Decoded<std::uint64_t> value = CardCodecs::HexToInt(pair);
        if (!value)
            break;
        // Room addresses are stored as the room name's last two digits, so 5 is "05".
        const QString address = u"%1"_s.arg(*value, 2, 10, QChar(u'0'));
        // A value above 99 (pair "64" and up) formats with three digits and can only match a
        // room_addr stored that way.
        const QString name = firstText(
            db(), u"SELECT room_name FROM room WHERE building_name=? AND floor_name=? AND room_addr=?"_s,
            {building, floor, address});
        // Empty text means no name is found yet, so an unmatched address there is dropped; after a
        // name, it appends "|" and an empty entry, giving "101||103".
        if (result.isEmpty())
            result = name;
        else
            result += u'|' + name;
    }
    return result;
}

QStringList TDm::LoadComboBoxData(const QString& sql, const QVariantList& values, const QString& field)
{
    QStringList entries;
    QSet<QString> seen;
    // A failing query throws: an empty list would show a hotel without buildings or floors.
    QSqlQuery query = db().exec(sql, values);
    // indexOf gives -1 when the statement returns no column of that name.
    const int column = query.record().indexOf(field);
    if (column < 0)
        return entries;
    while (query.next()) {
        const QString entry = query.value(column).toString().trimmed();
        // Folding makes "Tower A" and a trimmed "tower a" one entry; the first spelling seen is
        // kept.
        const QString folded = entry.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        entries.append(entry);
    }
    return entries;
}

QStringList TDm::buildingNames()
{
    return LoadComboBoxData(
        u"SELECT building_name FROM building ORDER BY %1"_s.arg(naturalOrder(u"building_name"_s)), {},
        u"building_name"_s);
}

QStringList TDm::LoadFloorOfCombo(const QString& building)
{
    return LoadComboBoxData(u"SELECT floor_name FROM floor WHERE building_name=? ORDER BY %1"_s.arg(
                                naturalOrder(u"floor_name"_s)),
                            {building}, u"floor_name"_s);
}

QStringList TDm::groupsOfBuilding(const QString& building)
{
    return LoadComboBoxData(u"SELECT group_name FROM groups WHERE building_name=? ORDER BY %1"_s.arg(
                                naturalOrder(u"group_name"_s)),
                            {building}, u"group_name"_s);
}

QStringList TDm::GetRoomNoFromFloor(const QString& building, const QString& floor)
{
    QStringList rooms;
    // Unlike LoadComboBoxData, names are kept as stored, neither trimmed nor merged.
    QSqlQuery query =
        db().exec(u"SELECT room_name FROM room WHERE building_name=? AND floor_name=? ORDER BY room_name"_s,
                  {building, floor});
    while (query.next())
        rooms.append(query.value(0).toString());
    return rooms;
}

void TDm::showLookupError(const LookupError& error)
{
    // The error's message is a text key translated here, with the description of what was missing
    // added as the detail.
    messages().show(u"Hint"_s, MessageIcon::Warning, withDetail(text(error.message()), error.missing()));
}
