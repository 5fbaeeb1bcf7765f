#pragma once

#include "Encoder.h"

#include <QList>
#include <QString>

#include <memory>

class VirtualCardStore;

// The `sim` backend: a desktop encoder over the virtual cards of a VirtualCardStore folder. It behaves
// as the card does (access conditions, keys, blocked sectors, page cards) and adds what tests and
// benchmarks need: per-call latency, counters, a record of beeps, fault injection and a log of its
// calls.
class SimEncoder final : public Encoder
{
public:
    explicit SimEncoder(QString storeFolder);
    ~SimEncoder() override;
    SimEncoder(const SimEncoder&) = delete;
    SimEncoder& operator=(const SimEncoder&) = delete;

    // Sleep per call (models a USB reader).
    void setLatencyMs(int ms);
    // From now on every call appends one line "<operation> <arguments> -> <status>" (keys masked) to
    // `file`. A missing file is made readable by its owner only; an existing one keeps its mode. A
    // symbolic link in its place is never followed: false and the reason, and nothing is logged.
    bool logCallsTo(const QString& file, QString* error);
    // Calls since construction or resetCounters().
    int callCount() const;
    int beepCount() const;
    // Durations of the beeps.
    QList<std::uint16_t> beeps() const;
    // The n-th call counted from now (1 = the next call) returns failure without touching the card.
    void failCall(int n);
    // After the n-th call counted from now the card is taken away (the store's placed card is removed).
    void removeCardAfterCall(int n);
    // After the n-th call counted from now the card `serial` is laid on the encoder in place of the
    // card lying there (a card swapped within a second).
    void swapCardAfterCall(int n, const QString& serial);
    // Counters and beeps start again; pending faults stay.
    void resetCounters();

    VirtualCardStore& store();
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

    // Failure statuses, for the log and for tests that want to know why a call failed.
    enum Status : std::int16_t
    {
        Ok = 0,
        NotOpen = 1,
        NoCard = 2,
        NotSelected = 3,
        BadArgument = 4,
        AuthenticationFailed = 5,
        NotAuthenticated = 6,
        AccessDenied = 7,
        OutOfRange = 8,
        StoreError = 9,
        InjectedFault = 10,
    };

private:
    struct State;
    std::unique_ptr<State> m_state;
};
