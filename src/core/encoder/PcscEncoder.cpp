#include "PcscEncoder.h"

#include "BoundedCalls.h"
#include "MifareAccess.h"
#include "StorageCard.h"

#include <QHash>
#include <QRegularExpression>

#include <winscard.h>

#include <array>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
constexpr int DeviceHandle = 1;

bool isHex(const QByteArray& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The encoder's key modes: 0-2 key A, 4-6 key B.
bool isKeyMode(std::uint8_t mode)
{
    return mode <= 2 || (mode >= 4 && mode <= 6);
}

bool isRequestMode(std::uint8_t mode)
{
    return mode <= 1;
}

std::uint32_t bigEndian(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

QString pcscText(LONG rv)
{
    return QString::fromLocal8Bit(pcsc_stringify_error(rv));
}

// The reader or the service is gone, rather than the card.
bool readerGone(LONG rv)
{
    return rv == SCARD_E_NO_SERVICE || rv == SCARD_E_SERVICE_STOPPED || rv == SCARD_E_UNKNOWN_READER ||
           rv == SCARD_E_READER_UNAVAILABLE || rv == SCARD_E_NO_READERS_AVAILABLE ||
           rv == SCARD_E_INVALID_HANDLE;
}

QByteArray apdu(std::uint8_t instruction, std::uint8_t p1, std::uint8_t p2, const QByteArray& data = {},
                std::optional<std::uint8_t> le = std::nullopt)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(0xFF));
    bytes.append(static_cast<char>(instruction));
    bytes.append(static_cast<char>(p1));
    bytes.append(static_cast<char>(p2));
    if (!data.isEmpty()) {
        bytes.append(static_cast<char>(data.size()));
        bytes.append(data);
    }
    if (le)
        bytes.append(static_cast<char>(*le));
    return bytes;
}

// What one call into the PC/SC service hands back. The call owns it with the caller, since a call
// that is given up on still writes its results when it returns at last.
struct Exchange
{
    LONG rv = SCARD_F_UNKNOWN_ERROR;
    SCARDCONTEXT context = 0;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    LONG statusRv = SCARD_S_SUCCESS;
    std::array<BYTE, MAX_ATR_SIZE> atr{};
    DWORD atrLength = 0;
    std::array<BYTE, 258> reply{};
    DWORD replyLength = 0;
    QByteArray names;
};

// The ATR of a connected card, into the exchange.
LONG cardStatus(SCARDHANDLE card, Exchange& x)
{
    DWORD state = 0;
    DWORD active = 0;
    DWORD nameLength = 0;
    x.atrLength = static_cast<DWORD>(x.atr.size());
    return SCardStatus(card, nullptr, &nameLength, &state, &active, x.atr.data(), &x.atrLength);
}

// pcsc-lite waits for the service without a time limit, and the service waits for the reader's
// driver the same way: a reader or driver that stops answering would hold the desk for good. Every
// call is therefore made on a thread of the encoder's own and waited for this long at most; the
// service itself may take longer to start (it is started on demand on the first call).
constexpr std::chrono::milliseconds CallBound{1500};
constexpr std::chrono::milliseconds ServiceStartBound{5000};
} // namespace

struct PcscEncoder::State
{
    explicit State(QString name) : wanted(std::move(name)) {}

    QString wanted;
    QString reader;
    QString error;
    bool open = false;
    bool hasContext = false;
    SCARDCONTEXT context = 0;
    bool hasCard = false;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    BoundedCalls calls;

    // The keys the program loaded, by (mode, sector): the reader's key slot is loaded from here
    // just before each authentication, since PC/SC reaches a reader only through a card.
    QHash<int, QByteArray> keys;

    // The card in the field, as the last connection and serial read found it.
    std::uint16_t tagType = 0;
    QByteArray uid;
    bool cascadeDone = false;

    ~State() { release(); }

