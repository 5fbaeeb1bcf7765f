#pragma once

#include "CardImage.h"
#include "core/settings/TextKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class Encoder;
class XmlStores;

enum class CardFamily
{
    Sector,
    Page
};

// The sector keys. The system never changes a key: cards are bought with the main key on sector 13
// (and 32 to 39 on 40-sector cards) and the backup key on sector 12.
struct CardKeys
{
    static constexpr const char* DefaultMainKey = "A3C5E7092B4D";
    static constexpr const char* DefaultBackupKey = "C71B24D8E05F";

    QByteArray mainKey = DefaultMainKey;
    QByteArray backupKey = DefaultBackupKey;

    // From the configuration keys MainKey and BackupKey; a key that is not set keeps its default.
    // A key that is set but malformed is passed on as it is: the encoder refuses it and every card
    // reads as unreadable, which is what a wrong key would do as well.
    static CardKeys fromConfig(const XmlStores& stores);
};

// The outcome of checking the card on the encoder before a write or a read. When refused, the user
// action must stop at once: show the refusal text (section "Message") in a warning box captioned
// "Hint" and run nothing else of the action, in particular write nothing.
struct [[nodiscard]] CardCheck
{
    // ("Message", "Msg35"): the card is not one of this system; ("Message", "Msg44"): no card, or
    // the card cannot be read.
    std::optional<TextKey> refusal;

    bool usable() const { return !refusal.has_value(); }
};

// What ShowCardResult decides; the window shows it.
struct CardResultView
{
    // The success image shows and the failure image hides, or the reverse.
    bool succeeded = false;
    // The label's text, section "Message".
    TextKey message{"Message", ""};
    // The same text also goes into an information box captioned "Hint" (the result-box flag).
    bool messageBox = false;
};

enum class BackupTrailer
{
    Open,   // blocks 48 to 50 readable and writable with key A
    Locked, // blocks 48 to 50 readable with key A or B, never writable; the trailer stays writable with key A
};

// The card layer's program-wide state and the transactions that move the card image to and from
// the card on the encoder. One instance lives for the whole run and is used from one thread.
//
// Results are short texts as the callers compare them: "0" is success, anything else names the
// step that failed. Every operation selects the card again, so a card swapped between two
// operations is simply the card the next one finds.
class CardTransactions
{
public:
    CardTransactions(Encoder& encoder, QString hotelCode, CardKeys keys = {});

    // The 32 digits written to the sector-12 trailer (block 51): the backup key, access bytes, and
    // twelve F digits.
    QByteArray trailerText(BackupTrailer trailer) const;

    // True when the encoder answered with a handle above 0; the handle is kept either way.
    bool OpenEncoder();
    bool CloseEncoder();
    void EncoderBeep(std::uint16_t duration = 10);

    // Selects the card and, on a sector card, opens the sector with key A: sector 12 with the backup
    // key, 14 with the factory key, any other with the main key. The main-sector (13) select also
    // sets CardSerial. A page card needs no key.
    bool SelectCard(int sector);
    // Opens another sector of the selected sector card: "0", or the failing step "(dc_load_key_hex)",
    // "(dc_card)", "(dc_authentication)".
    QString OpenSectorMainKey(int sector);
    QString OpenSectorBackupKey(int sector);

    // "0" usable, "1" no card or not readable, "2" no format tag (not a card of this system).
    QString CheckCard();
    // Clears OldCardNumber, checks the card and, when usable, resets the image to the blank template.
    // A refusal ends the user action: the caller shows it and writes nothing (see CardCheck).
    CardCheck PrepareCardImage();
    // Reads the main copy into ReadText: "0", "1" (select failed) or "dc_read_hex" (ReadText keeps
    // what was read before the failure). On a sector card holding a guest or staff card (0D, 0E)
    // the backup copy is read too and the smaller of the two texts is kept. With beep, a card whose
    // text does not start with ten "0" digits is greeted with a beep.
    QString ReadCardImage(bool beep);
    // Run before every write: the check of PrepareCardImage, whose refusal it passes on (the caller
    // stops just the same), then OldCardNumber := the number of a card of this hotel of a kind that
    // carries one (0A, 84, 0B, 0C, 0D, 0E), else empty.
    CardCheck ReadOldCardNumber();

    // The image to blocks 52 to 54 (pages 4 to 15 on a page card): "0", "1" or "dc_write_hex".
    // Blocks written before a failure stay written.
    QString WriteMainCopy();
    // The image to blocks 48 to 50 (pages 4 to 15 again on a page card): "0" or "1".
    QString WriteBackupCopy();
    // Writes the sector-12 trailer. A page card has no trailer: the select is all that happens.
    bool SetBackupTrailer(BackupTrailer trailer);
    // Main copy, open trailer, backup copy: "0" when both copies were written, else "1". WriteStatus
    // becomes 4 when both were written and the beep was asked for (and given), 5 otherwise.
    QString WriteCardImage(bool beep);
    // As WriteCardImage, then the locked trailer.
    QString WriteLockedCardImage(bool beep);

    // Result "0": success image and the success text; otherwise failure image and failure text.
    CardResultView ShowCardResult(const QString& result, TextKey failureKey, TextKey successKey) const;

    Encoder& encoder() const { return m_encoder; }
    int handle() const { return m_handle; }
    CardFamily family() const { return m_family; }
    const CardKeys& keys() const { return m_keys; }
    const QString& hotelCode() const { return m_hotelCode; }
    // The hotel code is generated once the database is open, after this object exists.
    void setHotelCode(const QString& hotelCode) { m_hotelCode = hotelCode.toUpper(); }

    CardImage& image() { return m_image; }
    const CardImage& image() const { return m_image; }
    const QString& CardSerial() const { return m_cardSerial; }
    const QString& ReadText() const { return m_readText; }
    const QString& OldCardNumber() const { return m_oldCardNumber; }
    const QString& lastMainCopyResult() const { return m_lastMainCopyResult; }
    int WriteStatus() const { return m_writeStatus; }
    bool resultBoxFlag() const { return m_resultBoxFlag; }
    void setResultBoxFlag(bool on) { m_resultBoxFlag = on; }

private:
    QString openSector(int sector, const QByteArray& key);
    // ReadCardImage on a card already selected for the main sector.
    QString readSelectedCard(bool beep);
    bool readHex(int address, QString* digits);
    bool writeHex(int address, const QString& digits);
    QString writeCopy(int sector, const QString& failure);
    QString writeImage(bool beep, bool locked);

    Encoder& m_encoder;
    QString m_hotelCode;
    CardKeys m_keys;

    int m_handle = 0;
    CardFamily m_family = CardFamily::Page;
    QString m_cardSerial;
    CardImage m_image;
    QString m_readText;
    QString m_oldCardNumber;
    QString m_lastMainCopyResult;
    int m_writeStatus = 100;
    bool m_resultBoxFlag = false;
};
