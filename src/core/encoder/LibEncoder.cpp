/*
 * Wraps a shared library of encoder C functions behind the Encoder interface. Nothing is loaded
 * until init(), which builds a Library that resolves all eleven entry points or none, and then
 * calls the library's own init. Until that succeeds, every other method answers NotLoaded, so
 * init() must come first. Replies pass through locals into the caller's optional out-pointers, and
 * readHex rejects text that is not hex.
 */
#include "LibEncoder.h"

#include <QLibrary>

#include <array>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {
// The library's C functions.
using InitFn = int (*)(short, int);
using ExitFn = short (*)(int);
using BeepFn = short (*)(int, unsigned short);
using RequestFn = short (*)(int, unsigned char, unsigned short*);
using CardFn = short (*)(int, unsigned char, unsigned int*);
using Anticoll2Fn = short (*)(int, unsigned char, unsigned int*);
using Select2Fn = short (*)(int, unsigned int, unsigned char*);
using LoadKeyHexFn = short (*)(int, unsigned char, unsigned char, char*);
using AuthenticationFn = short (*)(int, unsigned char, unsigned char);
using ReadHexFn = short (*)(int, unsigned char, char*);
using WriteHexFn = short (*)(int, unsigned char, char*);
} // namespace

// Owns the loaded library and its resolved pointers; error keeps the reason the last load failed,
// for errorString().
struct LibEncoder::Library
{
    QLibrary library;
    InitFn init = nullptr;
    ExitFn exit = nullptr;
    BeepFn beep = nullptr;
    RequestFn request = nullptr;
    CardFn card = nullptr;
    Anticoll2Fn anticoll2 = nullptr;
    Select2Fn select2 = nullptr;
    LoadKeyHexFn loadKeyHex = nullptr;
    AuthenticationFn authentication = nullptr;
    ReadHexFn readHex = nullptr;
    WriteHexFn writeHex = nullptr;
    QString error;

    // A missing symbol records its name as the error.
    template <typename F> bool resolve(F& function, const char* name)
    {
        function = reinterpret_cast<F>(library.resolve(name));
        if (!function)
            error = u"The encoder library has no function "_s + QLatin1StringView(name);
        return function != nullptr;
    }

    bool load(const QString& path)
    {
        library.setFileName(path);
        if (!library.load()) {
            error = library.errorString();
            return false;
        }
        // The && chain stops at the first missing function, so error names that one. Pointers
        // resolved before it stay set, which is why init() clears init afterwards.
        const bool all = resolve(init, "dc_init") && resolve(exit, "dc_exit") && resolve(beep, "dc_beep") &&
                         resolve(request, "dc_request") && resolve(card, "dc_card") &&
                         resolve(anticoll2, "dc_anticoll2") && resolve(select2, "dc_select2") &&
                         resolve(loadKeyHex, "dc_load_key_hex") &&
                         resolve(authentication, "dc_authentication") && resolve(readHex, "dc_read_hex") &&
                         resolve(writeHex, "dc_write_hex");
        if (!all)
            library.unload();
        return all;
    }
};

LibEncoder::LibEncoder(QString libraryPath) : m_path(std::move(libraryPath)) {}

LibEncoder::~LibEncoder() = default;

QString LibEncoder::errorString() const
{
    // Empty before the first init(), since no Library exists yet.
    return m_lib ? m_lib->error : QString();
}

int LibEncoder::init(std::int16_t port, int baud)
{
    // A library that failed is tried again, so that reconnecting finds one installed meanwhile.
    if (!m_lib || !m_lib->init) {
        // A fresh Library per attempt starts with a new QLibrary and a cleared error.
        m_lib = std::make_unique<Library>();
        if (!m_lib->load(m_path)) {
            m_lib->init = nullptr; // every later call fails, and the reason stays known
            return NotLoaded;
        }
    }
    return m_lib->init(port, baud);
}

std::int16_t LibEncoder::exit(int handle)
{
    // A non-null init marks a library with every function resolved: load() resolves all of them or
    // init() clears init.
    return m_lib && m_lib->init ? m_lib->exit(handle) : NotLoaded;
}

std::int16_t LibEncoder::beep(int handle, std::uint16_t duration)
{
    return m_lib && m_lib->init ? m_lib->beep(handle, duration) : NotLoaded;
}

std::int16_t LibEncoder::request(int handle, std::uint8_t mode, std::uint16_t* tagType)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    // The library always gets a valid pointer. The caller's tagType is optional, and it is written
    // even when the status reports a failure.
    unsigned short answer = 0;
    const short status = m_lib->request(handle, mode, &answer);
    if (tagType)
        *tagType = answer;
    return status;
}

std::int16_t LibEncoder::card(int handle, std::uint8_t mode, std::uint32_t* serial)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    unsigned int value = 0;
    const short status = m_lib->card(handle, mode, &value);
    if (serial)
        *serial = value;
    return status;
}

std::int16_t LibEncoder::anticoll2(int handle, std::uint8_t mode, std::uint32_t* serial)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    unsigned int value = 0;
    const short status = m_lib->anticoll2(handle, mode, &value);
    if (serial)
        *serial = value;
    return status;
}

std::int16_t LibEncoder::select2(int handle, std::uint32_t serial, std::uint8_t* sak)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    // A 16-byte scratch buffer, as libraries of this kind may write more than the one byte asked for.
    std::array<unsigned char, 16> buffer{};
    // Only the first byte of the buffer is handed back as the SAK.
    const short status = m_lib->select2(handle, serial, buffer.data());
    if (sak)
        *sak = buffer.at(0);
    return status;
}

std::int16_t LibEncoder::loadKeyHex(int handle, std::uint8_t mode, std::uint8_t sector, const QByteArray& key)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    QByteArray text = key; // a copy: the library takes a non-const, zero-terminated text
    return m_lib->loadKeyHex(handle, mode, sector, text.data());
}

std::int16_t LibEncoder::authentication(int handle, std::uint8_t mode, std::uint8_t sector)
{
    return m_lib && m_lib->init ? m_lib->authentication(handle, mode, sector) : NotLoaded;
}

std::int16_t LibEncoder::readHex(int handle, std::uint8_t address, QByteArray* data)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    // 32 digits and the terminating zero, with room to spare for a library that writes more.
    std::array<char, 64> buffer{};
    const short status = m_lib->readHex(handle, address, buffer.data());
    // On failure the caller's data is left untouched.
    if (status != 0)
        return status;
    // Exactly 32 characters are taken from the zero-filled buffer. A shorter reply leaves zeros
    // inside them: a 30-digit reply has zeros at positions 30 and 31, which fail isxdigit and give
    // BadReply.
    const QByteArray text(buffer.data(), 32);
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return BadReply;
    if (data)
        *data = text.toUpper();
    return status;
}

std::int16_t LibEncoder::writeHex(int handle, std::uint8_t address, const QByteArray& data)
{
    if (!m_lib || !m_lib->init)
        return NotLoaded;
    // The copy exists because the library takes a non-const pointer; the length of data is not
    // checked here.
    QByteArray text = data;
    return m_lib->writeHex(handle, address, text.data());
}