    // One call into the service, waited for at most `bound`. Null when it did not return in time:
    // the reader is then given up on (it is not open any more; the context and any card connection
    // are released once the call returns), and the caller answers NotOpen.
    std::shared_ptr<Exchange> serve(std::function<LONG(Exchange&)> work,
                                    std::chrono::milliseconds bound = CallBound)
    {
        auto io = std::make_shared<Exchange>();
        if (calls.run([io, work = std::move(work)] { io->rv = work(*io); }, bound))
            return io;
        const bool had = hasContext;
        const SCARDCONTEXT held = context;
        calls.giveUp([io, had, held] {
            // Releasing the context ends its card connections too.
            if (had)
                SCardReleaseContext(held);
            else if (io->rv == SCARD_S_SUCCESS && io->context)
                SCardReleaseContext(io->context);
        });
        hasCard = false;
        hasContext = false;
        open = false;
        uid.clear();
        cascadeDone = false;
        error = reader.isEmpty() ? u"The PC/SC service does not answer"_s
                                 : u"The card reader \"%1\" does not answer"_s.arg(reader);
        return nullptr;
    }

    void dropCard()
    {
        if (hasCard) {
            const SCARDHANDLE handle = card;
            hasCard = false;
            serve([handle](Exchange&) { return SCardDisconnect(handle, SCARD_LEAVE_CARD); });
        }
        uid.clear();
        cascadeDone = false;
    }

    void release()
    {
        if (hasContext) {
            const SCARDCONTEXT held = context;
            const bool connected = hasCard;
            const SCARDHANDLE handle = card;
            hasCard = false;
            hasContext = false;
            serve([held, connected, handle](Exchange&) {
                if (connected)
                    SCardDisconnect(handle, SCARD_LEAVE_CARD);
                return SCardReleaseContext(held);
            });
        }
        hasCard = false;
        hasContext = false;
        uid.clear();
        cascadeDone = false;
        open = false;
    }

    std::int16_t failWith(Status status, const QString& why)
    {
        error = why;
        return status;
    }

    std::int16_t checkHandle(int handle) const { return open && handle == DeviceHandle ? Ok : NotOpen; }

    std::int16_t failFromService(LONG rv)
    {
        error = pcscText(rv);
        if (readerGone(rv)) {
            dropCard();
            return NotOpen;
        }
        if (rv == SCARD_E_NO_SMARTCARD || rv == SCARD_W_REMOVED_CARD || rv == SCARD_W_RESET_CARD ||
            rv == SCARD_E_NOT_TRANSACTED || rv == SCARD_W_UNRESPONSIVE_CARD || rv == SCARD_W_UNPOWERED_CARD ||
            rv == SCARD_E_COMM_DATA_LOST || rv == SCARD_E_PROTO_MISMATCH) {
            dropCard();
            return NoCard;
        }
        return ReaderError;
    }

    // The card lying on the reader, connected and known by its ATR; a card that went (or was
    // replaced, which the service reports as removed) is connected afresh. The connection is shared
    // (another program may hold the reader too) and never resets the card: a reset of a card that
    // has just left fails in the reader, and the service can then miss the next card.
    std::int16_t connectCard()
    {
        if (hasCard) {
            const SCARDHANDLE handle = card;
            const auto io = serve([handle](Exchange& x) { return cardStatus(handle, x); });
            if (!io)
                return NotOpen;
            if (io->rv == SCARD_S_SUCCESS)
                return Ok;
            dropCard();
            if (!open)
                return NotOpen;
        }
        const QByteArray name = reader.toUtf8();
        const SCARDCONTEXT held = context;
        const auto io = serve([held, name](Exchange& x) {
            const LONG rv = SCardConnect(held, name.constData(), SCARD_SHARE_SHARED,
                                         SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &x.card, &x.protocol);
            if (rv == SCARD_S_SUCCESS)
                x.statusRv = cardStatus(x.card, x);
            return rv;
        });
        if (!io)
            return NotOpen;
        if (io->rv != SCARD_S_SUCCESS)
            return failFromService(io->rv);
        hasCard = true;
        card = io->card;
        protocol = io->protocol;
        if (io->statusRv != SCARD_S_SUCCESS)
            return failFromService(io->statusRv);
        const QByteArray atrBytes(reinterpret_cast<const char*>(io->atr.data()),
                                  static_cast<qsizetype>(io->atrLength));
        switch (StorageCard::nameOfAtr(atrBytes).value_or(0)) {
        case static_cast<std::uint16_t>(StorageCard::Name::MifareClassic1K):
            tagType = 0x0004;
            break;
        case static_cast<std::uint16_t>(StorageCard::Name::MifareClassic4K):
            tagType = 0x0002;
            break;
        case static_cast<std::uint16_t>(StorageCard::Name::MifareUltralight):
            tagType = 0x0044;
            break;
        default:
            dropCard();
            return failWith(UnknownCard,
                            u"The card on the reader is not a Mifare card this system uses (ATR "_s +
                                QString::fromLatin1(atrBytes.toHex(' ').toUpper()) + u")"_s);
        }
        return Ok;
    }

