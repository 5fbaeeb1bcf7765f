#include "CardTransactions.h"

#include "core/card/EncoderLock.h"
#include "core/encoder/Encoder.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/XmlStores.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
constexpr std::int16_t Port = 100;
constexpr int Baud = 115200;
constexpr std::uint8_t KeyA = 0;
constexpr int MainSector = 13;
constexpr int BackupSector = 12;
constexpr int FactorySector = 14;
constexpr int BackupTrailerBlock = 4 * BackupSector + 3;
// The factory transport key is the one key passed in lower case.
const QByteArray FactoryKey = QByteArrayLiteral("ffffffffffff");

// Access bytes of the sector-12 trailers. Open: the transport configuration. Locked: data blocks
// C1C2C3 = 010 (read with key A or B, never written), trailer 001 (key A rewrites keys and access
// bits). The bytes once used for the locked trailer, 3E1622, do not match their own inverted copy;
// a genuine card answers such a write by blocking the sector for good, so the backup could never be
// read or rewritten again.
const QByteArray OpenAccess = QByteArrayLiteral("FF078069");
const QByteArray LockedAccess = QByteArrayLiteral("8F078792");

// Image writes fill a block's 32 digits; a page takes the first 8 and ignores the rest.
const QString Padding(24, u'0');
const QString FormatTagDigits = u"01010205"_s;

const QString Zeros32(32, u'0');

bool isHexDigits(const QString& text, qsizetype count)
{
    if (text.size() != count)
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

QByteArray keyFromConfig(const XmlStores& stores, const QString& name, const char* fallback)
{
    const QString value = stores.config(name).trimmed();
    return value.isEmpty() ? QByteArray(fallback) : value.toUpper().toLatin1();
}
} // namespace

CardKeys CardKeys::fromConfig(const XmlStores& stores)
{
    return {keyFromConfig(stores, ConfigKeys::MainKey, ""),
            keyFromConfig(stores, ConfigKeys::BackupKey, DefaultBackupKey)};
}

QString resultText(CardResult result)
{
    switch (result) {
    case CardResult::Ok:
        return u"0"_s;
    case CardResult::ReadFailed:
        return u"dc_read_hex"_s;
    case CardResult::WriteFailed:
        return u"dc_write_hex"_s;
    case CardResult::Failed:
    case CardResult::CardChanged:
        break;
    }
    return u"1"_s;
}

QString stepText(OpenStep step)
{
    switch (step) {
    case OpenStep::Ok:
        return u"0"_s;
    case OpenStep::LoadKey:
        return u"(dc_load_key_hex)"_s;
    case OpenStep::Card:
        return u"(dc_card)"_s;
    case OpenStep::Authentication:
        break;
    }
    return u"(dc_authentication)"_s;
}

CardSession::CardSession(CardTransactions& cards) : m_cards(cards)
{
    m_cards.beginSession();
}

CardSession::~CardSession()
{
    m_cards.endSession();
}

CardTransactions::CardTransactions(Encoder& encoder, QString hotelCode, CardKeys keys)
    : m_encoder(encoder), m_hotelCode(hotelCode.toUpper()), m_keys(std::move(keys))
{}

QByteArray CardTransactions::trailerText(BackupTrailer trailer) const
{
    return m_keys.backupKey + (trailer == BackupTrailer::Open ? OpenAccess : LockedAccess) +
           QByteArray(12, 'F');
}

CardTransactions::~CardTransactions() = default;

bool CardTransactions::OpenEncoder()
{
    m_loadedKeys.clear();
    m_handle = m_encoder.init(Port, Baud);
    return m_handle > 0;
}

bool CardTransactions::CloseEncoder()
{
    m_loadedKeys.clear();
    return m_encoder.exit(m_handle) == 0;
}

void CardTransactions::EncoderBeep(std::uint16_t duration)
{
    m_encoder.beep(m_handle, duration);
}

