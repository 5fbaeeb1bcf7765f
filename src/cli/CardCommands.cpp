// The card commands: what the guest page and the read-card window do with the card on the encoder.
#include "FrontDeskCli.h"

#include "core/Clock.h"
#include "core/EntryText.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/Encoder.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/guest/Elevator.h"
#include "core/ops/guest/GuestCard.h"
#include "core/ops/guest/GuestCardEntry.h"
#include "core/ops/read/ReadCard.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {
// "1,2,3" as its entries; nothing when an entry is empty.
std::optional<QStringList> entries(const QString& text)
{
    // Every entry is trimmed. An empty text splits into one blank entry and so gives nothing, as
    // does "1,,3". " a, b" gives "a" and "b".
    QStringList list;
    for (const QString& entry : text.split(u',')) {
        if (entry.trimmed().isEmpty())
            return std::nullopt;
        list.append(entry.trimmed());
    }
    return list;
}

// Whole numbers from `low` to `high`; nothing when an entry is anything else.
std::optional<QList<int>> numbers(const QString& text, int low, int high)
{
    // Both bounds are inclusive. numbers("2,9", 1, 8) gives nothing because 9 is above 8.
    const std::optional<QStringList> list = entries(text);
    if (!list)
        return std::nullopt;
    QList<int> result;
    for (const QString& entry : *list) {
        bool ok = false;
        const int n = entry.toInt(&ok);
        if (!ok || n < low || n > high)
            return std::nullopt;
        result.append(n);
    }
    return result;
}

QJsonValue jsonTime(const QDateTime& time)
{
    // An invalid time becomes JSON null rather than an empty string.
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue();
}

bool is(TextKey key, std::string_view name)
{
    // A key with a null name never matches. Otherwise the names are compared by content, not by
    // pointer.
    return key.key && name == key.key;
}
} // namespace

