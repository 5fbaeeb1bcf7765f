/*
 * Issues a staff card of one of seven kinds and records it. issue checks the request in order:
 * holder text, kind and lists, count, dates. lookUp then turns the chosen buildings, floors,
 * groups or room into addresses gathered in Content. Under one card session the card is checked,
 * and writeRecorded is given two steps. The recording step raises any loss counter, composes the
 * image while drawing a card number not yet in the register, and calls record. The writing step
 * puts the image on the card. compose builds the image from the request and Content. record writes
 * the log, period, register and who-can-open rows and notes what it changed in RegisterUndo.
 */
#include "core/ops/staff/StaffCard.h"

#include "core/Clock.h"
#include "core/EntryText.h"
#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/card/StaffCardLayout.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/records/BlackList.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/ops/records/RecordedCardWrite.h"
#include "core/ops/records/WhoCanOpen.h"

#include <utility>

using namespace Qt::StringLiterals;
namespace Layout = StaffCardLayout;

namespace {
using Status = StaffCardOutcome::Status;

// Matches the 24 building flags: address n sets flag n-1, so addresses 1 to 24 fit and 25 is
// refused.
constexpr int MaxBuildingAddress = 24;
// Floors 1 to 96 go into the 96 flags; floor 0 is kept apart in floorZero.
constexpr int MaxFloorAddress = 96;
// The count is stored in one byte with putByte, so 1 to 255.
constexpr int MaxCount = 255;
// Limits the redraws of a card number. If all 100 draws land on numbers already in the register,
// the last drawn number is kept.
constexpr int MaxDraws = 100;

// An entry whose address the card has no place for, named as the look-up errors name theirs.
struct OutsideMask
{
    // The text shown after MsgOutsideMask: caption, name and the address in brackets.
    QString entry;
};

// Floor and group cards hold days only, and open until their end day is over.
bool holdsDaysOnly(StaffKind kind)
{
    return kind == StaffKind::Floor || kind == StaffKind::Group;
}

// A date-time group holds two-digit years.
bool storable(const QDateTime& time)
{
    // The card keeps two-digit years, so only years 2000 to 2099 can be written. issue tests the
    // start 100 days earlier, because that shifted start is what goes on the card: a start within
    // the first 100 days of 2000 is refused.
    return time.isValid() && time.date().year() >= 2000 && time.date().year() <= 2099;
}

int addressValue(const QString& hexAddress)
{
    // Text that does not parse as hex gives -1, which fails every address range check in lookUp.
    return static_cast<int>(CardCodecs::HexToInt(hexAddress).valueOr(-1));
}

QString bcd(int value)
{
    // Two decimal digits, zero-padded: 5 minutes gives "05", 23 hours "23".
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

QString subtype(StaffKind kind)
{
    // Some kinds share a code: 01 for emergency and building, 04 for master and group. compose
    // tells them apart by the type code written next to it, 0C for the hotelwide kinds and 0E for
    // the others.
    switch (kind) {
    case StaffKind::Master:
        return u"04"_s;
    case StaffKind::Emergency:
        return u"01"_s;
    case StaffKind::CheckOut:
        return u"88"_s;
    case StaffKind::Building:
        return u"01"_s;
    case StaffKind::Floor:
        return u"02"_s;
    case StaffKind::Group:
        return u"04"_s;
    case StaffKind::Room:
        return u"08"_s;
    case StaffKind::None:
        break;
    }
    return {};
}

// The statements of each kind's loss counter; a column name cannot be a bound value.
struct LossStatements
{
    QString column;
    QString raise;
    QString read;
};
LossStatements lossStatements(StaffKind kind)
{
    // Only the hotelwide kinds reach this, so Enclose here is the check-out card's counter.
    const QString column = kind == StaffKind::Master      ? u"MasterLoss"_s
                           : kind == StaffKind::Emergency ? u"EmergLoss"_s
                                                          : u"Enclose"_s;
    // The counter is raised modulo 256 so it fits the card's one byte: 255 becomes 0.
    return {column, u"UPDATE LossTab SET "_s + column + u"=("_s + column + u"+1)%256"_s,
            u"SELECT "_s + column + u" FROM LossTab"_s};
}

template <std::size_t N> QList<bool> boxes(const std::array<bool, N>& ticked)
{
    return QList<bool>(ticked.begin(), ticked.end());
}

void putChecksum(CardImage& image, StaffKind kind)
{
    // The room card's checksum covers a different set of positions. The digits are joined in the
    // span's order before the CRC is taken.
    const auto& span = kind == StaffKind::Room ? Layout::RoomSpan : Layout::StandardSpan;
    QString digits;
    for (int p : span)
        digits += image.at(p);
    const QString crc = CardCodecs::Crc16Hex(digits);
    // Characters 2 and 3 of the checksum text go to the low position, characters 0 and 1 to the
    // high one.
    image.put(Layout::ChecksumLow, QStringView(crc).mid(2, 2));
    // On a floor card 43 marks floor 0.
    if (kind != StaffKind::Floor)
        image.put(Layout::ChecksumHigh, QStringView(crc).left(2));
}
} // namespace

bool isHotelwide(StaffKind kind)
{
    return kind == StaffKind::Master || kind == StaffKind::Emergency || kind == StaffKind::CheckOut;
}

QString staffKindName(StaffKind kind, const CardTypeNames& names)
{
    // P1 to P6 follow the kinds' values 1 to 6; the check-out card has its own name.
    switch (kind) {
    case StaffKind::Master:
        return names.P1;
    case StaffKind::Emergency:
        return names.P2;
    case StaffKind::Building:
        return names.P3;
    case StaffKind::Floor:
        return names.P4;
    case StaffKind::Group:
        return names.P5;
    case StaffKind::Room:
        return names.P6;
    case StaffKind::CheckOut:
        return names.checkOut;
    case StaffKind::None:
        break;
    }
    return {};
}

StaffCardHolder StaffCardHolder::lookUp(TDm& dm, const QString& typed)
{
    const QString name = typed.trimmed();
    // Among staff with the same name, the lowest staff_ID wins.
    const QVariant id =
        dm.db().scalar(u"SELECT staff_ID FROM staff WHERE staff_name=? ORDER BY staff_ID"_s, {name});
    // With no matching row the holder gets id "000" and keeps the trimmed typed name.
    if (id.isValid())
        return {id.toString(), name};
    return {u"000"_s, name};
}

// Everything the card's content takes from the database and the input, gathered before the card is
// touched.
struct StaffCard::Content
{
    QString kindName;
    // Index address-1; set by lookUp and packed eight at a time into the mask bytes by compose.
    std::array<bool, 24> buildingFlags{};
    std::array<bool, 96> floorFlags{};
    bool floorZero = false;
    // Hex address text as the database returns it, in list order; compose writes them one after
    // another from FirstGroup.
    QStringList groupAddresses;
    QString buildingAddress;
    // The room's address parts, split at '|'. Missing parts are written empty.
    QStringList roomAddresses;
    int count = 0;
    // The lost card being replaced (0E kinds), else empty.
    QString replacementFlag;
    QString lostNumber;
};

StaffCard::StaffCard(TDm& dm, CardTransactions& cards, CardTypeNames names)
    : m_dm(dm), m_cards(cards), m_names(std::move(names))
{}

std::optional<StaffCardOutcome> StaffCard::lookUp(const StaffCardRequest& request, Content& content)
{
    const StaffKind kind = request.kind;
    const QString building = request.currentBuilding.trimmed();
    // Builds "caption: name [address]" for an address the card cannot hold.
    const auto entryName = [this](TextKey caption, const QString& name, int address) {
        return m_dm.text(caption) + u": "_s + name + u" ["_s + QString::number(address) + u']';
    };
    try {
        switch (kind) {
        case StaffKind::Building:
            for (const QString& name : request.buildings) {
                const int address = addressValue(m_dm.Get_BuildAddrFromBuildNm(name));
                if (address < 1 || address > MaxBuildingAddress)
                    throw OutsideMask{entryName(TextKey{"label", "lb0"}, name, address)};
                content.buildingFlags[static_cast<std::size_t>(address - 1)] = true;
            }
            break;
        case StaffKind::Floor:
            content.buildingAddress = m_dm.Get_BuildAddrFromBuildNm(building);
            for (const QString& name : request.floors) {
                const int address = addressValue(m_dm.Get_FloorAddrFromBuildAndFloor(building, name));
                // Floor 0 is allowed and goes to floorZero, not to the flags.
                if (address < 0 || address > MaxFloorAddress)
                    throw OutsideMask{entryName(TextKey{"label", "lb10"}, name, address)};
                if (address == 0)
                    content.floorZero = true;
                else
                    content.floorFlags[static_cast<std::size_t>(address - 1)] = true;
            }
            break;
        case StaffKind::Group:
            content.buildingAddress = m_dm.Get_BuildAddrFromBuildNm(building);
            for (const QString& name : request.groups) {
                const QString address = m_dm.Get_GroupAddrFromGroupNm(building, name);
                // 00 ends the card's group list.
                if (addressValue(address) < 1)
                    throw OutsideMask{entryName(TextKey{"RadioButton", "RadioButton2"}, name, 0)};
                content.groupAddresses.append(address);
            }
            break;
        case StaffKind::Room:
            // The look-up returns the parts joined by '|'. Empty parts are dropped, so "a||b"
            // gives two parts.
            content.roomAddresses = m_dm.GetBildA_FloorAddr_RoomAddr(building, request.room.trimmed())
                                        .split(u'|', Qt::SkipEmptyParts);
            break;
        default:
            break;
        }
    } catch (const LookupError& e) {
        return StaffCardOutcome::lookupFailure(e);
    } catch (const OutsideMask& e) {
        return StaffCardOutcome::refusal(Status::OutsideMask, TextKey{"Message", "MsgOutsideMask"}, e.entry);
    } catch (const DatabaseError& e) {
        return StaffCardOutcome::databaseFailure(e);
    }
    return std::nullopt;
}

StaffCardOutcome StaffCard::issue(const StaffCardRequest& request)
{
    const StaffKind kind = request.kind;
    // Checks cost nothing first: text and lists, then dates, then database look-ups, then the
    // hotel code, and only then the encoder. Any refusal before the session leaves card and
    // database untouched.
    if (request.holder.name.trimmed().isEmpty())
        return StaffCardOutcome::refusal(Status::NoHolder, TextKey{"Message", "Msg18"});
    // The holder is listed in the register and the lost-card listings, one line per card.
    if (hasControlCharacters(request.holder.name) || hasControlCharacters(request.holder.id))
        return StaffCardOutcome::refusal(Status::HolderText, TextKey{"Message", "MsgControlChars"});
    if (kind == StaffKind::None)
        return StaffCardOutcome::refusal(Status::Incomplete, TextKey{"Message", "Msg17"});
    if ((kind == StaffKind::Building && request.buildings.isEmpty()) ||
        (kind == StaffKind::Floor && request.floors.isEmpty()) ||
        (kind == StaffKind::Group && request.groups.isEmpty()))
        return StaffCardOutcome::refusal(Status::Incomplete, TextKey{"Message", "Msg17"});

    Content content;
    content.kindName = staffKindName(kind, m_names);
    if (kind == StaffKind::Room) {
        bool number = false;
        // The count is trimmed before parsing: " 12 " passes, while "0", "256" and "abc" are
        // refused with Msg37.
        content.count = request.count.trimmed().toInt(&number);
        if (!number || content.count < 1 || content.count > MaxCount)
            return StaffCardOutcome::refusal(Status::BadCount, TextKey{"Message", "Msg37"});
        if (request.room.trimmed().isEmpty())
            return StaffCardOutcome::refusal(Status::Incomplete, TextKey{"Message", "Msg17"});
    }
    if (kind == StaffKind::Group && request.groups.size() > Layout::Partial::MaxGroups)
        return StaffCardOutcome::refusal(Status::TooManyGroups, TextKey{"Message", "Msg39"},
                                         u"[%1]"_s.arg(Layout::Partial::MaxGroups));
    // The start is tested 100 days earlier because compose writes it shifted by that much.
    if (!isHotelwide(kind) && (!storable(request.start.addDays(-100)) || !storable(request.end)))
        return StaffCardOutcome::refusal(Status::InvalidDates, TextKey{"Message", "Msg17"});
    if (!isHotelwide(kind)) {
        const bool days = holdsDaysOnly(kind);
        const QDateTime now = m_dm.clock().now();
        // Kinds that hold days only compare dates alone: a floor card from 10:00 to 09:00 on the
        // same day passes, while a room card would be refused.
        if (days ? request.end.date() < request.start.date() : request.end < request.start)
            return StaffCardOutcome::refusal(Status::EndBeforeStart,
                                             TextKey{"Message", "MsgStaffEndBeforeStart"});
        // For floor and group cards the end day counts whole, so a card ending today is still
        // accepted.
        if (days ? request.end.date() < now.date() : request.end < now)
            return StaffCardOutcome::refusal(Status::EndPassed, TextKey{"Message", "MsgStaffEndPassed"});
    }

    if (std::optional<StaffCardOutcome> refused = lookUp(request, content))
        return *refused;
    if (!usableHotelCode(m_cards.hotelCode()))
        return StaffCardOutcome::noHotelCode();

    const ReplacementFlow& replacement = m_dm.replacement();
    // Only partial kinds use the replacement flow; hotelwide cards mark a lost card by raising
    // their loss counter instead.
    if (!isHotelwide(kind) && replacement.picked()) {
        content.replacementFlag = u"01"_s;
        content.lostNumber = replacement.lostCardNumber;
    }

    // One session from the check to the last write: the card checked is the card written. The
    // encoder is taken before the database, as every card operation does, so that a second program
    // on the encoder is refused here rather than write over this card once the database is free.
    CardSession session(m_cards);
    // The busy test runs inside the session. The card layer's WriteStatus goes with the refusal.
    if (m_cards.encoderBusy()) {
        StaffCardOutcome busy =
            StaffCardOutcome::refusal(Status::Refused, TextKey{"Message", "MsgEncoderBusy"});
        busy.WriteStatus = m_cards.WriteStatus();
        return busy;
    }

    const Database& db = m_dm.db();
    StaffCardOutcome out;
    // The card is checked before anything is recorded: no card, or another system's, leaves the
    // register and the loss counters as they were.
    const CardCheck check = m_cards.PrepareCardImage();
    out.WriteStatus = m_cards.WriteStatus();
    if (!check.usable()) {
        out.caption = u"Hint"_s;
        out.cardRefused(*check.refusal);
        return out;
    }
    std::optional<KeyInForce> inForce;
    // May refuse a card holding a key in force. Otherwise inForce tells writeRecorded which rows
    // to clear once the new card is written.
    if (std::optional<StaffCardOutcome> refused = checkKeyInForce<StaffCardOutcome>(
            m_dm, m_cards, m_names.guest(), request.replaceKeyInForce, inForce))
        return *refused;
    CardImage image;
    const auto recorded = [&](StaffCardOutcome& o, RegisterUndo& undo) {
        if (isHotelwide(kind)) {
            // Another desk raising the same counter waits for this transaction, and then raises the
            // counter this card carries.
            const LossStatements loss = lossStatements(kind);
            if (request.suspend) {
                undo.lossColumn = loss.column;
                // The value before the raise goes into undo so the counter can be put back.
                undo.lossBefore = db.scalar(loss.read).toInt();
                db.exec(loss.raise);
            }
            // Read after any raise, so the card carries the raised value; without suspend it
            // carries the current one. Masked to one byte.
            o.lossCounter = db.scalar(loss.read).toInt() & 0xFF;
        }
        // A number already in the register is drawn again, or clearing either card would take the
        // other's rows with it.
        for (int draw = 0; draw < MaxDraws; ++draw) {
            // Each draw starts from an empty image, so nothing is left over from the last draw.
            image.reset();
            compose(request, content, image, o);
            if (!m_dm.CardNoInRegister(o.cardNumber))
                break;
        }
        record(request, content, image, o, undo);
    };
    const auto written = [&](StaffCardOutcome& o) {
        return writeCard(request, image, o);
    };
    // On failure writeRecorded has already filled out, so it is returned as it is.
    if (!writeRecorded(m_dm, m_cards, out, inForce, recorded, written))
        return out;
    out.status = Status::Written;
    out.message = TextKey{"Message", "Msg5"};
    return out;
}

bool StaffCard::writeCard(const StaffCardRequest& request, const CardImage& image, StaffCardOutcome& out)
{
    out.caption = u"Hint"_s;
    out.issueResult = true;
    out.icon = MessageIcon::Information;
    // The composed image replaces the card layer's image before the write.
    m_cards.image() = image;
    // The card layer empties the main copy's first block before anything else and completes it
    // last, so a write cut short leaves no card a lock takes. The room staff card keeps its backup
    // sector open.
    out.result =
        request.kind == StaffKind::Room ? m_cards.WriteCardImage(true) : m_cards.WriteLockedCardImage(true);
    out.WriteStatus = m_cards.WriteStatus();
    // The outcome notes whether the half-written card may still open a lock.
    if (out.result != CardResult::Ok) {
        out.writeFailed(m_cards.mayStillOpen());
        return false;
    }
    out.cardWritten = true;
    return true;
}

void StaffCard::compose(const StaffCardRequest& request, const Content& content, CardImage& image,
                        StaffCardOutcome& out)
{
    namespace C = Layout::Hotelwide;
    namespace E = Layout::Partial;
    const StaffKind kind = request.kind;
    // The hotel code goes in first, before anything else is put into the image.
    CardCodecs::PutHotelCode(image, m_cards.hotelCode());

    if (isHotelwide(kind)) {
        // Hotelwide and partial cards draw their numbers into different position ranges.
        out.cardNumber = CardCodecs::MakeCardNumber(image, C::NumberFirst, C::NumberLast, m_dm.random());
        image.put(Layout::TypeCode, u"0C");
        image.put(C::Subtype, subtype(kind));
        image.putByte(C::LossCounter, static_cast<std::uint8_t>(out.lossCounter));
        image.put(Layout::Vip, CardCodecs::PackCheckBoxes(boxes(request.vip)));
        if (kind == StaffKind::Master) {
            // Only the master card carries these two flags; other hotelwide cards leave them as
            // reset.
            image.put(C::NoDeadbolt, request.ChkFS ? u"01" : u"00");
            image.put(C::KeepOpen, request.ChkCK ? u"01" : u"00");
        }
    } else {
        // Every partial card carries its start 100 days early; issue has already checked that this
        // shifted date fits.
        const QDateTime shiftedStart = request.start.addDays(-100);
        // Each period takes two places: minutes, then hours. Default 23:59 puts "59" then "23".
        // Floor cards use times 0 to 3 and group cards 4 to 7.
        const auto putPeriods = [&image, &request](std::size_t firstPicker) {
            for (std::size_t i = 0; i < E::Periods.size(); ++i) {
                const QTime time = request.blockTimes.at(firstPicker + i);
                image.put(E::Periods.at(i), bcd(time.minute()));
                image.put(E::Periods.at(i) + 1, bcd(time.hour()));
            }
        };
        QStringList mask;
        switch (kind) {
        case StaffKind::Building:
            // Mask byte i packs flags 8i to 8i+7, that is addresses 8i+1 to 8i+8. Building address
            // 10 sets flag 9, which lands in byte 1.
            for (std::size_t i = 0; i < E::BuildingMask.size(); ++i) {
                const int first = static_cast<int>(8 * i);
                mask.append(CardCodecs::PackFlags(content.buildingFlags, first, first + 7));
                image.put(E::BuildingMask.at(i), mask.last());
            }
            CardCodecs::PutStartEnd(image, shiftedStart, request.end);
            break;
        case StaffKind::Floor:
            for (std::size_t i = 0; i < E::FloorMask.size(); ++i) {
                const int first = static_cast<int>(8 * i);
                mask.append(CardCodecs::PackFlags(content.floorFlags, first, first + 7));
                image.put(E::FloorMask.at(i), mask.last());
            }
            if (content.floorZero)
                image.put(E::FloorZero, u"01");
            image.put(E::BuildingAddress, content.buildingAddress);
            CardCodecs::PutStartEndDates(image, shiftedStart, request.end);
            putPeriods(0);
            break;
        case StaffKind::Group:
            // At most MaxGroups addresses are written, since issue refused longer lists.
            for (qsizetype n = 0; n < content.groupAddresses.size(); ++n)
                image.put(E::FirstGroup + static_cast<int>(n), content.groupAddresses.at(n));
            image.put(E::BuildingAddress, content.buildingAddress);
            CardCodecs::PutStartEndDates(image, shiftedStart, request.end);
            putPeriods(4);
            break;
        case StaffKind::Room:
            for (std::size_t i = 0; i < E::RoomAddress.size(); ++i)
                image.put(E::RoomAddress.at(i), content.roomAddresses.value(static_cast<qsizetype>(i)));
            CardCodecs::PutStartEnd(image, shiftedStart, request.end);
            image.putByte(E::Count, static_cast<std::uint8_t>(content.count));
            break;
        default:
            break;
        }
        // Only building and floor cards fill mask, so strlc is empty for group and room cards.
        out.strlc = mask.join(u'-');
        // The number is drawn after the kind's fields are in the image.
        out.cardNumber = CardCodecs::MakeCardNumber(image, E::NumberFirst, E::NumberLast, m_dm.random());
        if (!content.replacementFlag.isEmpty()) {
            image.put(E::Replacement, content.replacementFlag);
            // The lost card number is written in three two-character pieces: "A1B2C3" becomes
            // "A1", "B2", "C3".
            for (int i = 0; i < 3; ++i)
                image.put(E::LostNumber + i, QStringView(content.lostNumber).mid(2 * i, 2));
        }
        image.put(Layout::TypeCode, u"0E");
        image.put(E::Subtype, subtype(kind));
        image.put(Layout::Vip, CardCodecs::PackCheckBoxes(boxes(request.vip)));
    }
    // The checksum goes last because its span covers the fields written before it.
    image.put(Layout::Options, CardCodecs::PackCheckBoxes(boxes(request.options)));
    putChecksum(image, kind);
}

void StaffCard::record(const StaffCardRequest& request, const Content& content, const CardImage& image,
                       const StaffCardOutcome& out, RegisterUndo& undo)
{
    const Database& db = m_dm.db();
    const StaffKind kind = request.kind;
    const QDateTime now = m_dm.clock().now();
    const StaffCardHolder holder{request.holder.id, request.holder.name.trimmed()};
    // Only the building and room staff cards keep their validity in the records.
    const bool timed = kind == StaffKind::Building || kind == StaffKind::Room;
    const QDateTime checkIn = timed ? request.start : QDateTime();
    const QDateTime checkOut = timed ? request.end : QDateTime();
    const QString room = kind == StaffKind::Room ? request.room.trimmed() : QString();
    // The card's identity goes into undo before any row is written.
    undo.cardNumber = out.cardNumber;
    undo.cardType = content.kindName;
    undo.lostCardNumber = content.lostNumber;
    undo.lostCardType = content.kindName;

    m_dm.InsertIssCardRec(content.kindName, room, out.cardNumber, now, checkOut, checkIn, holder.id,
                          holder.name, request.operatorName);
    if (!content.lostNumber.isEmpty())
        m_dm.InsertCardReplacement(content.lostNumber, now);
    // The floor and group cards' dates and daily periods, which the log does not hold: the alerts
    // check their openings against them. The end date counts whole, as the locks take it.
    if (kind == StaffKind::Floor || kind == StaffKind::Group) {
        // Matches compose: floor cards take times 0 to 3, group cards 4 to 7.
        const std::size_t first = kind == StaffKind::Floor ? 0 : 4;
        const auto hhmm = [&request](std::size_t i) {
            return request.blockTimes.at(i).toString(u"HH:mm"_s);
        };
        db.exec(u"INSERT INTO staff_periods (CardNO,IssueCardTime,StartTm,EndTm,From1,To1,From2,To2) "
                u"VALUES (?,?,?,?,?,?,?,?)"_s,
                {out.cardNumber, db.timeValue(now), db.timeValue(request.start.date().startOfDay()),
                 db.timeValue(request.end.date().addDays(1).startOfDay()), hhmm(first), hhmm(first + 1),
                 hhmm(first + 2), hhmm(first + 3)});
    }
    if (isHotelwide(kind)) {
        // A new check-out card ends every check-out card still open.
        if (kind == StaffKind::CheckOut && request.suspend) {
            undo.checkOutType = content.kindName;
            // The card numbers being closed are kept in undo before they all get the issue time as
            // their check-out.
            QSqlQuery open =
                db.exec(u"SELECT Black_CardNo FROM blacklist WHERE Black_Type=? AND CheckOut IS NULL"_s,
                        {content.kindName});
            while (open.next())
                undo.endedCheckOutCards.append(open.value(0).toString());
            db.exec(u"UPDATE blacklist SET CheckOut=? WHERE Black_Type=? AND CheckOut IS NULL"_s,
                    {db.timeValue(now), content.kindName});
        }
        // Where partial cards pass the current building, hotelwide cards pass their loss counter
        // as a two-character hex byte.
        m_dm.Pro_BlackList(image, holder.id, holder.name, QString(), content.kindName, QDateTime(),
                           QDateTime(), CardCodecs::hexByte(static_cast<std::uint8_t>(out.lossCounter)),
                           m_names);
        WhoCanOpen::fileCard(db, image);
        return;
    }
    if (!content.lostNumber.isEmpty()) {
        // The Staff_ID of the lost card's latest register row is kept in undo. Then every row of
        // that card is marked with the Suspend text.
        undo.lostCardStaffIdBefore =
            db.scalar(u"SELECT Staff_ID FROM "_s + registerByCardNumber(db) +
                          u" WHERE Black_CardNo=? AND Black_Type=? ORDER BY Black_IssueTm DESC LIMIT 1"_s,
                      {content.lostNumber, content.kindName})
                .toString();
        db.exec(u"UPDATE "_s + registerByCardNumber(db) +
                    u" SET Staff_ID=? WHERE Black_CardNo=? AND Black_Type=?"_s,
                {m_dm.text(TextKey{"bitbtn", "Suspend"}), content.lostNumber, content.kindName});
    }
    // Building and floor cards record their mask text as the room. Group cards record an empty
    // room, since room is only set for room cards.
    const QString roomName = kind == StaffKind::Building || kind == StaffKind::Floor ? out.strlc : room;
    m_dm.Pro_BlackList(image, holder.id, holder.name, roomName, content.kindName, QDateTime(), QDateTime(),
                       request.currentBuilding.trimmed(), m_names);
    WhoCanOpen::fileCard(db, image);
}
