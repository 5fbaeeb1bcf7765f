/*
 * Shared test helpers for the encoder backends: hotel key constants, a computation of MIFARE
 * access bytes kept apart from the code under test, and Reader. Reader wraps an Encoder with the
 * call sequences the card transactions use. It stores the handle from open and passes it to every
 * later call, so open must come first. Each multi-step helper stops at the first nonzero status
 * and returns it.
 */
#pragma once

#include "core/encoder/Encoder.h"

#include <QByteArray>

#include <array>
#include <optional>

// Default hotel keys, as the cards are made.
inline const QByteArray MainKey = "A3C5E7092B4D";
inline const QByteArray BackupKey = "C71B24D8E05F";
inline const QByteArray TransportKey = "FFFFFFFFFFFF";

// Access bytes 6, 7, 8 of C1C2C3 per group (0..2 data, 3 trailer) by the datasheet's formula, written
// here apart from the code under test: byte6 = ~C2<<4 | ~C1, byte7 = C1<<4 | ~C3, byte8 = C3<<4 | C2.
inline QByteArray accessHex(const std::array<int, 4>& conditions)
{
    // c1, c2 and c3 each collect one bit per group, with bit n belonging to group n.
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
    for (int group = 0; group < 4; ++group) {
        const int c = conditions.at(static_cast<std::size_t>(group));
        // Bit 2 of a condition is C1, bit 1 is C2 and bit 0 is C3. For a trailer condition of 1
        // (001), only c3 gets bit 3, so c3 = 8.
        c1 |= (c >> 2 & 1) << group;
        c2 |= (c >> 1 & 1) << group;
        c3 |= (c & 1) << group;
    }
    const int b6 = (~c2 & 0xF) << 4 | (~c1 & 0xF);
    const int b7 = c1 << 4 | (~c3 & 0xF);
    const int b8 = c3 << 4 | c2;
    // Example {0,0,0,1}: c1=0, c2=0, c3=8 give b6=0xFF, b7=0x07, b8=0x80, so "FF0780".
    // rightJustified restores a leading zero that number() drops: b6=0x08 would otherwise give
    // five digits instead of "08778F".
    return QByteArray::number(b6 << 16 | b7 << 8 | b8, 16).rightJustified(6, '0').toUpper();
}

// One encoder session, as the card transactions drive it.
struct Reader
{
    // Held by reference, so the encoder must outlive the Reader.
    Encoder& encoder;
    int handle = 0;

    // handle keeps whatever init returned, even a zero or negative value; only a positive one
    // counts as success (status 0).
    std::int16_t open() { return (handle = encoder.init(100, 115200)) > 0 ? 0 : 1; }

    std::int16_t selectSectorCard(std::uint16_t* answer = nullptr, std::uint32_t* serial = nullptr)
    {
        std::uint16_t tag = 0;
        std::uint32_t number = 0;
        if (const std::int16_t status = encoder.request(handle, 0, &tag))
            return status;
        if (answer)
            *answer = tag;
        // card runs only if request succeeded; serial receives number even when card fails.
        const std::int16_t status = encoder.card(handle, 0, &number);
        if (serial)
            *serial = number;
        return status;
    }

    std::int16_t authenticate(int sector, const QByteArray& key, std::uint8_t mode = 0)
    {
        if (const std::int16_t status =
                encoder.loadKeyHex(handle, mode, static_cast<std::uint8_t>(sector), key))
            return status;
        return encoder.authentication(handle, mode, static_cast<std::uint8_t>(sector));
    }

    // request, card, load key, authenticate.
    std::int16_t openSector(int sector, const QByteArray& key, std::uint8_t mode = 0)
    {
        if (const std::int16_t status = selectSectorCard())
            return status;
        return authenticate(sector, key, mode);
    }

    // A page card needs anticoll2 and select2 after request and card. sak is a 16-byte buffer that
    // select2 may fill, and it is discarded here.
    std::int16_t selectPageCard()
    {
        std::uint16_t tag = 0;
        std::uint32_t serial = 0;
        std::uint32_t serial2 = 0;
        std::uint8_t sak[16] = {};
        if (const std::int16_t status = encoder.request(handle, 0, &tag))
            return status;
        if (const std::int16_t status = encoder.card(handle, 0, &serial))
            return status;
        if (const std::int16_t status = encoder.anticoll2(handle, 0, &serial2))
            return status;
        return encoder.select2(handle, serial2, sak);
    }

    std::optional<QByteArray> read(int address)
    {
        QByteArray data;
        // Any nonzero status becomes nullopt, so a test can compare the result against either a
        // hex string or nullopt.
        if (encoder.readHex(handle, static_cast<std::uint8_t>(address), &data) != 0)
            return std::nullopt;
        return data;
    }

    std::int16_t write(int address, const QByteArray& hex)
    {
        return encoder.writeHex(handle, static_cast<std::uint8_t>(address), hex);
    }
};
