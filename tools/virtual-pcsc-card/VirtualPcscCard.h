#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class SimEncoder;
class VirtualCardStore;

// The card of a virtual card store as a PC/SC reader's storage-card interface shows it: an ATR for
// its kind, and answers to the reader's commands (FF CA, FF 82, FF 86, FF B0, FF D6) worked out by the
// sim backend's card model, so the access conditions, keys and page rules are the card's own.
class VirtualPcscCard
{
public:
    explicit VirtualPcscCard(QString storeFolder);
    ~VirtualPcscCard();
    VirtualPcscCard(const VirtualPcscCard&) = delete;
    VirtualPcscCard& operator=(const VirtualPcscCard&) = delete;

    // The card placed in the store comes into the field (power on, reset): true when there is one
    // and it is the card that was in the field before, if any.
    bool powerOn();
    // The card left the field: the next power on takes whichever card is placed.
    void forget();
    // The serial of the card in the field, or empty.
    const QString& serial() const { return m_serial; }
    // The card in the field has left it (taken away, or another laid in its place).
    bool gone() const;
    // The ATR of the card in the field; empty when there is none.
    QByteArray atr() const { return m_atr; }

    // The reply to a command: data and status word. Empty when the card left the field during the
    // command, as a card that is gone gives no answer.
    QByteArray respond(const QByteArray& command);

private:
    std::uint16_t statusOf(std::int16_t simStatus);
    QByteArray select();

    std::unique_ptr<SimEncoder> m_sim;
    std::unique_ptr<VirtualCardStore> m_store;
    int m_handle = -1;
    QString m_serial;
    QByteArray m_atr;
    QByteArray m_uid;
    bool m_pageCard = false;
    bool m_lost = false;
    // The reader's key slots, as loaded by FF 82.
    QByteArray m_keys[2];
};

// The connection to the virtual reader driver: a 2-byte big-endian length before every message; a
// message of one byte is a control (0 power off, 1 power on, 2 reset, 4 the ATR is asked for), any
// longer one a command. Runs until stopped: connected while the store has a card placed.
int runVirtualPcscCard(const QString& storeFolder, const QString& host, std::uint16_t port);