void CardTransactions::beginSession()
{
    if (m_sessionDepth++ > 0)
        return;
    // One program at a time on an encoder: the desk and the command line each take the device for
    // a whole operation, so that neither writes over the card the other is writing.
    m_encoderBusy = false;
    const QString device = m_encoder.deviceName();
    if (!device.isEmpty()) {
        m_encoderLock = std::make_unique<EncoderLock>(device);
        if (!m_encoderLock->tryLock(m_encoderWaitMs)) {
            m_encoderBusy = true;
            m_encoderLock.reset();
        }
    }
    m_selected = false;
    m_sessionSerial.reset();
    m_cardChanged = false;
    m_openSector = -1;
    m_known.clear();
}

void CardTransactions::endSession()
{
    if (--m_sessionDepth > 0)
        return;
    m_encoderLock.reset();
    m_selected = false;
    m_openSector = -1;
    m_known.clear();
}

void CardTransactions::lostState()
{
    m_selected = false;
    m_openSector = -1;
}

bool CardTransactions::selectOnce()
{
    if (m_cardChanged || m_encoderBusy)
        return false;
    if (m_selected)
        return true;
    std::uint16_t answer = 0;
    if (m_encoder.request(m_handle, 0, &answer) != 0)
        return false;
    if (answer == 0x0002 || answer == 0x0004)
        m_family = CardFamily::Sector;
    else if (answer == 0x0044)
        m_family = CardFamily::Page;
    m_cardAnswer = answer;

    std::uint32_t serial = 0;
    if (m_encoder.card(m_handle, 0, &serial) != 0)
        return false;
    // Selected again after a failed call: only the card the session began with will do. Another
    // card gets no further call at all, least of all a write meant for the first one.
    if (m_sessionSerial && *m_sessionSerial != serial) {
        m_cardChanged = true;
        return false;
    }
    const QString serialText = u"%1"_s.arg(serial, 8, 16, QChar(u'0')).toUpper();
    if (!m_expectedSerial.isEmpty() && serialText != m_expectedSerial) {
        m_cardChanged = true;
        return false;
    }
    m_sessionSerial = serial;
    m_cardSerial = serialText;

    if (m_family == CardFamily::Page) {
        std::uint32_t selectSerial = 0;
        std::array<std::uint8_t, 16> scratch{};
        if (m_encoder.anticoll2(m_handle, 0, &selectSerial) != 0 ||
            m_encoder.select2(m_handle, selectSerial, scratch.data()) != 0)
            return false;
    }
    m_selected = true;
    m_openSector = -1;
    return true;
}

OpenStep CardTransactions::openSectorStep(int sector, const QByteArray& key)
{
    CardSession session(*this);
    if (!selectOnce())
        return OpenStep::Card;
    if (m_family == CardFamily::Page || m_openSector == sector)
        return OpenStep::Ok;
    const auto s = static_cast<std::uint8_t>(sector);
    const auto loaded = m_loadedKeys.constFind(sector);
    if (loaded == m_loadedKeys.constEnd() || *loaded != key) {
        if (m_encoder.loadKeyHex(m_handle, KeyA, s, key) != 0) {
            m_loadedKeys.remove(sector);
            lostState();
            return OpenStep::LoadKey;
        }
        m_loadedKeys.insert(sector, key);
    }
    if (m_encoder.authentication(m_handle, KeyA, s) != 0) {
        // Another program may have loaded a different key into the reader meanwhile: the next try
        // loads it again.
        m_loadedKeys.remove(sector);
        lostState();
        return OpenStep::Authentication;
    }
    m_openSector = sector;
    return OpenStep::Ok;
}

bool CardTransactions::openSector(int sector, const QByteArray& key)
{
    return openSectorStep(sector, key) == OpenStep::Ok;
}

bool CardTransactions::SelectCard(int sector)
{
    const QByteArray& key = sector == BackupSector    ? m_keys.backupKey
                            : sector == FactorySector ? FactoryKey
                                                      : m_keys.mainKey;
    return openSector(sector, key);
}

