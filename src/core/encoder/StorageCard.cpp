/*
 * Builds the ATR that a reader reports for a storage card, reads the card name back out of such an
 * ATR, and takes the status word off the end of a response. atr and nameOfAtr share Prefix and
 * checkByte, so an ATR that atr builds always parses back to its name.
 */
#include "StorageCard.h"

namespace StorageCard {
namespace {
const QByteArray Prefix = QByteArray::fromHex("3B8F8001804F0CA0000003060300");
constexpr int AtrSize = 20;

char checkByte(const QByteArray& atr)
{
    // Every byte from T0 up to the last historical byte, exclusive-or'd.
    char check = 0;
    // Starts at index 1, which leaves the first byte (3B) out of the check.
    for (qsizetype i = 1; i < atr.size(); ++i)
        check = static_cast<char>(check ^ atr.at(i));
    return check;
}
} // namespace

QByteArray atr(Name name)
{
    QByteArray bytes = Prefix;
    // Only the name's low byte is appended, and the prefix's last byte serves as its high byte.
    // With 4 zero bytes and the check byte, that makes 14 + 1 + 4 + 1 = 20 bytes, which is
    // AtrSize.
    bytes.append(static_cast<char>(static_cast<std::uint16_t>(name) & 0xFF));
    bytes.append(QByteArray(4, '\0'));
    bytes.append(checkByte(bytes));
    return bytes;
}

std::optional<std::uint16_t> nameOfAtr(const QByteArray& atr)
{
    // The prefix is compared without its last byte, which is the name's high byte. That byte is
    // read at index 13.
    if (atr.size() != AtrSize || !atr.startsWith(Prefix.left(Prefix.size() - 1)))
        return std::nullopt;
    if (checkByte(atr.left(AtrSize - 1)) != atr.at(AtrSize - 1))
        return std::nullopt;
    // Big-endian from bytes 13 and 14, so 00 03 gives 3.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(atr.at(13)) << 8 |
                                      static_cast<std::uint8_t>(atr.at(14)));
}

std::optional<std::uint16_t> statusWord(const QByteArray& response)
{
    if (response.size() < 2)
        return std::nullopt;
    // The last two bytes, high byte first; a response ending in 90 00 gives 0x9000.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(response.at(response.size() - 2)) << 8 |
                                      static_cast<std::uint8_t>(response.at(response.size() - 1)));
}

} // namespace StorageCard
