#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The 48 bytes of the system's own data on a card, as they are composed before a write. Each
// position reads and writes as two upper-case hexadecimal digits; the bytes are kept as numbers so
// that the image can never hold anything a card write would refuse.
//
// Where the image lies: on a sector card image block b is block 52 + b (main copy) and 48 + b
// (backup copy); on a page card page 4 + k holds positions 4k to 4k + 3.
class CardImage
{
public:
    // The value of one hexadecimal digit of either case; -1 for any other character.
    static int hexDigitValue(QChar c);

    static constexpr int Size = 48;
    static constexpr int BlockCount = 3;
    static constexpr int PageCount = 12;
    // Positions 44 to 47 of every card the system writes; a card without it is not one of ours.
    static constexpr std::array<std::uint8_t, 4> FormatTag{0x01, 0x01, 0x02, 0x05};

    // A new image is the blank template.
    CardImage() { reset(); }
    // All 48 positions "00" (a sector without format tag, such as the elevator sector).
    static CardImage zeros()
    {
        CardImage image;
        image.m_bytes.fill(0);
        return image;
    }

    // The blank template: positions 0 to 43 "00", 44 to 47 the format tag.
    void reset();

    // Two upper-case hexadecimal digits; empty for a position outside 0 to 47.
    QString at(int position) const;
    std::uint8_t byte(int position) const { return m_bytes.at(static_cast<std::size_t>(position)); }

    // Puts a text into a position. Only its first two characters count, as the system always did; a
    // single digit is read as the low digit ("5" is 05). Returns false, leaving the position as it
    // was, when the position is outside 0 to 47 or the text does not start with hexadecimal digits.
    bool put(int position, QStringView text);
    void putByte(int position, std::uint8_t value) { m_bytes.at(static_cast<std::size_t>(position)) = value; }

    // Image block 0, 1 or 2: positions 16b to 16b + 15 joined, 32 digits.
    QString block(int index) const;
    // Page k of a page card's copy: positions 4k to 4k + 3 joined, 8 digits.
    QString page(int index) const;
    // All 48 positions joined, 96 digits.
    QString joined() const;

    bool operator==(const CardImage&) const = default;

private:
    QString digits(int first, int count) const;

    std::array<std::uint8_t, Size> m_bytes{};
};
