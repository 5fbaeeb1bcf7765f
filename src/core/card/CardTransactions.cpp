#include "CardTransactions.h"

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

const QString Ok = u"0"_s;
const QString Failed = u"1"_s;
const QString NotOurs = u"2"_s;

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
    return {keyFromConfig(stores, ConfigKeys::MainKey, DefaultMainKey),
            keyFromConfig(stores, ConfigKeys::BackupKey, DefaultBackupKey)};
}

CardTransactions::CardTransactions(Encoder& encoder, QString hotelCode, CardKeys keys)
    : m_encoder(encoder), m_hotelCode(hotelCode.toUpper()), m_keys(std::move(keys))
{}

QByteArray CardTransactions::trailerText(BackupTrailer trailer) const
{
    return m_keys.backupKey + (trailer == BackupTrailer::Open ? OpenAccess : LockedAccess) +
           QByteArray(12, 'F');
}

bool CardTransactions::OpenEncoder()
{
    m_handle = m_encoder.init(Port, Baud);
    return m_handle > 0;
}

bool CardTransactions::CloseEncoder()
{
    return m_encoder.exit(m_handle) == 0;
}

void CardTransactions::EncoderBeep(std::uint16_t duration)
{
    m_encoder.beep(m_handle, duration);
}

bool CardTransactions::SelectCard(int sector)
{
    std::uint16_t answer = 0;
    if (m_encoder.request(m_handle, 0, &answer) != 0)
        return false;
    if (answer == 0x0002 || answer == 0x0004)
        m_family = CardFamily::Sector;
    else if (answer == 0x0044)
        m_family = CardFamily::Page;

    std::uint32_t serial = 0;
    if (m_encoder.card(m_handle, 0, &serial) != 0)
        return false;
    if (sector == MainSector)
        m_cardSerial = u"%1"_s.arg(serial, 8, 16, QChar(u'0')).toUpper();

    if (m_family == CardFamily::Page) {
        std::uint32_t selectSerial = 0;
        std::array<std::uint8_t, 16> scratch{};
        return m_encoder.anticoll2(m_handle, 0, &selectSerial) == 0 &&
               m_encoder.select2(m_handle, selectSerial, scratch.data()) == 0;
    }
    const QByteArray& key = sector == BackupSector    ? m_keys.backupKey
                            : sector == FactorySector ? FactoryKey
                                                      : m_keys.mainKey;
    const auto s = static_cast<std::uint8_t>(sector);
    return m_encoder.loadKeyHex(m_handle, KeyA, s, key) == 0 &&
           m_encoder.authentication(m_handle, KeyA, s) == 0;
}

QString CardTransactions::openSector(int sector, const QByteArray& key)
{
    const auto s = static_cast<std::uint8_t>(sector);
    if (m_encoder.loadKeyHex(m_handle, KeyA, s, key) != 0)
        return u"(dc_load_key_hex)"_s;
    std::uint32_t serial = 0;
    if (m_encoder.card(m_handle, 0, &serial) != 0)
        return u"(dc_card)"_s;
    if (m_encoder.authentication(m_handle, KeyA, s) != 0)
        return u"(dc_authentication)"_s;
    return Ok;
}

QString CardTransactions::OpenSectorMainKey(int sector)
{
    return openSector(sector, m_keys.mainKey);
}

QString CardTransactions::OpenSectorBackupKey(int sector)
{
    return openSector(sector, m_keys.backupKey);
}

bool CardTransactions::readHex(int address, QString* digits)
{
    QByteArray data;
    if (m_encoder.readHex(m_handle, static_cast<std::uint8_t>(address), &data) != 0)
        return false;
    // Libraries differ in the case of the digits they return; everything compared later (format tag,
    // hotel code, the two copies) expects upper case. Anything but 32 digits is not a block.
    const QString text = QString::fromLatin1(data.left(32)).toUpper();
    if (!isHexDigits(text, 32))
        return false;
    *digits = text;
    return true;
}

bool CardTransactions::writeHex(int address, const QString& digits)
{
    return m_encoder.writeHex(m_handle, static_cast<std::uint8_t>(address), digits.toLatin1()) == 0;
}

QString CardTransactions::CheckCard()
{
    if (!SelectCard(MainSector))
        return Failed;
    QString block;
    if (!readHex(m_family == CardFamily::Page ? 12 : 54, &block))
        return Failed;
    return block.mid(24, 8) == FormatTagDigits ? Ok : NotOurs;
}

CardCheck CardTransactions::PrepareCardImage()
{
    m_oldCardNumber.clear();
    const QString check = CheckCard();
    if (check == NotOurs)
        return {TextKey{"Message", "Msg35"}};
    if (check != Ok)
        return {TextKey{"Message", "Msg44"}};
    m_image.reset();
    return {};
}

