/*
 * Simulates a contactless card encoder on top of a folder of card dump files kept by a
 * VirtualCardStore, so the program's encoder calls can run without hardware. Each public method
 * passes a lambda to State::call, which adds latency, numbers the call, injects scheduled faults,
 * logs the outcome and applies scheduled card removals or swaps. The card on the encoder is
 * whatever serial the store's placed file names, and its dump is re-read only when the file's stat
 * signature changes. Calls must follow the reader's order (request or card, then anticoll2 and
 * select2 for page cards, or loadKeyHex and authentication for sector cards) before readHex or
 * writeHex succeed. Any failed call drops the card back to the idle stage.
 */
#include "SimEncoder.h"

#include "MifareAccess.h"
#include "VirtualCardStore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using MifareAccess::KeyType;

namespace {
// The only handle init() hands out; checkHandle accepts no other value.
constexpr int DeviceHandle = 1;

// Enough of a file's identity to see that another process (cardsim, the program, the shared
// library) has replaced it, without reading it: atomic saves give it a new inode.
struct FileSignature
{
    bool exists = false;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileSignature&) const = default;
};

// A failed stat yields the default signature, so two missing files compare equal and a file that
// vanishes differs from any existing one.
FileSignature signatureOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_mtim.tv_nsec)};
}