int FrontDeskCli::guestCard(TDm& dm)
{
    GuestCardEntry entry;
    const QString mode = m_args.words.first();
    if (mode == u"new"_s)
        entry.mode = GuestCardRequest::Mode::New;
    else if (mode == u"duplicate"_s)
        entry.mode = GuestCardRequest::Mode::Duplicate;
    else
        return usage(u"guest-card needs new or duplicate, not "_s + mode);
    // All four of these options are required for both new and duplicate cards.
    for (const QString& option : {u"--building"_s, u"--rooms"_s, u"--name"_s, u"--id"_s}) {
        if (!m_args.has(option))
            return usage(u"guest-card needs "_s + option);
    }
    entry.building = m_args.value(u"--building"_s);
    entry.guestName = m_args.value(u"--name"_s);
    entry.guestId = m_args.value(u"--id"_s);

    const std::optional<QStringList> roomList = entries(m_args.value(u"--rooms"_s));
    if (!roomList)
        return usage(u"--rooms needs room names separated by commas"_s);
    for (const QString& room : *roomList) {
        // A room name containing "|" is refused.
        if (room.contains(u'|'))
            return usage(u"a room name cannot hold \"|\": "_s + room);
    }
    entry.rooms = *roomList;

    // Exactly one of the two is allowed: both together or neither is refused.
    if (m_args.has(u"--nights"_s) == m_args.has(u"--checkout"_s))
        return usage(u"guest-card needs either --nights or --checkout"_s);
    int nights = 0;
    if (m_args.has(u"--nights"_s)) {
        bool ok = false;
        nights = m_args.value(u"--nights"_s).toInt(&ok);
        // Zero nights is accepted and later turns into a check-out today.
        if (!ok || nights < 0)
            return usage(u"--nights needs a whole number of nights, 0 or more"_s);
    } else {
        const QDateTime checkOut =
            QDateTime::fromString(m_args.value(u"--checkout"_s), u"yyyy-MM-dd HH:mm"_s);
        if (!checkOut.isValid())
            return usage(u"--checkout needs a time written yyyy-MM-dd HH:mm"_s);
        entry.checkOutDate = checkOut.date();
        entry.checkOutTime = checkOut.time();
    }

    if (m_args.has(u"--vip"_s)) {
        // Option n sets flag n-1, so "--vip 2,5" sets vip[1] and vip[4]. A repeated number sets
        // the same flag again.
        const std::optional<QList<int>> vip = numbers(m_args.value(u"--vip"_s), 1, 8);
        if (!vip)
            return usage(u"--vip needs option numbers from 1 to 8 separated by commas"_s);
        for (int option : *vip)
            entry.vip[static_cast<std::size_t>(option - 1)] = true;
    }
    std::optional<QStringList> subRooms;
    if (m_args.has(u"--subroom"_s)) {
        // Upper-cased before checking, so "a,c" is accepted and sets subRoom[0] and subRoom[2].
        subRooms = entries(m_args.value(u"--subroom"_s).toUpper());
        const QStringList letters{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        if (!subRooms || std::any_of(subRooms->begin(), subRooms->end(),
                                     [&letters](const QString& s) { return !letters.contains(s); }))
            return usage(u"--subroom needs letters from A to D separated by commas"_s);
        for (const QString& letter : *subRooms)
            entry.subRoom[static_cast<std::size_t>(letters.indexOf(letter))] = true;
    }
    QList<int> floors;
    if (m_args.has(u"--floors"_s)) {
        const std::optional<QList<int>> chosen =
            numbers(m_args.value(u"--floors"_s), ElevatorFloorList::FirstFloor, ElevatorFloorList::LastFloor);
        if (!chosen)
            return usage(u"--floors needs floor numbers from 1 to 64 separated by commas"_s);
        // The picker lists its floors in ascending order, one box each.
        floors = *chosen;
        // Sorted and deduplicated, so "5,3,5" becomes 3 and 5.
        std::sort(floors.begin(), floors.end());
        floors.erase(std::unique(floors.begin(), floors.end()), floors.end());
    }
    QString lostCard;
    if (m_args.has(u"--replace"_s)) {
        if (entry.mode != GuestCardRequest::Mode::New)
            return usage(u"--replace is for a new card"_s);
        // After trimming and upper-casing, " 00ab1f" becomes "00AB1F", which passes the
        // six-hex-digit check.
        lostCard = m_args.value(u"--replace"_s).trimmed().toUpper();
        const bool hex = lostCard.size() == 6 && std::all_of(lostCard.begin(), lostCard.end(), [](QChar c) {
                             return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
                         });
        if (!hex)
            return usage(u"--replace needs the six digits of the lost card's number"_s);
    }

    // Every check that needs only the arguments runs before start is called.
    if (const int code = start(dm, u"F2"_s); code != Success)
        return code;

    // The page's check-out from nights: today plus the nights, at the hotel's check-out time.
    if (m_args.has(u"--nights"_s))
        entry.checkOutDate = dm.clock().now().date().addDays(nights);
    // `entry` keeps a pointer to this list, which chooseElevatorFloors fills below. The list lives
    // until the function returns.
    ElevatorFloorList elevator;
    entry.elevatorFloors = &elevator;
    entry.overwrite = m_args.has(u"--overwrite"_s);
    // Built after the check-out date is settled, so a date from --nights is included.
    const GuestCardRequest request = makeGuestCardRequest(dm, entry);
    if (hasControlCharacters(request.guestName) || hasControlCharacters(request.guestId))
        return fail(Refused, dm, TextKey{"Message", "MsgControlChars"});
    // --subroom is refused when the request shows no sub-room choice. The message names the room
    // when there is one, and otherwise says it is for a single room.
    if (subRooms && !request.subRoomShown)
        return usage(roomList->size() == 1 ? u"--subroom: room "_s + request.rooms + u" is not a suite"_s
                                           : u"--subroom is for a single room"_s);
    if (m_args.has(u"--floors"_s)) {
        // Without F13 the page shows no floor button.
        if (!request.elevator)
            return fail(Refused, dm, TextKey{"Message", "Msg34"});
        bool isFloor = false;
        // The room's own floor is checked only when it parses as a number.
        const int ownFloor = ElevatorOwnFloor(request.rooms).toInt(&isFloor);
        if (isFloor && floors.contains(ownFloor))
            return usage(
                u"--floors: floor %1 is the room's own floor, which the floor picker does not offer"_s.arg(
                    ownFloor));
        // Refused when the chosen floors are more than the floor list can hold.
        if (chooseElevatorFloors(floors, elevator) == FloorChoice::TooMany)
            return fail(Refused, dm, TextKey{"Message", "Msg49"});
    }

    // The page picks the lost card from the guest cards in circulation; a number typed here must be one.
    if (!lostCard.isEmpty() && !pickLostGuestCard(dm, m_names.guest(), lostCard))
        return fail(Refused, u"frontdesk-cli: %1 is not a guest card in circulation"_s.arg(lostCard));

    // openCards fills `layer`, and its cards are used by the issue below.
    CardLayer layer;
    if (const int code = openCards(dm, layer); code != Success)
        return code;
    const GuestCardOutcome outcome = GuestCard(dm, *layer.cards, m_names).issue(request);

    m_document.insert(u"building"_s, request.building.trimmed());
    m_document.insert(u"rooms"_s, request.rooms);
    // Check-in and check-out go into the document only when a card was written.
    if (outcome.cardWritten) {
        m_document.insert(u"checkIn"_s, jsonTime(outcome.checkIn));
        m_document.insert(u"checkOut"_s, jsonTime(request.checkOut));
    }
    // outcome.failure() picks the exit code in reportCardWrite.
    return reportCardWrite(dm, outcome, outcome.failure());
}

int FrontDeskCli::reportCardWrite(TDm& dm, const CardWriteOutcome& outcome,
                                  std::optional<CardWriteOutcome::Failure> failure)
{
    // The outcome's text is worked out once and used for both the success line and any failure.
    const QString text = outcome.text(dm);
    m_document.insert(u"cardWritten"_s, outcome.cardWritten);
    // A card number is reported only for a written card. The serial is reported whenever there is
    // one.
    if (outcome.cardWritten && !outcome.cardNumber.isEmpty())
        m_document.insert(u"cardNumber"_s, outcome.cardNumber);
    if (!outcome.serial.isEmpty())
        m_document.insert(u"serial"_s, outcome.serial);
    if (!failure) {
        m_document.insert(u"message"_s, text);
        line(text);
        if (!outcome.cardNumber.isEmpty())
            line(dm.text(TextKey{"label", "lb19"}) + u':' + outcome.cardNumber);
        return Success;
    }
    // Refused, Partial, Card and Database map to Refused, PartlyWritten, CardFailure and
    // DatabaseFailure. A partial write still prints the card number.
    switch (*failure) {
    case CardWriteOutcome::Failure::Refused:
        // A key in force on the card is a conflict with the card, not with the request's words.
        if (is(outcome.message, "MsgKeyInForce"))
            m_document.insert(u"keyInForce"_s, true);
        return fail(Refused, text);
    case CardWriteOutcome::Failure::Partial:
        if (!outcome.cardNumber.isEmpty())
            line(dm.text(TextKey{"label", "lb19"}) + u':' + outcome.cardNumber);
        return fail(PartlyWritten, text);
    case CardWriteOutcome::Failure::Card:
        return fail(CardFailure, text);
    case CardWriteOutcome::Failure::Database:
        // Database failures leave the switch and end in the fail call after it.
        break;
    }
    return fail(DatabaseFailure, text);
}

int FrontDeskCli::reportRead(TDm& dm, const ReadCard& reader, const ReadOutcome& outcome, bool list)
{
    // A refusal ends with CardFailure and its own text, before the listing is looked at.
    if (outcome.refusal)
        return fail(CardFailure, dm, *outcome.refusal);
    const CardListing& listing = reader.listing();
    // A failed read, or a card of another hotel, which is read but never listed. A card listed up to
    // a field that cannot be decoded is still this hotel's card, and can be cleared.
    if ((!outcome.result.succeeded && !listing.failed) || is(outcome.result.message, "Msg25"))
        return fail(CardFailure, dm, outcome.result.message);

    for (const TextKey& warning : listing.warnings)
        m_messages.show(u"Hint"_s, MessageIcon::Warning, dm.text(warning));
    // What a later step of a longer action passes as --serial, so that it writes this card only.
    m_document.insert(u"serial"_s, reader.serial());
    // clearCard passes false: the serial is recorded, but the lines are not printed here.
    if (!list)
        return Success;
    for (const QString& text : listing.lines)
        line(text);
    m_document.insert(u"lines"_s, QJsonArray::fromStringList(listing.lines));
    m_document.insert(u"cardNumber"_s, listing.oldCardNumber);
    m_document.insert(u"guestCard"_s, listing.guestCard);
    if (listing.guestCard) {
        m_document.insert(u"building"_s, listing.guestBuilding);
        m_document.insert(u"rooms"_s, listing.guestRoom);
    }
    m_document.insert(u"clearable"_s, reader.clearable());
    // A card that failed to decode partway still prints and records its lines, then ends with
    // CardFailure.
    if (listing.failed) {
        m_document.insert(u"decodeFailure"_s, listing.failure);
        return fail(CardFailure, dm, outcome.result.message);
    }
    return Success;
}

int FrontDeskCli::readCard(TDm& dm)
{
    if (const int code = start(dm, u"F5"_s); code != Success)
        return code;
    CardLayer layer;
    if (const int code = openCards(dm, layer); code != Success)
        return code;
    ReadCard reader(dm, *layer.cards);
    const ReadOutcome outcome = reader.read();
    const int code = reportRead(dm, reader, outcome, true);
    // The read's message goes into the document only when reportRead succeeded.
    if (code == Success)
        m_document.insert(u"message"_s, dm.text(outcome.result.message));
    return code;
}

int FrontDeskCli::clearCard(TDm& dm)
{
    if (const int code = start(dm, u"F5"_s); code != Success)
        return code;
    CardLayer layer;
    if (const int code = openCards(dm, layer); code != Success)
        return code;
    // The window clears the card it has just read and listed; here both happen in one session, so
    // the card read is the card cleared without selecting and checking it again.
    CardSession session(*layer.cards);
    ReadCard reader(dm, *layer.cards);
    const ReadOutcome read = reader.read();
    if (const int code = reportRead(dm, reader, read, false); code != Success)
        return code;
    // A blank card has nothing to clear; it is listed as what it is.
    if (!reader.clearable()) {
        for (const QString& text : reader.listing().lines)
            line(text);
        m_document.insert(u"lines"_s, QJsonArray::fromStringList(reader.listing().lines));
        m_document.insert(u"cleared"_s, false);
        return Success;
    }
    // Taken from the listing before clear() runs, and reported as the number of the cleared card.
    const QString cardNumber = reader.listing().oldCardNumber;
    const ClearOutcome outcome = reader.clear();
    if (outcome.refusal)
        return fail(CardFailure, dm, *outcome.refusal);
    if (!outcome.cleared)
        return fail(CardFailure, dm, outcome.result ? outcome.result->message : TextKey{"Message", "Msg24"});
    const QString& databaseError = outcome.databaseError;
    m_document.insert(u"cleared"_s, true);
    m_document.insert(u"cardNumber"_s, cardNumber);
    // The card is already cleared here. "cleared" and the card number are in the document even
    // when recording it in the database failed.
    if (!databaseError.isEmpty()) {
        return fail(DatabaseFailure,
                    withDetail(dm.text(TextKey{"Message", "MsgClearNotRecorded"}), databaseError));
    }
    const QString text = dm.text(outcome.result->message);
    m_document.insert(u"message"_s, text);
    line(text);
    return Success;
}
