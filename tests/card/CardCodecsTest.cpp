/*
 * Tests CardImage and the CardCodecs functions that write and read it: the blank template, byte
 * puts, card numbers, BCD date-time groups and their decoding, hex and bit conversions, flag
 * packing, option listings and CRC-16 checksums. ScriptedRandom feeds fixed draws to
 * MakeCardNumber so that both its output and the ranges it asks for can be checked. imageText
 * turns a run of positions into spaced hex pairs for readable expectations. Each test builds its
 * own image, so no state passes between tests.
 */
#include "core/card/CardCodecs.h"
#include "QtPrinters.h"
#include "core/Random.h"
#include "core/settings/TMyXml.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;
using namespace CardCodecs;

namespace {
// Hands out scripted numbers and records the range each draw asked for.
class ScriptedRandom final : public Random
{
public:
    explicit ScriptedRandom(std::deque<int> values) : m_values(std::move(values)) {}
    // Each draw uses up one scripted value, so the script must hold at least as many values as the
    // code draws.
    int bounded(int low, int high) override
    {
        // Recorded before the value is returned, so m_ranges lists every call in the order it was
        // made.
        m_ranges.push_back({low, high});
        const int value = m_values.front();
        m_values.pop_front();
        return value;
    }
    std::vector<std::pair<int, int>> m_ranges;

private:
    std::deque<int> m_values;
};

// Gives positions first to first + count - 1 as hex pairs joined by spaces; after the hotel code
// 123456, first 0 and count 4 give "12 34 56 00".
QString imageText(const CardImage& image, int first, int count)
{
    QStringList pairs;
    for (int p = first; p < first + count; ++p)
        pairs.append(image.at(p));
    return pairs.join(u' ');
}
} // namespace

TEST(CardImageTest, BlankTemplateIsZerosThenTheFormatTagAndResetRestoresIt)
{
    CardImage image;
    // 48 positions make 96 hex digits: 88 zeros, then 01 01 02 05 in positions 44 to 47. Block 2
    // covers positions 32 to 47 and page 11 covers 44 to 47.
    const QString blank = QString(88, u'0') + u"01010205"_s;
    EXPECT_EQ(image.joined(), blank);
    EXPECT_EQ(image.block(2), QString(24, u'0') + u"01010205"_s);
    EXPECT_EQ(image.page(11), u"01010205"_s);

    for (int p = 0; p < CardImage::Size; ++p)
        image.putByte(p, 0xA5);
    // Every position was overwritten first, so this shows that reset restores the format tag too,
    // not just the zeros.
    image.reset();
    EXPECT_EQ(image.joined(), blank);
    EXPECT_EQ(image.at(43), u"00"_s);
    EXPECT_EQ(imageText(image, 44, 4), u"01 01 02 05"_s);
}

TEST(CardImageTest, PutKeepsTwoUpperCaseDigitsAndRefusesWhatIsNotHex)
{
    struct Case
    {
        const char16_t* name;
        int position;
        QString text;
        bool stored;
        QString reads;
    };
    const Case cases[] = {
        {u"lower case is stored upper case", 3, u"0d"_s, true, u"0D"_s},
        {u"a longer text keeps its first two characters", 5, u"ABC"_s, true, u"AB"_s},
        {u"a single digit is the low digit", 6, u"5"_s, true, u"05"_s},
        {u"a non-hex text leaves the position as it was", 7, u"G1"_s, false, u"77"_s},
        {u"a non-hex second character is refused too", 7, u"1 "_s, false, u"77"_s},
        {u"an empty text is refused", 7, QString(), false, u"77"_s},
        {u"a position past the image is refused", 48, u"11"_s, false, QString()},
        {u"a negative position is refused", -1, u"11"_s, false, QString()},
    };
    // Each case first puts 0x77 at position 7, so a refused put there must still read "77";
    // positions 48 and -1 read back empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        CardImage image;
        image.putByte(7, 0x77);
        EXPECT_EQ(image.put(c.position, c.text), c.stored);
        EXPECT_EQ(image.at(c.position), c.reads);
    }
}

TEST(CardImageTest, BlocksAndPagesJoinTheirPositionsInOrder)
{
    CardImage image;
    // Each position holds its own index, so block 1 reads 10 to 1F and page 3 reads 0C to 0F;
    // block 3 lies past the image and is empty.
    for (int p = 0; p < CardImage::Size; ++p)
        image.putByte(p, static_cast<std::uint8_t>(p));
    EXPECT_EQ(image.block(1), u"101112131415161718191A1B1C1D1E1F"_s);
    EXPECT_EQ(image.page(3), u"0C0D0E0F"_s);
    EXPECT_EQ(image.block(0) + image.block(1) + image.block(2), image.joined());
    EXPECT_TRUE(image.block(3).isEmpty());
}

