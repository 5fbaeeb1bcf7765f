// An encoder library whose reads answer in lower case (address 1), with garbage (address 2) or too
// short (address 3); everything else succeeds.

#include <cstring>

// Gives each function C linkage and default visibility, so it can be looked up by its plain name,
// such as dc_init.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int dc_init(short, int)
{
    // A fixed positive handle; the other functions ignore the handle they receive.
    return 7;
}
EXPORT short dc_exit(int)
{
    return 0;
}
EXPORT short dc_beep(int, unsigned short)
{
    return 0;
}
EXPORT short dc_request(int, unsigned char, unsigned short* tagType)
{
    *tagType = 4;
    return 0;
}
EXPORT short dc_card(int, unsigned char, unsigned int* serial)
{
    *serial = 0x01020304;
    return 0;
}
EXPORT short dc_anticoll2(int, unsigned char, unsigned int* serial)
{
    *serial = 0x05060708;
    return 0;
}
EXPORT short dc_select2(int, unsigned int, unsigned char* sak)
{
    std::memset(sak, 0, 16);
    return 0;
}
EXPORT short dc_load_key_hex(int, unsigned char, unsigned char, char* key)
{
    // Accepts a key text of exactly 12 characters; its digits are not checked.
    return std::strlen(key) == 12 ? 0 : 1;
}
EXPORT short dc_authentication(int, unsigned char, unsigned char)
{
    return 0;
}
EXPORT short dc_read_hex(int, unsigned char address, char* data)
{
    // address % 4 picks the answer, so addresses 0, 4, 8 and so on get index 0, the empty answer.
    const char* answers[] = {"", "abcdef0123456789abcdef0123456789", "ZZZZ0123456789ABCDEF0123456789AB",
                             "0123456789ABCDEF0123456789ABCDE"};
    std::strcpy(data, answers[address % 4]);
    return 0;
}
EXPORT short dc_write_hex(int, unsigned char, char* data)
{
    // Any text of 32 or more characters is accepted; shorter text fails with 1.
    return std::strlen(data) >= 32 ? 0 : 1;
}