OpenStep CardTransactions::OpenSectorMainKey(int sector)
{
    return openSectorStep(sector, m_keys.mainKey);
}

OpenStep CardTransactions::OpenSectorBackupKey(int sector)
{
    return openSectorStep(sector, m_keys.backupKey);
}

bool CardTransactions::readBlock(int address, QString* digits)
{
    const bool page = m_family == CardFamily::Page;
    if (page) {
        QString known;
        for (int p = address; p < address + 4 && m_known.contains(p); ++p)
            known += m_known.value(p);
        if (known.size() == 32) {
            *digits = known;
            return true;
        }
    } else if (const auto it = m_known.constFind(address); it != m_known.constEnd()) {
        *digits = *it;
        return true;
    }

    QByteArray data;
    if (m_encoder.readHex(m_handle, static_cast<std::uint8_t>(address), &data) != 0) {
        lostState();
        return false;
    }
    // Libraries differ in the case of the digits they return; everything compared later (format tag,
    // hotel code, the two copies) expects upper case. Anything but 32 digits is not a block.
    const QString text = QString::fromLatin1(data.left(32)).toUpper();
    if (!isHexDigits(text, 32))
        return false;
    if (page) {
        for (int i = 0; i < 4; ++i)
            m_known.insert(address + i, text.mid(8 * i, 8));
    } else {
        m_known.insert(address, text);
    }
    *digits = text;
    return true;
}

bool CardTransactions::writeBlock(int address, const QString& digits32)
{
    const QString content = digits32.left(m_family == CardFamily::Page ? 8 : 32);
    if (m_known.value(address) == content)
        return true;
    if (m_encoder.writeHex(m_handle, static_cast<std::uint8_t>(address), (digits32 + Padding).toLatin1()) !=
        0) {
        // Whether the card took the data is not known.
        m_known.remove(address);
        lostState();
        return false;
    }
    m_known.insert(address, content);
    return true;
}

CardState CardTransactions::CheckCard()
{
    CardSession session(*this);
    if (!SelectCard(MainSector))
        return CardState::Unreadable;
    QString block;
    if (!readBlock(m_family == CardFamily::Page ? 12 : 54, &block))
        return CardState::Unreadable;
    return block.mid(24, 8) == FormatTagDigits ? CardState::Usable : CardState::NotOurs;
}

CardCheck CardTransactions::PrepareCardImage()
{
    m_oldCardNumber.clear();
    CardSession session(*this);
    if (m_encoderBusy)
        return {TextKey{"Message", "MsgEncoderBusy"}};
    const CardState check = CheckCard();
    if (check == CardState::NotOurs)
        return {TextKey{"Message", "Msg35"}};
    if (m_cardChanged)
        return {TextKey{"Message", "MsgOtherCard"}};
    if (check != CardState::Usable)
        return {TextKey{"Message", "Msg44"}};
    m_image.reset();
    return {};
}

QString CardTransactions::ReadMainHead()
{
    CardSession session(*this);
    QString block;
    if (!SelectCard(MainSector) || !readBlock(m_family == CardFamily::Page ? 4 : 52, &block))
        return {};
    return block;
}

CardResult CardTransactions::ReadCardImage(bool beep)
{
    CardSession session(*this);
    // Cleared before the select as well, so that a card that is gone never leaves the previous
    // card's text behind for a caller to decode.
    m_readText.clear();
    m_backupText.clear();
    if (!SelectCard(MainSector))
        return CardResult::Failed;
    return readSelectedCard(beep);
}

