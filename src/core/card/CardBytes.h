#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>

// Reading a card image's bytes as the locks read them: unsigned bytes, BCD dates and times, numbers
// as upper-case hexadecimal. The desk's access rules and the virtual lock share these, so they read
// a card alike.
namespace CardBytes {
inline int byteAt(const QByteArray& card, int position)
{
    return static_cast<std::uint8_t>(card.at(position));
}

inline QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The two digits of a BCD byte; -1 when either nibble is no digit.
inline int bcd(int byte)
{
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

// A date of this century from BCD bytes; invalid when any byte is no BCD or the day does not exist.
inline QDate dateOf(int day, int month, int year)
{
    if (bcd(day) < 0 || bcd(month) < 0 || bcd(year) < 0)
        return {};
    return QDate(2000 + bcd(year), bcd(month), bcd(day));
}

// Minutes then hours (BCD) from `first`; invalid when it is no time of day.
inline QTime timeOfDay(const QByteArray& card, int first)
{
    const int minutes = bcd(byteAt(card, first));
    const int hours = bcd(byteAt(card, first + 1));
    return minutes < 0 || hours < 0 ? QTime() : QTime(hours, minutes);
}
} // namespace CardBytes
