/*
 * Simulates a hotel door lock against virtual card dumps. A lock's `LockState` holds what a
 * setting card taught it, its clock, a time block, a ring of records, memory for the door rules
 * and a bounded log, all kept in a JSON file moved by `load` and `save`. `setUp` makes a fresh
 * state only from a lock setting card. `present` reads the card's main copy with the reader's keys
 * and lets `decide` apply a function card or the `DoorAccess` rules. It then records openings and
 * refused door cards in the ring and logs every presentation. A record card has the ring written
 * into its dump, which the caller must save.
 */
#include "VirtualLock.h"
#include "core/card/CardBytes.h"

#include "core/card/FunctionCardLayout.h"
#include "core/card/GuestCardLayout.h"
#include "core/card/RecordCardLayout.h"
#include "core/card/StaffCardLayout.h"
#include "core/encoder/MifareAccess.h"
#include "core/ops/records/DoorAccess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
namespace Record = RecordCardLayout;
using Kind = LockDecision::Kind;
using namespace CardBytes;

// The kind code a group door gives a record card; the collection names it by building and room
// text like a room.
constexpr int GroupDoorKind = 0x20;

// Keeps the low 8 bits as two upper-case hex digits: 10 gives "0A" and −1 gives "FF".
QString hexByte(int value)
{
    return u"%1"_s.arg(value & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

// A block as the lock's reader has it: key A of the sector must be `key` and the access bits must let
// key A read (or write) the block.
bool reachable(const QByteArray& dump, int block, const QByteArray& key, bool write)
{
    // Reads the trailer of the block's own sector. A dump too short to hold that trailer yields
    // fewer than 16 bytes and makes the block unreachable.
    const int sector = MifareAccess::sectorOfBlock(block);
    const QByteArray trailer = dump.mid(MifareAccess::trailerBlock(sector) * 16, 16);
    // `key` is hex text, so it is decoded to its 6 bytes before being compared with key A in
    // trailer bytes 0–5.
    if (trailer.size() != 16 || trailer.left(6) != QByteArray::fromHex(key))
        return false;
    const auto conditions = MifareAccess::decode(trailer.mid(6, 3));
    if (!conditions)
        return false;
    const MifareAccess::DataRights rights =
        MifareAccess::dataRights(conditions->at(static_cast<std::size_t>(MifareAccess::groupOfBlock(block))));
    return MifareAccess::allows(write ? rights.write : rights.read, MifareAccess::KeyType::A);
}

// The 48 bytes of the card's main copy, the copy a lock reads; empty when the reader cannot read it.
QByteArray mainCopy(const QByteArray& dump, CardKind kind, const HotelKeys& keys)
{
    // A page card is read without key checks. Its copy is the 48 bytes from offset 16 (pages 4 to
    // 15), and a dump shorter than 64 bytes gives nothing.
    if (!VirtualCardStore::isSectorCard(kind))
        return dump.size() >= 64 ? dump.mid(16, 48) : QByteArray();
    // On a sector card all three blocks 52–54 must be readable with the main key, or the lock
    // cannot read the card at all.
    for (int block = 52; block <= 54; ++block)
        if (!reachable(dump, block, keys.mainKey, false))
            return {};
    return dump.mid(52 * 16, 48);
}

// Three bytes from `first`, as six hex digits.
QString number(const QByteArray& card, int first)
{
    return hex(card.mid(first, 3));
}

// Type, card number and moment stay empty here; `present` fills them once the card is read.
LockDecision refused(const QString& reason)
{
    return LockDecision{Kind::Refused, u"refused"_s, reason, {}, {}, {}};
}

LockDecision opened(const QString& reason)
{
    return LockDecision{Kind::Opened, u"opened"_s, reason, {}, {}, {}};
}

// The lock setting card's values into the state.
void takeSetting(LockState& state, const QByteArray& card, const QDateTime& host)
{
    namespace Setting = FunctionCardLayout::LockSetting;
    // The first three bytes as six hex digits, the length `fromJson` requires of a saved hotel
    // code.
    state.hotelCode = hex(card.left(3));
    state.target = byteAt(card, Setting::Target);
    // Every place field is reset before the switch, so a field the new target does not use is zero
    // rather than left over from an earlier setup.
    state.building = 0;
    state.floor = 0;
    state.room = 0;
    state.setting = byteAt(card, Setting::Kind);
    state.option = 0;
    switch (state.target) {
    case 1:
        state.building = byteAt(card, Setting::Building);
        state.floor = byteAt(card, Setting::Floor);
        state.room = byteAt(card, Setting::Room);
        break;
    case 2:
        state.building = byteAt(card, Setting::Building);
        state.floor = byteAt(card, Setting::Floor);
        break;
    // A VIP door takes its option from the card's building byte and has no setting.
    case 4:
        state.option = byteAt(card, Setting::Building);
        state.setting = 0;
        break;
    // A group door keeps the card's kind byte as its setting. `fillRecordCard` writes it as the
    // room and `describe` shows it as the group.
    case 8:
        state.building = byteAt(card, Setting::Building);
        break;
    default:
        break;
    }
    // The card's time: seconds 8, minutes 9, hours 10, day 11, month 12, year 14.
    const QDate date = dateOf(byteAt(card, 11), byteAt(card, 12), byteAt(card, 14));
    const QTime time(bcd(byteAt(card, 10)), bcd(byteAt(card, 9)), bcd(byteAt(card, 8)));
    // A card time that cannot be read starts the lock's clock at the host time rather than failing
    // the setup.
    state.clockSetTo = date.isValid() && time.isValid() ? QDateTime(date, time) : host;
    state.clockSetAt = host;
}

bool settingCardValid(const QByteArray& card)
{
    // Only targets 1, 2, 4 and 8 are handled by `takeSetting`; any other target makes the card
    // unusable for setup.
    const int target = byteAt(card, FunctionCardLayout::LockSetting::Target);
    return target == 1 || target == 2 || target == 4 || target == 8;
}

// A card that may open the door, by the rules the desk follows too; what it teaches goes to the lock.
LockDecision cardAtDoor(LockState& lock, const QByteArray& card, const QDateTime& now)
{
    const DoorAccess::CardAccess access = DoorAccess::CardAccess::fromMainCopy(card);
    const DoorAccess::LockPlace place = lock.place();
    // The memory is copied out, judged, taught and written back, so the lock learns from a card
    // even when it refuses it.
    DoorAccess::LockMemory memory = lock.memory();
    const DoorAccess::Verdict verdict = DoorAccess::decide(place, memory, access, now);
    DoorAccess::learn(memory, place, access, verdict, now);
    lock.setMemory(memory);
    // A checking-out card ends as `Configured` rather than `Opened`, so `present` puts no record
    // in the ring for it.
    if (verdict.checksOut)
        return LockDecision{Kind::Configured, u"checked out"_s, verdict.reason, {}, {}, {}};
    return verdict.opens ? opened(verdict.reason) : refused(verdict.reason);
}

// Fills a record card with the header, the lock kind and the ring; false when the card cannot take
// them (the reader's keys or access bits).
bool fillRecordCard(const LockState& lock, QByteArray& dump, const HotelKeys& keys)
{
    // Slot n's hex text goes to offset (n−1)·`SlotBytes`, and empty slots stay zero, so the area
    // holds the ring in slot order.
    QByteArray area(Record::Blocks * 16, '\0');
    for (int slot = 1; slot <= LockState::Slots; ++slot) {
        const QString text = lock.ring.at(slot - 1);
        if (!text.isEmpty())
            area.replace((slot - 1) * Record::SlotBytes, Record::SlotBytes,
                         QByteArray::fromHex(text.toLatin1()));
    }
    QList<int> areaBlocks;
    for (int sector = Record::FirstSector; sector <= Record::LastSector; ++sector)
        for (int i = 0; i < Record::BlocksPerSector; ++i)
            areaBlocks.append(Record::firstBlock(sector) + i);
    // All checks come before the first write, so a card that returns false leaves the dump
    // untouched.
    for (int block : areaBlocks)
        if (!reachable(dump, block, keys.mainKey, true))
            return false;

    // The header goes to sector 13; a card whose sector 13 the lock may not write takes it in 12.
    bool backup = false;
    if (!reachable(dump, Record::MainHeader, keys.mainKey, true) ||
        !reachable(dump, Record::MainKind, keys.mainKey, true)) {
        if (!reachable(dump, Record::BackupHeader, keys.backupKey, true) ||
            !reachable(dump, Record::BackupKind, keys.backupKey, true))
            return false;
        backup = true;
    }
    // The header and kind go to the sector whose key and access bits allowed the write: main (13)
    // or backup (12).
    const int headerBlock = backup ? Record::BackupHeader : Record::MainHeader;
    const int kindBlock = backup ? Record::BackupKind : Record::MainKind;
    // The card's own header (hotel code, type, data number) stays; the lock fills its bytes.
    QByteArray header = dump.mid(Record::MainHeader * 16, 16);
    header[Record::Filled] = static_cast<char>(Record::FilledMark);
    header[Record::Floor] = static_cast<char>(lock.floor);
    // A group door has no room, so its setting takes the room byte.
    header[Record::Room] = static_cast<char>(lock.target == 8 ? lock.setting : lock.room);
    header[Record::Building] = static_cast<char>(lock.building);
    header[Record::RingStart] = static_cast<char>(lock.newest);
    QByteArray kind(16, '\0');
    kind[Record::KindByte] = static_cast<char>(lock.kindCode());

    for (int i = 0; i < areaBlocks.size(); ++i)
        dump.replace(areaBlocks.at(i) * 16, 16, area.mid(i * 16, 16));
    QByteArray status(16, '\0');
    // The status byte tells the desk when the header sits in the backup sector. Otherwise it is
    // zero.
    status[Record::StatusByte] = static_cast<char>(backup ? Record::HeaderInBackup : 0);
    dump.replace(Record::StatusBlock * 16, 16, status);
    dump.replace(headerBlock * 16, 16, header);
    dump.replace(kindBlock * 16, 16, kind);
    return true;
}

// A door card of this hotel that the lock refused is recorded too, marked as refused, so that the
// desk sees who tried a door they may not open; another hotel's card, a blank or unreadable card and
// the function cards leave no record.
bool attemptRecorded(const LockState& lock, const QByteArray& card)
{
    // Besides the hotel code, the copy must be 48 bytes and end in the four fixed bytes the code
    // checks at 44–47.
    if (card.size() != 48 || card.mid(44, 4) != QByteArray::fromHex("01010205") ||
        hex(card.left(3)) != lock.hotelCode)
        return false;
    const int type = byteAt(card, 3);
    // These are the three types `cardNumberOf` reads as staff hotelwide, guest and staff partial
    // cards.
    return type == 0x0C || type == 0x0D || type == 0x0E;
}

LockDecision decide(LockState& lock, QByteArray& dump, CardKind kind, const HotelKeys& keys,
                    const QDateTime& host)
{
    // Door rules work on the lock's own clock. Setting and clock cards take the host time because
    // they reset that clock.
    const QDateTime now = lock.now(host);
    const QByteArray card = mainCopy(dump, kind, keys);
    if (card.size() != 48)
        return refused(u"the card cannot be read"_s);
    const DoorAccess::CardAccess access = DoorAccess::CardAccess::fromMainCopy(card);
    // Blank and foreign cards are refused by the door rules before the lock looks at the type.
    const int setUpType = access.blank || access.hotelCode != lock.hotelCode ? -1 : access.type;
    switch (setUpType) {
    // A setting card shown to a lock that is already set up re-teaches it in place, keeping its
    // ring, memory and log.
    case 0x0A: {
        if (!settingCardValid(card))
            return refused(u"a lock setting card without a target"_s);
        takeSetting(lock, card, host);
        return LockDecision{Kind::Configured, u"set up"_s, u"lock setting card"_s, {}, {}, {}};
    }
    case 0x0B: {
        namespace Clock = FunctionCardLayout::Clock;
        const QDate date = dateOf(byteAt(card, Clock::Set.day), byteAt(card, Clock::Set.month),
                                  byteAt(card, Clock::Set.year));
        const QTime time(bcd(byteAt(card, Clock::Set.hours)), bcd(byteAt(card, Clock::Set.minutes)),
                         bcd(byteAt(card, Clock::Set.seconds)));
        // An unreadable clock card is refused and leaves the clock alone, unlike `takeSetting`,
        // which falls back to host time.
        if (!date.isValid() || !time.isValid())
            return refused(u"the clock card's time cannot be read"_s);
        lock.clockSetTo = QDateTime(date, time);
        lock.clockSetAt = host;
        return LockDecision{
            Kind::Configured, u"clock set"_s, lock.clockSetTo.toString(u"yyyy-MM-dd HH:mm:ss"_s), {}, {}, {}};
    }
    // Accepted only by a public door (target 2); any other lock refuses the card.
    case 0x77: {
        if (lock.target != 2)
            return refused(u"only a public door takes a time block"_s);
        const QTime from = timeOfDay(card, FunctionCardLayout::TimeBlock::From);
        const QTime to = timeOfDay(card, FunctionCardLayout::TimeBlock::To);
        if (!from.isValid() || !to.isValid())
            return refused(u"the time block cannot be read"_s);
        lock.blockFrom = from;
        lock.blockTo = to;
        return LockDecision{Kind::Configured,
                            u"time block set"_s,
                            from.toString(u"HH:mm"_s) + u"-"_s + to.toString(u"HH:mm"_s),
                            {},
                            {},
                            {}};
    }
    // The record area lies in sectors only a 40-sector card has, so other kinds are refused before
    // anything is written.
    case 0x0F:
        if (kind != CardKind::Classic4K)
            return refused(u"a record card needs 40 sectors"_s);
        if (!fillRecordCard(lock, dump, keys))
            return refused(u"the record card cannot be written"_s);
        return LockDecision{Kind::Records,
                            u"records given"_s,
                            QString::number(std::min(lock.recorded, LockState::Slots)) + u" records"_s,
                            {},
                            {},
                            {}};
    default:
        break;
    }
    return cardAtDoor(lock, card, now);
}

// The number's position depends on the type byte. Any type not listed gives an empty number.
QString cardNumberOf(const QByteArray& card)
{
    switch (byteAt(card, 3)) {
    case 0x0C:
        return number(card, StaffCardLayout::Hotelwide::NumberFirst);
    case 0x0D:
        return number(card, GuestCardLayout::CardNumber);
    case 0x0E:
        return number(card, StaffCardLayout::Partial::NumberFirst);
    case 0x0A:
        return number(card, FunctionCardLayout::LockSetting::NumberFirst);
    case 0x0B:
        return number(card, FunctionCardLayout::Clock::NumberFirst);
    case 0x77:
        return number(card, FunctionCardLayout::TimeBlock::NumberFirst);
    default:
        return {};
    }
}

// Invalid times become empty text, which `fromJson` reads back as invalid again.
QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}
} // namespace