CardResult CardTransactions::readSelectedCard(bool beep)
{
    const bool page = m_family == CardFamily::Page;
    for (int address : page ? std::array{4, 8, 12} : std::array{52, 53, 54}) {
        QString block;
        if (!SelectCard(MainSector) || !readBlock(address, &block))
            return CardResult::ReadFailed;
        m_readText += block;
    }

    // A lock reads the main copy; the backup copy is read beside it, so that a card whose copies
    // differ (a write cut short) is seen as such. A guest or staff card cannot be read without it;
    // other kinds may use sector 12 for their own data.
    m_backupText.clear();
    const QString code = m_readText.mid(6, 2);
    if (!page) {
        const bool needed = code == u"0E"_s || code == u"0D"_s;
        QString backup;
        if (!SelectCard(BackupSector)) {
            if (needed)
                return CardResult::Failed;
        } else {
            for (int address = 48; address <= 50; ++address) {
                QString block;
                if (!readBlock(address, &block)) {
                    if (needed)
                        return CardResult::ReadFailed;
                    backup.clear();
                    break;
                }
                backup += block;
            }
        }
        m_backupText = backup;
    }

    if (beep && !m_readText.startsWith(QString(10, u'0')))
        EncoderBeep();
    return CardResult::Ok;
}

CardCheck CardTransactions::ReadOldCardNumber()
{
    CardSession session(*this);
    const CardCheck check = PrepareCardImage();
    if (!check.usable())
        return check;
    m_readText.clear();
    // A card that answers but cannot be read whole may be a card in the register, whose rows would
    // stay behind a card written over it: it is refused as a card that cannot be read.
    if (readSelectedCard(false) != CardResult::Ok)
        return {TextKey{"Message", "Msg44"}};
    if (m_readText.left(6) != m_hotelCode)
        return check;

    m_oldCardNumber = cardNumberOf(m_readText);
    return check;
}

QString CardTransactions::cardNumberOf(const QString& text)
{
    const QString code = text.mid(6, 2);
    qsizetype from = -1;
    if (code == u"0A"_s || code == u"84"_s)
        from = 32;
    else if (code == u"0B"_s)
        from = 24;
    else if (code == u"0C"_s)
        from = 8;
    else if (code == u"0D"_s || code == u"0E"_s)
        from = 18;
    return from >= 0 ? text.mid(from, 6) : QString();
}

bool CardTransactions::SetBackupTrailer(BackupTrailer trailer)
{
    CardSession session(*this);
    if (!SelectCard(BackupSector))
        return false;
    // A page card has no sector 12: address 51 is past the end of small page cards, which would
    // fail every write, and on large ones it is open user memory, where the trailer would leave
    // part of the backup key readable by anyone.
    if (m_family == CardFamily::Page)
        return true;
    if (m_encoder.writeHex(m_handle, BackupTrailerBlock, trailerText(trailer)) != 0) {
        lostState();
        return false;
    }
    return true;
}

CardResult CardTransactions::writePageCopy(const std::function<bool()>& beforeComplete)
{
    // The first page carries the hotel code: it is emptied first and written last, so that no lock
    // reads a mix of the card before and the card being written.
    const QString first = m_image.page(0);
    const bool deferFirst = first != Zeros32.left(8);
    if (deferFirst && !writeBlock(4, Zeros32))
        return CardResult::WriteFailed;
    for (int k = deferFirst ? 1 : 0; k < CardImage::PageCount; ++k) {
        if (!writeBlock(4 + k, m_image.page(k)))
            return CardResult::WriteFailed;
    }
    if (beforeComplete && !beforeComplete())
        return CardResult::WriteFailed;
    if (deferFirst && !(SelectCard(MainSector) && writeBlock(4, first))) {
        m_mayStillOpen = !(SelectCard(MainSector) && writeBlock(4, Zeros32));
        return CardResult::WriteFailed;
    }
    return CardResult::Ok;
}

bool CardTransactions::blankBackupFirstBlock()
{
    // The trailer is writable with key A whether the copy is locked or not.
    return SetBackupTrailer(BackupTrailer::Open) && SelectCard(BackupSector) && writeBlock(48, Zeros32);
}

