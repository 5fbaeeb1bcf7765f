#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

enum class CardKind
{
    Classic1K,
    Classic4K,
    Ultralight,
    Ntag
};

// The keys a hotel-ready card carries (key A of sector 13, and of 32-39 on a 4K card; key A of
// sector 12). The defaults are those of the configuration keys MainKey and BackupKey.
struct HotelKeys
{
    QByteArray mainKey = "A3C5E7092B4D";
    QByteArray backupKey = "C71B24D8E05F";
};

// Virtual cards as files in one folder, in the raw dump format: "<serial>.mfd" for Mifare Classic
// (1024 or 4096 bytes, trailers holding key A, access bytes and key B as on the card) and
// "<serial>.mfu" for page cards (their raw pages: 16 for an Ultralight, 231 for an NTAG-type card).
// The file "placed" names the card lying on the encoder; without it there is no card.
class VirtualCardStore
{
public:
    // Creates the folder when missing.
    explicit VirtualCardStore(QString folder);

    const QString& folder() const { return m_folder; }

    // Makes a card file and returns its serial as upper-case hex (8 digits for 1K/4K, 14 for page
    // cards), a random serial when `serial` is empty; empty on failure (bad keys or serial, a card with
    // that serial exists, the file cannot be written). Hotel-ready unless factory.
    QString newCard(CardKind kind, bool factory, const HotelKeys& keys = {}, const QString& serial = {});
    QStringList serials() const;
    // The card lies on the encoder; false when there is no such card.
    bool place(const QString& serial);
    // No card on the encoder; false only when the card could not be taken away.
    bool remove();
    // Serial of the card on the encoder, or empty (also when its file has gone).
    QString placed() const;
    std::optional<CardKind> kind(const QString& serial) const;
    // The whole dump (1024/4096 bytes, or the pages); empty when there is no such card.
    QByteArray raw(const QString& serial) const;
    // 16 bytes of a block, or 4 bytes of a page for page cards.
    std::optional<QByteArray> block(const QString& serial, int block) const;
    // Raw, without access checks (for preparing test cards); saved atomically.
    bool setBlock(const QString& serial, int block, const QByteArray& bytes);

    // The card's file (whether it exists or not), by the length of the serial; empty for a malformed
    // serial.
    QString cardFile(const QString& serial) const;
    QString placedFile() const;
    // Replaces the whole dump atomically; the size must match the card's kind.
    bool saveRaw(const QString& serial, const QByteArray& dump);

    static bool isSectorCard(CardKind kind)
    {
        return kind == CardKind::Classic1K || kind == CardKind::Classic4K;
    }
    // Bytes of the dump, and of one block or page.
    static int dumpSize(CardKind kind);
    static int unitSize(CardKind kind) { return isSectorCard(kind) ? 16 : 4; }
    static std::optional<CardKind> kindOfDump(const QString& fileName, qint64 size);
    // "1k", "4k", "ul", "ntag".
    static QString kindName(CardKind kind);
    static std::optional<CardKind> kindFromName(const QString& name);
    // Upper-case serial when it is well-formed (8 or 14 hex digits), else empty.
    static QString normalSerial(const QString& serial);

    // The dumps as cards are delivered (factory) or as the hotel buys them ready.
    static QByteArray makeDump(CardKind kind, const QByteArray& uid, bool factory, const HotelKeys& keys);

private:
    QString m_folder;
};