QString CardTransactions::ReadCardImage(bool beep)
{
    // Cleared before the select as well, so that a card that is gone never leaves the previous
    // card's text behind for a caller to decode.
    m_readText.clear();
    if (!SelectCard(MainSector))
        return Failed;
    return readSelectedCard(beep);
}

QString CardTransactions::readSelectedCard(bool beep)
{
    const bool page = m_family == CardFamily::Page;
    for (int address : page ? std::array{4, 8, 12} : std::array{52, 53, 54}) {
        QString block;
        if (!readHex(address, &block))
            return u"dc_read_hex"_s;
        m_readText += block;
    }

    const QString code = m_readText.mid(6, 2);
    if (!page && (code == u"0E"_s || code == u"0D"_s)) {
        if (!SelectCard(BackupSector))
            return Failed;
        QString backup;
        for (int address = 48; address <= 50; ++address) {
            QString block;
            if (!readHex(address, &block))
                return u"dc_read_hex"_s;
            backup += block;
        }
        if (m_readText > backup)
            m_readText = backup;
    }

    if (beep && !m_readText.startsWith(QString(10, u'0')))
        EncoderBeep();
    return Ok;
}

CardCheck CardTransactions::ReadOldCardNumber()
{
    const CardCheck check = PrepareCardImage();
    if (!check.usable())
        return check;
    // The check has just selected the card for the main sector, and reading its last block changed
    // nothing of that, so the copy is read without selecting the card a second time. A card taken
    // away in between fails the read instead of the select, which leaves no old number either way.
    m_readText.clear();
    if (readSelectedCard(false) != Ok || m_readText.left(6) != m_hotelCode)
        return check;

    const QString code = m_readText.mid(6, 2);
    qsizetype from = -1;
    if (code == u"0A"_s || code == u"84"_s)
        from = 32;
    else if (code == u"0B"_s)
        from = 24;
    else if (code == u"0C"_s)
        from = 8;
    else if (code == u"0D"_s || code == u"0E"_s)
        from = 18;
    if (from >= 0)
        m_oldCardNumber = m_readText.mid(from, 6);
    return check;
}

QString CardTransactions::writeCopy(int sector, const QString& failure)
{
    if (!SelectCard(sector))
        return Failed;
    if (m_family == CardFamily::Page) {
        for (int k = 0; k < CardImage::PageCount; ++k) {
            if (!writeHex(4 + k, m_image.page(k) + Padding))
                return failure;
        }
        return Ok;
    }
    const int firstBlock = 4 * sector;
    for (int b = 0; b < CardImage::BlockCount; ++b) {
        if (!writeHex(firstBlock + b, m_image.block(b) + Padding))
            return failure;
    }
    return Ok;
}

QString CardTransactions::WriteMainCopy()
{
    return writeCopy(MainSector, u"dc_write_hex"_s);
}

QString CardTransactions::WriteBackupCopy()
{
    return writeCopy(BackupSector, Failed);
}

bool CardTransactions::SetBackupTrailer(BackupTrailer trailer)
{
    if (!SelectCard(BackupSector))
        return false;
    // A page card has no sector 12: address 51 is past the end of small page cards, which would
    // fail every write, and on large ones it is open user memory, where the trailer would leave
    // part of the backup key readable by anyone.
    if (m_family == CardFamily::Page)
        return true;
    return m_encoder.writeHex(m_handle, BackupTrailerBlock, trailerText(trailer)) == 0;
}

QString CardTransactions::writeImage(bool beep, bool locked)
{
    const QString main = WriteMainCopy();
    m_lastMainCopyResult = main;
    // Every way out that is not a complete write sets status 5, so that the status bar never shows
    // an earlier success after a failed write.
    m_writeStatus = 5;
    // SetBackupTrailer selects sector 12 itself; selecting it before as well only repeated the same
    // four calls.
    if (!SetBackupTrailer(BackupTrailer::Open))
        return Failed;
    const QString backup = WriteBackupCopy();
    if (locked && !SetBackupTrailer(BackupTrailer::Locked))
        return Failed;
    const bool written = main == Ok && backup == Ok;
    if (written && beep) {
        EncoderBeep();
        m_writeStatus = 4;
    }
    return written ? Ok : Failed;
}

QString CardTransactions::WriteCardImage(bool beep)
{
    return writeImage(beep, false);
}

QString CardTransactions::WriteLockedCardImage(bool beep)
{
    return writeImage(beep, true);
}

CardResultView CardTransactions::ShowCardResult(const QString& result, TextKey failureKey,
                                                TextKey successKey) const
{
    const bool succeeded = result == Ok;
    return {succeeded, succeeded ? successKey : failureKey, m_resultBoxFlag};
}
