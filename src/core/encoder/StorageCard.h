#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// What a PC/SC contactless reader and a storage card say to each other: the ATR a reader makes up for
// a storage card, the commands of the reader's storage-card interface (class FF) and their status
// words. Shared by the pcsc backend and the virtual card that stands in for a card on a reader.
namespace StorageCard {

// The card names of a storage card's ATR.
enum class Name : std::uint16_t
{
    MifareClassic1K = 0x0001,
    MifareClassic4K = 0x0002,
    MifareUltralight = 0x0003,
};

// 3B 8F 80 01 80 4F 0C A0 00 00 03 06 <standard> <name> 00 00 00 00 <check byte>, standard 03 being
// ISO 14443 A part 3.
QByteArray atr(Name name);
// The card name of a storage-card ATR; empty for any other ATR (a wrong check byte included).
std::optional<std::uint16_t> nameOfAtr(const QByteArray& atr);

// Instructions of class FF.
enum Instruction : std::uint8_t
{
    GetData = 0xCA,      // P1 00: the card's serial
    LoadKey = 0x82,      // P1 00 (volatile), P2 key number, 6 key bytes
    Authenticate = 0x86, // 5 bytes: 01 00 <block> <60 key A | 61 key B> <key number>
    ReadBinary = 0xB0,   // P2 block or page, Le bytes (16)
    UpdateBinary = 0xD6, // P2 block or page, 16 bytes (block) or 4 bytes (page)
};

constexpr std::uint8_t KeyTypeA = 0x60;
constexpr std::uint8_t KeyTypeB = 0x61;

// Status words of the storage-card interface.
enum StatusWord : std::uint16_t
{
    Success = 0x9000,
    Failed = 0x6300, // no further information (an authentication refused)
    MemoryFailure = 0x6581,
    WrongLength = 0x6700,
    Incompatible = 0x6981,         // no card selected for it
    SecurityNotSatisfied = 0x6982, // the block's sector is not authenticated
    AuthenticationBlocked = 0x6983,
    NotAllowed = 0x6986, // the access conditions forbid it
    NotSupported = 0x6A81,
    NotFound = 0x6A82, // no such block or page
    WrongParameters = 0x6B00,
    WrongInstruction = 0x6D00,
    WrongClass = 0x6E00,
};

// The status word at the end of a response; empty when it has fewer than two bytes.
std::optional<std::uint16_t> statusWord(const QByteArray& response);

} // namespace StorageCard