TEST(CardCodecsTest, HotelCodeFillsTheFirstThreePositions)
{
    CardImage image;
    EXPECT_TRUE(PutHotelCode(image, u"123456"));
    EXPECT_EQ(imageText(image, 0, 4), u"12 34 56 00"_s);
    // A five-digit code, or one with a non-hex character, is refused and leaves the earlier code
    // in place.
    EXPECT_FALSE(PutHotelCode(image, u"12345"));
    EXPECT_FALSE(PutHotelCode(image, u"12345Z"));
    EXPECT_EQ(imageText(image, 0, 3), u"12 34 56"_s);
}

TEST(CardCodecsTest, CardNumberPairsFollowTheDrawnNumber)
{
    // 998 and 100 give their first two digits, 10 is itself, a draw below 10 takes a second digit
    // from 0 to 8.
    ScriptedRandom random({998, 100, 10, 7, 8, 0, 0});
    CardImage image;
    EXPECT_EQ(MakeCardNumber(image, 9, 13, random), u"9910107800"_s);
    EXPECT_EQ(imageText(image, 9, 5), u"99 10 10 78 00"_s);
    // One draw from 0 to 998 for each of positions 9 to 13, plus a draw from 0 to 8 right after
    // each draw below 10: after the 7 (giving "78") and after the last 0 (giving "00").
    const std::vector<std::pair<int, int>> ranges{{0, 998}, {0, 998}, {0, 998}, {0, 998},
                                                  {0, 8},   {0, 998}, {0, 8}};
    EXPECT_EQ(random.m_ranges, ranges);
}

TEST(CardCodecsTest, CardNumbersAreDecimalDigitsOnly)
{
    // The fixed seed makes the 2000 numbers the same on every run.
    SeededRandom random(20240510);
    for (int i = 0; i < 2000; ++i) {
        CardImage image;
        const QString number = MakeCardNumber(image, 4, 6, random);
        ASSERT_EQ(number.size(), 6);
        for (QChar c : number)
            ASSERT_TRUE(c.isDigit()) << number.toStdString();
        ASSERT_EQ(image.at(4) + image.at(5) + image.at(6), number);
    }
    CardImage image;
    // A span past the image (46 to 48) or a reversed one (6 to 4) gives an empty number, and the
    // image stays blank.
    EXPECT_TRUE(MakeCardNumber(image, 46, 48, random).isEmpty());
    EXPECT_TRUE(MakeCardNumber(image, 6, 4, random).isEmpty());
    EXPECT_EQ(image, CardImage());
}

TEST(CardCodecsTest, WeekdayCountsFromSundayAndEveryPartGoesWhereTheCallerSays)
{
    struct Case
    {
        QDate date;
        QString weekday;
    };
    // 2024-05-12 fell on a Sunday, so it reads 00, the Monday after reads 01 and the Saturday
    // reads 06.
    const Case cases[] = {
        {QDate(2024, 5, 12), u"00"_s}, {QDate(2024, 5, 13), u"01"_s}, {QDate(2024, 5, 18), u"06"_s}};
    // The clock card's order: seconds 4, minutes 5, hours 6, day 7, month 8, weekday 9, year 10.
    const DateTimePositions clockCard{4, 5, 6, 10, 9, 8, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        CardImage image;
        ASSERT_TRUE(PutDateTime(image, clockCard, c.date, QTime(23, 59, 7)));
        // The day arguments are 12, 13 and 18, so their decimal text matches their BCD pair.
        EXPECT_EQ(imageText(image, 4, 7), u"07 59 23 %1 05 %2 24"_s.arg(c.date.day()).arg(c.weekday));
    }
}

