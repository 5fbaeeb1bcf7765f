#pragma once

#include "CardImage.h"
#include "core/settings/TextKey.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Encoder;
class EncoderLock;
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

    // From the configuration keys MainKey and BackupKey; a BackupKey that is not set keeps its
    // default, a MainKey that is not set stays empty (start-up refuses it: checkCardSettings). A key
    // that is set but malformed is passed on as it is: the encoder refuses it and every card reads as
    // unreadable, which is what a wrong key would do as well.
    static CardKeys fromConfig(const XmlStores& stores);
};

// What a card-layer step came to. The texts the system has always shown or compared for them are
// resultText(): "0", "1", "dc_read_hex", "dc_write_hex".
enum class CardResult
{
    Ok,
    Failed,      // "1": no card, a sector that would not open, or a write sequence that failed
    ReadFailed,  // "dc_read_hex"
    WriteFailed, // "dc_write_hex"
    CardChanged, // "1": the card on the encoder is no longer the card the operation began with
};
QString resultText(CardResult result);

// What the check before a read or a write finds: "0", "1", "2" as the system numbered them.
enum class CardState
{
    Usable,     // "0"
    Unreadable, // "1": no card, or it cannot be read
    NotOurs,    // "2": no format tag, not a card of this system
};

// The status bar's picture of the last write; the value is the image index it shows.
enum class WriteOutcome : int
{
    Written = 4,    // the last write succeeded completely, with its beep
    NotWritten = 5, // any other write
    None = 100,     // nothing written yet
};

// The step that kept a sector from opening: "0", "(dc_load_key_hex)", "(dc_card)", "(dc_authentication)".
enum class OpenStep
{
    Ok,
    LoadKey,
    Card,
    Authentication,
};
QString stepText(OpenStep step);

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

class CardTransactions;

// One operation's hold on the card lying on the encoder, for as long as this object lives. The card
// is selected once, and the serial number it answered with is the card every later call works on: a
// card that changed fails every later call, and nothing more is written to any card. Within the
// session each sector is authenticated once while it stays open and each block is read at most
// once. Sessions nest; the outermost one counts. A transaction called outside any session runs in
// a session of its own.
class CardSession
{
public:
    explicit CardSession(CardTransactions& cards);
    ~CardSession();
    CardSession(const CardSession&) = delete;
    CardSession& operator=(const CardSession&) = delete;

private:
    CardTransactions& m_cards;
};

// The card layer's program-wide state and the transactions that move the card image to and from
// the card on the encoder. One instance lives for the whole run and is used from one thread.
class CardTransactions
{
public:
    CardTransactions(Encoder& encoder, QString hotelCode, CardKeys keys = {});
    ~CardTransactions();
    CardTransactions(const CardTransactions&) = delete;
    CardTransactions& operator=(const CardTransactions&) = delete;

    // The 32 digits written to the sector-12 trailer (block 51): the backup key, access bytes, and
    // twelve F digits.
    QByteArray trailerText(BackupTrailer trailer) const;

    // True when the encoder answered with a handle above 0; the handle is kept either way. Keys are
    // loaded into the encoder once per opening.
    bool OpenEncoder();
    bool CloseEncoder();
    void EncoderBeep(std::uint16_t duration = 10);

    // Selects the card (once per session) and, on a sector card, opens the sector with key A: sector
    // 12 with the backup key, 14 with the factory key, any other with the main key. A page card needs
    // no key.
    bool SelectCard(int sector);
    // Opens another sector of the card with the main or backup key.
    OpenStep OpenSectorMainKey(int sector);
    OpenStep OpenSectorBackupKey(int sector);
    // Reads 32 digits at a block (or four pages from a page) of the sector the caller opened; a
    // block read before in the same session is not read again.
    bool readBlock(int address, QString* digits);
    // Writes a block (or, its first 8 digits, a page) of the sector the caller opened; 24 "0" digits
    // are appended as every image write does. A block known to hold these digits already is left.
    bool writeBlock(int address, const QString& digits32);

    CardState CheckCard();
    // Clears OldCardNumber, checks the card and, when usable, resets the image to the blank template.
    // A refusal ends the user action: the caller shows it and writes nothing (see CardCheck).
    CardCheck PrepareCardImage();
    // Reads the main copy, the copy a lock reads, into ReadText: Ok, Failed (select failed) or
    // ReadFailed (ReadText keeps what was read before the failure). On a sector card the backup
    // copy is read into BackupText too (empty when it cannot be read; a guest or staff card, 0D or
    // 0E, then fails to read). With beep, a card whose text does not start with ten "0" digits is
    // greeted with a beep.
    CardResult ReadCardImage(bool beep);
    // Run before a write whose window uses the old number: the check of PrepareCardImage, whose
    // refusal it passes on (the caller stops just the same), then OldCardNumber := the number of a
    // card of this hotel of a kind that carries one (0A, 84, 0B, 0C, 0D, 0E), else empty. A card
    // whose main copy cannot be read is refused with Msg44.
    CardCheck ReadOldCardNumber();
    // The number a card's main copy carries by its kind (0A, 84, 0B, 0C, 0D, 0E), else empty.
    static QString cardNumberOf(const QString& text);

