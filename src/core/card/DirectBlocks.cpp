#include "core/card/DirectBlocks.h"

#include "core/card/CardTransactions.h"

namespace {
constexpr std::uint16_t FortySectorAnswer = 0x0002;
constexpr int MainSector = 13;
} // namespace

namespace DirectBlocks {

std::optional<bool> hasFortySectors(CardTransactions& cards)
{
    // Within the caller's session the card is selected once; its answer tells its size.
    if (!cards.SelectCard(MainSector))
        return std::nullopt;
    return cards.cardAnswer() == FortySectorAnswer;
}

bool writeBlock(CardTransactions& cards, int block, const QString& digits)
{
    // Through the card layer, so that a card swapped in meanwhile gets no write.
    return cards.writeBlock(block, digits);
}

} // namespace DirectBlocks