    bool pageCard() const { return tagType == 0x0044; }

    // One exchange with the card; the reply's data and its status word's status.
    std::int16_t transmit(const QByteArray& command, QByteArray* data = nullptr)
    {
        if (!hasCard)
            return failWith(NoCard, u"No card is connected"_s);
        const SCARDHANDLE handle = card;
        const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
        const auto io = serve([handle, pci, command](Exchange& x) {
            x.replyLength = static_cast<DWORD>(x.reply.size());
            return SCardTransmit(handle, pci, reinterpret_cast<const BYTE*>(command.constData()),
                                 static_cast<DWORD>(command.size()), nullptr, x.reply.data(), &x.replyLength);
        });
        if (!io)
            return NotOpen;
        if (io->rv != SCARD_S_SUCCESS)
            return failFromService(io->rv);
        const QByteArray bytes(reinterpret_cast<const char*>(io->reply.data()),
                               static_cast<qsizetype>(io->replyLength));
        if (bytes.isEmpty()) {
            // The driver's answer when the card left during the command.
            dropCard();
            return failWith(NoCard, u"The card gave no answer"_s);
        }
        const std::optional<std::uint16_t> word = StorageCard::statusWord(bytes);
        if (!word)
            return failWith(CommandFailed, u"The reader's reply has no status word"_s);
        const Status status = statusOf(*word, static_cast<std::uint8_t>(command.at(1)));
        if (status != Ok)
            return failWith(status, u"The reader answered %1"_s.arg(*word, 4, 16, QChar(u'0')).toUpper());
        if (data)
            *data = bytes.left(bytes.size() - 2);
        return Ok;
    }
};

PcscEncoder::PcscEncoder(QString readerName)
    : m_state(std::make_unique<State>(std::move(readerName).trimmed()))
{}

PcscEncoder::~PcscEncoder() = default;

QString PcscEncoder::readerName() const
{
    return m_state->open ? m_state->reader : QString();
}

QString PcscEncoder::errorString() const
{
    return m_state->error;
}

QString PcscEncoder::deviceName() const
{
    const QString name = m_state->reader.isEmpty() ? m_state->wanted : m_state->reader;
    return u"pcsc:"_s + name;
}

PcscEncoder::Status PcscEncoder::statusOf(std::uint16_t statusWord, std::uint8_t instruction)
{
    switch (statusWord) {
    case StorageCard::Success:
        return Ok;
    case StorageCard::Failed:
        if (instruction == StorageCard::Authenticate)
            return AuthenticationFailed;
        return instruction == StorageCard::UpdateBinary ? MemoryFailure : CommandFailed;
    case StorageCard::MemoryFailure:
        return MemoryFailure;
    case StorageCard::WrongLength:
    case StorageCard::WrongParameters:
        return BadArgument;
    case StorageCard::Incompatible:
        return NotSelected;
    case StorageCard::SecurityNotSatisfied:
        return NotAuthenticated;
    case StorageCard::AuthenticationBlocked:
        return AuthenticationFailed;
    case StorageCard::NotAllowed:
        return AccessDenied;
    case StorageCard::NotSupported:
    case StorageCard::WrongInstruction:
    case StorageCard::WrongClass:
        return Unsupported;
    case StorageCard::NotFound:
    case 0x6282: // end of the card reached before the bytes asked for
        return OutOfRange;
    default:
        // 6C xx: the length asked for is wrong.
        return (statusWord & 0xFF00) == 0x6C00 ? BadArgument : CommandFailed;
    }
}

