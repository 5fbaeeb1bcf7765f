#pragma once

#include <QString>

#include <optional>

class CardTransactions;

// The few card steps the record, authorization and channel cards take besides the card image: they
// write whole blocks of sectors the image does not cover.
namespace DirectBlocks {

// Whether the card on the encoder has 40 sectors (a 4K card); nothing when it does not answer.
// Sectors 32 to 39 exist only on such a card.
std::optional<bool> hasFortySectors(CardTransactions& cards);

// 32 hexadecimal digits to a block of the sector opened last; false when the encoder refuses.
bool writeBlock(CardTransactions& cards, int block, const QString& digits);

// A block of zeros.
inline QString zeros()
{
    return QString(32, QLatin1Char('0'));
}

} // namespace DirectBlocks
