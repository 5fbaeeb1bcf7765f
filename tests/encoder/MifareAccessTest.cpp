/*
 * Checks MifareAccess against the independent accessHex helper. It covers access-byte encoding and
 * decoding for known and for all possible condition sets, and rejection of inconsistent bytes. It
 * also checks the mapping between block numbers, sectors and access groups on both small and large
 * sectors.
 */
#include "core/encoder/MifareAccess.h"
#include "EncoderTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Turns hex text into raw bytes, the form that encode returns and decode takes.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

TEST(MifareAccessTest, PublishedAccessBytesDecodeToTheirConditions)
{
    struct Case
    {
        const char* hex;
        std::array<int, 4> conditions;
    };
    const Case cases[] = {
        {"FF0780", {0, 0, 0, 1}}, // transport configuration
        {"787788", {4, 4, 4, 3}}, // data written with key B only, keys changed with key B
        {"7F0788", {0, 0, 0, 3}}, {"8F0787", {2, 2, 2, 1}}, // read-only data, trailer rewritable with key A
        {"08778F", {6, 6, 6, 3}},                           // value blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        // Each case is checked three ways (helper text, encode, decode), so a slip in any one of
        // them shows.
        EXPECT_EQ(accessHex(c.conditions), QByteArray(c.hex));
        EXPECT_EQ(MifareAccess::encode(c.conditions), bytes(c.hex));
        const auto decoded = MifareAccess::decode(bytes(c.hex));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.conditions);
    }
}

TEST(MifareAccessTest, EveryConditionRoundTripsAndEveryFlippedBitIsInconsistent)
{
    // 8^4 = 4096 combinations, three bits per group, unpacked from all with shifts of 0, 3, 6 and
    // 9.
    for (int all = 0; all < 8 * 8 * 8 * 8; ++all) {
        const MifareAccess::Conditions conditions{all & 7, all >> 3 & 7, all >> 6 & 7, all >> 9 & 7};
        const QByteArray encoded = MifareAccess::encode(conditions);
        ASSERT_EQ(encoded, QByteArray::fromHex(accessHex(conditions)));
        ASSERT_EQ(MifareAccess::decode(encoded), conditions);
        // Each C bit appears twice, once inverted and once plain, across the three bytes. Flipping
        // any one of the 24 bits breaks such a pair, so decode must return nothing.
        for (int bit = 0; bit < 24; ++bit) {
            QByteArray flipped = encoded;
            flipped[bit / 8] = static_cast<char>(flipped.at(bit / 8) ^ (1 << (bit % 8)));
            ASSERT_FALSE(MifareAccess::decode(flipped))
                << "bit " << bit << " of " << encoded.toHex().constData();
        }
    }
}

TEST(MifareAccessTest, AccessBytes3E1622AreInconsistent)
{
    EXPECT_FALSE(MifareAccess::decode(bytes("3E1622")));
}

TEST(MifareAccessTest, BlockAddressesOfSmallAndLargeSectors)
{
    struct Case
    {
        int block, sector, group;
    };
    // Sectors 0-31 hold 4 blocks each, so block 51 (12*4+3) is sector 12's trailer. From block 128
    // on, sectors hold 16 blocks in groups of five: 133 = 128+5 starts group 1 of sector 32, 143
    // is its trailer, and 144 starts sector 33.
    const Case cases[] = {
        {0, 0, 0},    {3, 0, 3},    {51, 12, 3},  {54, 13, 2},  {124, 31, 0}, {127, 31, 3},
        {128, 32, 0}, {132, 32, 0}, {133, 32, 1}, {137, 32, 1}, {138, 32, 2}, {142, 32, 2},
        {143, 32, 3}, {144, 33, 0}, {240, 39, 0}, {255, 39, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(MifareAccess::sectorOfBlock(c.block), c.sector);
        EXPECT_EQ(MifareAccess::groupOfBlock(c.block), c.group);
    }
    // trailerBlock(13) = 13*4+3 = 55; trailerBlock(39) = 128 + 7*16 + 15 = 255.
    EXPECT_EQ(MifareAccess::trailerBlock(13), 55);
    EXPECT_EQ(MifareAccess::firstBlock(32), 128);
    EXPECT_EQ(MifareAccess::trailerBlock(39), 255);
}
