#include "core/ops/records/RecordCollection.h"

#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/card/RecordCardLayout.h"
#include "core/db/Database.h"
#include "core/db/PreparedStatement.h"
#include "core/db/TDm.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace Layout = RecordCardLayout;

namespace {
// The progress bar after the two passes over the slots.
constexpr int FirstPassDone = 129;
constexpr int SecondPassDone = 133;

// Byte `index` of a block text (32 digits) as its value; -1 when it is no pair of hexadecimal digits.
int byteAt(const QString& block, int index)
{
    if (block.size() < 2 * index + 2)
        return -1;
    return static_cast<int>(CardCodecs::HexToInt(QStringView(block).mid(2 * index, 2)).valueOr(-1));
}

QString twoDigits(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

// A byte of the record card as the tables store an address.
QString hexAddress(int value)
{
    return CardCodecs::hexByte(static_cast<std::uint8_t>(value));
}

// The time check the records have always passed: each pair of "00" + the ten time digits, compared
// as text, within its range. It lets through what is no time at all ("0A" as a month, 31 April,
// hour 24); the date itself is checked after.
bool passesTimeCheck(const QString& twelveDigits)
{
    struct Range
    {
        int at;
        const char16_t* low;
        const char16_t* high;
    };
    // ss nn hh dd mm yy
    static constexpr Range ranges[] = {{10, u"00", u"99"}, {8, u"01", u"12"}, {6, u"01", u"31"},
                                       {4, u"00", u"24"},  {2, u"00", u"60"}, {0, u"00", u"60"}};
    for (const Range& range : ranges) {
        const QString pair = twelveDigits.mid(range.at, 2);
        if (QStringView(pair).compare(QStringView(range.low)) < 0 ||
            QStringView(pair).compare(QStringView(range.high)) > 0)
            return false;
    }
    return true;
}
} // namespace

RecordCollection::RecordCollection(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

CollectionOutcome RecordCollection::collect(const CollectionProgress& progress)
{
    CollectionOutcome outcome;
    const std::optional<RecordCardContents> card = readCard(progress, &outcome);
    if (!card)
        return outcome;
    storeRecords(*card, &outcome, progress);
    return outcome;
}

std::optional<RecordCardContents> RecordCollection::readCard(const CollectionProgress& progress,
                                                             CollectionOutcome* outcome)
{
    const auto step = [&progress](int value) {
        if (progress.step)
            progress.step(value);
    };
    // One session for the whole card: each sector is opened once and the card read is the card
    // that answered first.
    CardSession session(m_cards);
    if (m_cards.encoderBusy()) {
        outcome->status = CollectionOutcome::Status::NoCard;
        outcome->message = TextKey{"Message", "MsgEncoderBusy"};
        return std::nullopt;
    }
    if (!m_cards.SelectCard(Layout::StatusSector)) {
        outcome->status = CollectionOutcome::Status::NoCard;
        return std::nullopt;
    }
    RecordCardContents card;
    QString status;
    // A status block that cannot be read means the header is in sector 13.
    if (m_cards.readBlock(Layout::StatusBlock, &status))
        card.headerInBackup = status.mid(31, 1) == QString::number(Layout::HeaderInBackup);
    if (progress.started)
        progress.started();
    step(0);

    const auto readFailed = [outcome] {
        outcome->status = CollectionOutcome::Status::ReadFailed;
        outcome->message = TextKey{"Message", "Msg32"};
        return std::nullopt;
    };
    const OpenStep opened = card.headerInBackup ? m_cards.OpenSectorBackupKey(Layout::BackupSector)
                                                : m_cards.OpenSectorMainKey(Layout::MainSector);
    if (opened != OpenStep::Ok)
        return readFailed();
    if (!m_cards.readBlock(card.headerInBackup ? Layout::BackupKind : Layout::MainKind, &card.kind) ||
        !m_cards.readBlock(card.headerInBackup ? Layout::BackupHeader : Layout::MainHeader, &card.header))
        return readFailed();
    if (byteAt(card.header, Layout::Filled) != Layout::FilledMark) {
        outcome->status = CollectionOutcome::Status::NotFilled;
        outcome->message = TextKey{"Message", "Msg36"};
        return std::nullopt;
    }

    int done = 0;
    card.records.reserve(Layout::Blocks * 32);
    for (int sector = Layout::FirstSector; sector <= Layout::LastSector; ++sector) {
        if (m_cards.OpenSectorMainKey(sector) != OpenStep::Ok)
            return readFailed();
        for (int i = 0; i < Layout::BlocksPerSector; ++i) {
            QString block;
            if (!m_cards.readBlock(Layout::firstBlock(sector) + i, &block))
                return readFailed();
            card.records += block;
            step(++done);
        }
    }
    return card;
}

void RecordCollection::storeRecords(const RecordCardContents& card, CollectionOutcome* outcome,
                                    const CollectionProgress& progress)
{
    m_loggedTypes.clear();
    m_userNames.clear();

    // What every row of the card says about the lock.
    const int kind = byteAt(card.kind, Layout::KindByte);
    const int floor = byteAt(card.header, Layout::Floor);
    const int room = byteAt(card.header, Layout::Room);
    const QString roomText = twoDigits(floor) + twoDigits(room);
    QString building;
    QString roomNo;
    const auto lockBuilding = [&] {
        return m_dm.Get_BuildNmFromBuildAddr(hexAddress(byteAt(card.header, Layout::Building)));
    };
    static constexpr TextKey vipNames[] = {{"CheckBox", "CheckBox1"}, {"CheckBox", "CheckBox2"},
                                           {"CheckBox", "CheckBox3"}, {"CheckBox", "CheckBox4"},
                                           {"CheckBox", "CheckBox5"}, {"CheckBox", "CheckBox6"},
                                           {"CheckBox", "CheckBox7"}};
    if (kind == Layout::Kind::HotelDoor) {
        building = m_dm.text(TextKey{"RadioButton", "RadioButton13"});
    } else if (kind == Layout::Kind::BuildingDoor) {
        building = lockBuilding();
    } else if (kind == Layout::Kind::FloorDoor) {
        building = lockBuilding();
        roomNo = m_dm.Get_FloorNmFromBuildAndFloor(building, hexAddress(floor));
    } else if (kind >= Layout::Kind::FirstVip && kind <= Layout::Kind::LastVip) {
        building = m_dm.text(vipNames[kind - Layout::Kind::FirstVip]);
    } else if (kind >= Layout::Kind::FirstSubRoom && kind <= Layout::Kind::LastSubRoom) {
        building = lockBuilding();
        roomNo = roomText + QChar(static_cast<char16_t>(u'A' + kind - Layout::Kind::FirstSubRoom));
    } else {
        building = lockBuilding();
        roomNo = roomText;
    }

    // The ring start index is the slot of the newest record, whatever the kind of lock: the rows
    // are numbered from it backwards. An index the card has no slot for still reads every slot.
    const int ringStart = std::max(0, byteAt(card.header, Layout::RingStart));
    outcome->ringStart = ringStart;
    outcome->ringStartBeyondSlots = ringStart > Layout::Slots;
    const int newest = std::min(ringStart, Layout::Slots);

    QList<int> order;
    order.reserve(Layout::Slots);
    for (int slot = newest; slot >= 1; --slot)
        order.append(slot);
    for (int slot = Layout::Slots; slot > newest; --slot)
        order.append(slot);

    const QString empty(2 * Layout::SlotBytes, u'0');
    Database& db = m_dm.db();
    int collected = 0;
    int skipped = 0;
    // Emptying the table and every insert are one transaction: a failure anywhere leaves the rows
    // of the card read before and adds nothing to the history.
    Transaction transaction(db);
    db.exec(u"DELETE FROM openings"_s);
    PreparedStatement intoOpenings(
        db, u"INSERT INTO openings (CardID,BuildingName,RoomNo,CardType,CardNo,UserName,OpeningsTm) "
            u"VALUES(?,?,?,?,?,?,?)"_s);
    PreparedStatement intoHistory(
        db, u"INSERT INTO AllOpenings (BuildingName,RoomNo,CardType,CardNo,UserName,OpeningsTm,TypeCode,"
            u"Refused) VALUES(?,?,?,?,?,?,?,?)"_s);
    int refused = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i == newest && progress.step)
            progress.step(FirstPassDone);
        const int slot = order.at(i);
        const QString record = card.records.mid(2 * Layout::SlotBytes * (slot - 1), 2 * Layout::SlotBytes);
        if (record.size() < 2 * Layout::SlotBytes || record == empty)
            continue;
        // A refused attempt carries its mark in the month byte; the month is the rest of it.
        QString stored = record.mid(2 * Layout::Slot::Minute, 10);
        const int monthByte = byteAt(record, Layout::Slot::Month);
        const bool refusedAttempt = monthByte >= 0 && (monthByte & Layout::Slot::RefusedMark) != 0;
        if (refusedAttempt)
            stored.replace(
                2 * (Layout::Slot::Month - Layout::Slot::Minute), 2,
                CardCodecs::hexByte(static_cast<std::uint8_t>(monthByte & ~Layout::Slot::RefusedMark)));
        // "00" seconds, then minute, hour, day, month, year as stored.
        const QString time = u"00"_s + stored;
        if (!passesTimeCheck(time)) {
            ++skipped;
            continue;
        }
        // A slot whose time is no real date or time is skipped alone; the slots after it still count.
        const Decoded<QString> decoded = CardCodecs::DecodeDateTime(time, false);
        const QDateTime openedAt =
            decoded ? QDateTime::fromString(*decoded, u"yyyy/MM/dd HH:mm:ss"_s) : QDateTime();
        if (!openedAt.isValid()) {
            ++skipped;
            continue;
        }
        const QString typeCode = record.mid(2 * Layout::Slot::CardType, 2).toUpper();
        const QString cardNo = record.mid(2 * Layout::Slot::CardNumber, 6).toUpper();
        const QString type = cardTypeName(typeCode, cardNo);
        const QString user = userName(cardNo);
        const QVariant at = db.timeValue(openedAt);
        // A refused attempt is no opening: it goes to the history for the alerts only.
        if (refusedAttempt) {
            ++refused;
        } else {
            ++collected;
            intoOpenings.run({QString::number(collected), building, roomNo, type, cardNo, user, at});
        }
        intoHistory.run({building, roomNo, type, cardNo, user, at, typeCode, refusedAttempt ? 1 : 0});
    }
    if (progress.step) {
        if (newest == Layout::Slots)
            progress.step(FirstPassDone);
        progress.step(SecondPassDone);
    }
    transaction.commit();
    outcome->status = CollectionOutcome::Status::Collected;
    outcome->collected = collected;
    outcome->skipped = skipped;
    outcome->refused = refused;
}

