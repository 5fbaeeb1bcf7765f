/*
 * Writes a record card in one card session. It checks the data number, the hotel code and the card
 * on the encoder (usable, forty sectors), then opens the main, backup and status sectors in turn
 * and writes the header or zeros into their blocks. A sector that will not open stops the write at
 * once, with that step's text as the result. Block writes are gathered and judged together after
 * the last one. Success beeps the encoder and reports Msg5.
 */
#include "core/ops/staff/RecordCard.h"

#include "core/card/CardTransactions.h"
#include "core/card/DirectBlocks.h"
#include "core/card/FunctionCardLayout.h"

using namespace Qt::StringLiterals;
namespace Layout = FunctionCardLayout::Record;

namespace {
using Status = FunctionCardOutcome::Status;
const QString Ok = u"0"_s;
constexpr std::uint16_t BeepDuration = 15;
} // namespace

RecordCard::RecordCard(CardTransactions& cards) : m_cards(cards) {}

QString RecordCard::headerText(const QString& hotelCode, int dataNumber)
{
    const QString head = hotelCode + u"0F00"_s;
    const QString number = QString::number(dataNumber);
    // Pads with zeros between the head and the number so the text is 32 characters: a 12-character
    // head and data number 7 give 19 zeros then "7"; number 15 gives 18 zeros then "15".
    return head + QString(32 - head.size() - number.size(), u'0') + number;
}

FunctionCardOutcome RecordCard::write(int dataNumber)
{
    if (dataNumber < 0 || dataNumber > Layout::MaxDataNumber)
        return FunctionCardOutcome::refusal(Status::Incomplete, TextKey{"Message", "Msg17"});
    if (!usableHotelCode(m_cards.hotelCode()))
        return FunctionCardOutcome::noHotelCode();

    // One session from the check to the last write: the card checked is the card written.
    CardSession session(m_cards);
    // The card is checked inside the session, so no other operation can swap the card between this
    // check and the writes below.
    const CardCheck check = m_cards.PrepareCardImage();
    if (!check.usable())
        return FunctionCardOutcome::refusal(Status::Refused, *check.refusal);
    // No answer about the sector count is treated as an unreadable card (Msg44); a plain "no"
    // means a small card.
    const std::optional<bool> large = DirectBlocks::hasFortySectors(m_cards);
    if (!large)
        return FunctionCardOutcome::refusal(Status::Refused, TextKey{"Message", "Msg44"});
    if (!*large)
        return FunctionCardOutcome::refusal(Status::SmallCard, TextKey{"Message", "MsgNeed40Sectors"});

    FunctionCardOutcome out;
    out.issueResult = true;
    out.icon = MessageIcon::Information;
    // Every later failure returns a copy of out marked WriteFailed with Msg6, and the result names
    // the step that failed.
    const auto failed = [&out](const QString& step) {
        out.status = Status::WriteFailed;
        out.message = TextKey{"Message", "Msg6"};
        out.result = step;
        return out;
    };
    const QString header = headerText(m_cards.hotelCode(), dataNumber);
    // Block writes only clear this flag and do not stop the run, so every block is tried even
    // after one fails; only a sector that will not open ends the write early.
    bool written = true;

    if (const QString step = stepText(m_cards.OpenSectorMainKey(Layout::MainSector)); step != Ok)
        return failed(step);
    written &= DirectBlocks::writeBlock(m_cards, Layout::MainHeader, header);
    written &= DirectBlocks::writeBlock(m_cards, Layout::MainClear, DirectBlocks::zeros());

    if (const QString step = stepText(m_cards.OpenSectorBackupKey(Layout::BackupSector)); step != Ok)
        return failed(step);
    // A card written before has its backup copy locked against writing.
    if (!m_cards.SetBackupTrailer(BackupTrailer::Open))
        return failed(u"1"_s);
    written &= DirectBlocks::writeBlock(m_cards, Layout::BackupHeader, header);
    written &= DirectBlocks::writeBlock(m_cards, Layout::BackupClear, DirectBlocks::zeros());

    if (const QString step = stepText(m_cards.OpenSectorMainKey(Layout::StatusSector)); step != Ok)
        return failed(step);
    written &= DirectBlocks::writeBlock(m_cards, Layout::Status, DirectBlocks::zeros());

    // Any failed block write is reported under the single step name dc_write_hex, and the encoder
    // does not beep.
    if (!written)
        return failed(u"dc_write_hex"_s);
    m_cards.EncoderBeep(BeepDuration);
    out.status = Status::Written;
    out.cardWritten = true;
    out.result = Ok;
    out.message = TextKey{"Message", "Msg5"};
    return out;
}
