/*
 * Gives each card-kind decoder the shared steps of building a listing: reading two-digit positions
 * of the card text, turning them into numbers, bits, dates and times, writing caption lines into
 * the CardListing, and asking the encoder for further sectors. Every conversion goes through
 * need(), so a value the card cannot hold throws Undecodable and ends the listing at that field.
 * Captions and address names are cached for the life of one context, which CardDecoder::decode
 * creates for a single call, so repeated fields cost one lookup each.
 */
#include "core/ops/read/DecodeContext.h"

#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"

#include <QDate>
#include <QStringBuilder>
#include <QTime>

using namespace Qt::StringLiterals;

DecodeContext::DecodeContext(TDm& dm, CardTransactions& cards, const QString& readText, CardListing& listing)
    : m_dm(dm), m_cards(cards), m_readText(readText), m_listing(listing)
{}

// A two-level cache, by section and then by key pointer; a miss asks TDm once and stores the
// answer, which is why the cache is mutable and this method can stay const.
QString DecodeContext::text(TextKey key) const
{
    // Keys are literals: the same caption comes with the same pointers.
    QHash<const char*, QString>& section = m_texts[key.section];
    const auto found = section.constFind(key.key);
    if (found != section.constEnd())
        return *found;
    return *section.insert(key.key, m_dm.text(key));
}

// Calls lookUp only on the first request for a key; an empty answer is cached too, so a building
// the hotel lacks is not looked up again.
QString DecodeContext::remembered(const QString& key, const std::function<QString()>& lookUp) const
{
    const auto found = m_names.constFind(key);
    if (found != m_names.constEnd())
        return *found;
    return *m_names.insert(key, lookUp());
}

QString DecodeContext::pos(int p) const
{
    return CardCodecs::positionText(m_readText, p);
}

// Example: positions(16, 18) with "00", "12", "34" at positions 16 to 18 gives "001234"; past the
// text's end the pieces are only shorter.
QString DecodeContext::positions(int first, int last) const
{
    QString joined;
    for (int p = first; p <= last; ++p)
        joined += pos(p);
    return joined;
}

void DecodeContext::add(const QString& line)
{
    m_listing.lines.append(line);
}

void DecodeContext::field(TextKey caption, const QString& value)
{
    // Concatenated, never arg(): a language text holding "%1" must not pick up a card's value.
    add(text(caption) % u':' % value);
}

void DecodeContext::sub(const QString& text)
{
    add(u"    > "_s + text);
}

void DecodeContext::cardNumber(int first, const QString& suffix)
{
    // The number is stored on the listing before its line is added, so the listing keeps it even
    // when a later field throws.
    const QString number = positions(first, first + 2);
    m_listing.oldCardNumber = number;
    field(TextKey{"label", "lb19"}, number + suffix);
}

// Position 40 is listed before position 31; with both "01" the suffix is "(" + ChkFS text + "," +
// lbck text + ")".
QString DecodeContext::optionSuffix() const
{
    QStringList options;
    if (pos(40) == u"01"_s)
        options.append(text(TextKey{"label", "ChkFS"}));
    if (pos(31) == u"01"_s)
        options.append(text(TextKey{"label", "lbck"}));
    return options.isEmpty() ? QString() : u'(' + options.join(u',') + u')';
}

int DecodeContext::decimal(const QString& pair, const QString& caption) const
{
    return need(CardCodecs::decimalPair(pair), caption, pair);
}

std::uint64_t DecodeContext::hexValue(const QString& digits, const QString& caption) const
{
    return need(CardCodecs::HexToInt(digits), caption, digits);
}

QString DecodeContext::bits(const QString& pair, const QString& caption) const
{
    // One position is one byte: anything but two digits would give more or fewer than eight bits.
    if (pair.size() != 2)
        throw Undecodable{caption, pair, u"a position holds two digits"_s};
    return need(CardCodecs::HexToBits(pair), caption, pair);
}

QString DecodeContext::dateTime(const QString& digits, bool add100Days, const QString& caption) const
{
    return need(CardCodecs::DecodeDateTime(digits, add100Days), caption, digits);
}

QString DecodeContext::date(const QString& digits, bool add100Days, const QString& caption) const
{
    return need(CardCodecs::DecodeDate(digits, add100Days), caption, digits);
}

QString DecodeContext::timeOfDay(int hourPosition, int minutePosition, const QString& caption) const
{
    // The digits are joined first so the error line shows both positions as read; decimal throws
    // on non-BCD pairs, and QTime rejects values such as "2560".
    const QString digits = pos(hourPosition) + pos(minutePosition);
    const int hour = decimal(pos(hourPosition), caption);
    const int minute = decimal(pos(minutePosition), caption);
    const QTime time(hour, minute);
    if (!time.isValid())
        throw Undecodable{caption, digits, digits + u" is not a time of day"_s};
    return time.toString(u"HH:mm"_s);
}