QString RecordCollection::cardTypeName(const QString& typeCode, const QString& cardNo)
{
    struct Named
    {
        const char16_t* code;
        TextKey name;
    };
    static constexpr Named named[] = {
        {u"0D", {"Menu", "m2"}},         {u"0A", {"Menu", "m4"}},
        {u"0B", {"bitbtn", "bitbtn4"}},  {u"0F", {"RadioButton", "RadioButton7"}},
        {u"0E", {"Menu", "m3"}},         {u"12", {"label", "lb41"}},
        {u"13", {"label", "lbzigbee"}},  {u"61", {"Menu", "m1506"}},
        {u"18", {"bitbtn", "bitbtn25"}},
    };
    for (const Named& entry : named) {
        if (typeCode == QStringView(entry.code))
            return m_dm.text(entry.name);
    }
    if (typeCode == u"0C"_s)
        return m_dm.text(cardNo == u"000000"_s ? TextKey{"label", "lb40"}
                                               : TextKey{"RadioButton", "RadioButton4"});
    if (const auto it = m_loggedTypes.constFind(cardNo); it != m_loggedTypes.constEnd())
        return *it;
    const QString logged =
        m_dm.db()
            .scalar(u"SELECT CardType FROM IssCardRec WHERE CardNO=? ORDER BY IssueCardTime DESC"_s, {cardNo})
            .toString();
    m_loggedTypes.insert(cardNo, logged);
    return logged;
}

QString RecordCollection::userName(const QString& cardNo)
{
    if (const auto it = m_userNames.constFind(cardNo); it != m_userNames.constEnd())
        return *it;
    const QString name = m_dm.UserNameOfCardNo(cardNo);
    m_userNames.insert(cardNo, name);
    return name;
}

QString RecordCollection::countLine(const CollectionOutcome& outcome) const
{
    QString line = m_dm.text(TextKey{"Menu", "m6"}) + u": "_s + QString::number(outcome.collected);
    if (outcome.skipped > 0) {
        line += u"   "_s + withDetail(m_dm.text(TextKey{"Message", "MsgRecordsSkipped"}),
                                      QString::number(outcome.skipped));
    }
    if (outcome.ringStartBeyondSlots) {
        line += u"   "_s +
                withDetail(m_dm.text(TextKey{"Message", "MsgRingStart"}), QString::number(outcome.ringStart));
    }
    return line;
}

QList<OpeningRow> RecordCollection::lastCardRows(const Database& db)
{
    return lastCardOpenings(db);
}