// Starts the ring with `Slots` empty texts, so `ring[newest - 1]` always has a place.
LockState::LockState()
{
    for (int i = 0; i < Slots; ++i)
        ring.append(QString());
}

DoorAccess::LockPlace LockState::place() const
{
    return DoorAccess::LockPlace{hotelCode, target, building,  floor,  room,
                                 setting,   option, blockFrom, blockTo};
}

DoorAccess::LockMemory LockState::memory() const
{
    return DoorAccess::LockMemory{lossCounters, lostCards, newestCheckIn, checkedOutAt};
}

// Writes back what `DoorAccess::learn` changed. It is the counterpart of `memory()`.
void LockState::setMemory(const DoorAccess::LockMemory& memory)
{
    lossCounters = memory.lossCounters;
    lostCards = memory.lostCards;
    newestCheckIn = memory.newestCheckIn;
    checkedOutAt = memory.checkedOutAt;
}

// The kind byte written to a record card depends on the target: a room or public door gives its
// setting, a VIP door its option, a group door `GroupDoorKind`, and any other target 0.
int LockState::kindCode() const
{
    switch (target) {
    case 1:
    case 2:
        return setting;
    case 4:
        return option;
    case 8:
        return GroupDoorKind;
    default:
        return 0;
    }
}

void LockState::record(const QString& typeCode, const QString& cardNo, const QDateTime& at, bool refused)
{
    // `newest` cycles through 1 to `Slots`: 0 becomes 1, and `Slots` wraps back to 1, overwriting
    // the oldest slot.
    newest = newest % Slots + 1;
    ++recorded;
    const auto bcdText = [](int value) {
        return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
    };
    // A refused attempt has the high bit of its month byte set (docs/locks.md).
    const int month =
        at.date().month() / 10 * 16 + at.date().month() % 10 + (refused ? Record::Slot::RefusedMark : 0);
    // Type (2 digits), card number (6) and then minute, hour, day, month and year (2 each) make
    // the 18 hex digits `fromJson` checks a slot for.
    ring[newest - 1] = typeCode + cardNo + bcdText(at.time().minute()) + bcdText(at.time().hour()) +
                       bcdText(at.date().day()) + u"%1"_s.arg(month, 2, 16, QChar(u'0')).toUpper() +
                       bcdText(at.date().year() % 100);
}

