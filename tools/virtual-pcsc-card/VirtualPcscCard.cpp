#include "VirtualPcscCard.h"

#include "core/encoder/MifareAccess.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/StorageCard.h"
#include "core/encoder/VirtualCardStore.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {
QByteArray bigEndian(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
    return bytes;
}

QByteArray withStatus(QByteArray data, std::uint16_t word)
{
    data.append(static_cast<char>(word >> 8));
    data.append(static_cast<char>(word & 0xFF));
    return data;
}

QByteArray status(std::uint16_t word)
{
    return withStatus({}, word);
}
} // namespace

VirtualPcscCard::VirtualPcscCard(QString storeFolder)
    : m_sim(std::make_unique<SimEncoder>(storeFolder)),
      m_store(std::make_unique<VirtualCardStore>(std::move(storeFolder)))
{
    m_handle = m_sim->init(100, 115200);
}

VirtualPcscCard::~VirtualPcscCard() = default;

// The sim backend's request and select, as a reader runs them when a card enters its field; the
// serial is the card's whole UID (the second cascade level's last three bytes for a 7-byte one).
QByteArray VirtualPcscCard::select()
{
    std::uint16_t tag = 0;
    std::uint32_t first = 0;
    if (m_sim->request(m_handle, 0, &tag) != SimEncoder::Ok ||
        m_sim->card(m_handle, 0, &first) != SimEncoder::Ok)
        return {};
    QByteArray uid = bigEndian(first);
    m_pageCard = tag == 0x0044;
    if (m_pageCard) {
        std::uint32_t second = 0;
        std::uint8_t sak[16] = {};
        if (m_sim->anticoll2(m_handle, 0, &second) != SimEncoder::Ok ||
            m_sim->select2(m_handle, second, sak) != SimEncoder::Ok)
            return {};
        uid += bigEndian(second).mid(1);
    }
    switch (tag) {
    case 0x0004:
        m_atr = StorageCard::atr(StorageCard::Name::MifareClassic1K);
        break;
    case 0x0002:
        m_atr = StorageCard::atr(StorageCard::Name::MifareClassic4K);
        break;
    default:
        m_atr = StorageCard::atr(StorageCard::Name::MifareUltralight);
        break;
    }
    m_uid = uid;
    m_serial = QString::fromLatin1(uid.toHex().toUpper());
    return uid;
}

bool VirtualPcscCard::powerOn()
{
    // The card in the field starts afresh; another card laid in its place is not it, but a card
    // that left and came back (which the reader reports as removed first).
    if (!m_serial.isEmpty() && gone())
        return false;
    m_serial.clear();
    m_atr.clear();
    m_uid.clear();
    return !select().isEmpty();
}

bool VirtualPcscCard::gone() const
{
    return m_serial.isEmpty() || m_store->placed() != m_serial;
}

std::uint16_t VirtualPcscCard::statusOf(std::int16_t simStatus)
{
    switch (simStatus) {
    case SimEncoder::Ok:
        return StorageCard::Success;
    case SimEncoder::NoCard:
        m_lost = true;
        return StorageCard::Failed;
    case SimEncoder::NotSelected:
        return StorageCard::Incompatible;
    case SimEncoder::BadArgument:
        return StorageCard::WrongLength;
    case SimEncoder::AuthenticationFailed:
        return StorageCard::Failed;
    case SimEncoder::NotAuthenticated:
        return StorageCard::SecurityNotSatisfied;
    case SimEncoder::AccessDenied:
        return StorageCard::NotAllowed;
    case SimEncoder::OutOfRange:
        return StorageCard::NotFound;
    case SimEncoder::StoreError:
        return StorageCard::MemoryFailure;
    default:
        return StorageCard::Failed;
    }
}

void VirtualPcscCard::forget()
{
    m_serial.clear();
    m_atr.clear();
    m_uid.clear();
}

