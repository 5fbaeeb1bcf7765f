// The encoder library's C interface over the virtual card store named by FRONTDESK_SIM_STORE, without
// a log of its calls (config.xml's SimLog is the sim backend's). One device per process, as with a real
// encoder.

#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"

#include <QDir>

#include <cstring>
#include <memory>

#define FRONTDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr short Failure = 1;

std::unique_ptr<SimEncoder>& device()
{
    static std::unique_ptr<SimEncoder> encoder;
    return encoder;
}

// A text the caller passes, read no further than its terminating zero or a sane length.
QByteArray callerText(const char* text, std::size_t limit)
{
    return QByteArray(text, static_cast<qsizetype>(strnlen(text, limit)));
}
} // namespace

FRONTDESK_EXPORT int dc_init(short port, int baud)
{
    const QString folder = qEnvironmentVariable("FRONTDESK_SIM_STORE");
    if (folder.isEmpty())
        return -1;
    std::unique_ptr<SimEncoder>& encoder = device();
    if (!encoder || encoder->store().folder() != QDir(folder).absolutePath())
        encoder = std::make_unique<SimEncoder>(folder);
    return encoder->init(port, baud);
}

FRONTDESK_EXPORT short dc_exit(int handle)
{
    return device() ? device()->exit(handle) : Failure;
}

FRONTDESK_EXPORT short dc_beep(int handle, unsigned short duration)
{
    return device() ? device()->beep(handle, duration) : Failure;
}

FRONTDESK_EXPORT short dc_request(int handle, unsigned char mode, unsigned short* tagType)
{
    return device() ? device()->request(handle, mode, tagType) : Failure;
}

FRONTDESK_EXPORT short dc_card(int handle, unsigned char mode, unsigned int* serial)
{
    return device() ? device()->card(handle, mode, serial) : Failure;
}

FRONTDESK_EXPORT short dc_anticoll2(int handle, unsigned char mode, unsigned int* serial)
{
    return device() ? device()->anticoll2(handle, mode, serial) : Failure;
}

FRONTDESK_EXPORT short dc_select2(int handle, unsigned int serial, unsigned char* sak)
{
    return device() ? device()->select2(handle, serial, sak) : Failure;
}

FRONTDESK_EXPORT short dc_load_key_hex(int handle, unsigned char mode, unsigned char sector, char* key)
{
    if (!device() || !key)
        return Failure;
    return device()->loadKeyHex(handle, mode, sector, callerText(key, 64));
}

FRONTDESK_EXPORT short dc_authentication(int handle, unsigned char mode, unsigned char sector)
{
    return device() ? device()->authentication(handle, mode, sector) : Failure;
}

FRONTDESK_EXPORT short dc_read_hex(int handle, unsigned char address, char* data)
{
    if (!device() || !data)
        return Failure;
    QByteArray text;
    const short status = device()->readHex(handle, address, &text);
    if (status == 0) {
        // 32 digits and the terminating zero: what the caller's buffer is sized for.
        std::memcpy(data, text.constData(), 32);
        data[32] = '\0';
    }
    return status;
}

FRONTDESK_EXPORT short dc_write_hex(int handle, unsigned char address, char* data)
{
    if (!device() || !data)
        return Failure;
    return device()->writeHex(handle, address, callerText(data, 256));
}