QString PcscEncoder::pickReader(const QStringList& readers, const QString& wanted)
{
    const QString name = wanted.trimmed();
    if (!name.isEmpty()) {
        if (readers.contains(name))
            return name;
        for (const QString& reader : readers)
            if (reader.startsWith(name, Qt::CaseInsensitive))
                return reader;
        return {};
    }
    static const QRegularExpression contactless(u"\\b(PICC|PCD|contactless|CL)\\b"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& reader : readers)
        if (contactless.match(reader).hasMatch())
            return reader;
    return readers.isEmpty() ? QString() : readers.first();
}

int PcscEncoder::init(std::int16_t, int)
{
    State& s = *m_state;
    s.release();
    s.keys.clear();
    s.reader.clear();
    s.error.clear();
    const auto io = s.serve(
        [](Exchange& x) {
            LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &x.context);
            if (rv != SCARD_S_SUCCESS)
                return rv;
            DWORD length = 0;
            rv = SCardListReaders(x.context, nullptr, nullptr, &length);
            if (rv == SCARD_S_SUCCESS) {
                x.names.resize(static_cast<qsizetype>(length));
                rv = SCardListReaders(x.context, nullptr, x.names.data(), &length);
                x.names.truncate(static_cast<qsizetype>(length));
            }
            if (rv != SCARD_S_SUCCESS)
                x.statusRv = rv;
            return SCARD_S_SUCCESS;
        },
        ServiceStartBound);
    if (!io)
        return -1;
    if (io->rv != SCARD_S_SUCCESS) {
        s.error = pcscText(io->rv);
        return -1;
    }
    s.context = io->context;
    s.hasContext = true;
    if (io->statusRv != SCARD_S_SUCCESS) {
        s.error = pcscText(io->statusRv);
        s.release();
        return -1;
    }
    QStringList readers;
    for (const QByteArray& name : io->names.split('\0'))
        if (!name.isEmpty())
            readers.append(QString::fromUtf8(name));
    s.reader = pickReader(readers, s.wanted);
    if (s.reader.isEmpty()) {
        s.error = s.wanted.isEmpty() ? u"No card reader is connected"_s
                                     : u"The card reader \"%1\" is not connected"_s.arg(s.wanted);
        s.release();
        return -1;
    }
    s.open = true;
    return DeviceHandle;
}

std::int16_t PcscEncoder::exit(int handle)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    s.release();
    s.keys.clear();
    return Ok;
}

std::int16_t PcscEncoder::beep(int handle, std::uint16_t)
{
    // Buzzers are reached through each maker's own commands, if at all: a reader that cannot beep
    // is still a working reader.
    return m_state->checkHandle(handle);
}

std::int16_t PcscEncoder::request(int handle, std::uint8_t mode, std::uint16_t* tagType)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!tagType || !isRequestMode(mode))
        return s.failWith(BadArgument, u"Bad request"_s);
    s.uid.clear();
    s.cascadeDone = false;
    if (const std::int16_t status = s.connectCard())
        return status;
    *tagType = s.tagType;
    return Ok;
}

std::int16_t PcscEncoder::card(int handle, std::uint8_t mode, std::uint32_t* serial)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!serial || !isRequestMode(mode))
        return s.failWith(BadArgument, u"Bad request"_s);
    s.uid.clear();
    s.cascadeDone = false;
    if (const std::int16_t status = s.connectCard())
        return status;
    QByteArray uid;
    if (const std::int16_t status = s.transmit(apdu(StorageCard::GetData, 0x00, 0x00, {}, 0x00), &uid))
        return status;
    if (uid.size() != 4 && uid.size() != 7)
        return s.failWith(CommandFailed, u"The card's serial has %1 bytes"_s.arg(uid.size()));
    s.uid = uid;
    *serial = bigEndian(uid, 0);
    return Ok;
}