QByteArray VirtualPcscCard::respond(const QByteArray& command)
{
    if (command.size() < 4)
        return status(StorageCard::WrongLength);
    if (static_cast<std::uint8_t>(command.at(0)) != 0xFF)
        return status(StorageCard::WrongClass);
    m_lost = false;
    const auto instruction = static_cast<std::uint8_t>(command.at(1));
    const auto p1 = static_cast<std::uint8_t>(command.at(2));
    const auto p2 = static_cast<std::uint8_t>(command.at(3));
    // Case 2 (Le only) or case 3 (Lc and data).
    const int lc = command.size() > 5 ? static_cast<std::uint8_t>(command.at(4)) : 0;
    const QByteArray data = command.mid(5, lc);
    if (command.size() > 5 && data.size() != lc)
        return status(StorageCard::WrongLength);
    const int le = command.size() == 5 ? static_cast<std::uint8_t>(command.at(4)) : -1;

    // A card that has left the field answers nothing.
    auto reply = [this](std::uint16_t word, const QByteArray& bytes = {}) {
        return m_lost ? QByteArray() : withStatus(bytes, word);
    };

    switch (instruction) {
    case StorageCard::GetData: {
        if (p1 != 0x00)
            return status(StorageCard::NotSupported);
        // As a reader does for a card it finds again: select it, from the start.
        if (gone())
            return {};
        const QByteArray uid = select();
        if (uid.isEmpty())
            return gone() ? QByteArray() : status(StorageCard::Incompatible);
        return withStatus(uid, StorageCard::Success);
    }
    case StorageCard::LoadKey:
        if (data.size() != 6)
            return status(StorageCard::WrongLength);
        if (p2 > 1)
            return status(StorageCard::WrongParameters);
        m_keys[p2] = data;
        return status(StorageCard::Success);
    case StorageCard::Authenticate: {
        if (data.size() != 5 || data.at(0) != 0x01 || data.at(1) != 0x00)
            return status(StorageCard::WrongLength);
        const auto block = static_cast<std::uint8_t>(data.at(2));
        const auto keyType = static_cast<std::uint8_t>(data.at(3));
        const auto slot = static_cast<std::uint8_t>(data.at(4));
        if ((keyType != StorageCard::KeyTypeA && keyType != StorageCard::KeyTypeB) || slot > 1 ||
            m_keys[slot].isEmpty())
            return status(StorageCard::WrongParameters);
        if (m_pageCard)
            return status(StorageCard::Incompatible);
        const std::uint8_t mode = keyType == StorageCard::KeyTypeA ? 0 : 4;
        const auto sector = static_cast<std::uint8_t>(MifareAccess::sectorOfBlock(block));
        std::int16_t result = m_sim->loadKeyHex(m_handle, mode, sector, m_keys[slot].toHex());
        if (result == SimEncoder::Ok)
            result = m_sim->authentication(m_handle, mode, sector);
        return reply(statusOf(result));
    }
    case StorageCard::ReadBinary: {
        if (p1 != 0x00)
            return status(StorageCard::WrongParameters);
        if (le != 16 && le != 0)
            return status(0x6C10);
        QByteArray hex;
        const std::uint16_t word = statusOf(m_sim->readHex(m_handle, p2, &hex));
        return reply(word, word == StorageCard::Success ? QByteArray::fromHex(hex) : QByteArray());
    }
    case StorageCard::UpdateBinary:
        if (p1 != 0x00)
            return status(StorageCard::WrongParameters);
        if (data.size() != (m_pageCard ? 4 : 16))
            return status(StorageCard::WrongLength);
        return reply(statusOf(m_sim->writeHex(m_handle, p2, data.toHex().toUpper())));
    default:
        return status(StorageCard::WrongInstruction);
    }
}

namespace {
// Without the quick acknowledgement the driver's two-part sends wait for the delayed ACK (some 40 ms
// per command); the kernel clears it again, so it is set after every read.
void quickAck(int fd)
{
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

bool readFully(int fd, char* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, into + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
        quickAck(fd);
    }
    return true;
}

bool readMessage(int fd, QByteArray* message)
{
    unsigned char length[2];
    if (!readFully(fd, reinterpret_cast<char*>(length), 2))
        return false;
    message->resize(length[0] << 8 | length[1]);
    return message->isEmpty() || readFully(fd, message->data(), static_cast<std::size_t>(message->size()));
}

bool writeMessage(int fd, const QByteArray& message)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(message.size() >> 8 & 0xFF));
    bytes.append(static_cast<char>(message.size() & 0xFF));
    bytes.append(message);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int connectTo(const QString& host, std::uint16_t port)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

int runVirtualPcscCard(const QString& storeFolder, const QString& host, std::uint16_t port)
{
    VirtualPcscCard card(storeFolder);
    VirtualCardStore store(storeFolder);
    int fd = -1;
    // A card leaves the field by leaving the driver, and stays away longer than the service's
    // presence poll (0.4 s), so that the reader reports it removed before the next card comes: a
    // card that came back at once would keep the state the service gave the one that left.
    using Clock = std::chrono::steady_clock;
    // Also at the start, for a card left on the reader by a process before this one.
    Clock::time_point awayUntil = Clock::now() + std::chrono::milliseconds(1000);
    auto leave = [&fd, &awayUntil, &card] {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        card.forget();
        awayUntil = Clock::now() + std::chrono::milliseconds(1000);
    };
    for (;;) {
        if (fd < 0) {
            if (Clock::now() < awayUntil || store.placed().isEmpty()) {
                pause(20);
                continue;
            }
            fd = connectTo(host, port);
            if (fd < 0) {
                pause(100);
                continue;
            }
            if (!card.powerOn()) {
                leave();
                continue;
            }
        }
        pollfd waiting = {fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 20);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (card.gone())
                leave();
            continue;
        }
        QByteArray message;
        if (ready < 0 || !readMessage(fd, &message)) {
            leave();
            continue;
        }
        QByteArray reply;
        if (message.size() == 1) {
            switch (message.at(0)) {
            case 1: // power on
            case 2: // reset
                if (!card.powerOn())
                    leave();
                continue;
            case 4: // the ATR, also asked to see whether the card is still there
                if (card.gone()) {
                    leave();
                    continue;
                }
                reply = card.atr();
                break;
            default: // power off: the card keeps what it has; the next power on selects it again
                continue;
            }
        } else {
            reply = card.respond(message);
            if (reply.isEmpty()) {
                leave();
                continue;
            }
        }
        if (!writeMessage(fd, reply))
            leave();
    }
}