// Returns true for an empty array, so callers check the length before relying on it.
bool isHex(const QByteArray& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Reads four bytes from `at` as a big-endian number, so bytes 01 02 03 04 give 0x01020304; the
// caller must leave four bytes available.
std::uint32_t bigEndian(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// Modes 0 to 2 use key A; isKeyMode also admits 4 to 6, which count as key B.
bool isKeyA(std::uint8_t mode)
{
    return mode <= 2;
}

bool isKeyMode(std::uint8_t mode)
{
    return mode <= 2 || (mode >= 4 && mode <= 6);
}

bool isRequestMode(std::uint8_t mode)
{
    return mode <= 1;
}

// request moves Idle to Ready, card moves Idle to Cascade1 or Selected, select2 moves Cascade1 to
// Selected, and authentication moves Selected to Authenticated.
enum class Stage
{
    Idle,          // nothing selected: a request or card call comes first
    Ready,         // answered a request
    Cascade1,      // page card: first half of its serial selected, anticoll2/select2 to follow
    Selected,      // sector card selected (keys next) or page card fully selected
    Authenticated, // sector card: one sector open
};

// Lock bits of a page card (page 2, bytes 2 and 3): bit 3 of the first locks page 3, bits 4-7 pages
// 4-7, the second byte pages 8-15.
bool pageLocked(const QByteArray& dump, int page)
{
    // Bytes 10 and 11 of the dump are bytes 2 and 3 of page 2, given four-byte pages.
    const int lock0 = static_cast<std::uint8_t>(dump.at(10));
    const int lock1 = static_cast<std::uint8_t>(dump.at(11));
    if (page == 3)
        return (lock0 & 0x08) != 0;
    if (page >= 4 && page <= 7)
        return (lock0 >> page & 1) != 0;
    if (page >= 8 && page <= 15)
        return (lock1 >> (page - 8) & 1) != 0;
    return false;
}

// Lock bits are only ever set; the block-locking bits (0-2 of the first byte) freeze the lock bits of
// page 3, of pages 4-9 and of pages 10-15.
void orLockBytes(QByteArray& dump, std::uint8_t new0, std::uint8_t new1)
{
    // Bits 0 to 2 are read from the old byte, so setting a block-locking bit in this write does
    // not freeze bits written alongside it.
    const int lock0 = static_cast<std::uint8_t>(dump.at(10));
    int frozen0 = 0;
    int frozen1 = 0;
    if (lock0 & 0x01)
        frozen0 |= 0x08;
    // For example, with bit 0x02 already set, a write of new0 0x10 is masked out by frozen0 0xF0,
    // and new1 bits 0 and 1 are masked by frozen1 0x03.
    if (lock0 & 0x02) {
        frozen0 |= 0xF0;
        frozen1 |= 0x03;
    }
    if (lock0 & 0x04)
        frozen1 |= 0xFC;
    // OR with the old value keeps every bit that was set; the mask only drops newly requested
    // bits.
    dump[10] = static_cast<char>(lock0 | (new0 & ~frozen0));
    dump[11] = static_cast<char>(static_cast<std::uint8_t>(dump.at(11)) | (new1 & ~frozen1));
}
} // namespace

// Holds everything one simulated encoder remembers: injected behaviour, the reader's key memory
// and the current card session.
struct SimEncoder::State
{
    explicit State(QString folder) : store(std::move(folder)) {}

    VirtualCardStore store;
    int latencyMs = 0;
    // Counts calls since resetCounters; totalCalls never resets, so scheduled faults and card
    // moves stay tied to absolute call numbers.
    int calls = 0;
    qint64 totalCalls = 0;
    QList<std::uint16_t> beeps;
    // These lists hold absolute call numbers in totalCalls terms, each consumed when that call
    // runs.
    QList<qint64> failAt;
    QList<qint64> removeAfter;
    QList<std::pair<qint64, QString>> swapAfter;
    bool open = false;
    std::unique_ptr<QFile> log;

    // The reader's key memory, by (mode, sector); it outlives cards.
    QHash<int, QByteArray> keys;

    // The card being talked to.
    Stage stage = Stage::Idle;
    QString serial;
    CardKind kind = CardKind::Classic1K;
    QByteArray dump;
    FileSignature dumpSignature;
    // -1 means no sector is open; it is meaningful only while stage is Authenticated.
    int authSector = -1;
    KeyType authKey = KeyType::A;

    // Cache of the placed file: its serial is re-read only when the file's signature changes.
    FileSignature placedSignature;
    QString placedSerial;

    // Returns the serial named by the placed file (at most 64 bytes, trimmed and normalised), or
    // empty when the file is missing or unreadable.
    QString placedNow()
    {
        const FileSignature now = signatureOf(store.placedFile());
        if (!(now == placedSignature)) {
            placedSignature = now;
            placedSerial.clear();
            QFile in(store.placedFile());
            if (now.exists && in.open(QIODevice::ReadOnly))
                placedSerial = VirtualCardStore::normalSerial(QString::fromLatin1(in.read(64).trimmed()));
        }
        return placedSerial;
    }

    // Re-reads the card's file only when it was replaced since it was last read.
    bool refreshCard()
    {
        // Returns false when the file is missing, unreadable, or of a size kindOfDump rejects; the
        // old dump and kind are then kept unchanged.
        const QString file = store.cardFile(serial);
        const FileSignature now = signatureOf(file);
        if (!now.exists)
            return false;
        if (now == dumpSignature)
            return true;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray read = in.readAll();
        const std::optional<CardKind> readKind = VirtualCardStore::kindOfDump(file, read.size());
        if (!readKind)
            return false;
        dump = read;
        kind = *readKind;
        dumpSignature = now;
        return true;
    }

    // The card of the session still lies on the encoder.
    bool cardPresent() { return !serial.isEmpty() && placedNow() == serial && refreshCard(); }

    // A card comes into the field: whatever was selected or open before is gone.
    bool startSession()
    {
        // Resetting first means a failed session start still leaves nothing selected or
        // authenticated.
        stage = Stage::Idle;
        authSector = -1;
        const QString placed = placedNow();
        if (placed.isEmpty())
            return false;
        // A different card clears the signature so refreshCard reads its file even if the stat
        // data happened to match.
        if (placed != serial) {
            serial = placed;
            dumpSignature = {};
        }
        if (!refreshCard()) {
            // Clearing the serial makes cardPresent false until a later request or card call
            // succeeds.
            serial.clear();
            return false;
        }
        return true;
    }

    // Keeps serial and dump, so the same card can be selected again without re-reading its file.
    void dropSession()
    {
        stage = Stage::Idle;
        authSector = -1;
    }

    bool isSectorCard() const { return VirtualCardStore::isSectorCard(kind); }
    // The number of blocks or pages, depending on the card kind's unit size.
    int units() const { return dump.size() / VirtualCardStore::unitSize(kind); }

    bool save(const QByteArray& next)
    {
        if (!store.saveRaw(serial, next))
            return false;
        dump = next;
        // Recording the new signature stops the next refreshCard from re-reading the file this
        // process just wrote.
        dumpSignature = signatureOf(store.cardFile(serial));
        return true;
    }

    // Every call: latency, counting, fault injection, the failed-command rule, the log line (what the
    // caller got back: the status, or for dc_init the handle) and the card taken away after its call.
    std::int16_t call(const QString& operation, const QString& arguments,
                      const std::function<std::int16_t()>& body,
                      const std::function<int(std::int16_t)>& shown = {})
    {
        // The sleep happens before the fault check, so even injected faults take the configured
        // latency.
        if (latencyMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
        ++calls;
        const qint64 number = ++totalCalls;
        // An injected fault skips the body entirely, so nothing in the card or key state changes
        // for that call.
        std::int16_t status = failAt.removeAll(number) > 0 ? std::int16_t(InjectedFault) : body();
        // A card drops out of its selected or authenticated state on any failed command.
        if (status != Ok)
            dropSession();
        // init passes `shown` so the log records the handle (1 or -1) rather than the status.
        writeLog(operation, arguments, shown ? shown(status) : status);
        // Removal runs before swaps, so a card removed and swapped at the same call ends with the
        // swapped card placed.
        if (removeAfter.removeAll(number) > 0)
            store.remove();
        // Walking backwards keeps takeAt from shifting entries not yet visited; when two swaps
        // share a number, the one scheduled first is placed last and wins.
        for (qsizetype i = swapAfter.size() - 1; i >= 0; --i) {
            if (swapAfter.at(i).first == number)
                store.place(swapAfter.takeAt(i).second);
        }
        return status;
    }

    void writeLog(const QString& operation, const QString& arguments, int status)
    {
        if (!log)
            return;
        QString line = operation;
        if (!arguments.isEmpty())
            line += u' ' + arguments;
        line += u" -> "_s + QString::number(status) + u'\n';
        log->write(line.toUtf8());
        log->flush();
    }

    // Returns Ok only while open and given handle 1; callers use the if-with-initializer form to
    // return any other status at once.
    std::int16_t checkHandle(int handle) const { return open && handle == DeviceHandle ? Ok : NotOpen; }

    // Checks run in order: authenticated stage, block in range, then block inside the open sector,
    // so an out-of-range block reports OutOfRange before the sector mismatch.
    std::int16_t readClassic(int address, QByteArray* data)
    {
        if (stage != Stage::Authenticated)
            return NotAuthenticated;
        if (address >= units())
            return OutOfRange;
        if (MifareAccess::sectorOfBlock(address) != authSector)
            return NotAuthenticated;
        const int trailer = MifareAccess::trailerBlock(authSector);
        // Bytes 6 to 8 of the sector trailer carry the access conditions; if they do not decode,
        // nothing in the sector is readable.
        const QByteArray trailerBytes = dump.mid(trailer * 16, 16);
        const auto conditions = MifareAccess::decode(trailerBytes.mid(6, 3));
        if (!conditions)
            return AccessDenied;
        QByteArray bytes = dump.mid(address * 16, 16);
        if (address == trailer) {
            const MifareAccess::TrailerRights rights = MifareAccess::trailerRights(conditions->at(3));
            // Key A is never returned: its six bytes always read as zero, while access bits and
            // key B are zeroed only when the open key lacks the right.
            bytes.replace(0, 6, QByteArray(6, '\0'));
            if (!MifareAccess::allows(rights.accessRead, authKey))
                bytes.replace(6, 4, QByteArray(4, '\0'));
            if (!MifareAccess::allows(rights.keyBRead, authKey))
                bytes.replace(10, 6, QByteArray(6, '\0'));
        } else {
            const int group = MifareAccess::groupOfBlock(address);
            if (!MifareAccess::allows(MifareAccess::dataRights(conditions->at(group)).read, authKey))
                return AccessDenied;
        }
        *data = bytes.toHex().toUpper();
        return Ok;
    }

    std::int16_t writeClassic(int address, const QByteArray& data)
    {
        // Only the first 32 characters are used; longer input is accepted and the rest ignored.
        if (data.size() < 32 || !isHex(data.left(32)))
            return BadArgument;
        if (stage != Stage::Authenticated)
            return NotAuthenticated;
        if (address >= units())
            return OutOfRange;
        if (MifareAccess::sectorOfBlock(address) != authSector)
            return NotAuthenticated;
        if (address == 0)
            return AccessDenied; // the manufacturer block is read-only
        const QByteArray bytes = QByteArray::fromHex(data.left(32));
        const int trailer = MifareAccess::trailerBlock(authSector);
        const QByteArray old = dump.mid(trailer * 16, 16);
        const auto conditions = MifareAccess::decode(old.mid(6, 3));
        if (!conditions)
            return AccessDenied;
        QByteArray next = dump;
        if (address == trailer) {
            // The card writes the parts of the trailer the key may write and keeps the others.
            const MifareAccess::TrailerRights rights = MifareAccess::trailerRights(conditions->at(3));
            QByteArray written = old;
            bool any = false;
            // Each part of the trailer is copied from the new data only if the open key may write
            // it: key A bytes 0-5, access bits 6-9, key B 10-15.
            auto take = [&](MifareAccess::Keys who, int from, int count) {
                if (MifareAccess::allows(who, authKey)) {
                    written.replace(from, count, bytes.mid(from, count));
                    any = true;
                }
            };
            take(rights.keyAWrite, 0, 6);
            take(rights.accessWrite, 6, 4);
            take(rights.keyBWrite, 10, 6);
            // A trailer write that may change no part at all is refused instead of reporting
            // success.
            if (!any)
                return AccessDenied;
            next.replace(trailer * 16, 16, written);
        } else {
            const int group = MifareAccess::groupOfBlock(address);
            if (!MifareAccess::allows(MifareAccess::dataRights(conditions->at(group)).write, authKey))
                return AccessDenied;
            next.replace(address * 16, 16, bytes);
        }
        // The dump changes only when the store saves the file; otherwise the old dump remains
        // current.
        return save(next) ? Ok : StoreError;
    }

    std::int16_t readPages(int page, QByteArray* data)
    {
        // Page cards need the full select (card, anticoll2, select2); a request alone leaves the
        // stage at Ready and fails here.
        if (stage != Stage::Selected)
            return NotSelected;
        if (page >= units())
            return OutOfRange;
        QByteArray bytes;
        // Reading past the last page rolls over to page 0, as the card does.
        for (int i = 0; i < 4; ++i)
            bytes += dump.mid(((page + i) % units()) * 4, 4);
        *data = bytes.toHex().toUpper();
        return Ok;
    }

    std::int16_t writePage(int page, const QByteArray& data)
    {
        // Only the first eight hex characters (one page) are used.
        if (data.size() < 8 || !isHex(data.left(8)))
            return BadArgument;
        if (stage != Stage::Selected)
            return NotSelected;
        if (page >= units())
            return OutOfRange;
        // Pages 0 and 1 are always refused, as are pages whose lock bit is set.
        if (page < 2 || pageLocked(dump, page))
            return AccessDenied;
        const QByteArray bytes = QByteArray::fromHex(data.left(8));
        QByteArray next = dump;
        if (page == 2) {
            // Only the lock bytes are written, and their bits can only be set.
            orLockBytes(next, static_cast<std::uint8_t>(bytes.at(2)), static_cast<std::uint8_t>(bytes.at(3)));
        } else if (page == 3) {
            // One-time programmable: bits can only be set.
            for (int i = 0; i < 4; ++i)
                next[12 + i] = static_cast<char>(next.at(12 + i) | bytes.at(i));
        } else {
            next.replace(page * 4, 4, bytes);
        }
        return save(next) ? Ok : StoreError;
    }

    // The trailer's keys are masked in the log: a log file must not carry them in the clear.
    QString loggedWrite(int address, const QByteArray& data) const
    {
        // Only the first 32 characters are logged, and masking covers hex characters 0-11 (key A)
        // and 20-31 (key B), leaving the access bits visible.
        QByteArray shown = data.left(32);
        // The check uses the card state before the write runs, and it masks only when the address
        // is its sector's trailer.
        const bool trailer = !serial.isEmpty() && isSectorCard() && address < units() &&
                             MifareAccess::trailerBlock(MifareAccess::sectorOfBlock(address)) == address;
        if (trailer && shown.size() == 32) {
            shown.replace(0, 12, QByteArray(12, '*'));
            shown.replace(20, 12, QByteArray(12, '*'));
        }
        return QString::number(address) + u' ' + QString::fromLatin1(shown);
    }
};

SimEncoder::SimEncoder(QString storeFolder) : m_state(std::make_unique<State>(std::move(storeFolder))) {}

SimEncoder::~SimEncoder() = default;

void SimEncoder::setLatencyMs(int ms)
{
    // Negative values are clamped to zero, which disables the sleep.
    m_state->latencyMs = std::max(0, ms);
}

bool SimEncoder::logCallsTo(const QString& file, QString* error)
{
    // The old log is dropped first, so a failure here leaves calls unlogged; the caller must pass
    // a non-null error pointer, which each failure path fills.
    m_state->log.reset();
    // A link planted in the log's place would have the calls appended to whatever it names; the mode
    // of a file that exists is its owner's choice. Not blocking, so that a FIFO without a reader is
    // refused rather than waited for.
    const int descriptor = ::open(QFile::encodeName(file).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        const int code = errno;
        *error = code == ELOOP
                     ? u"%1 is a symbolic link, which the log never follows"_s.arg(file)
                     : u"cannot open %1: %2"_s.arg(file, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
    struct stat st = {};
    // fstat on the opened descriptor checks the object actually opened, so a FIFO or device opened
    // in place of the path is refused.
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(descriptor);
        *error = u"%1 is not a regular file"_s.arg(file);
        return false;
    }
    ::fcntl(descriptor, F_SETFL, O_APPEND);
    auto log = std::make_unique<QFile>();
    if (!log->open(descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        *error = u"cannot open %1: %2"_s.arg(file, log->errorString());
        return false;
    }
    m_state->log = std::move(log);
    return true;
}

int SimEncoder::callCount() const
{
    return m_state->calls;
}

int SimEncoder::beepCount() const
{
    // One entry is recorded per successful beep call, so this is also the number of such calls
    // since resetCounters.
    return static_cast<int>(m_state->beeps.size());
}

QList<std::uint16_t> SimEncoder::beeps() const
{
    return m_state->beeps;
}

void SimEncoder::failCall(int n)
{
    // n counts from the next call: with 7 calls made, failCall(2) fails call number 9. Values
    // below 1 are ignored.
    if (n >= 1)
        m_state->failAt.append(m_state->totalCalls + n);
}

void SimEncoder::removeCardAfterCall(int n)
{
    if (n >= 1)
        m_state->removeAfter.append(m_state->totalCalls + n);
}

void SimEncoder::swapCardAfterCall(int n, const QString& serial)
{
    if (n >= 1)
        m_state->swapAfter.append({m_state->totalCalls + n, serial});
}

void SimEncoder::resetCounters()
{
    // totalCalls is left alone so pending failCall, removal and swap schedules still fire at their
    // numbers.
    m_state->calls = 0;
    m_state->beeps.clear();
}

VirtualCardStore& SimEncoder::store()
{
    return m_state->store;
}

QString SimEncoder::deviceName() const
{
    // The store's folder stands for the device, so its absolute path names it.
    return QFileInfo(m_state->store.folder()).absoluteFilePath();
}

int SimEncoder::init(std::int16_t port, int baud)
{
    State& s = *m_state;
    // init reports a handle rather than a status: 1 on success, -1 on any failure including an
    // injected fault.
    const auto handle = [](std::int16_t status) {
        return status == Ok ? DeviceHandle : -1;
    };
    // Port and baud are only logged; they do not affect the result.
    return handle(s.call(
        u"dc_init"_s, QString::number(port) + u' ' + QString::number(baud),
        [&]() -> std::int16_t {
            // The store's folder stands for the device: without it there is nothing to open.
            if (!QFileInfo(s.store.folder()).isDir())
                return NotOpen;
            s.open = true;
            return Ok;
        },
        handle));
}

std::int16_t SimEncoder::exit(int handle)
{
    State& s = *m_state;
    return s.call(u"dc_exit"_s, {}, [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        s.open = false;
        // Key memory survives card changes but not closing the device.
        s.keys.clear();
        return Ok;
    });
}

std::int16_t SimEncoder::beep(int handle, std::uint16_t duration)
{
    State& s = *m_state;
    return s.call(u"dc_beep"_s, QString::number(duration), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        s.beeps.append(duration);
        return Ok;
    });
}

std::int16_t SimEncoder::request(int handle, std::uint8_t mode, std::uint16_t* tagType)
{
    State& s = *m_state;
    return s.call(u"dc_request"_s, QString::number(mode), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        if (!tagType || !isRequestMode(mode))
            return BadArgument;
        // Each request restarts the session, so an authenticated sector from before is lost.
        if (!s.startSession())
            return NoCard;
        switch (s.kind) {
        case CardKind::Classic1K:
            *tagType = 0x0004;
            break;
        case CardKind::Classic4K:
            *tagType = 0x0002;
            break;
        case CardKind::Ultralight:
        case CardKind::Ntag:
            *tagType = 0x0044;
            break;
        }
        // Ready allows no further command on its own: reads, writes and authentication need
        // Selected, which request does not set.
        s.stage = Stage::Ready;
        return Ok;
    });
}

std::int16_t SimEncoder::card(int handle, std::uint8_t mode, std::uint32_t* serial)
{
    State& s = *m_state;
    return s.call(u"dc_card"_s, QString::number(mode), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        if (!serial || !isRequestMode(mode))
            return BadArgument;
        // Like the reader's own function, this runs request, anticollision and select in one.
        if (!s.startSession())
            return NoCard;
        if (s.isSectorCard()) {
            *serial = bigEndian(s.dump, 0);
            s.stage = Stage::Selected;
        } else {
            // Cascade level 1 of a 7-byte serial: its first four bytes (page 0 holds a check byte).
            *serial = bigEndian(s.dump.left(3) + s.dump.mid(4, 1), 0);
            s.stage = Stage::Cascade1;
        }
        return Ok;
    });
}

std::int16_t SimEncoder::anticoll2(int handle, std::uint8_t mode, std::uint32_t* serial)
{
    State& s = *m_state;
    return s.call(u"dc_anticoll2"_s, QString::number(mode), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        if (!serial || !isRequestMode(mode))
            return BadArgument;
        if (!s.cardPresent())
            return NoCard;
        if (s.stage != Stage::Cascade1)
            return NotSelected;
        *serial = bigEndian(s.dump, 4);
        return Ok;
    });
}

