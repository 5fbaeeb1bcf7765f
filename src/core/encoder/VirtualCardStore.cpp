/*
 * Keeps virtual cards as raw dump files in one folder, builds new dumps for each card kind, and
 * records the card on the encoder in a one-line "placed" file. The length of a serial picks the
 * file's extension, and the extension together with the exact file size picks the kind, so a file
 * of the wrong size reads as no card. newCard picks or checks a serial, builds the dump with
 * makeDump and stores it through saveRaw. place writes the serial into the placed file, and
 * placed() reads it back and checks that the card's file still exists. Every write goes through
 * replaceFile.
 */
#include "VirtualCardStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cctype>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int UltralightPages = 16;
constexpr int NtagPages = 231;

bool isHex(const QByteArray& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Twelve hex digits in upper case, or empty.
QByteArray normalKey(const QByteArray& key)
{
    // For example, "a3c5e7092b4d" becomes "A3C5E7092B4D"; 11 digits or any non-hex character gives
    // an empty result.
    return key.size() == 12 && isHex(key) ? key.toUpper() : QByteArray();
}

QByteArray trailer(const QByteArray& keyA, const QByteArray& keyB)
{
    // Key A, the four fixed access bytes, then key B: 12 + 8 + 12 hex digits, which is 16 bytes,
    // exactly one block.
    return QByteArray::fromHex(keyA + "FF078069" + keyB);
}

// Replaces a file so that a reader (the program, cardsim, the shared library) sees either the old or
// the new content, never a torn one. Unlike QSaveFile it does not wait for the disk (fsync costs about
// 5 ms per block write, and a virtual card needs no protection against power loss). The file is
// readable by its owner only: card dumps hold the hotel's keys.
bool replaceFile(const QString& path, const QByteArray& content)
{
    // The temporary file sits beside the target, so the rename stays within one file system.
    QTemporaryFile temp(path + u".XXXXXX"_s);
    // flush hands Qt's buffer to the system before the rename, so the renamed file already holds
    // every byte.
    if (!temp.open() || temp.write(content) != content.size() || !temp.flush())
        return false;
    // rename replaces the target in a single step. When it fails, the temporary file is still
    // auto-removed when temp is destroyed.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // After the rename the temporary name is gone, so the destructor must not act on it.
    temp.setAutoRemove(false);
    return true;
}

const QByteArray TransportKey = "FFFFFFFFFFFF";
const QByteArray FormatTag = QByteArray::fromHex("01010205");

QByteArray classicDump(bool fourK, const QByteArray& uid, bool factory, const QByteArray& mainKey,
                       const QByteArray& backupKey)
{
    const int sectors = fourK ? 40 : 16;
    const int size = fourK ? 4096 : 1024;
    QByteArray dump(size, '\0');
    auto put = [&dump](int block, int offset, const QByteArray& bytes) {
        dump.replace(block * 16 + offset, bytes.size(), bytes);
    };
    auto lastBlock = [](int sector) {
        // Sectors 0 to 31 have 4 blocks each, and sectors 32 to 39 have 16 each, starting at block
        // 128. Sector 13 ends at block 55, sector 32 at 143 and sector 39 at 255, the last block
        // of a 4096-byte dump.
        return sector < 32 ? 4 * sector + 3 : 128 + 16 * (sector - 32) + 15;
    };
    for (int sector = 0; sector < sectors; ++sector)
        put(lastBlock(sector), 0, trailer(TransportKey, TransportKey));

    // The manufacturer block: serial, its check byte, SAK, ATQA (low byte first), maker's data.
    QByteArray block0 = uid;
    // The uid must hold at least 4 bytes. Block 0 is 4 uid bytes, 1 check byte, 3 bytes from the
    // line below and 8 more, 16 in all.
    block0.append(static_cast<char>(uid.at(0) ^ uid.at(1) ^ uid.at(2) ^ uid.at(3)));
    block0.append(fourK ? QByteArray::fromHex("180200") : QByteArray::fromHex("080400"));
    block0.append(QByteArray::fromHex("6263646566676869"));
    put(0, 0, block0);

    // A hotel-ready card gets key A of sector 12 (backup) and of sector 13 (main), and the format
    // tag in the last 4 bytes of block 54, which is sector 13's third block. Each key B stays the
    // transport key.
    if (!factory) {
        put(lastBlock(12), 0, trailer(backupKey, TransportKey));
        put(lastBlock(13), 0, trailer(mainKey, TransportKey));
        put(54, 12, FormatTag);
        if (fourK)
            for (int sector = 32; sector < 40; ++sector)
                put(lastBlock(sector), 0, trailer(mainKey, TransportKey));
    }
    return dump;
}

QByteArray pageDump(bool ntag, const QByteArray& uid, bool factory)
{
    // Here the uid must hold 7 bytes. The 12-byte head fills pages 0 to 2.
    QByteArray dump((ntag ? NtagPages : UltralightPages) * 4, '\0');
    const auto u = [&uid](int i) {
        return static_cast<char>(uid.at(i));
    };
    // Serial with its two check bytes (the first includes the cascade tag 0x88), then the internal
    // byte and the two lock bytes; page 3 is the one-time-programmable page (on an NTAG-type card it
    // holds the capability container).
    const char bcc0 = static_cast<char>(0x88 ^ uid.at(0) ^ uid.at(1) ^ uid.at(2));
    const char bcc1 = static_cast<char>(uid.at(3) ^ uid.at(4) ^ uid.at(5) ^ uid.at(6));
    const QByteArray head =
        QByteArray() + u(0) + u(1) + u(2) + bcc0 + u(3) + u(4) + u(5) + u(6) + bcc1 + '\x48' + '\0' + '\0';
    dump.replace(0, head.size(), head);
    if (ntag)
        dump.replace(12, 4, QByteArray::fromHex("E1106D00"));
    if (!factory)
        dump.replace(15 * 4, 4, FormatTag);
    return dump;
}
} // namespace