std::int16_t PcscEncoder::anticoll2(int handle, std::uint8_t mode, std::uint32_t* serial)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!serial || !isRequestMode(mode))
        return s.failWith(BadArgument, u"Bad request"_s);
    // The reader has run the cascades already; the second level is the serial's last four bytes.
    if (s.uid.size() != 7)
        return s.failWith(NotSelected, u"No 7-byte serial was read"_s);
    *serial = bigEndian(s.uid, 3);
    return Ok;
}

std::int16_t PcscEncoder::select2(int handle, std::uint32_t serial, std::uint8_t* sak)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (s.uid.size() != 7 || serial != bigEndian(s.uid, 3))
        return s.failWith(NotSelected, u"Not the card's serial"_s);
    if (sak)
        *sak = 0x00;
    s.cascadeDone = true;
    return Ok;
}

std::int16_t PcscEncoder::loadKeyHex(int handle, std::uint8_t mode, std::uint8_t sector,
                                     const QByteArray& key)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!isKeyMode(mode) || sector >= 40 || key.size() != 12 || !isHex(key))
        return s.failWith(BadArgument, u"Bad key"_s);
    s.keys.insert(mode << 8 | sector, QByteArray::fromHex(key));
    return Ok;
}

std::int16_t PcscEncoder::authentication(int handle, std::uint8_t mode, std::uint8_t sector)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!isKeyMode(mode) || sector >= 40)
        return s.failWith(BadArgument, u"Bad sector"_s);
    const auto key = s.keys.constFind(mode << 8 | sector);
    if (key == s.keys.constEnd())
        return s.failWith(NotAuthenticated, u"No key is loaded for the sector"_s);
    if (!s.hasCard)
        return s.failWith(NoCard, u"No card is connected"_s);
    if (s.pageCard())
        return s.failWith(NotSelected, u"A page card has no keys"_s);
    if (const std::int16_t status = s.transmit(apdu(StorageCard::LoadKey, 0x00, 0x00, *key)))
        return status;
    QByteArray general;
    general.append('\x01');
    general.append('\x00');
    general.append(static_cast<char>(MifareAccess::firstBlock(sector)));
    general.append(static_cast<char>(mode <= 2 ? StorageCard::KeyTypeA : StorageCard::KeyTypeB));
    general.append('\x00');
    return s.transmit(apdu(StorageCard::Authenticate, 0x00, 0x00, general));
}

std::int16_t PcscEncoder::readHex(int handle, std::uint8_t address, QByteArray* data)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!data)
        return s.failWith(BadArgument, u"No buffer"_s);
    QByteArray bytes;
    if (const std::int16_t status = s.transmit(apdu(StorageCard::ReadBinary, 0x00, address, {}, 16), &bytes))
        return status;
    if (bytes.size() != 16)
        return s.failWith(CommandFailed, u"The reader returned %1 bytes"_s.arg(bytes.size()));
    *data = bytes.toHex().toUpper();
    return Ok;
}

std::int16_t PcscEncoder::writeHex(int handle, std::uint8_t address, const QByteArray& data)
{
    State& s = *m_state;
    if (const std::int16_t status = s.checkHandle(handle))
        return status;
    if (!s.hasCard)
        return s.failWith(NoCard, u"No card is connected"_s);
    // Only the first 32 digits count on a block, the first 8 on a page.
    const qsizetype digits = s.pageCard() ? 8 : 32;
    if (data.size() < digits || !isHex(data.left(digits)))
        return s.failWith(BadArgument, u"Bad data"_s);
    return s.transmit(apdu(StorageCard::UpdateBinary, 0x00, address, QByteArray::fromHex(data.left(digits))));
}