    // Writes the sector-12 trailer. A page card has no trailer: the select is all that happens.
    bool SetBackupTrailer(BackupTrailer trailer);
    // Writes the image as main copy and backup copy (on a page card its one copy): Ok when the whole
    // image is on the card, else Failed. The first block of the main copy is made invalid before
    // anything else is written and gets its content last, so that a write cut short anywhere leaves
    // no card that a lock takes for a complete one; the backup copy's first block likewise, and a
    // failure once the backup copy is complete empties it again. Nothing else is written after a
    // failure; when the emptying fails too, mayStillOpen() says so. WriteStatus
    // becomes Written when all was written and the beep was asked for (and given), else NotWritten.
    CardResult WriteCardImage(bool beep);
    // As WriteCardImage, with the backup copy locked behind its trailer. `beforeComplete` runs in
    // the same session once the main copy but its first block is written, before the backup copy:
    // the place for further sectors of the same card. It answers whether the write goes on: false
    // ends it as a failure with the backup copy as it was (an interrupted clear stays clearable).
    CardResult WriteLockedCardImage(bool beep, const std::function<bool()>& beforeComplete = {});

    // Result Ok: success image and the success text; otherwise failure image and failure text.
    CardResultView ShowCardResult(CardResult result, TextKey failureKey, TextKey successKey) const;

    Encoder& encoder() const { return m_encoder; }
    int handle() const { return m_handle; }
    CardFamily family() const { return m_family; }
    // The request answer of the card selected last: 0x0002 a 40-sector card, 0x0004 a 16-sector
    // card, 0x0044 a page card.
    std::uint16_t cardAnswer() const { return m_cardAnswer; }
    const CardKeys& keys() const { return m_keys; }
    const QString& hotelCode() const { return m_hotelCode; }
    // The hotel code is generated once the database is open, after this object exists.
    void setHotelCode(const QString& hotelCode) { m_hotelCode = hotelCode.toUpper(); }

    CardImage& image() { return m_image; }
    const CardImage& image() const { return m_image; }
    const QString& CardSerial() const { return m_cardSerial; }
    const QString& ReadText() const { return m_readText; }
    const QString& BackupText() const { return m_backupText; }
    const QString& OldCardNumber() const { return m_oldCardNumber; }
    CardResult lastMainCopyResult() const { return m_lastMainCopyResult; }
    WriteOutcome writeOutcome() const { return m_writeStatus; }
    // The status bar's image index.
    int WriteStatus() const { return static_cast<int>(m_writeStatus); }
    // How long an operation waits for another program to finish with the encoder.
    void setEncoderWait(int ms) { m_encoderWaitMs = ms; }
    // The current session could not have the encoder: another program kept it past the wait.
    bool encoderBusy() const { return m_encoderBusy; }
    // The card on the encoder is not the card the current session began with.
    bool cardChanged() const { return m_cardChanged; }
    // Every later session works on the card with this serial (CardSerial()'s text) only: another card
    // on the encoder is refused as a card changed, before any call that writes. Empty: any card.
    void expectCard(const QString& serial) { m_expectedSerial = serial.toUpper(); }
    // The first block of the card's main copy: the hotel code, the kind and the number of the card
    // on it (CardTransactions::cardNumberOf). Empty when it cannot be read. Within a session it is read
    // at most once, and a write that follows knows it.
    QString ReadMainHead();
    // The last write failed at the main copy's first block, which the card may have taken all the
    // same, and the block could not be emptied again: the card may be a complete card.
    bool mayStillOpen() const { return m_mayStillOpen; }
    bool resultBoxFlag() const { return m_resultBoxFlag; }
    void setResultBoxFlag(bool on) { m_resultBoxFlag = on; }

private:
    friend class CardSession;
    void beginSession();
    void endSession();
    bool selectOnce();
    bool openSector(int sector, const QByteArray& key);
    OpenStep openSectorStep(int sector, const QByteArray& key);
    // The card dropped its selected state (any failed command does).
    void lostState();
    // ReadCardImage on a card already opened for the main sector.
    CardResult readSelectedCard(bool beep);
    CardResult writeImage(bool beep, bool locked, const std::function<bool()>& beforeComplete);
    CardResult writePageCopy(const std::function<bool()>& beforeComplete);
    // Empties the backup copy's first block after a failed write; false when the card did not take it.
    bool blankBackupFirstBlock();

    Encoder& m_encoder;
    QString m_hotelCode;
    CardKeys m_keys;

    int m_handle = 0;
    CardFamily m_family = CardFamily::Page;
    std::uint16_t m_cardAnswer = 0;
    QString m_cardSerial;
    CardImage m_image;
    QString m_readText;
    QString m_backupText;
    QString m_oldCardNumber;
    CardResult m_lastMainCopyResult = CardResult::Ok;
    WriteOutcome m_writeStatus = WriteOutcome::None;
    bool m_resultBoxFlag = false;
    bool m_mayStillOpen = false;

    // The session.
    int m_sessionDepth = 0;
    bool m_selected = false;
    std::optional<std::uint32_t> m_sessionSerial;
    bool m_cardChanged = false;
    QString m_expectedSerial;
    int m_openSector = -1;
    // What this session knows a block (32 digits) or page (8 digits) holds.
    QHash<int, QString> m_known;
    int m_encoderWaitMs = 3000;
    bool m_encoderBusy = false;
    std::unique_ptr<EncoderLock> m_encoderLock;
    // The key loaded for each sector since the encoder was opened.
    QHash<int, QByteArray> m_loadedKeys;
};
