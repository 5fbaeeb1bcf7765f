#pragma once

#include "CardImage.h"
#include "Decoded.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>

class Random;
class TMyXml;

// The field codecs shared by every card kind: what composes a card image and what decodes the text
// read from a card. Composing works on a CardImage; decoding works on texts taken from the read
// text, and every decoder reports what it cannot decode instead of throwing or guessing.
//
// Dates and times are BCD: the decimal value 59 is the byte 59, the year 2024 is stored as 24
// (years 2000 to 2099). A date-time group is six positions: seconds, minutes, hours, day, month, year.
namespace CardCodecs {

// Card position p of a read text (96 digits): its characters 2p and 2p + 1 counted from 0. Shorter
// than two characters when the read text ends before it.
QString positionText(const QString& readText, int position);
// Two decimal digits as their value ("59" is 59); anything else is reported.
Decoded<int> decimalPair(QStringView pair);
// A position's byte as two upper-case hexadecimal digits.
QString hexByte(std::uint8_t value);

// Positions 0, 1, 2 := digits 1-2, 3-4, 5-6 of the six-digit hotel code. False, image unchanged,
// when the code is not six hexadecimal digits.
bool PutHotelCode(CardImage& image, QStringView hotelCode);

// Fills positions first..last with random pairs of decimal digits and returns them joined
// (2 x (last - first + 1) digits). Each pair: r drawn from 0 to 998; r >= 10 gives its first two
// decimal digits, r < 10 gives r followed by a digit drawn from 0 to 8. Never a digit A to F.
// Empty, image unchanged, for a range outside the image or with first > last.
QString MakeCardNumber(CardImage& image, int first, int last, Random& random);

// Where PutDateTime puts each part; the caller chooses every position.
struct DateTimePositions
{
    int seconds;
    int minutes;
    int hours;
    int year;
    int weekday;
    int month;
    int day;
};

// Seconds, minutes, hours of the time, day, month, two-digit year of the date, each as its BCD
// pair, and the weekday counted from 0 = Sunday to 6 = Saturday. False, image unchanged, for an
// invalid date or time, a year outside 2000 to 2099, or a position outside the image.
bool PutDateTime(CardImage& image, const DateTimePositions& at, QDate date, QTime time);
// A date-time group (seconds, minutes, hours, day, month, year) in first..first + 5. False, image
// unchanged, as for PutDateTime.
bool PutDateTimeGroup(CardImage& image, int first, const QDateTime& value);
// The group of start in 16-21 and of end in 22-27. Staff cards pass the chosen start minus 100
// days; the reader adds them back.
bool PutStartEnd(CardImage& image, const QDateTime& start, const QDateTime& end);
// Start day, month, year in 24, 25, 26; end day in 27, month in 30, year in 31.
bool PutStartEndDates(CardImage& image, const QDateTime& start, const QDateTime& end);

// Twelve digits in the stored order ss nn hh dd mm yy as "yyyy/MM/dd HH:mm:ss" (year 2000 + yy),
// with 100 days added to the date when add100Days is set. A pair that is not two decimal digits, or
// a date or time that does not exist, is reported.
Decoded<QString> DecodeDateTime(QStringView digits, bool add100Days);
// Six digits dd mm yy as "yyyy/MM/dd", with 100 days added when add100Days is set.
Decoded<QString> DecodeDate(QStringView digits, bool add100Days);

// The value of a text of hexadecimal digits (either case, at most 16). An empty text or any other
// character is reported.
Decoded<std::uint64_t> HexToInt(QStringView hex);
// Four bits per hexadecimal digit, most significant first ("A5" is "10100101").
Decoded<QString> HexToBits(QStringView hex);
// A text of "0" and "1" (at most 64) folded from the left.
Decoded<std::uint64_t> BitsToInt(QStringView bits);

// Flags first..last packed with flag first as the least significant bit; the low 8 bits as two
// upper-case hexadecimal digits. Indexes outside the flags count as clear.
QString PackFlags(std::span<const bool> flags, int first, int last);
// Box 0 is bit 0, box 1 bit 1 ...; the low 8 bits as two digits (a position holds one byte).
QString PackCheckBoxes(const QList<bool>& boxes);

// The option lines of an 8-character bit text (from HexToBits of one position): nothing when every
// bit is clear; otherwise caption + ":" and, from the least significant bit up, one line
// "    > " + the text of ("CheckBox", "CheckBox1") for the last character ... ("CheckBox",
// "CheckBox8") for the first, for every bit that is set. A text that is not 8 bits is reported.
Decoded<QStringList> ListOptionBits(const QString& caption, QStringView bitText, TMyXml& language);

// CRC-16/CCITT-FALSE (initial FFFF, polynomial 1021, no reflection, no final XOR) over the bytes of
// a text of hexadecimal digit pairs, as four upper-case digits, high byte first. Empty for a text of
// odd length or with a character that is not a hexadecimal digit.
QString Crc16Hex(QStringView hex);
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

// The positions the card checksum covers, in this order.
inline constexpr std::array<int, 12> ChecksumSpanPositions{3, 5, 6, 7, 32, 33, 34, 35, 36, 37, 38, 39};
// The span's 12 bytes joined, 24 digits.
QString ChecksumSpan(const CardImage& image);
// Crc16Hex of the span: high byte into position 43, low byte into 42. Put it after every span
// position has its final value.
void PutCardChecksum(CardImage& image);
// The span's bytes added modulo 256, two digits (the guest card carries it).
QString SpanByteSum(const CardImage& image);

} // namespace CardCodecs