void LockState::addLog(const LockLogEntry& entry)
{
    log.append(entry);
    // Drops the oldest entries once the log passes `LogSize`.
    while (log.size() > LogSize)
        log.removeFirst();
}

QJsonObject LockState::toJson() const
{
    QJsonArray logArray;
    for (const LockLogEntry& entry : log)
        logArray.append(QJsonObject{{u"at"_s, timeText(entry.at)},
                                    {u"serial"_s, entry.serial},
                                    {u"type"_s, entry.typeCode},
                                    {u"cardNumber"_s, entry.cardNo},
                                    {u"decision"_s, entry.decision},
                                    {u"reason"_s, entry.reason}});
    QJsonArray counters;
    for (int counter : lossCounters)
        counters.append(counter);
    return QJsonObject{{u"hotelCode"_s, hotelCode},
                       {u"target"_s, target},
                       {u"building"_s, building},
                       {u"floor"_s, floor},
                       {u"room"_s, room},
                       {u"setting"_s, setting},
                       {u"option"_s, option},
                       {u"clockSetTo"_s, timeText(clockSetTo)},
                       {u"clockSetAt"_s, timeText(clockSetAt)},
                       {u"blockFrom"_s, blockFrom.isValid() ? blockFrom.toString(u"HH:mm"_s) : QString()},
                       {u"blockTo"_s, blockTo.isValid() ? blockTo.toString(u"HH:mm"_s) : QString()},
                       {u"ring"_s, QJsonArray::fromStringList(ring)},
                       {u"newest"_s, newest},
                       {u"recorded"_s, recorded},
                       {u"lossCounters"_s, counters},
                       {u"lostCards"_s, QJsonArray::fromStringList(lostCards)},
                       {u"newestCheckIn"_s, timeText(newestCheckIn)},
                       {u"checkedOutAt"_s, timeText(checkedOutAt)},
                       {u"log"_s, logArray}};
}

