#pragma once

#include "Encoder.h"

#include <QString>

#include <memory>

// The `lib` backend: any shared library exporting the encoder's C functions (dc_init, dc_exit,
// dc_beep, dc_request, dc_card, dc_anticoll2, dc_select2, dc_load_key_hex, dc_authentication,
// dc_read_hex, dc_write_hex), loaded at run time by init(). A library that cannot be loaded or lacks a
// function makes init() return a negative handle and every other call fail.
class LibEncoder final : public Encoder
{
public:
    explicit LibEncoder(QString libraryPath);
    ~LibEncoder() override;
    LibEncoder(const LibEncoder&) = delete;
    LibEncoder& operator=(const LibEncoder&) = delete;

    // Why the library could not be used, or empty.
    QString errorString() const;
    QString deviceName() const override { return m_path; }

    int init(std::int16_t port, int baud) override;
    std::int16_t exit(int handle) override;
    std::int16_t beep(int handle, std::uint16_t duration) override;
    std::int16_t request(int handle, std::uint8_t mode, std::uint16_t* tagType) override;
    std::int16_t card(int handle, std::uint8_t mode, std::uint32_t* serial) override;
    std::int16_t anticoll2(int handle, std::uint8_t mode, std::uint32_t* serial) override;
    std::int16_t select2(int handle, std::uint32_t serial, std::uint8_t* sak) override;
    std::int16_t loadKeyHex(int handle, std::uint8_t mode, std::uint8_t sector,
                            const QByteArray& key) override;
    std::int16_t authentication(int handle, std::uint8_t mode, std::uint8_t sector) override;
    // A reply that is not 32 hexadecimal digits is a failure (status BadReply), not data.
    std::int16_t readHex(int handle, std::uint8_t address, QByteArray* data) override;
    std::int16_t writeHex(int handle, std::uint8_t address, const QByteArray& data) override;

    // Status of every call while the library is not loaded, and of a read whose reply is not hex.
    static constexpr std::int16_t NotLoaded = -1;
    static constexpr std::int16_t BadReply = -2;

private:
    struct Library;
    std::unique_ptr<Library> m_lib;
    QString m_path;
};