std::int16_t SimEncoder::select2(int handle, std::uint32_t serial, std::uint8_t* sak)
{
    State& s = *m_state;
    return s.call(u"dc_select2"_s, QString::asprintf("%08X", serial), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        if (!s.cardPresent())
            return NoCard;
        // The serial given must equal dump bytes 4 to 7; a mismatch is a failed call, which drops
        // the session back to Idle.
        if (s.stage != Stage::Cascade1 || serial != bigEndian(s.dump, 4))
            return NotSelected;
        // The SAK is optional; when asked for, it is always 0x00.
        if (sak)
            *sak = 0x00;
        s.stage = Stage::Selected;
        return Ok;
    });
}

std::int16_t SimEncoder::loadKeyHex(int handle, std::uint8_t mode, std::uint8_t sector, const QByteArray& key)
{
    State& s = *m_state;
    return s.call(u"dc_load_key_hex"_s,
                  QString::number(mode) + u' ' + QString::number(sector) + u" ************"_s,
                  [&]() -> std::int16_t {
                      if (const std::int16_t status = s.checkHandle(handle))
                          return status;
                      // The key must be exactly 12 hex characters; sectors up to 39 are accepted
                      // here, whatever the card's size.
                      if (!isKeyMode(mode) || sector >= 40 || key.size() != 12 || !isHex(key))
                          return BadArgument;
                      // Keys are stored by mode and sector together: mode 4 for sector 3 lands at
                      // 0x403, so each mode keeps its own key per sector.
                      s.keys.insert(mode << 8 | sector, QByteArray::fromHex(key));
                      return Ok;
                  });
}

