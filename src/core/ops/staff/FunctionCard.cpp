#include "core/ops/staff/FunctionCard.h"

#include "core/Clock.h"
#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/card/FunctionCardLayout.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/records/BlackList.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/XmlStores.h"

using namespace Qt::StringLiterals;
namespace Layout = FunctionCardLayout;

namespace {
using Status = FunctionCardOutcome::Status;

const QString Ok = u"0"_s;

QString bcd(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

bool storable(QDate date)
{
    return date.isValid() && date.year() >= 2000 && date.year() <= 2099;
}

FunctionCardOutcome incomplete()
{
    return FunctionCardOutcome::refusal(Status::Incomplete, TextKey{"Message", "Msg17"});
}

QString targetCode(LockTarget target)
{
    switch (target) {
    case LockTarget::Room:
        return u"01"_s;
    case LockTarget::PublicDoor:
        return u"02"_s;
    case LockTarget::VipAccess:
        return u"04"_s;
    case LockTarget::Group:
        return u"08"_s;
    case LockTarget::None:
        break;
    }
    return {};
}

QString roomLockCode(RoomLock lock)
{
    switch (lock) {
    case RoomLock::Standard:
        return u"00"_s;
    case RoomLock::Suite:
        return u"0D"_s;
    case RoomLock::A:
        return u"0E"_s;
    case RoomLock::B:
        return u"0F"_s;
    case RoomLock::C:
        return u"10"_s;
    case RoomLock::D:
        return u"11"_s;
    case RoomLock::None:
    case RoomLock::PartUnchosen:
        break;
    }
    return {};
}

QString plainTypeCode(FunctionKind kind)
{
    switch (kind) {
    case FunctionKind::Function0C:
        return u"0C"_s;
    case FunctionKind::Test:
        return u"11"_s;
    case FunctionKind::Version:
        return u"A3"_s;
    case FunctionKind::PowerOnly:
        return u"66"_s;
    default:
        break;
    }
    return {};
}
} // namespace

// Every value the card takes from the database, gathered before the card is touched.
struct FunctionCard::Content
{
    QString building; // position 5: a building address or the option code
    QString floor;    // position 6
    QString room;     // position 7
    QString kind;     // position 15
};

FunctionCard::FunctionCard(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

QString FunctionCard::optionCode(const QString& vipName) const
{
    if (vipName.trimmed().isEmpty())
        return {};
    for (std::size_t n = 0; n < VipNames.size(); ++n) {
        if (m_dm.text(VipNames.at(n)) == vipName.trimmed())
            return CardCodecs::hexByte(static_cast<std::uint8_t>(4 + n));
    }
    return {};
}

std::optional<FunctionCardOutcome> FunctionCard::check(const FunctionCardRequest& request, Content& content)
{
    const QString building = request.building.trimmed();
    if (request.kind == FunctionKind::Clock && (!storable(request.clockDate) || !request.clockTime.isValid()))
        return incomplete();
    if (request.kind == FunctionKind::TimeBlock &&
        (!request.blockFrom.isValid() || !request.blockTo.isValid()))
        return incomplete();
    if (request.kind != FunctionKind::LockSetting)
        return std::nullopt;
    try {
        switch (request.target) {
        case LockTarget::None:
            return incomplete();
        case LockTarget::Room: {
            content.kind = roomLockCode(request.roomLock);
            if (request.room.trimmed().isEmpty() || content.kind.isEmpty())
                return incomplete();
            const QStringList addresses = m_dm.GetBildA_FloorAddr_RoomAddr(building, request.room.trimmed())
                                              .split(u'|', Qt::SkipEmptyParts);
            content.building = addresses.value(0);
            content.floor = addresses.value(1);
            content.room = addresses.value(2);
            break;
        }
        case LockTarget::PublicDoor:
            switch (request.scope) {
            case DoorScope::None:
                return incomplete();
            case DoorScope::Hotel:
                content.kind = u"01"_s;
                break;
            case DoorScope::Building:
                if (building.isEmpty())
                    return incomplete();
                content.kind = u"02"_s;
                content.building = m_dm.Get_BuildAddrFromBuildNm(building);
                break;
            case DoorScope::Floor:
                if (building.isEmpty() || request.floor.trimmed().isEmpty())
                    return incomplete();
                content.kind = u"03"_s;
                content.building = m_dm.Get_BuildAddrFromBuildNm(building);
                content.floor = m_dm.Get_FloorAddrFromBuildAndFloor(building, request.floor.trimmed());
                break;
            }
            break;
        case LockTarget::VipAccess:
            content.building = optionCode(request.vipOption);
            if (content.building.isEmpty())
                return incomplete();
            break;
        case LockTarget::Group:
            if (building.isEmpty() || request.group.trimmed().isEmpty())
                return incomplete();
            content.building = m_dm.Get_BuildAddrFromBuildNm(building);
            content.kind = m_dm.Get_GroupAddrFromGroupNm(building, request.group.trimmed());
            break;
        }
    } catch (const LookupError& e) {
        return FunctionCardOutcome::lookupFailure(e);
    } catch (const DatabaseError& e) {
        return FunctionCardOutcome::databaseFailure(e);
    }
    return std::nullopt;
}

FunctionCardOutcome FunctionCard::issue(const FunctionCardRequest& request)
{
    Content content;
    if (std::optional<FunctionCardOutcome> refused = check(request, content))
        return *refused;
    if (!usableHotelCode(m_cards.hotelCode()))
        return FunctionCardOutcome::noHotelCode();

    FunctionCardOutcome out;
    // One session from the check to the last write: the card checked is the card written.
    CardSession session(m_cards);
    const CardCheck check = m_cards.ReadOldCardNumber();
    out.WriteStatus = m_cards.WriteStatus();
    if (!check.usable()) {
        out.cardRefused(*check.refusal);
        return out;
    }
    out.replacedCardNumber = m_cards.OldCardNumber();

    // The rows of a registered card about to be overwritten go once the function card is on it. Until
    // then a mark says the old card is being written over (committed before the card is touched, so
    // that a database that cannot take it leaves the card as it was): when the program stops between
    // the write and the removal, reading the card settles the rows by what it holds.
    const Database& db = m_dm.db();
    QString mark;
    try {
        if (const std::optional<RegisteredCard> replaced = registeredCard()) {
            Transaction transaction(db, Transaction::Lock::Now);
            mark =
                PendingCardWrites::beginOverwrite(db, replaced->number, replaced->type, m_cards.CardSerial(),
                                                  m_dm.clock().now(), m_dm.session().CurrentStaffName);
            transaction.commit();
        }
    } catch (const DatabaseError& e) {
        FunctionCardOutcome refused = FunctionCardOutcome::lockFailure(e);
        refused.WriteStatus = out.WriteStatus;
        return refused;
    }

    const bool written = writeCard(request, content, out);
    // A failed write leaves the mark: the old card may be whole, or gone.
    if (written && !mark.isEmpty()) {
        try {
            Transaction transaction(db);
            PendingCardWrites::takeBack(db, mark);
            transaction.commit();
        } catch (const DatabaseError& e) {
            out.notRecorded(e);
            return out;
        }
    }
    if (!written)
        return out;
    out.status = Status::Written;
    out.message = TextKey{"Message", "Msg5"};
    return out;
}

std::optional<FunctionCard::RegisteredCard> FunctionCard::registeredCard() const
{
    // Only guest and staff cards are in the register; the number of a function card may be any
    // registered card's as well, whose rows must stay. A card that showed no number has no rows
    // of its own (an empty number would match every row without).
    const QString& number = m_cards.OldCardNumber();
    if (number.isEmpty())
        return std::nullopt;
    const QString& text = m_cards.ReadText();
    const QString code = text.mid(6, 2);
    if (code != u"0D"_s && code != u"0E"_s && code != u"0C"_s)
        return std::nullopt;
    const QString subtype = text.mid(14, 2);
    if (code == u"0C"_s && subtype != u"04"_s && subtype != u"01"_s && subtype != u"88"_s)
        return std::nullopt;
    // A guest card's rows are those of its number and the guest type only; a staff card's, of its
    // number and the type its newest row names (another kind of card may carry the same number).
    const bool guest = code == u"0D"_s;
    const Database& db = m_dm.db();
    const QString type =
        db.scalar(u"SELECT Black_Type FROM "_s + registerByCardNumber(db) + u" WHERE Black_CardNo=? AND "_s +
                      (guest ? u"Black_Type=?"_s : u"Black_Type<>?"_s) +
                      u" ORDER BY Black_IssueTm DESC LIMIT 1"_s,
                  {number, CardTypeNames::read(*m_dm.stores().LanguageStore()).guest()})
            .toString();
    if (type.isEmpty())
        return std::nullopt;
    return RegisteredCard{number, type};
}

bool FunctionCard::writeCard(const FunctionCardRequest& request, const Content& content,
                             FunctionCardOutcome& out)
{
    out.issueResult = true;
    out.icon = MessageIcon::Information;
    m_cards.image().reset();
    // The card layer empties the main copy's first block before anything else and completes it
    // last, so a write cut short leaves no card a lock takes.
    compose(request, content, m_cards.image(), out);
    // The version card keeps its backup sector open: the lock writes its version into it.
    const CardResult result = request.kind == FunctionKind::Version ? m_cards.WriteCardImage(true)
                                                                    : m_cards.WriteLockedCardImage(true);
    out.result = resultText(result);
    out.WriteStatus = m_cards.WriteStatus();
    if (result != CardResult::Ok) {
        out.status = Status::WriteFailed;
        out.message =
            m_cards.mayStillOpen() ? TextKey{"Message", "MsgCardMayOpen"} : TextKey{"Message", "Msg6"};
        return false;
    }
    out.cardWritten = true;
    return true;
}

void FunctionCard::compose(const FunctionCardRequest& request, const Content& content, CardImage& image,
                           FunctionCardOutcome& out)
{
    CardCodecs::PutHotelCode(image, m_cards.hotelCode());
    Random& random = m_dm.random();
    const QDateTime now = m_dm.clock().now();
    switch (request.kind) {
    case FunctionKind::LockSetting: {
        namespace L = Layout::LockSetting;
        image.put(Layout::TypeCode, u"0A");
        image.put(L::Target, targetCode(request.target));
        for (const auto& [position, value] :
             {std::pair{L::Building, content.building}, std::pair{L::Floor, content.floor},
              std::pair{L::Room, content.room}, std::pair{L::Kind, content.kind}}) {
            if (!value.isEmpty())
                image.put(position, value);
        }
        CardCodecs::PutDateTime(image, L::Now, now.date(), now.time());
        out.cardNumber = CardCodecs::MakeCardNumber(image, L::NumberFirst, L::NumberLast, random);
        break;
    }
    case FunctionKind::Clock:
        image.put(Layout::TypeCode, u"0B");
        CardCodecs::PutDateTime(image, Layout::Clock::Set, request.clockDate, request.clockTime);
        out.cardNumber =
            CardCodecs::MakeCardNumber(image, Layout::Clock::NumberFirst, Layout::Clock::NumberLast, random);
        break;
    case FunctionKind::TimeBlock: {
        namespace T = Layout::TimeBlock;
        out.cardNumber = CardCodecs::MakeCardNumber(image, T::NumberFirst, T::NumberLast, random);
        image.put(Layout::TypeCode, u"77");
        image.put(T::From, bcd(request.blockFrom.minute()));
        image.put(T::From + 1, bcd(request.blockFrom.hour()));
        image.put(T::To, bcd(request.blockTo.minute()));
        image.put(T::To + 1, bcd(request.blockTo.hour()));
        break;
    }
    default:
        out.cardNumber =
            CardCodecs::MakeCardNumber(image, Layout::Plain::NumberFirst, Layout::Plain::NumberLast, random);
        image.put(Layout::TypeCode, plainTypeCode(request.kind));
        if (request.kind == FunctionKind::Function0C)
            image.put(Layout::Plain::Subtype, u"02");
        break;
    }
    CardCodecs::PutCardChecksum(image);
}