QString DecodeContext::shortDate(int dayPosition, int monthPosition, int yearPosition,
                                 const QString& caption) const
{
    const QString digits = pos(dayPosition) + pos(monthPosition) + pos(yearPosition);
    const int day = decimal(pos(dayPosition), caption);
    const int month = decimal(pos(monthPosition), caption);
    const int year = decimal(pos(yearPosition), caption);
    // The year is 2000 plus the two BCD digits; a month 13, or day 31 with month 02, fails QDate
    // and throws with all three positions.
    const QDate date(2000 + year, month, day);
    if (!date.isValid())
        throw Undecodable{caption, digits, digits + u" is not a date"_s};
    return date.toString(u"yyyy/MM/dd"_s);
}

QString DecodeContext::longTime(int hourPosition, int minutePosition, int secondPosition,
                                const QString& caption) const
{
    const QString digits = pos(hourPosition) + pos(minutePosition) + pos(secondPosition);
    const int hour = decimal(pos(hourPosition), caption);
    const int minute = decimal(pos(minutePosition), caption);
    const int second = decimal(pos(secondPosition), caption);
    const QTime time(hour, minute, second);
    if (!time.isValid())
        throw Undecodable{caption, digits, digits + u" is not a time of day"_s};
    return time.toString(u"HH:mm:ss"_s);
}

void DecodeContext::issueTime()
{
    // Position 13, the weekday, is only for the lock.
    field(TextKey{"label", "lb34"}, shortDate(11, 12, 14, text(TextKey{"label", "lb34"})));
    // Hour at position 10, minute 9, second 8: the time is read from the higher positions down.
    field(TextKey{"label", "lb35"}, longTime(10, 9, 8, text(TextKey{"label", "lb35"})));
}

void DecodeContext::options(int p)
{
    const QString caption = text(TextKey{"GroupBox", "GroupBox1"});
    // The byte is converted to bits before either path, so a malformed position throws whether or
    // not a language store exists.
    const QString bitText = bits(pos(p), caption);
    if (TMyXml* language = m_dm.stores().LanguageStore()) {
        m_listing.lines += need(CardCodecs::ListOptionBits(caption, bitText, *language), caption, pos(p));
        return;
    }
    // Without a language store every text is empty, the option names as well; the lines still
    // show how many options the card carries.
    if (!bitText.contains(u'1'))
        return;
    add(caption + u':');
    // Walking from the last character lists the least significant set bit first; "00000101" gives
    // the caption line and two empty sub-lines.
    for (qsizetype i = bitText.size() - 1; i >= 0; --i) {
        if (bitText.at(i) == u'1')
            sub(QString());
    }
}

void DecodeContext::lostCardNumber()
{
    if (pos(4) == u"01"_s)
        field(TextKey{"CheckBox", "CheckBox9"}, positions(12, 14));
}

QString DecodeContext::building(const QString& hexAddress) const
{
    // Each kind of name has its own key prefix, and NUL separators keep composite keys apart, so
    // building "1" with address "23" never shares an entry with "12" and "3".
    return remembered(u"building"_s % QChar(0) % hexAddress,
                      [&] { return m_dm.Get_BuildNmFromBuildAddr(hexAddress); });
}

QString DecodeContext::floor(const QString& building, const QString& hexAddress) const
{
    return remembered(u"floor"_s % QChar(0) % building % QChar(0) % hexAddress,
                      [&] { return m_dm.Get_FloorNmFromBuildAndFloor(building, hexAddress); });
}

QString DecodeContext::rooms(const QString& building, const QString& floor, const QString& addresses) const
{
    return remembered(u"rooms"_s % QChar(0) % building % QChar(0) % floor % QChar(0) % addresses,
                      [&] { return m_dm.Get_RoomNoFromBuildAndRoomAddr(building, floor, addresses); });
}

bool DecodeContext::openSectorWithMainKey(int sector) const
{
    // Only OpenStep::Ok counts as open; the channel decoder answers any other result by listing
    // nothing of its kind.
    return m_cards.OpenSectorMainKey(sector) == OpenStep::Ok;
}

bool DecodeContext::readBlock(int block, QString* digits) const
{
    return m_cards.readBlock(block, digits);
}

void DecodeContext::warn(TextKey message)
{
    m_listing.warnings.append(message);
}
