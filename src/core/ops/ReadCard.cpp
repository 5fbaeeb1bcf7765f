/*
 * Reads a card on the encoder into a listing and can later blank that same card. read() first
 * forgets the previous result, then prepares the card image, reads and decodes it, and remembers
 * the card's serial only when the card carries this hotel's code. clear() acts only after such a
 * read. It checks that the card on the encoder still has the remembered serial and writes the
 * locked image. It then removes the card's old number from the blacklist and frees the guest's
 * room in one database transaction. Both methods hold a CardSession over the card transactions
 * until they return.
 */
#include "ReadCard.h"

#include "core/db/TDm.h"

using namespace Qt::StringLiterals;

ReadCard::ReadCard(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

ReadOutcome ReadCard::read()
{
    // Reset before anything else, so that a failed, blank or foreign read never leaves an earlier
    // card's listing, serial or clearable flag for clear() to act on.
    m_listing = {};
    m_clearable = false;
    m_serial.clear();

    CardSession session(m_cards);
    const CardCheck check = m_cards.PrepareCardImage();
    // A refusal is returned with no result view; nothing was read.
    if (!check.usable())
        return {check.refusal, {}};
    const CardResult result = m_cards.ReadCardImage(true);
    if (result != CardResult::Ok)
        return {std::nullopt,
                m_cards.ShowCardResult(result, TextKey{"Message", "Msg22"}, TextKey{"Message", "Msg21"})};

    const QString& text = m_cards.ReadText();
    CardDecoder decoder(m_dm, m_cards);
    // A blank card carries no hotel code; it is nobody's card rather than another hotel's.
    if (CardDecoder::isBlank(text)) {
        // A blank card is decoded for display but stays not clearable, and its serial stays empty.
        m_listing = decoder.decode(text);
        return {std::nullopt, m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg22"},
                                                     TextKey{"Message", "Msg21"})};
    }
    // The first six characters of the card text must equal the hotel code. Another hotel's card
    // gets Msg25 for both texts, an empty listing and no clearing.
    if (text.left(6) != m_cards.hotelCode())
        return {std::nullopt, m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg25"},
                                                     TextKey{"Message", "Msg25"})};

    m_serial = m_cards.CardSerial();
    m_listing = decoder.decode(text);
    // Set before the decode check, so a card of this hotel whose text failed to decode can still
    // be cleared.
    m_clearable = true;
    if (m_listing.failed)
        return {std::nullopt,
                CardResultView{false, TextKey{"Message", "MsgDecodeFail"}, m_cards.resultBoxFlag()}};
    return {std::nullopt,
            m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg22"}, TextKey{"Message", "Msg21"})};
}

ClearOutcome ReadCard::clear()
{
    ClearOutcome outcome;
    // Without a read of this hotel's card since the last clear, a default outcome is returned with
    // nothing done.
    if (!m_clearable)
        return outcome;
    CardSession session(m_cards);
    const CardCheck check = m_cards.PrepareCardImage();
    if (!check.usable()) {
        outcome.refusal = check.refusal;
        return outcome;
    }
    // A card swapped on the encoder since read() is refused by its serial, so one card's listing
    // is never applied to another.
    if (m_cards.CardSerial() != m_serial) {
        outcome.refusal = TextKey{"Message", "MsgOtherCard"};
        return outcome;
    }
    const CardResult result = m_cards.WriteLockedCardImage(false);
    // On a failed write the register, the room and the remembered read stay as they were, so
    // clear() can be tried again.
    if (result != CardResult::Ok) {
        outcome.result =
            m_cards.ShowCardResult(result, TextKey{"Message", "Msg24"}, TextKey{"Message", "Msg23"});
        return outcome;
    }

    // Only a card that is blank now leaves the register: a card that could not be written still
    // opens doors and must stay listed there.
    // The register row and the room state go together or not at all.
    try {
        Transaction transaction(m_dm.db());
        if (!m_listing.oldCardNumber.isEmpty())
            m_dm.DeleteBlackList(m_listing.oldCardNumber);
        if (m_listing.guestCard)
            m_dm.Change_RoomSta(m_listing.guestBuilding, m_listing.guestRoom, 1);
        transaction.commit();
        outcome.roomFreed = m_listing.guestCard;
    } catch (const DatabaseError& error) {
        // The card is already written at this point, so a database failure is only reported: the
        // steps below still reset the read and mark the outcome cleared.
        outcome.databaseError = QString::fromUtf8(error.what());
    }
    m_cards.EncoderBeep();
    // Reset so that a second clear() without a new read() does nothing.
    m_listing = {};
    m_clearable = false;
    m_serial.clear();
    outcome.cleared = true;
    outcome.result =
        m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg24"}, TextKey{"Message", "Msg23"});
    return outcome;
}
