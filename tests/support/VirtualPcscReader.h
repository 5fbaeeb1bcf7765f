#pragma once

#include <QLockFile>
#include <QProcess>
#include <QString>

#include <memory>

// A reader of the PC/SC service for the tests of the pcsc backend: one of the virtual readers that
// scripts/test sets up (pcscd with the vpcd driver; FRONTDESK_TEST_PCSC names the folder that lists
// them, one "<port> <reader name>" per line), held by this process alone, with the virtual card of
// a card store laid on it by a virtual-pcsc-card process.
class VirtualPcscReader
{
public:
    // Empty, with the reason, when the environment names no readers (the test is then skipped) or a
    // reader cannot be had (the test fails).
    static std::unique_ptr<VirtualPcscReader> start(const QString& storeFolder, QString* whyNot,
                                                    bool* environmentMissing);
    ~VirtualPcscReader();
    VirtualPcscReader(const VirtualPcscReader&) = delete;
    VirtualPcscReader& operator=(const VirtualPcscReader&) = delete;

    const QString& readerName() const { return m_reader; }
    // Waits until the reader shows the card with this serial (empty: no card), as the service sees
    // it some time after the store changed; false after the timeout.
    bool waitForCard(const QString& serial, int timeoutMs = 10000) const;
    // The virtual card process ends: the reader then never sees a card again.
    void stopCard();
    // The virtual card process stops (or goes on): its connection stays open, but nothing answers
    // on it, as with a reader or driver that hangs.
    void freezeCard(bool frozen);

private:
    VirtualPcscReader() = default;

    std::unique_ptr<QLockFile> m_slot;
    QProcess m_card;
    QString m_reader;
};