std::int16_t SimEncoder::authentication(int handle, std::uint8_t mode, std::uint8_t sector)
{
    State& s = *m_state;
    return s.call(u"dc_authentication"_s, QString::number(mode) + u' ' + QString::number(sector),
                  [&]() -> std::int16_t {
                      if (const std::int16_t status = s.checkHandle(handle))
                          return status;
                      if (!isKeyMode(mode))
                          return BadArgument;
                      if (!s.cardPresent())
                          return NoCard;
                      // Authentication is allowed again while authenticated, which switches the
                      // open sector and key.
                      if (!s.isSectorCard() ||
                          (s.stage != Stage::Selected && s.stage != Stage::Authenticated))
                          return NotSelected;
                      // Sectors beyond the card's size and sectors with no key loaded for this
                      // mode are both reported as BadArgument.
                      const int sectors = s.kind == CardKind::Classic4K ? 40 : 16;
                      const auto key = s.keys.constFind(mode << 8 | sector);
                      if (sector >= sectors || key == s.keys.constEnd())
                          return BadArgument;
                      const QByteArray trailer = s.dump.mid(MifareAccess::trailerBlock(sector) * 16, 16);
                      const auto conditions = MifareAccess::decode(trailer.mid(6, 3));
                      const KeyType type = isKeyA(mode) ? KeyType::A : KeyType::B;
                      if (!conditions)
                          return AuthenticationFailed; // blocked for good
                      // Key B is refused while the trailer lets it be read.
                      if (type == KeyType::B && MifareAccess::keyBReadable(conditions->at(3)))
                          return AuthenticationFailed;
                      // The loaded key is compared with trailer bytes 0-5 for key A or 10-15 for
                      // key B; a mismatch fails, and the failure drops the session.
                      if (*key != trailer.mid(type == KeyType::A ? 0 : 10, 6))
                          return AuthenticationFailed;
                      s.stage = Stage::Authenticated;
                      s.authSector = sector;
                      s.authKey = type;
                      return Ok;
                  });
}

std::int16_t SimEncoder::readHex(int handle, std::uint8_t address, QByteArray* data)
{
    State& s = *m_state;
    return s.call(u"dc_read_hex"_s, QString::number(address), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        if (!data)
            return BadArgument;
        if (!s.cardPresent())
            return NoCard;
        // The card kind picks the path: sector cards read one 16-byte block, page cards four
        // 4-byte pages.
        return s.isSectorCard() ? s.readClassic(address, data) : s.readPages(address, data);
    });
}

std::int16_t SimEncoder::writeHex(int handle, std::uint8_t address, const QByteArray& data)
{
    State& s = *m_state;
    // loggedWrite runs before the body, so the log masks keys by the card state at the time of the
    // call.
    return s.call(u"dc_write_hex"_s, s.loggedWrite(address, data), [&]() -> std::int16_t {
        if (const std::int16_t status = s.checkHandle(handle))
            return status;
        // Unlike readHex, a null data argument cannot occur here; length and hex are checked
        // inside each write path.
        if (!s.cardPresent())
            return NoCard;
        return s.isSectorCard() ? s.writeClassic(address, data) : s.writePage(address, data);
    });
}