CardResult CardTransactions::writeImage(bool beep, bool locked, const std::function<bool()>& beforeComplete)
{
    CardSession session(*this);
    // Every way out that is not a complete write sets NotWritten, so that the status bar never
    // shows an earlier success after a failed write.
    m_writeStatus = WriteOutcome::NotWritten;
    m_mayStillOpen = false;
    const auto failed = [this](CardResult main) {
        m_lastMainCopyResult = main;
        return m_cardChanged ? CardResult::CardChanged : CardResult::Failed;
    };
    if (!SelectCard(MainSector))
        return failed(CardResult::Failed);

    if (m_family == CardFamily::Page) {
        // One copy: what a second pass would write is what the first has just written.
        const CardResult main = writePageCopy(beforeComplete);
        if (main != CardResult::Ok)
            return failed(main);
    } else {
        // Block 52 carries the hotel code. Emptied first and written after everything else, the main
        // copy is a complete card only once all of it is on the card: a write cut short leaves a
        // card that no lock takes, never one that mixes the old card with the new.
        const QString first = m_image.block(0);
        const bool deferFirst = first != Zeros32;
        if (deferFirst && !writeBlock(52, Zeros32))
            return failed(CardResult::WriteFailed);
        for (int b = deferFirst ? 1 : 0; b < CardImage::BlockCount; ++b) {
            if (!SelectCard(MainSector))
                return failed(CardResult::Failed);
            if (!writeBlock(52 + b, m_image.block(b)))
                return failed(CardResult::WriteFailed);
        }
        // With its first block still to come the main copy is not complete yet.
        const CardResult backupFailed = deferFirst ? CardResult::Failed : CardResult::Ok;
        if (beforeComplete && !beforeComplete())
            return failed(backupFailed);
        // The backup copy is made the same way: its first block emptied before the others and
        // written last, so that it is never a mix of two cards either. Once it is complete and the
        // main copy is not, a failure empties it again, or whatever trusts the backup copy would
        // take the card for a whole one.
        bool backupComplete = false;
        const auto backupFailure = [&] {
            if (backupComplete && deferFirst)
                m_mayStillOpen = !blankBackupFirstBlock();
            return failed(backupFailed);
        };
        if (!SetBackupTrailer(BackupTrailer::Open))
            return failed(backupFailed);
        if (deferFirst && !(SelectCard(BackupSector) && writeBlock(48, Zeros32)))
            return failed(backupFailed);
        for (int b = deferFirst ? 1 : 0; b < CardImage::BlockCount; ++b) {
            if (!SelectCard(BackupSector) || !writeBlock(48 + b, m_image.block(b)))
                return failed(backupFailed);
        }
        if (deferFirst) {
            // Whether a failing write was taken by the card is not known: it counts as taken.
            backupComplete = true;
            if (!(SelectCard(BackupSector) && writeBlock(48, first)))
                return backupFailure();
        }
        if (locked && !SetBackupTrailer(BackupTrailer::Locked))
            return backupFailure();
        if (deferFirst && !(SelectCard(MainSector) && writeBlock(52, first))) {
            // A card may report a failure after it took the block: it is emptied again, and when
            // even that fails the caller must say that the card may open doors.
            const bool mainBlank = SelectCard(MainSector) && writeBlock(52, Zeros32);
            const bool backupBlank = blankBackupFirstBlock();
            m_mayStillOpen = !mainBlank || !backupBlank;
            return failed(CardResult::WriteFailed);
        }
    }
    m_lastMainCopyResult = CardResult::Ok;
    if (beep) {
        EncoderBeep();
        m_writeStatus = WriteOutcome::Written;
    }
    return CardResult::Ok;
}

CardResult CardTransactions::WriteCardImage(bool beep)
{
    return writeImage(beep, false, {});
}

CardResult CardTransactions::WriteLockedCardImage(bool beep, const std::function<bool()>& beforeComplete)
{
    return writeImage(beep, true, beforeComplete);
}

CardResultView CardTransactions::ShowCardResult(CardResult result, TextKey failureKey,
                                                TextKey successKey) const
{
    const bool succeeded = result == CardResult::Ok;
    return {succeeded, succeeded ? successKey : failureKey, m_resultBoxFlag};
}