// The folder is stored as an absolute path. It is made owner-only only when this constructor
// creates it; an existing folder keeps its mode, and a failed mkpath is passed over silently.
VirtualCardStore::VirtualCardStore(QString folder) : m_folder(QDir(folder).absolutePath())
{
    // The cards' trailers hold the hotel's keys.
    if (!QFileInfo(m_folder).isDir() && QDir().mkpath(m_folder))
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

int VirtualCardStore::dumpSize(CardKind kind)
{
    switch (kind) {
    case CardKind::Classic1K:
        return 1024;
    case CardKind::Classic4K:
        return 4096;
    case CardKind::Ultralight:
        // 16 × 4 = 64 bytes for an Ultralight and 231 × 4 = 924 for an NTAG-type card.
        return UltralightPages * 4;
    case CardKind::Ntag:
        return NtagPages * 4;
    }
    return 0;
}

std::optional<CardKind> VirtualCardStore::kindOfDump(const QString& fileName, qint64 size)
{
    // Both the extension and the exact size must fit. "x.mfu" with 924 bytes is Ntag; with 1000
    // bytes it is no kind. The suffix check is case-sensitive.
    if (fileName.endsWith(u".mfd"_s)) {
        if (size == 1024)
            return CardKind::Classic1K;
        if (size == 4096)
            return CardKind::Classic4K;
    } else if (fileName.endsWith(u".mfu"_s)) {
        if (size == UltralightPages * 4)
            return CardKind::Ultralight;
        if (size == NtagPages * 4)
            return CardKind::Ntag;
    }
    return std::nullopt;
}

QString VirtualCardStore::kindName(CardKind kind)
{
    switch (kind) {
    case CardKind::Classic1K:
        return u"1k"_s;
    case CardKind::Classic4K:
        return u"4k"_s;
    case CardKind::Ultralight:
        return u"ul"_s;
    case CardKind::Ntag:
        return u"ntag"_s;
    }
    return {};
}

std::optional<CardKind> VirtualCardStore::kindFromName(const QString& name)
{
    for (CardKind kind : {CardKind::Classic1K, CardKind::Classic4K, CardKind::Ultralight, CardKind::Ntag})
        if (name.compare(kindName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

QString VirtualCardStore::normalSerial(const QString& serial)
{
    if (serial.size() != 8 && serial.size() != 14)
        return {};
    for (QChar c : serial)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return {};
    // "04a1b2c3d4e5f6" becomes "04A1B2C3D4E5F6", while "abc" or 10 digits give an empty result.
    return serial.toUpper();
}

QString VirtualCardStore::cardFile(const QString& serial) const
{
    const QString normal = normalSerial(serial);
    if (normal.isEmpty())
        return {};
    return m_folder + u'/' + normal + (normal.size() == 8 ? u".mfd"_s : u".mfu"_s);
}

QString VirtualCardStore::placedFile() const
{
    return m_folder + u"/placed"_s;
}

QByteArray VirtualCardStore::makeDump(CardKind kind, const QByteArray& uid, bool factory,
                                      const HotelKeys& keys)
{
    // Keys are normalized here. They are used only for hotel-ready sector cards, and newCard has
    // already refused bad keys for those.
    if (isSectorCard(kind))
        return classicDump(kind == CardKind::Classic4K, uid, factory, normalKey(keys.mainKey),
                           normalKey(keys.backupKey));
    return pageDump(kind == CardKind::Ntag, uid, factory);
}

QString VirtualCardStore::newCard(CardKind kind, bool factory, const HotelKeys& keys, const QString& serial)
{
    // A page card ignores the keys, so only a hotel-ready sector card needs both keys to be
    // well-formed.
    if (!factory && isSectorCard(kind) &&
        (normalKey(keys.mainKey).isEmpty() || normalKey(keys.backupKey).isEmpty()))
        return {};
    const int uidSize = isSectorCard(kind) ? 4 : 7;
    QString chosen = normalSerial(serial);
    // A given serial must fit the kind: 8 digits for a sector card, 14 for a page card. An 8-digit
    // serial for an Ultralight is refused.
    if (!serial.isEmpty() && chosen.size() != 2 * uidSize)
        return {};
    if (serial.isEmpty()) {
        // Draws random serials until no file of that name exists. A 4-byte uid starting with 0x88
        // skips to the loop condition, where chosen is still empty or names an existing file, so
        // the loop draws again.
        do {
            QByteArray uid(uidSize, '\0');
            for (char& byte : uid)
                byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
            if (uidSize == 7)
                uid[0] = '\x04'; // the maker's code of the usual page cards
            else if (uid.at(0) == '\x88')
                continue; // the cascade tag is never the first byte of a 4-byte serial
            chosen = QString::fromLatin1(uid.toHex().toUpper());
        } while (chosen.isEmpty() || QFile::exists(cardFile(chosen)));
    }
    // Refuses a given serial that is already taken.
    if (QFile::exists(cardFile(chosen)))
        return {};
    const QByteArray uid = QByteArray::fromHex(chosen.toLatin1());
    return saveRaw(chosen, makeDump(kind, uid, factory, keys)) ? chosen : QString();
}

QStringList VirtualCardStore::serials() const
{
    QStringList result;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({u"*.mfd"_s, u"*.mfu"_s}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString serial = normalSerial(file.completeBaseName());
        // Skips names that cardFile would not produce, such as lower-case serials or an 8-digit
        // name ending in .mfu. Sizes are not checked here.
        if (!serial.isEmpty() && cardFile(serial) == file.absoluteFilePath())
            result.append(serial);
    }
    return result;
}

bool VirtualCardStore::place(const QString& serial)
{
    const QString file = cardFile(serial);
    if (file.isEmpty() || !QFile::exists(file))
        return false;
    // The trailing newline is removed again by trimmed() in placed().
    return replaceFile(placedFile(), normalSerial(serial).toLatin1() + '\n');
}

bool VirtualCardStore::remove()
{
    // No placed file already means no card, which counts as success.
    if (!QFile::exists(placedFile()))
        return true;
    return QFile::remove(placedFile());
}

QString VirtualCardStore::placed() const
{
    QFile in(placedFile());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 bytes. A serial whose card file has been deleted reads as empty.
    const QString serial = normalSerial(QString::fromLatin1(in.read(64).trimmed()));
    return !serial.isEmpty() && QFile::exists(cardFile(serial)) ? serial : QString();
}

std::optional<CardKind> VirtualCardStore::kind(const QString& serial) const
{
    const QString file = cardFile(serial);
    if (file.isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    if (!info.exists())
        return std::nullopt;
    return kindOfDump(file, info.size());
}

QByteArray VirtualCardStore::raw(const QString& serial) const
{
    const QString file = cardFile(serial);
    if (file.isEmpty())
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray dump = in.readAll();
    // A dump whose size does not fit its extension reads as empty.
    return kindOfDump(file, dump.size()) ? dump : QByteArray();
}

std::optional<QByteArray> VirtualCardStore::block(const QString& serial, int block) const
{
    const std::optional<CardKind> cardKind = kind(serial);
    if (!cardKind)
        return std::nullopt;
    const int unit = unitSize(*cardKind);
    const QByteArray dump = raw(serial);
    // On a 1K card, block 63 gives bytes 1008 to 1023 and block 64 gives nothing. On an
    // Ultralight, page 15 gives bytes 60 to 63.
    if (block < 0 || (block + 1) * unit > dump.size())
        return std::nullopt;
    return dump.mid(block * unit, unit);
}

bool VirtualCardStore::setBlock(const QString& serial, int block, const QByteArray& bytes)
{
    const std::optional<CardKind> cardKind = kind(serial);
    // bytes must be exactly one block or page, so the offsets below use its size as the unit.
    if (!cardKind || bytes.size() != unitSize(*cardKind))
        return false;
    QByteArray dump = raw(serial);
    if (block < 0 || (block + 1) * bytes.size() > dump.size())
        return false;
    dump.replace(block * bytes.size(), bytes.size(), bytes);
    return saveRaw(serial, dump);
}

bool VirtualCardStore::saveRaw(const QString& serial, const QByteArray& dump)
{
    const QString file = cardFile(serial);
    // The dump's size must fit the serial's extension; 64 bytes under an 8-digit serial are
    // refused.
    if (file.isEmpty() || !kindOfDump(file, dump.size()))
        return false;
    return replaceFile(file, dump);
}
