#include "core/ops/read/CardDecoder.h"

#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/read/DecodeContext.h"

using namespace Qt::StringLiterals;

namespace {
// The register's holder of the card number: ID and name, two lines even when empty.
void userLines(DecodeContext& c)
{
    const QString holder = c.dm().Get_UserNmIDFromCardNo(c.listing().oldCardNumber);
    const qsizetype slash = holder.indexOf(u'/');
    c.field(TextKey{"label", "lb39"}, slash < 0 ? holder : holder.left(slash));
    c.field(TextKey{"label", "lb20"}, slash < 0 ? QString() : holder.mid(slash + 1));
}

// The elevator floors a guest card carries in sector 14, for operators who may choose them.
void elevatorLine(DecodeContext& c)
{
    if (!c.dm().Get_permissionFS(u"F13"_s) || !c.cards().SelectCard(14))
        return;
    QStringList floors;
    if (c.cards().family() == CardFamily::Sector) {
        QString sector;
        for (int block = 56; block <= 58; ++block) {
            QString digits;
            // The sector is not the hotel's own; a card that will not give it has no floor line.
            if (!c.readBlock(block, &digits))
                return;
            sector += digits;
        }
        for (int p = 0; p < 48; ++p) {
            const QString floor = sector.mid(2 * p, 2);
            if (floor == u"00"_s)
                break;
            floors.append(floor);
        }
    }
    // A page card has no elevator sector: the caption stands with an empty list.
    c.field(TextKey{"Title", "ElevFloorTitle"}, floors.join(u','));
}

void decodeKind(DecodeContext& c, const QString& code)
{
    if (code == u"0A"_s)
        decodeLockSettingCard(c);
    else if (code == u"0B"_s)
        decodeClockCard(c);
    else if (code == u"0C"_s)
        decodeMasterCard(c);
    else if (code == u"0D"_s)
        decodeGuestCard(c);
    else if (code == u"0E"_s)
        decodeStaffCard(c);
    else if (code == u"0F"_s)
        c.field(TextKey{"label", "lb17"}, c.text(TextKey{"RadioButton", "RadioButton7"}));
    else if (code == u"66"_s)
        c.field(TextKey{"label", "lb17"}, c.text(TextKey{"label", "lbpower"}));
    else if (code == u"77"_s)
        decodeTimeBlockCard(c);
    else if (code == u"A3"_s)
        decodeVersionCard(c);
    else if (code == u"84"_s)
        decodeChannelCard(c);
    // Any other code (the test card 11 among them) has no lines of its own.
}
} // namespace

CardDecoder::CardDecoder(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

bool CardDecoder::isBlank(const QString& readText)
{
    return readText.size() >= 88 && QStringView(readText).left(88).count(u'0') == 88;
}

CardListing CardDecoder::decode(const QString& readText)
{
    CardListing listing;
    DecodeContext c(m_dm, m_cards, readText, listing);
    try {
        const QString code = c.pos(3).toUpper();
        if (isBlank(readText))
            c.field(TextKey{"label", "lb17"}, c.text(TextKey{"label", "lbblank"}));
        else
            decodeKind(c, code);
        userLines(c);
        if (code == u"0D"_s)
            elevatorLine(c);
    } catch (const Undecodable& stop) {
        listing.failed = true;
        listing.failure = stop.caption + u": "_s + stop.reason;
        listing.lines.append(c.text(TextKey{"Message", "MsgDecodeError"}) + u' ' + stop.caption + u':' +
                             stop.digits);
    } catch (const DatabaseError& error) {
        listing.failed = true;
        listing.failure = QString::fromUtf8(error.what());
        listing.lines.append(c.text(TextKey{"Message", "MsgDecodeDb"}));
    }
    return listing;
}
