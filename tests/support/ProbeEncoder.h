#pragma once

#include "core/encoder/Encoder.h"

#include <QList>

#include <functional>
#include <memory>

// Passes every call on to a real backend and adds what a test needs whatever the backend is: the
// number of calls, the beeps, a call made to fail, the card taken away after a call.
class ProbeEncoder final : public Encoder
{
public:
    explicit ProbeEncoder(Encoder& backend) : m_backend(backend) {}
    // Owning its backend, for a card layer that hands over the encoder it made.
    explicit ProbeEncoder(std::unique_ptr<Encoder> backend) : m_owned(std::move(backend)), m_backend(*m_owned)
    {}

    QString deviceName() const override { return m_backend.deviceName(); }

    int calls() const { return m_calls; }
    const QList<std::uint16_t>& beeps() const { return m_beeps; }
    void resetCounters()
    {
        m_calls = 0;
        m_beeps.clear();
    }
    // The n-th call from now (1 = the next) fails without reaching the backend.
    void failCall(int n) { m_failAt = m_calls + n; }
    // After the n-th call from now, removeCard runs (the test takes the card off the encoder).
    void afterCall(int n, std::function<void()> removeCard)
    {
        m_afterAt = m_calls + n;
        m_after = std::move(removeCard);
    }

    int init(std::int16_t port, int baud) override
    {
        const bool fail = count();
        const int handle = fail ? -1 : m_backend.init(port, baud);
        done();
        return handle;
    }
    std::int16_t exit(int handle) override
    {
        return pass([&] { return m_backend.exit(handle); });
    }
    std::int16_t beep(int handle, std::uint16_t duration) override
    {
        m_beeps.append(duration);
        return pass([&] { return m_backend.beep(handle, duration); });
    }
    std::int16_t request(int handle, std::uint8_t mode, std::uint16_t* tagType) override
    {
        return pass([&] { return m_backend.request(handle, mode, tagType); });
    }
    std::int16_t card(int handle, std::uint8_t mode, std::uint32_t* serial) override
    {
        return pass([&] { return m_backend.card(handle, mode, serial); });
    }
    std::int16_t anticoll2(int handle, std::uint8_t mode, std::uint32_t* serial) override
    {
        return pass([&] { return m_backend.anticoll2(handle, mode, serial); });
    }
    std::int16_t select2(int handle, std::uint32_t serial, std::uint8_t* sak) override
    {
        return pass([&] { return m_backend.select2(handle, serial, sak); });
    }
    std::int16_t loadKeyHex(int handle, std::uint8_t mode, std::uint8_t sector,
                            const QByteArray& key) override
    {
        return pass([&] { return m_backend.loadKeyHex(handle, mode, sector, key); });
    }
    std::int16_t authentication(int handle, std::uint8_t mode, std::uint8_t sector) override
    {
        return pass([&] { return m_backend.authentication(handle, mode, sector); });
    }
    std::int16_t readHex(int handle, std::uint8_t address, QByteArray* data) override
    {
        return pass([&] { return m_backend.readHex(handle, address, data); });
    }
    std::int16_t writeHex(int handle, std::uint8_t address, const QByteArray& data) override
    {
        return pass([&] { return m_backend.writeHex(handle, address, data); });
    }

    static constexpr std::int16_t InjectedFault = 99;

private:
    // True when this call is the one to fail.
    bool count() { return ++m_calls == m_failAt; }
    void done()
    {
        if (m_calls == m_afterAt && m_after)
            m_after();
    }
    template <typename F> std::int16_t pass(F&& forward)
    {
        const std::int16_t status = count() ? InjectedFault : forward();
        done();
        return status;
    }

    std::unique_ptr<Encoder> m_owned;
    Encoder& m_backend;
    int m_calls = 0;
    int m_failAt = -1;
    int m_afterAt = -1;
    std::function<void()> m_after;
    QList<std::uint16_t> m_beeps;
};
