#pragma once

#include "core/settings/TextKey.h"

#include <QList>
#include <QString>
#include <QStringList>

class CardTransactions;
class TDm;

// A card in plain words: the lines the read-card window lists (the command line prints the same),
// and what clearing the card needs to know about it.
struct CardListing
{
    // One line per field: caption + ":" + value; sub-lines start with "    > ".
    QStringList lines;
    // The card holds a value that cannot be decoded (letters where BCD digits belong, a date or a
    // time that does not exist), or the database could not be read. The listing ends at that field
    // with an error line; the lines made before it stay.
    bool failed = false;
    // Why, in the developer's words (the operator reads the error line).
    QString failure;
    // The card number the listing shows; empty for the kinds that show none.
    QString oldCardNumber;
    // A guest card: its building and rooms go back to vacant when the card is cleared. The rooms are
    // as Change_RoomSta takes them ("101", or "101|102|" for several).
    bool guestCard = false;
    QString guestBuilding;
    QString guestRoom;
    // Warning boxes captioned "Hint" for the operator, section "Message" (a channel or version card
    // whose backup sector cannot be read).
    QList<TextKey> warnings;
};

// Turns the text read from a card's main copy into its listing, by the card type code. The decoders
// of the channel, version and guest cards read further sectors (32, 39, 12, 14) of the card on the
// encoder, and the register and the hotel's structure give the names of numbers and addresses.
//
// Nothing on the card can make it throw or invent a value: any text, of any length, decodes to lines
// or to lines ending in an error line. Only the hotel check is the caller's (see ReadCard).
class CardDecoder
{
public:
    CardDecoder(TDm& dm, CardTransactions& cards);

    // `readText`: the main copy as ReadCardImage leaves it, 96 hexadecimal digits.
    CardListing decode(const QString& readText);

    // A card as it is bought or after it was cleared: positions 0 to 43 all "00".
    static bool isBlank(const QString& readText);

private:
    TDm& m_dm;
    CardTransactions& m_cards;
};
