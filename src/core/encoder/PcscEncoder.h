#pragma once

#include "Encoder.h"

#include <QString>
#include <QStringList>

#include <memory>

// The `pcsc` backend: a standard contactless reader reached through the PC/SC service (pcsc-lite),
// speaking the reader's storage-card commands to Mifare cards: get the serial (FF CA), load a key
// (FF 82), authenticate (FF 86), read (FF B0) and update (FF D6) a block or page. The reader is the
// one named (an exact name, or the start of one), or the first contactless reader when no name is
// given. init() succeeds while the PC/SC service lists that reader; a card on it is seen through the
// reader's state and its ATR. The reader's buzzer is left alone: beep() succeeds on any open reader.
// No call waits for the service longer than a second and a half (five seconds while it starts): a
// reader that stops answering is given up on, and the encoder is then not open until init() again.
class PcscEncoder final : public Encoder
{
public:
    explicit PcscEncoder(QString readerName = {});
    ~PcscEncoder() override;
    PcscEncoder(const PcscEncoder&) = delete;
    PcscEncoder& operator=(const PcscEncoder&) = delete;

    // The reader in use since the last init(), or empty.
    QString readerName() const;
    // Why init() or the last failed call failed, or empty.
    QString errorString() const;
    QString deviceName() const override;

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
    std::int16_t readHex(int handle, std::uint8_t address, QByteArray* data) override;
    std::int16_t writeHex(int handle, std::uint8_t address, const QByteArray& data) override;

    // Failure statuses; each status word of the reader maps to one of them.
    enum Status : std::int16_t
    {
        Ok = 0,
        NotOpen = 1,              // no reader, the PC/SC service is gone, or neither answers in time
        NoCard = 2,               // no card on the reader, or it left during the command
        NotSelected = 3,          // 69 81: no card selected for the command
        BadArgument = 4,          // refused before reaching the reader; 67 00, 6B 00, 6C xx
        AuthenticationFailed = 5, // 63 00 after an authentication, 69 83
        NotAuthenticated = 6,     // 69 82, or no key loaded for the sector
        AccessDenied = 7,         // 69 86
        OutOfRange = 8,           // 6A 82, 62 82
        MemoryFailure = 9,        // 65 81, 63 00 after a write
        UnknownCard = 10,         // a card whose ATR is not a Mifare storage card the system uses
        Unsupported = 11,         // 6A 81, 6D 00, 6E 00
        CommandFailed = 12,       // any other status word, or a reply without one
        ReaderError = 13,         // the PC/SC service refused the exchange
    };
    // The status for a status word of the reply to an instruction of class FF.
    static Status statusOf(std::uint16_t statusWord, std::uint8_t instruction);
    // The reader the rules pick: the one named exactly, else the first whose name starts with
    // `wanted`; with nothing wanted, the first contactless reader (its name says PICC, PCD,
    // contactless or CL), else the first reader. Empty when none fits.
    static QString pickReader(const QStringList& readers, const QString& wanted);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
