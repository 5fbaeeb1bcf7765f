#pragma once

#include "core/card/CardTransactions.h"
#include "core/ops/read/CardDecoder.h"

#include <optional>

class TDm;

// What reading the card on the encoder came to.
struct ReadOutcome
{
    // No card, an unreadable card or one without the format tag: ("Message", "Msg44") or "Msg35" in a
    // warning box captioned "Hint", and nothing else happens.
    std::optional<TextKey> refusal;
    // Otherwise the images and the message line.
    CardResultView result;
};

// What clearing the card came to.
struct ClearOutcome
{
    // As for reading; also ("Message", "MsgOtherCard") when the card on the encoder is not the card
    // that was listed. Nothing was written.
    std::optional<TextKey> refusal;
    // Otherwise the images and the message line; none when there was nothing to clear.
    std::optional<CardResultView> result;
    // The card is blank now: the listing is gone, and the window closes when the operator asked so.
    bool cleared = false;
    // A guest card's rooms are vacant now: the room board shows them again.
    bool roomFreed = false;
    // The card is blank but the register or the room state could not be updated (driver's text).
    QString databaseError;
};

// The read-card window's work, and what it keeps between reading a card and clearing it.
class ReadCard
{
public:
    ReadCard(TDm& dm, CardTransactions& cards);

    // Reads the card on the encoder (with a beep) and lists it. A card of another hotel is not
    // listed (Msg25); a blank card is listed as blank. Only a card of this hotel can be cleared.
    ReadOutcome read();
    // Writes the card listed blank and locks its backup copy; then its register rows go and a guest
    // card's rooms become vacant. Does nothing unless clearable().
    ClearOutcome clear();

    const CardListing& listing() const { return m_listing; }
    bool clearable() const { return m_clearable; }
    // The serial of the card read last, as the encoder answered it.
    const QString& serial() const { return m_serial; }
    // How many cards recorded as being written onto this card the last read settled.
    int settled() const { return m_settled; }

private:
    ReadOutcome readAndList();
    // Settles the cards recorded as being written onto the card read (PendingCardWrites::settle).
    void settlePending(const QString& numberOnCard);

    TDm& m_dm;
    CardTransactions& m_cards;
    CardListing m_listing;
    bool m_clearable = false;
    // The card that was listed; a card swapped in before the clear is not the one to clear.
    QString m_serial;
    // The number of a guest or staff card in the backup copy when it differs from the main copy.
    QString m_backupNumber;
    bool m_backupGuest = false;
    int m_settled = 0;
};
