#include "core/card/DirectBlocks.h"

#include "core/card/CardTransactions.h"

namespace {
constexpr std::uint16_t FortySectorAnswer = 0x0002;
constexpr int MainSector = 13;
// Sectors 32 to 39 hold 16 blocks each and exist only on 40-sector cards.
constexpr int FirstFortySectorOnly = 32;
} // namespace

namespace DirectBlocks {

std::optional<bool> hasFortySectors(CardTransactions& cards)
{
    // Within the caller's session the card is selected once; its answer to the request tells its
    // size. With two cards in the field that answer may be another card's than the one selected: the
    // selected card opening a sector that a 16-sector card lacks is what shows it has forty.
    if (!cards.SelectCard(MainSector))
        return std::nullopt;
    if (cards.cardAnswer() != FortySectorAnswer)
        return false;
    return cards.OpenSectorMainKey(FirstFortySectorOnly) == OpenStep::Ok;
}

bool writeBlock(CardTransactions& cards, int block, const QString& digits)
{
    // Through the card layer, so that a card swapped in meanwhile gets no write.
    return cards.writeBlock(block, digits);
}

} // namespace DirectBlocks
