/*
 * Sends single commands straight to the encoder through the encoder and handle of
 * CardTransactions. Each function treats status 0 as success.
 */
#include "DirectBlocks.h"

#include "core/card/CardTransactions.h"
#include "core/encoder/Encoder.h"

namespace {
constexpr std::uint16_t FortySectorAnswer = 0x0002;
}

namespace DirectBlocks {

std::optional<bool> hasFortySectors(CardTransactions& cards)
{
    std::uint16_t answer = 0;
    if (cards.encoder().request(cards.handle(), 0, &answer) != 0)
        return std::nullopt;
    // True only when the reported tag type equals FortySectorAnswer.
    return answer == FortySectorAnswer;
}

bool writeBlock(CardTransactions& cards, int block, const QString& digits)
{
    // The block number is cut to 8 bits, and the digits are sent as Latin-1.
    return cards.encoder().writeHex(cards.handle(), static_cast<std::uint8_t>(block), digits.toLatin1()) == 0;
}

} // namespace DirectBlocks
