/*
 * Composes card fields into a CardImage and decodes texts read from a card. The putters turn a
 * decimal value into BCD by writing it as two decimal digits and handing that text to
 * CardImage::put, which reads it as hexadecimal, so 59 becomes the byte 0x59. The group putters
 * check every position and value before writing any of them. The decoders split a digit text into
 * pairs, parse each pair with decimalPair, and return a Decoded that holds either the value or a
 * reason. The checksum helpers read the fixed span positions, so PutCardChecksum must run only
 * after every span position has its final value.
 */
#include "CardCodecs.h"

#include "core/Random.h"
#include "core/settings/TMyXml.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace CardCodecs {

namespace {
// Either case counts, as in CardImage::put, so any text accepted here is also one that put
// accepts.
int hexDigit(QChar c)
{
    return CardImage::hexDigitValue(c);
}

bool isDecimal(QChar c)
{
    // Only ASCII 0 to 9 count; other Unicode digits are refused.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool fits(int first, int count)
{
    // True when every position from first to first + count - 1 lies in 0 to 47; a count of 0 at
    // first 48 is also true.
    return first >= 0 && count >= 0 && first + count <= CardImage::Size;
}

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

// Two decimal digits with a leading zero (7 gives "07"). Because put reads them as hexadecimal,
// the result is the BCD byte.
QString bcd(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

// Time of day from the pairs hh nn ss; the pairs are read first so that the reason names the one
// that is not decimal.
Decoded<QTime> decodeTime(QStringView hours, QStringView minutes, QStringView seconds)
{
    const Decoded<int> h = decimalPair(hours);
    const Decoded<int> m = decimalPair(minutes);
    const Decoded<int> s = decimalPair(seconds);
    for (const Decoded<int>* part : {&h, &m, &s}) {
        if (!part->ok())
            return Decoded<QTime>::failure(part->reason());
    }
    const QTime time(*h, *m, *s);
    if (!time.isValid())
        return Decoded<QTime>::failure(u"%1:%2:%3 is not a time of day"_s.arg(bcd(*h), bcd(*m), bcd(*s)));
    return time;
}

// The year pair yy means 2000 + yy. The 100 days are added only after the date itself is found
// valid, so 2024/02/30 is refused even with add100Days.
Decoded<QDate> decodeDate(QStringView day, QStringView month, QStringView year, bool add100Days)
{
    const Decoded<int> d = decimalPair(day);
    const Decoded<int> m = decimalPair(month);
    const Decoded<int> y = decimalPair(year);
    for (const Decoded<int>* part : {&d, &m, &y}) {
        if (!part->ok())
            return Decoded<QDate>::failure(part->reason());
    }
    const QDate date(2000 + *y, *m, *d);
    if (!date.isValid())
        return Decoded<QDate>::failure(u"%1/%2/%3 is not a date"_s.arg(2000 + *y).arg(bcd(*m), bcd(*d)));
    return add100Days ? date.addDays(100) : date;
}

// Every position is checked before any is written, so a refused put leaves the image as it was.
bool putGroup(CardImage& image, std::initializer_list<std::pair<int, int>> positionsAndValues)
{
    for (const auto& entry : positionsAndValues) {
        if (!fits(entry.first, 1))
            return false;
    }
    // For example, minutes 45 gives "45" and so the byte 0x45.
    for (const auto& [position, value] : positionsAndValues)
        image.put(position, bcd(value));
    return true;
}

bool storable(QDate date, QTime time)
{
    // The year limit follows from storing only year % 100. An invalid time refuses the date as
    // well.
    return date.isValid() && time.isValid() && date.year() >= 2000 && date.year() <= 2099;
}
} // namespace

QString positionText(const QString& readText, int position)
{
    // Position 3 of "A1B2C30E..." is "0E". A negative position gives an empty text rather than
    // text from the start.
    return position < 0 ? QString() : readText.mid(2 * position, 2);
}

Decoded<int> decimalPair(QStringView pair)
{
    if (pair.size() != 2 || !isDecimal(pair[0]) || !isDecimal(pair[1]))
        return Decoded<int>::failure(u"%1 is not two decimal digits"_s.arg(quoted(pair)));
    // "59" gives 5 * 10 + 9 = 59.
    return (pair[0].unicode() - u'0') * 10 + (pair[1].unicode() - u'0');
}

QString hexByte(std::uint8_t value)
{
    // 10 gives "0A" and 255 gives "FF".
    return u"%1"_s.arg(value, 2, 16, QChar(u'0')).toUpper();
}

bool PutHotelCode(CardImage& image, QStringView hotelCode)
{
    // HexToInt accepts either case, and put stores the byte, so "a1b2c3" reads back from the image
    // as "A1B2C3".
    if (hotelCode.size() != 6 || !HexToInt(hotelCode).ok())
        return false;
    for (int i = 0; i < 3; ++i)
        image.put(i, hotelCode.mid(2 * i, 2));
    return true;
}

QString MakeCardNumber(CardImage& image, int first, int last, Random& random)
{
    if (first > last || !fits(first, last - first + 1))
        return {};
    QString number;
    for (int position = first; position <= last; ++position) {
        // For example, r = 537 gives "53", while r = 7 gives "7" followed by a second draw, say 4,
        // making "74". Each pair is written at once, so three positions give a six-digit number.
        const int r = random.bounded(0, 998);
        const QString pair =
            r >= 10 ? QString::number(r).left(2) : QString::number(r) + QString::number(random.bounded(0, 8));
        image.put(position, pair);
        number += pair;
    }
    return number;
}

bool PutDateTime(CardImage& image, const DateTimePositions& at, QDate date, QTime time)
{
    if (!storable(date, time))
        return false;
    // Sunday becomes 7 % 7 = 0 and Monday stays 1.
    return putGroup(image, {{at.seconds, time.second()},
                            {at.minutes, time.minute()},
                            {at.hours, time.hour()},
                            {at.year, date.year() % 100},
                            // dayOfWeek() counts 1 = Monday to 7 = Sunday; the locks count from Sunday.
                            {at.weekday, date.dayOfWeek() % 7},
                            {at.month, date.month()},
                            {at.day, date.day()}});
}

bool PutDateTimeGroup(CardImage& image, int first, const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // fits(first, 6) covers all six positions, so putGroup cannot refuse after this check.
    if (!fits(first, 6) || !storable(date, time))
        return false;
    return putGroup(image, {{first, time.second()},
                            {first + 1, time.minute()},
                            {first + 2, time.hour()},
                            {first + 3, date.day()},
                            {first + 4, date.month()},
                            {first + 5, date.year() % 100}});
}

bool PutStartEnd(CardImage& image, const QDateTime& start, const QDateTime& end)
{
    // Both are checked first so that a refused end does not leave a half-written stay.
    if (!storable(start.date(), start.time()) || !storable(end.date(), end.time()))
        return false;
    // After the checks above, both groups (16-21 and 22-27) fit and are storable, so neither call
    // refuses and the stay is written whole.
    return PutDateTimeGroup(image, 16, start) && PutDateTimeGroup(image, 22, end);
}

bool PutStartEndDates(CardImage& image, const QDateTime& start, const QDateTime& end)
{
    const QDate s = start.date();
    const QDate e = end.date();
    // Only the dates matter here, and midnight always passes the time check. Positions 28 and 29
    // are left as they are.
    if (!storable(s, QTime(0, 0)) || !storable(e, QTime(0, 0)))
        return false;
    return putGroup(image, {{24, s.day()},
                            {25, s.month()},
                            {26, s.year() % 100},
                            {27, e.day()},
                            {30, e.month()},
                            {31, e.year() % 100}});
}

Decoded<QString> DecodeDateTime(QStringView digits, bool add100Days)
{
    if (digits.size() != 12)
        return Decoded<QString>::failure(u"%1 is not twelve digits"_s.arg(quoted(digits)));
    // For example, "302112150324" gives seconds 30, minutes 21, hours 12, day 15, month 03 and
    // year 24. The result is "2024/03/15 12:21:30", or "2024/06/23 12:21:30" with 100 days added.
    const Decoded<QTime> time = decodeTime(digits.mid(4, 2), digits.mid(2, 2), digits.mid(0, 2));
    if (!time)
        return Decoded<QString>::failure(time.reason());
    const Decoded<QDate> date = decodeDate(digits.mid(6, 2), digits.mid(8, 2), digits.mid(10, 2), add100Days);
    if (!date)
        return Decoded<QString>::failure(date.reason());
    return QDateTime(*date, *time).toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

Decoded<QString> DecodeDate(QStringView digits, bool add100Days)
{
    if (digits.size() != 6)
        return Decoded<QString>::failure(u"%1 is not six digits"_s.arg(quoted(digits)));
    // For example, "150324" gives "2024/03/15".
    const Decoded<QDate> date = decodeDate(digits.mid(0, 2), digits.mid(2, 2), digits.mid(4, 2), add100Days);
    if (!date)
        return Decoded<QString>::failure(date.reason());
    return date->toString(u"yyyy/MM/dd"_s);
}

Decoded<std::uint64_t> HexToInt(QStringView hex)
{
    // Sixteen digits are 64 bits, so value * 16 below cannot overflow a uint64.
    if (hex.isEmpty() || hex.size() > 16)
        return Decoded<std::uint64_t>::failure(u"%1 is not a hexadecimal number"_s.arg(quoted(hex)));
    std::uint64_t value = 0;
    for (QChar c : hex) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return Decoded<std::uint64_t>::failure(u"%1 is not a hexadecimal number"_s.arg(quoted(hex)));
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

Decoded<QString> HexToBits(QStringView hex)
{
    QString bits;
    // There is no length limit here; each digit adds four characters.
    bits.reserve(4 * hex.size());
    for (QChar c : hex) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return Decoded<QString>::failure(u"%1 is not hexadecimal"_s.arg(quoted(hex)));
        for (int bit = 3; bit >= 0; --bit)
            bits.append((digit >> bit) & 1 ? u'1' : u'0');
    }
    // An empty input passes through the loop untouched and is reported here.
    if (bits.isEmpty())
        return Decoded<QString>::failure(u"an empty text is not hexadecimal"_s);
    return bits;
}

Decoded<std::uint64_t> BitsToInt(QStringView bits)
{
    // At most 64 bits are allowed, so value * 2 never overflows.
    if (bits.isEmpty() || bits.size() > 64)
        return Decoded<std::uint64_t>::failure(u"%1 is not a bit text"_s.arg(quoted(bits)));
    std::uint64_t value = 0;
    for (QChar c : bits) {
        if (c != u'0' && c != u'1')
            return Decoded<std::uint64_t>::failure(u"%1 is not a bit text"_s.arg(quoted(bits)));
        value = value * 2 + (c == u'1' ? 1 : 0);
    }
    return value;
}

QString PackFlags(std::span<const bool> flags, int first, int last)
{
    Q_ASSERT(first >= 0 && first <= last);
    unsigned value = 0;
    // Only the low 8 bits are kept, so flags above first + 7 cannot matter.
    for (int i = std::max(first, 0); i <= last && i < first + 8; ++i) {
        // For example, first 2 and last 5 with flags 2 and 4 set gives bits 0 and 2, the value 5,
        // and so "05".
        if (static_cast<std::size_t>(i) < flags.size() && flags[static_cast<std::size_t>(i)])
            value |= 1u << (i - first);
    }
    return hexByte(static_cast<std::uint8_t>(value));
}

QString PackCheckBoxes(const QList<bool>& boxes)
{
    unsigned value = 0;
    // Boxes past the eighth are ignored. For example, {true, false, true} gives 5, and so "05".
    for (qsizetype i = 0; i < boxes.size() && i < 8; ++i) {
        if (boxes[i])
            value |= 1u << i;
    }
    return hexByte(static_cast<std::uint8_t>(value));
}

Decoded<QStringList> ListOptionBits(const QString& caption, QStringView bitText, TMyXml& language)
{
    // Character 8 (the least significant bit) is option 1.
    static constexpr TextKey options[8] = {
        TextKey{"CheckBox", "CheckBox1"}, TextKey{"CheckBox", "CheckBox2"}, TextKey{"CheckBox", "CheckBox3"},
        TextKey{"CheckBox", "CheckBox4"}, TextKey{"CheckBox", "CheckBox5"}, TextKey{"CheckBox", "CheckBox6"},
        TextKey{"CheckBox", "CheckBox7"}, TextKey{"CheckBox", "CheckBox8"},
    };
    // BitsToInt checks that all eight characters are 0 or 1.
    if (bitText.size() != 8 || !BitsToInt(bitText).ok())
        return Decoded<QStringList>::failure(u"%1 is not eight bits"_s.arg(quoted(bitText)));
    QStringList lines;
    if (!bitText.contains(u'1'))
        return lines;
    lines.append(caption + u':');
    for (int option = 0; option < 8; ++option) {
        // For example, "00000101" has characters 7 and 5 set. It gives the caption line followed
        // by the texts of CheckBox1 and CheckBox3.
        if (bitText[7 - option] == u'1')
            lines.append(u"    > "_s + language.text(options[option]));
    }
    return lines;
}

std::uint16_t crc16(std::span<const std::uint8_t> bytes)
{
    // Each byte is XORed into the high half and shifted out most significant bit first. The value
    // 1021 is XORed in whenever a 1 leaves the top. Nothing is reflected and the result is not
    // inverted.
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

QString Crc16Hex(QStringView hex)
{
    // An empty text has an even length and no bytes, so it yields the initial value "FFFF".
    if (hex.size() % 2 != 0)
        return {};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(hex.size() / 2));
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    const std::uint16_t crc = crc16(bytes);
    // The high byte comes first, so 0x1D0F gives "1D0F".
    return hexByte(static_cast<std::uint8_t>(crc >> 8)) + hexByte(static_cast<std::uint8_t>(crc & 0xFF));
}

QString ChecksumSpan(const CardImage& image)
{
    QString span;
    // image.at gives two digits for each of these in-range positions, so the span is always 24
    // hexadecimal digits.
    for (int position : ChecksumSpanPositions)
        span += image.at(position);
    return span;
}

void PutCardChecksum(CardImage& image)
{
    const QString crc = Crc16Hex(ChecksumSpan(image));
    // The high digits go to position 43 and the low digits to 42, the reverse of their order in
    // the text.
    image.put(43, QStringView(crc).left(2));
    image.put(42, QStringView(crc).mid(2, 2));
}

QString SpanByteSum(const CardImage& image)
{
    unsigned sum = 0;
    for (int position : ChecksumSpanPositions)
        sum += image.byte(position);
    // Twelve bytes sum to at most 3060, and only the low byte is kept. For example, 0x90 + 0x80
    // gives 0x110 and so "10".
    return hexByte(static_cast<std::uint8_t>(sum & 0xFF));
}

} // namespace CardCodecs
