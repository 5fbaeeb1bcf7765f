/*
 * Checks a channel request, then writes a channel card. Every floor text becomes one byte, the
 * building name becomes an address, and the hotel code must be usable, all before the card is
 * touched. Then, within one card session, the card must pass the old-number check and have forty
 * sectors. The card image goes on first, then the sector is opened and the channel bytes are
 * written block by block. Repeated floor texts are reported in the outcome but never stop the
 * write.
 */
#include "core/ops/staff/ChannelCard.h"

#include "core/Clock.h"
#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/card/DirectBlocks.h"
#include "core/card/FunctionCardLayout.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"

using namespace Qt::StringLiterals;
namespace Layout = FunctionCardLayout::Channel;

namespace {
using Status = FunctionCardOutcome::Status;
// The card layer's success text: step results are compared with it, and a written card reports it
// as its result.
const QString Ok = u"0"_s;
} // namespace

ChannelCard::ChannelCard(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

// Examples: "12" gives 0x0C, " 7 " gives 0x07, "000" gives 0xFF through the zero case below, and
// "256" or "-1" give nothing.
std::optional<std::uint8_t> ChannelCard::channelByte(const QString& floor)
{
    const QString text = floor.trimmed();
    if (text.isEmpty())
        return 0x00;
    if (text == u"0"_s || text == u"00"_s)
        return 0xFF;
    // Digits only: toInt alone would take a sign or blanks.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value > 255)
        return std::nullopt;
    // Only zeros with three or more digits reach here as 0, since "0" and "00" were caught above.
    return static_cast<std::uint8_t>(value == 0 ? 0xFF : value);
}

// A quadratic scan that reports the earlier channel of each pair once. For example, floors 3, 10
// and 20 all "5" report channels 3 and 10. Texts are compared trimmed and exactly.
QList<int> ChannelCard::repeatedChannels(const std::array<QString, 64>& floors)
{
    QList<int> repeated;
    for (std::size_t n = 0; n < floors.size(); ++n) {
        const QString text = floors.at(n).trimmed();
        if (text.isEmpty())
            continue;
        for (std::size_t later = n + 1; later < floors.size(); ++later) {
            if (floors.at(later).trimmed() == text) {
                repeated.append(static_cast<int>(n) + 1);
                break;
            }
        }
    }
    return repeated;
}

FunctionCardOutcome ChannelCard::issue(const ChannelCardRequest& request)
{
    const QString building = request.building.trimmed();
    if (building.isEmpty())
        return FunctionCardOutcome::refusal(Status::Incomplete, TextKey{"Message", "Msg17"});
    // Two hex characters per channel, so 64 channels make 128 characters, sliced per block below.
    QString channels;
    for (std::size_t n = 0; n < request.floors.size(); ++n) {
        const std::optional<std::uint8_t> byte = channelByte(request.floors.at(n));
        if (!byte)
            return FunctionCardOutcome::refusal(Status::BadFloor, TextKey{"Message", "MsgBadChannelFloor"},
                                                u"%1 (%2)"_s.arg(n + 1).arg(request.floors.at(n).trimmed()));
        channels += CardCodecs::hexByte(*byte);
    }
    QString buildingAddress;
    try {
        buildingAddress = m_dm.Get_BuildAddrFromBuildNm(building);
    } catch (const LookupError& e) {
        return FunctionCardOutcome::lookupFailure(e);
    } catch (const DatabaseError& e) {
        return FunctionCardOutcome::databaseFailure(e);
    }
    if (!usableHotelCode(m_cards.hotelCode()))
        return FunctionCardOutcome::noHotelCode();

    // Repeats are filled in before any card step, so refusals from here on carry them too.
    FunctionCardOutcome out;
    out.repeatedChannels = repeatedChannels(request.floors);
    // One session from the check to the last write: the card checked is the card written.
    CardSession session(m_cards);
    const CardCheck check = m_cards.ReadOldCardNumber();
    if (!check.usable()) {
        out.cardRefused(*check.refusal);
        return out;
    }
    // No answer means the sector count could not be read, which is treated as a refused card;
    // false means a 16-sector card.
    const std::optional<bool> large = DirectBlocks::hasFortySectors(m_cards);
    if (!large || !*large) {
        out.status = large ? Status::SmallCard : Status::Refused;
        out.message = large ? TextKey{"Message", "MsgNeed40Sectors"} : TextKey{"Message", "Msg44"};
        return out;
    }

    out.issueResult = true;
    out.icon = MessageIcon::Information;
    // Each failure after this point keeps issueResult and the information icon, leaves cardWritten
    // false and shows Msg6 with the step's text.
    const auto failed = [&out](Status status, const QString& result) {
        out.status = status;
        out.result = result;
        out.message = TextKey{"Message", "Msg6"};
        return out;
    };
    CardImage& image = m_cards.image();
    // Clears whatever an earlier write left in the shared image before this card's fields go in.
    image.reset();

    CardCodecs::PutHotelCode(image, m_cards.hotelCode());
    image.put(FunctionCardLayout::TypeCode, u"84");
    image.put(Layout::Building, buildingAddress);
    const QDateTime now = m_dm.clock().now();
    CardCodecs::PutDateTime(image, Layout::Now, now.date(), now.time());
    image.put(Layout::Scope, u"03");
    out.cardNumber =
        CardCodecs::MakeCardNumber(image, Layout::NumberFirst, Layout::NumberLast, m_dm.random());
    // The channel card carries no checksum: 42 and 43 stay 00.
    // An image that did not go on leaves nothing for the channels to belong to.
    if (const CardResult result = m_cards.WriteCardImage(true); result != CardResult::Ok)
        return failed(Status::WriteFailed, resultText(result));
    if (const QString step = stepText(m_cards.OpenSectorMainKey(Layout::Sector)); step != Ok)
        return failed(Status::WriteFailed, step);
    // Block b takes PerBlock bytes starting at byte PerBlock*b. If PerBlock is 16, block 1 holds
    // channels 17 to 32.
    for (int b = 0; b < Layout::Count / Layout::PerBlock; ++b) {
        if (!DirectBlocks::writeBlock(m_cards, Layout::FirstBlock + b,
                                      channels.mid(2 * Layout::PerBlock * b, 2 * Layout::PerBlock)))
            return failed(Status::WriteFailed, u"dc_write_hex"_s);
    }
    out.status = Status::Written;
    out.cardWritten = true;
    out.result = Ok;
    out.message = TextKey{"Message", "Msg5"};
    return out;
}
