#include "core/ops/read/ReadCard.h"

#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/guest/Elevator.h"
#include "core/ops/records/BlackList.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TMyXml.h"

using namespace Qt::StringLiterals;

ReadCard::ReadCard(TDm& dm, CardTransactions& cards) : m_dm(dm), m_cards(cards) {}

void ReadCard::settlePending(const QString& numberOnCard)
{
    // What the card holds decides: a card being written that it carries is written, any other never
    // was. A database that cannot say so now leaves the cards listed as ones that may open.
    m_settled = 0;
    try {
        // Most cards read have nothing pending: a read of the index, and no transaction.
        if (PendingCardWrites::ofSerial(m_dm.db(), m_cards.CardSerial()).isEmpty())
            return;
        Transaction transaction(m_dm.db());
        const int settled = PendingCardWrites::settle(m_dm.db(), m_cards.CardSerial(), numberOnCard);
        transaction.commit();
        m_settled = settled;
    } catch (const DatabaseError&) {
    }
}

ReadOutcome ReadCard::read()
{
    ReadOutcome outcome = readAndList();
    // The register held cards being written onto this card; what it holds has settled them.
    if (m_settled > 0)
        m_listing.lines.prepend(
            withDetail(m_dm.text(TextKey{"Message", "MsgPendingSettled"}), QString::number(m_settled)));
    return outcome;
}

ReadOutcome ReadCard::readAndList()
{
    m_settled = 0;
    m_listing = {};
    m_clearable = false;
    m_serial.clear();

    CardSession session(m_cards);
    const CardCheck check = m_cards.PrepareCardImage();
    if (!check.usable())
        return {check.refusal, {}};
    const CardResult result = m_cards.ReadCardImage(true);
    if (result != CardResult::Ok)
        return {std::nullopt,
                m_cards.ShowCardResult(result, TextKey{"Message", "Msg22"}, TextKey{"Message", "Msg21"})};

    const QString& text = m_cards.ReadText();
    const QString& backup = m_cards.BackupText();
    const bool mainOurs = text.left(6) == m_cards.hotelCode();
    m_serial = m_cards.CardSerial();
    settlePending(mainOurs ? CardTransactions::cardNumberOf(text) : QString());
    const bool backupOurs = backup.left(6) == m_cards.hotelCode();
    const QString backupCode = backup.mid(6, 2);
    const auto keepsBackup = [](const QString& code) {
        return code == u"0D"_s || code == u"0E"_s;
    };
    // Record and version cards keep the locks' own data in sector 12; only a copy of the image can
    // differ from the main copy.
    const bool differ = !backup.isEmpty() && backup != text &&
                        (keepsBackup(text.mid(6, 2)) || keepsBackup(backupCode) || !mainOurs);
    m_backupNumber.clear();
    m_backupGuest = false;
    if (backupOurs && differ && keepsBackup(backupCode)) {
        m_backupNumber = backup.mid(18, 6);
        m_backupGuest = backupCode == u"0D"_s;
    }

    CardDecoder decoder(m_dm, m_cards);
    // A blank card carries no hotel code; it is nobody's card rather than another hotel's.
    if (!backupOurs && CardDecoder::isBlank(text)) {
        m_listing = decoder.decode(text);
        return {std::nullopt, m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg22"},
                                                     TextKey{"Message", "Msg21"})};
    }
    // An authorization card carries the hotel's code between AA and BB instead of an image; it
    // lists that code rather than passing for another hotel's card.
    if (text.left(2) == u"AA"_s && text.mid(2, 6) == m_cards.hotelCode() && text.mid(8, 2) == u"BB"_s) {
        m_listing.lines = {m_dm.text(TextKey{"Cardtype", "P8"}),
                           m_dm.text(TextKey{"label", "lb25"}) + u':' + text.mid(2, 6)};
        return {std::nullopt, m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg22"},
                                                     TextKey{"Message", "Msg21"})};
    }
    if (!mainOurs && !backupOurs)
        return {std::nullopt, m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg25"},
                                                     TextKey{"Message", "Msg25"})};

    // Listed as a lock reads it, by its main copy; a main copy that is not this hotel's (a write or
    // clear cut short) lists nothing of its own, and either copy of this hotel makes it clearable.
    if (mainOurs || CardDecoder::isBlank(text))
        m_listing = decoder.decode(text);
    if (differ)
        m_listing.lines.prepend(m_dm.text(TextKey{"Message", "MsgCopiesDiffer"}));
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
    if (!m_clearable)
        return outcome;
    CardSession session(m_cards);
    const CardCheck check = m_cards.PrepareCardImage();
    if (!check.usable()) {
        outcome.refusal = check.refusal;
        return outcome;
    }
    if (m_cards.CardSerial() != m_serial) {
        outcome.refusal = TextKey{"Message", "MsgOtherCard"};
        return outcome;
    }
    // The elevator sector goes blank as well: a card used again never keeps a guest's floors. When
    // it cannot be blanked the clear fails there, before the backup copy, which keeps the card
    // clearable and its register rows in place for another try.
    const auto elevator = [this] {
        return m_cards.family() != CardFamily::Sector ||
               WriteElevatorSector(m_cards, CardImage::zeros()) == CardResult::Ok;
    };
    const CardResult result = m_cards.WriteLockedCardImage(false, elevator);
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
        // A guest card's rows are those of its number and the guest type only: numbers are drawn at
        // random and another kind of card may carry the same one.
        const QString guestType = CardTypeNames::read(*m_dm.stores().LanguageStore()).guest();
        const auto unregister = [&](const QString& number, bool guest) {
            if (number.isEmpty())
                return;
            if (guest)
                m_dm.db().exec(u"DELETE FROM "_s + registerByCardNumber(m_dm.db()) +
                                   u" WHERE Black_CardNo=? AND Black_Type=?"_s,
                               {number, guestType});
            else
                m_dm.DeleteBlackList(number);
        };
        // The card is blank now: whatever was being written onto it never was.
        PendingCardWrites::settle(m_dm.db(), m_serial, QString());
        unregister(m_listing.oldCardNumber, m_listing.guestCard);
        // The backup copy of a clear cut short names the card, guest or staff, that it was.
        if (m_backupNumber != m_listing.oldCardNumber)
            unregister(m_backupNumber, m_backupGuest);
        if (m_listing.guestCard)
            m_dm.Change_RoomSta(m_listing.guestBuilding, m_listing.guestRoom, 1);
        transaction.commit();
        outcome.roomFreed = m_listing.guestCard;
    } catch (const DatabaseError& error) {
        outcome.databaseError = QString::fromUtf8(error.what());
    }
    m_cards.EncoderBeep();
    m_listing = {};
    m_clearable = false;
    m_serial.clear();
    outcome.cleared = true;
    outcome.result =
        m_cards.ShowCardResult(CardResult::Ok, TextKey{"Message", "Msg24"}, TextKey{"Message", "Msg23"});
    return outcome;
}
