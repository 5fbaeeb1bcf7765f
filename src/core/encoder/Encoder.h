#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The card encoder as the system uses it. Every operation takes the device handle first and returns
// a 16-bit status: 0 is success, anything else is failure and is never interpreted further.
// Backends: the virtual card store (sim) and any shared library exporting the encoder's C functions
// (lib).
class Encoder
{
public:
    virtual ~Encoder() = default;

    // What names the device for every program that may use it (the virtual card store's folder, the
    // library's path): programs that name the same device take turns on it.
    virtual QString deviceName() const { return {}; }

    // Opens the device; a handle above 0 means open.
    virtual int init(std::int16_t port, int baud) = 0;
    virtual std::int16_t exit(int handle) = 0;
    virtual std::int16_t beep(int handle, std::uint16_t duration) = 0;
    // Answer 0x0002 or 0x0004: sector card (4K, 1K); 0x0044: page card.
    virtual std::int16_t request(int handle, std::uint8_t mode, std::uint16_t* tagType) = 0;
    virtual std::int16_t card(int handle, std::uint8_t mode, std::uint32_t* serial) = 0;
    virtual std::int16_t anticoll2(int handle, std::uint8_t mode, std::uint32_t* serial) = 0;
    virtual std::int16_t select2(int handle, std::uint32_t serial, std::uint8_t* sak) = 0;
    // key: 12 hexadecimal digits; mode 0 is key A.
    virtual std::int16_t loadKeyHex(int handle, std::uint8_t mode, std::uint8_t sector,
                                    const QByteArray& key) = 0;
    virtual std::int16_t authentication(int handle, std::uint8_t mode, std::uint8_t sector) = 0;
    // Reads 16 bytes at a block (sector card) or four pages from a page (page card) as 32 hex digits.
    virtual std::int16_t readHex(int handle, std::uint8_t address, QByteArray* data) = 0;
    // Writes the first 32 hex digits to a block, or the first 8 to a page.
    virtual std::int16_t writeHex(int handle, std::uint8_t address, const QByteArray& data) = 0;
};