TEST(CardCodecsTest, DatesOutsideTheStoredCenturyAreRefusedWithoutTouchingTheImage)
{
    CardImage image;
    const DateTimePositions at{8, 9, 10, 14, 13, 12, 11};
    // Years outside 2000 to 2099, an invalid time, and a position 48 past the image are all
    // refused.
    EXPECT_FALSE(PutDateTime(image, at, QDate(2100, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(PutDateTime(image, at, QDate(1999, 12, 31), QTime(0, 0)));
    EXPECT_FALSE(PutDateTime(image, at, QDate(2024, 1, 1), QTime()));
    EXPECT_FALSE(PutDateTime(image, {8, 9, 10, 14, 13, 12, 48}, QDate(2024, 1, 1), QTime(0, 0)));
    // A valid start with an impossible end writes neither.
    EXPECT_FALSE(PutStartEnd(image, QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                             QDateTime(QDate(2100, 1, 1), QTime(0, 0))));
    // A null end is refused as well; the final comparison shows that none of the refusals changed
    // the image.
    EXPECT_FALSE(PutStartEndDates(image, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime()));
    EXPECT_EQ(image, CardImage());
}

TEST(CardCodecsTest, StayGroupsAreBcdInTheirPositions)
{
    CardImage image;
    // A check-in at 2024-05-10 14:30:15 is stored 100 days earlier, 31 January.
    const QDateTime checkIn(QDate(2024, 5, 10), QTime(14, 30, 15));
    ASSERT_TRUE(PutStartEnd(image, checkIn.addDays(-100), QDateTime(QDate(2024, 5, 12), QTime(12, 0, 0))));
    // The start fills positions 16 to 21 and the end 22 to 27, each as seconds, minutes, hours,
    // day, month, year: 15 30 14 31 01 24, then 00 00 12 12 05 24.
    EXPECT_EQ(imageText(image, 16, 12), u"15 30 14 31 01 24 00 00 12 12 05 24"_s);

    CardImage dates;
    ASSERT_TRUE(PutStartEndDates(dates, QDateTime(QDate(2023, 11, 2), QTime(8, 0)),
                                 QDateTime(QDate(2025, 3, 9), QTime(18, 0))));
    // The start's day, month and year fill positions 24 to 26 and the end's day fills 27;
    // positions 28 and 29 stay 00, and the end's month and year fill 30 and 31.
    EXPECT_EQ(imageText(dates, 24, 8), u"02 11 23 09 00 00 03 25"_s);
}

TEST(CardCodecsTest, DecodeDateTimeReadsTheStoredOrderAndAddsTheHundredDays)
{
    struct Case
    {
        const char16_t* name;
        QString digits;
        bool add100Days;
        QString text; // empty: reported as undecodable
    };
    // Twelve digits are seconds, minutes, hours, day, month and year 20yy. 00 00 12 31 12 99 reads
    // 2099/12/31 12:00:00; adding 100 days counts 31 days of January, 28 of February (2100 is not
    // a leap year) and 31 of March, reaching 10 April 2100.
    const Case cases[] = {
        {u"last day of the century", u"000012311299"_s, false, u"2099/12/31 12:00:00"_s},
        {u"100 days later runs into 2100", u"000012311299"_s, true, u"2100/04/10 12:00:00"_s},
        {u"a leap day", u"595923290224"_s, false, u"2024/02/29 23:59:59"_s},
        {u"a hex digit in the day", u"0000123A1299"_s, false, QString()},
        {u"hex digits in the seconds", u"FF0012311299"_s, false, QString()},
        {u"a day that does not exist", u"000012300224"_s, false, QString()},
        {u"month zero", u"000012010099"_s, false, QString()},
        {u"minute 60", u"006012311299"_s, false, QString()},
        {u"hour 24", u"000024311299"_s, false, QString()},
        {u"a text cut short", u"0000123112"_s, false, QString()},
        {u"spaces", u"00 012311299"_s, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        const Decoded<QString> decoded = DecodeDateTime(c.digits, c.add100Days);
        // Every undecodable text must also carry a reason.
        EXPECT_EQ(decoded.ok(), !c.text.isEmpty()) << decoded.reason().toStdString();
        if (decoded.ok())
            EXPECT_EQ(decoded.value(), c.text);
        else
            EXPECT_FALSE(decoded.reason().isEmpty());
    }
}

TEST(CardCodecsTest, DecodeDateIsTheShortDateOfDayMonthYear)
{
    EXPECT_EQ(DecodeDate(u"311299", false).valueOr({}), u"2099/12/31"_s);
    EXPECT_EQ(DecodeDate(u"311299", true).valueOr({}), u"2100/04/10"_s);
    // Six digits are day, month and year; 29 02 23 is refused because 2023 has no leap day.
    EXPECT_FALSE(DecodeDate(u"290223", false).ok());
    EXPECT_FALSE(DecodeDate(u"3112", false).ok());
    EXPECT_FALSE(DecodeDate(u"31AB99", false).ok());
}

TEST(CardCodecsTest, StayWrittenAndReadBackGivesTheSameTimes)
{
    CardImage image;
    const QDateTime checkIn(QDate(2024, 5, 10), QTime(14, 30, 15));
    const QDateTime checkOut(QDate(2024, 5, 11), QTime(12, 0, 0));
    ASSERT_TRUE(PutStartEnd(image, checkIn.addDays(-100), checkOut));
    const QString read = image.joined();
    // Hex offsets 32 and 44 are positions 16 and 22. Because the start was written 100 days before
    // check-in, decoding it with add100Days gives back the check-in.
    EXPECT_EQ(DecodeDateTime(QStringView(read).mid(32, 12), true).valueOr({}), u"2024/05/10 14:30:15"_s);
    EXPECT_EQ(DecodeDateTime(QStringView(read).mid(44, 12), false).valueOr({}), u"2024/05/11 12:00:00"_s);
}

TEST(CardCodecsTest, PositionsOfAReadTextAndDecimalPairs)
{
    const QString read = u"1234560D"_s;
    // positionText takes the two characters at twice the position; position 4 of an
    // eight-character text lies past its end and gives an empty text.
    EXPECT_EQ(positionText(read, 3), u"0D"_s);
    EXPECT_TRUE(positionText(read, 4).isEmpty());
    // decimalPair accepts only two decimal digits: "34" gives 34, while "0D", an empty text and
    // "+1" are refused.
    EXPECT_EQ(decimalPair(positionText(read, 1)).valueOr(-1), 34);
    EXPECT_FALSE(decimalPair(positionText(read, 3)).ok());
    EXPECT_FALSE(decimalPair(positionText(read, 40)).ok());
    EXPECT_FALSE(decimalPair(u"+1").ok());
}

TEST(CardCodecsTest, HexAndBitTextsConvertAndReportWhatIsNotDigits)
{
    EXPECT_EQ(HexToInt(u"ff").valueOr(0), 255u);
    EXPECT_EQ(HexToInt(u"0A0B").valueOr(0), 0x0A0Bu);
    // Sixteen digits fill all 64 bits; the seventeen-digit case below overflows and is refused.
    EXPECT_EQ(HexToInt(u"FFFFFFFFFFFFFFFF").valueOr(0), 0xFFFFFFFFFFFFFFFFu);
    // Four bits per hex digit, most significant first and in either case; BitsToInt reverses the
    // conversion.
    EXPECT_EQ(HexToBits(u"A5").valueOr({}), u"10100101"_s);
    EXPECT_EQ(HexToBits(u"0f").valueOr({}), u"00001111"_s);
    EXPECT_EQ(BitsToInt(u"10100101").valueOr(0), 0xA5u);
    for (const QString& bad : {u""_s, u"G1"_s, u" 1"_s, u"-1"_s, u"1FFFFFFFFFFFFFFFF"_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(HexToInt(bad).ok());
        EXPECT_FALSE(HexToInt(bad).reason().isEmpty());
    }
    EXPECT_FALSE(HexToBits(u"0X").ok());
    EXPECT_FALSE(HexToBits(u"").ok());
    EXPECT_FALSE(BitsToInt(u"0102").ok());
    EXPECT_FALSE(BitsToInt(u"").ok());
}

TEST(CardCodecsTest, PackFlagsPutsTheFirstFlagInTheLowestBit)
{
    struct Case
    {
        const char16_t* name;
        std::vector<int> set;
        int first;
        int last;
        QString packed;
    };
    // The range's first flag becomes bit 0, so flags 8 and 10 of 8 to 15 set bits 0 and 2, giving
    // 05. Flags past the eighth in the range (8 and 9 of 0 to 9) are dropped.
    const Case cases[] = {
        {u"only flag 0 of 0..7", {0}, 0, 7, u"01"_s},
        {u"only flag 7 of 0..7", {7}, 0, 7, u"80"_s},
        {u"a range starting at 8 counts from its first flag", {8, 10}, 8, 15, u"05"_s},
        {u"flags outside the range are ignored", {3, 16}, 8, 15, u"00"_s},
        {u"a range of three", {0, 1, 2}, 0, 2, u"07"_s},
        {u"more than eight flags keep the low eight bits", {0, 8, 9}, 0, 9, u"01"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        std::array<bool, 24> flags{};
        for (int i : c.set)
            flags[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(PackFlags(flags, c.first, c.last), c.packed);
    }
}

TEST(CardCodecsTest, PackCheckBoxesPutsBoxZeroInBitZero)
{
    EXPECT_EQ(PackCheckBoxes({true, true, true}), u"07"_s);
    // Box i sets bit i, so boxes 1 and 3 set bits 1 and 3, giving 0A; no boxes gives 00.
    EXPECT_EQ(PackCheckBoxes({false, true, false, true, false, false, false, false}), u"0A"_s);
    EXPECT_EQ(PackCheckBoxes(QList<bool>(8, true)), u"FF"_s);
    EXPECT_EQ(PackCheckBoxes({}), u"00"_s);
}

TEST(CardCodecsTest, OptionLinesNameEveryBitThatIsSetFromTheLowestUp)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"English.xml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes a language file whose CheckBox1 to CheckBox8 entries read "Option 1" to "Option 8".
    QByteArray xml = "<Language><CheckBox>";
    for (int i = 1; i <= 8; ++i)
        xml += "<CheckBox" + QByteArray::number(i) + ">Option " + QByteArray::number(i) + "</CheckBox" +
               QByteArray::number(i) + ">";
    file.write(xml + "</CheckBox></Language>");
    file.close();
    auto language = TMyXml::Create(file.fileName(), true);
    ASSERT_TRUE(language);

    // The default of {"x"} proves the result is ok and empty: all zeros give no list at all, not a
    // heading alone.
    EXPECT_EQ(ListOptionBits(u"VIP"_s, u"00000000", *language).valueOr({u"x"_s}), QStringList());
    // Bits are read from the right: in 10000101 bits 0, 2 and 7 are set, and they are named as
    // Options 1, 3 and 8 under "VIP:".
    EXPECT_EQ(ListOptionBits(u"VIP"_s, u"10000101", *language).valueOr({}),
              QStringList({u"VIP:"_s, u"    > Option 1"_s, u"    > Option 3"_s, u"    > Option 8"_s}));
    // Seven digits, or a character other than 0 and 1, is refused.
    EXPECT_FALSE(ListOptionBits(u"VIP"_s, u"0000001", *language).ok());
    EXPECT_FALSE(ListOptionBits(u"VIP"_s, u"0000002 ", *language).ok());
}

TEST(CardCodecsTest, Crc16IsCcittFalse)
{
    // 29B1 is the standard CRC-16/CCITT-FALSE check value for the ASCII digits 123456789. The
    // input is hex text in either case, and empty input gives the initial value FFFF.
    EXPECT_EQ(Crc16Hex(u"313233343536373839"), u"29B1"_s);
    EXPECT_EQ(Crc16Hex(u""), u"FFFF"_s);
    EXPECT_EQ(Crc16Hex(u"0d0103003132000000000000"), Crc16Hex(u"0D0103003132000000000000"));
    // Odd-length or non-hex text gives an empty result rather than a checksum.
    EXPECT_TRUE(Crc16Hex(u"31323").isEmpty());
    EXPECT_TRUE(Crc16Hex(u"3G").isEmpty());
}

TEST(CardCodecsTest, CardChecksumCoversTheSpanOnlyHighByteFirstAt43)
{
    CardImage image;
    const std::pair<int, const char16_t*> puts[] = {
        {3, u"0D"}, {5, u"01"}, {6, u"03"}, {32, u"31"}, {33, u"32"}};
    for (const auto& [position, text] : puts)
        image.put(position, QStringView(text));
    // The span joins twelve positions in order; the positions that were never written read 00.
    EXPECT_EQ(ChecksumSpan(image), u"0D0103003132000000000000"_s);
    // The CRC's high byte goes to position 43 and its low byte to 42.
    PutCardChecksum(image);
    // CRC-16/CCITT-FALSE of 0D 01 03 00 31 32 00 00 00 00 00 00 is C017.
    EXPECT_EQ(image.at(43), u"C0"_s);
    EXPECT_EQ(image.at(42), u"17"_s);
    // The byte sum wraps at 256: 0D + 01 + 03 + 31 + 32 is 0x74.
    EXPECT_EQ(SpanByteSum(image), u"74"_s);

    // Positions outside the span do not count.
    for (int p : {0, 4, 8, 15, 40, 41})
        image.putByte(p, 0xEE);
    PutCardChecksum(image);
    EXPECT_EQ(image.at(43) + image.at(42), u"C017"_s);
    EXPECT_EQ(SpanByteSum(image), u"74"_s);

    for (int p : ChecksumSpanPositions)
        image.putByte(p, 0xFF);
    PutCardChecksum(image);
    EXPECT_EQ(image.at(43) + image.at(42), u"47D8"_s);
    EXPECT_EQ(SpanByteSum(image), u"F4"_s); // 12 x FF modulo 256
}