// Rejects a state whose ring is not `Slots` long, whose `newest` lies outside 0 to `Slots`, whose
// clock times are invalid or whose hotel code is not six characters. The place fields, memory and
// log are read leniently.
std::optional<LockState> LockState::fromJson(const QJsonObject& json)
{
    const auto time = [&json](const QString& key) {
        return QDateTime::fromString(json.value(key).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    };
    LockState state;
    state.hotelCode = json.value(u"hotelCode"_s).toString();
    state.target = json.value(u"target"_s).toInt();
    state.building = json.value(u"building"_s).toInt();
    state.floor = json.value(u"floor"_s).toInt();
    state.room = json.value(u"room"_s).toInt();
    state.setting = json.value(u"setting"_s).toInt();
    state.option = json.value(u"option"_s).toInt();
    state.clockSetTo = time(u"clockSetTo"_s);
    state.clockSetAt = time(u"clockSetAt"_s);
    state.blockFrom = QTime::fromString(json.value(u"blockFrom"_s).toString(), u"HH:mm"_s);
    state.blockTo = QTime::fromString(json.value(u"blockTo"_s).toString(), u"HH:mm"_s);
    const QJsonArray ring = json.value(u"ring"_s).toArray();
    state.newest = json.value(u"newest"_s).toInt();
    state.recorded = json.value(u"recorded"_s).toInt();
    if (ring.size() != Slots || state.newest < 0 || state.newest > Slots || !state.clockSetTo.isValid() ||
        !state.clockSetAt.isValid() || state.hotelCode.size() != 6)
        return std::nullopt;
    // Each slot is empty or exactly 18 upper-case hex digits; lower-case text fails.
    static const QRegularExpression slotText(u"^([0-9A-F]{18})?$"_s);
    for (int i = 0; i < Slots; ++i) {
        state.ring[i] = ring.at(i).toString();
        if (!slotText.match(state.ring.at(i)).hasMatch())
            return std::nullopt;
    }
    const QJsonArray counters = json.value(u"lossCounters"_s).toArray();
    // At most three counters are read, and absent entries keep their defaults. A value that is not
    // a number becomes −1.
    for (int i = 0; i < 3 && i < counters.size(); ++i)
        state.lossCounters.at(static_cast<std::size_t>(i)) = counters.at(i).toInt(-1);
    for (const QJsonValue& lost : json.value(u"lostCards"_s).toArray())
        state.lostCards.append(lost.toString());
    state.newestCheckIn = time(u"newestCheckIn"_s);
    state.checkedOutAt = time(u"checkedOutAt"_s);
    for (const QJsonValue& value : json.value(u"log"_s).toArray()) {
        const QJsonObject entry = value.toObject();
        state.log.append(
            LockLogEntry{QDateTime::fromString(entry.value(u"at"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s),
                         entry.value(u"serial"_s).toString(), entry.value(u"type"_s).toString(),
                         entry.value(u"cardNumber"_s).toString(), entry.value(u"decision"_s).toString(),
                         entry.value(u"reason"_s).toString()});
    }
    return state;
}

namespace VirtualLock {

QString stateFile(const QString& storeFolder, const QString& name)
{
    // Names of 1 to 40 letters, digits, - or _ only, so the name cannot reach outside the card
    // folder. Any other name gives an empty path.
    static const QRegularExpression valid(u"^[A-Za-z0-9_-]{1,40}$"_s);
    if (!valid.match(name).hasMatch())
        return {};
    return storeFolder + u"/lock-"_s + name + u".json"_s;
}

std::optional<LockState> load(const QString& file, QString* error)
{
    QFile in(file);
    // A file that cannot be opened counts as no such lock. A file that opens but does not parse
    // counts as damaged, with a different message.
    if (!in.open(QIODevice::ReadOnly)) {
        *error = u"there is no such lock"_s;
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    std::optional<LockState> state =
        document.isObject() ? LockState::fromJson(document.object()) : std::nullopt;
    if (!state)
        *error = file + u" is damaged; set the lock up again"_s;
    return state;
}

bool save(const QString& file, const LockState& state)
{
    // `QSaveFile` writes aside and replaces the file only on `commit`, so a failed write leaves
    // the old state in place.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(state.toJson()).toJson(QJsonDocument::Indented));
    return out.commit();
}

std::optional<LockState> setUp(const QByteArray& dump, CardKind kind, const HotelKeys& keys,
                               const QString& serial, const QDateTime& host, LockDecision* decision)
{
    const QByteArray card = mainCopy(dump, kind, keys);
    // Stricter than `decide`: the card must be a readable lock setting card with a non-zero hotel
    // code, the fixed bytes at 44–47 and a known target. A new lock has no hotel code yet to
    // compare with.
    if (card.size() != 48 || card.mid(44, 4) != QByteArray::fromHex("01010205") || byteAt(card, 3) != 0x0A ||
        card.left(3) == QByteArray(3, '\0') || !settingCardValid(card)) {
        *decision = refused(u"not a lock setting card"_s);
        return std::nullopt;
    }
    LockState state;
    takeSetting(state, card, host);
    *decision = LockDecision{Kind::Configured, u"set up"_s,        u"lock setting card"_s,
                             u"0A"_s,          cardNumberOf(card), state.now(host)};
    // A new lock's log starts with its own setup.
    state.addLog(LockLogEntry{decision->at, serial, decision->typeCode, decision->cardNo, decision->word,
                              decision->reason});
    return state;
}

LockDecision present(LockState& state, QByteArray& dump, CardKind kind, const HotelKeys& keys,
                     const QString& serial, const QDateTime& host)
{
    LockDecision decision = decide(state, dump, kind, keys, host);
    // Read again to fill the type and number, since `decide` returns neither. An unreadable card
    // leaves them empty.
    const QByteArray card = mainCopy(dump, kind, keys);
    if (card.size() == 48) {
        decision.typeCode = hexByte(byteAt(card, 3));
        decision.cardNo = cardNumberOf(card);
    }
    decision.at = state.now(host);
    // Only openings and refused door cards of this hotel reach the ring. Configured, checked-out
    // and record decisions are only logged.
    if (decision.kind == Kind::Opened)
        state.record(decision.typeCode, decision.cardNo, decision.at);
    else if (decision.kind == Kind::Refused && attemptRecorded(state, card))
        state.record(decision.typeCode, decision.cardNo, decision.at, true);
    state.addLog(LockLogEntry{decision.at, serial, decision.typeCode, decision.cardNo, decision.word,
                              decision.reason});
    return decision;
}

QStringList describe(const LockState& state, const QDateTime& host)
{
    QString where;
    switch (state.target) {
    case 1:
        where = u"room lock, building %1, floor %2, room %3, kind %4"_s.arg(state.building)
                    .arg(state.floor)
                    .arg(state.room)
                    .arg(hexByte(state.setting));
        break;
    case 2:
        where = state.setting == 1 ? u"public door of the hotel"_s
                : state.setting == 2
                    ? u"public door of building %1"_s.arg(state.building)
                    : u"public door of building %1, floor %2"_s.arg(state.building).arg(state.floor);
        break;
    case 4:
        where = u"VIP access door, option %1"_s.arg(hexByte(state.option));
        break;
    case 8:
        where = u"group door, building %1, group %2"_s.arg(state.building).arg(state.setting);
        break;
    default:
        where = u"unknown target"_s;
        break;
    }
    QStringList lines{u"hotel code "_s + state.hotelCode, where, u"clock "_s + timeText(state.now(host))};
    if (state.blockFrom.isValid())
        lines.append(u"time block "_s + state.blockFrom.toString(u"HH:mm"_s) + u"-"_s +
                     state.blockTo.toString(u"HH:mm"_s));
    // Shows the records actually held, capped at `Slots`, and where the newest sits.
    lines.append(u"records "_s + QString::number(std::min(state.recorded, LockState::Slots)) +
                 u" (newest in slot "_s + QString::number(state.newest) + u')');
    if (!state.lostCards.isEmpty())
        lines.append(u"lost cards "_s + state.lostCards.join(u' '));
    if (state.newestCheckIn.isValid())
        lines.append(u"newest check-in "_s + timeText(state.newestCheckIn));
    for (const LockLogEntry& entry : state.log)
        lines.append(u"  "_s + timeText(entry.at) + u' ' + entry.serial + u' ' + entry.typeCode + u' ' +
                     entry.cardNo + u' ' + entry.decision +
                     (entry.reason.isEmpty() ? QString() : u": "_s + entry.reason));
    return lines;
}

} // namespace VirtualLock
