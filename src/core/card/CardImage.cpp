/*
 * Keeps a card's 48 bytes as numbers and converts them to and from the two-digit hexadecimal text
 * the rest of the program uses. put parses at most two leading characters into one byte. at,
 * block, page and joined all render through digits, which writes a run of positions in upper case.
 * reset writes zeros and then the format tag at the end.
 */
#include "CardImage.h"

int CardImage::hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

namespace {
bool inRange(int position)
{
    return position >= 0 && position < CardImage::Size;
}
} // namespace

void CardImage::reset()
{
    m_bytes.fill(0);
    // Size - 4 + i places the tag in positions 44 to 47.
    for (std::size_t i = 0; i < FormatTag.size(); ++i)
        m_bytes[Size - FormatTag.size() + i] = FormatTag[i];
}

QString CardImage::at(int position) const
{
    // A position out of range gives an empty text rather than failing.
    return inRange(position) ? digits(position, 1) : QString();
}

bool CardImage::put(int position, QStringView text)
{
    if (!inRange(position) || text.isEmpty())
        return false;
    // "5" is read as 05, and "5F7" is read as 5F.
    const QStringView pair = text.left(2);
    int value = 0;
    for (QChar c : pair) {
        const int digit = hexDigitValue(c);
        // A character that is not a hexadecimal digit refuses the whole put before the byte is
        // touched.
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    m_bytes[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(value);
    return true;
}

QString CardImage::block(int index) const
{
    // For example, block 1 is positions 16 to 31.
    return index >= 0 && index < BlockCount ? digits(16 * index, 16) : QString();
}

QString CardImage::page(int index) const
{
    // Page 11 is positions 44 to 47, which hold the format tag on a template image.
    return index >= 0 && index < PageCount ? digits(4 * index, 4) : QString();
}

QString CardImage::joined() const
{
    return digits(0, Size);
}

QString CardImage::digits(int first, int count) const
{
    // The high nibble picks the first digit, so 0x5F gives "5F". Only runs already known to lie in
    // 0 to 47 reach this function.
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    QString text;
    text.reserve(2 * count);
    for (int p = first; p < first + count; ++p) {
        const std::uint8_t b = m_bytes[static_cast<std::size_t>(p)];
        text.append(QChar(hex[b >> 4]));
        text.append(QChar(hex[b & 0x0F]));
    }
    return text;
}
