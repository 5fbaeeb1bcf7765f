/*
 * Tests VirtualCardStore, which keeps each virtual card as a dump file named by its serial in one
 * directory. newCard builds a card of a given kind from a chosen or generated serial, with factory
 * or hotel keys, and returns the serial in upper case, or an empty string when it refuses. block,
 * raw, kind and cardFile read back what it wrote, and setBlock overwrites one unit. place, placed
 * and remove track the card lying on the reader.
 */
#include "core/encoder/VirtualCardStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
QByteArray hexOf(const std::optional<QByteArray>& bytes)
{
    return bytes ? bytes->toHex().toUpper() : QByteArray("<none>");
}

class VirtualCardStoreTest : public ::testing::Test
{
protected:
    // Declared before store because members are built in declaration order, and store's
    // initializer calls dir.path().
    QTemporaryDir dir;
    VirtualCardStore store{dir.path() + u"/cards"_s};
};
} // namespace

TEST_F(VirtualCardStoreTest, HotelReadyClassicCardsCarryTheKeysAndTheFormatTag)
{
    for (CardKind kind : {CardKind::Classic1K, CardKind::Classic4K}) {
        const bool fourK = kind == CardKind::Classic4K;
        SCOPED_TRACE(fourK ? "4K" : "1K");
        // Lower-case input is accepted and comes back upper-case, as the A1B2C3D4 case shows.
        const QString serial = store.newCard(kind, false, {}, fourK ? u"a1b2c3d4"_s : u"11223344"_s);
        ASSERT_EQ(serial, fourK ? u"A1B2C3D4"_s : u"11223344"_s);
        EXPECT_EQ(QFileInfo(store.cardFile(serial)).size(), fourK ? 4096 : 1024);
        EXPECT_FALSE(QFileInfo(store.cardFile(serial)).permissions() & (QFile::ReadOther | QFile::ReadGroup))
            << "the dump holds the hotel's keys";
        EXPECT_EQ(store.kind(serial), kind);
        // Serial, check byte (xor of the serial), SAK and ATQA of the card kind.
        EXPECT_EQ(hexOf(store.block(serial, 0)).left(16), fourK ? "A1B2C3D404180200" : "1122334444080400");
        // Worked check for the line above: 11^22^33^44 = 44 and A1^B2^C3^D4 = 04, which are the
        // check bytes expected after each serial.
        EXPECT_EQ(hexOf(store.block(serial, 54)), "00000000000000000000000001010205");
        EXPECT_EQ(hexOf(store.block(serial, 53)), QByteArray(32, '0'));
        // Trailers are key A, then access bytes FF078069, then an all-FF key B. Sector 13's
        // trailer at block 55 gets one hotel key, sector 12's at block 51 gets another, and sector
        // 14's at block 59 keeps the factory key.
        EXPECT_EQ(hexOf(store.block(serial, 55)), "A3C5E7092B4DFF078069FFFFFFFFFFFF");
        EXPECT_EQ(hexOf(store.block(serial, 51)), "C71B24D8E05FFF078069FFFFFFFFFFFF");
        EXPECT_EQ(hexOf(store.block(serial, 59)), "FFFFFFFFFFFFFF078069FFFFFFFFFFFF");
        if (fourK) {
            // On 4K the trailers at 143 and 255 get block 55's key, while block 127 keeps the
            // factory key.
            EXPECT_EQ(hexOf(store.block(serial, 143)), "A3C5E7092B4DFF078069FFFFFFFFFFFF");
            EXPECT_EQ(hexOf(store.block(serial, 255)), "A3C5E7092B4DFF078069FFFFFFFFFFFF");
            EXPECT_EQ(hexOf(store.block(serial, 127)), "FFFFFFFFFFFFFF078069FFFFFFFFFFFF");
        }
    }
}

TEST_F(VirtualCardStoreTest, FactoryCardsAndOtherKeys)
{
    const QString factory = store.newCard(CardKind::Classic1K, true);
    EXPECT_EQ(hexOf(store.block(factory, 55)), "FFFFFFFFFFFFFF078069FFFFFFFFFFFF");
    EXPECT_EQ(hexOf(store.block(factory, 54)), QByteArray(32, '0'));

    // The two given keys replace the defaults in order, first in block 55's trailer and then in
    // block 51's, and lower-case hex is accepted.
    const QString other = store.newCard(CardKind::Classic1K, false, {"0102030405aa", "0a0b0c0d0e0f"});
    EXPECT_EQ(hexOf(store.block(other, 55)), "0102030405AAFF078069FFFFFFFFFFFF");
    EXPECT_EQ(hexOf(store.block(other, 51)), "0A0B0C0D0E0FFF078069FFFFFFFFFFFF");
    EXPECT_EQ(store.newCard(CardKind::Classic1K, false, {"0102", "0A0B0C0D0E0F"}), QString());
}

TEST_F(VirtualCardStoreTest, PageCardsHoldTheirSerialAndTheTagInPage15)
{
    const QString ul = store.newCard(CardKind::Ultralight, false, {}, u"04112233445566"_s);
    ASSERT_EQ(ul, u"04112233445566"_s);
    EXPECT_EQ(QFileInfo(store.cardFile(ul)).fileName(), u"04112233445566.mfu"_s);
    EXPECT_EQ(store.raw(ul).size(), 64);
    // Page 0: three serial bytes and 0x88 ^ their xor; page 1: the other four; page 2 starts with their xor.
    EXPECT_EQ(hexOf(store.block(ul, 0)), "041122BF");
    EXPECT_EQ(hexOf(store.block(ul, 1)), "33445566");
    // Worked check: page 0's BF is 0x88^04^11^22, and page 2 opens with 33^44^55^66 = 44.
    EXPECT_EQ(hexOf(store.block(ul, 2)), "44480000");
    EXPECT_EQ(hexOf(store.block(ul, 15)), "01010205");
    for (int page = 4; page < 15; ++page)
        EXPECT_EQ(hexOf(store.block(ul, page)), "00000000") << page;

    const QString ntag = store.newCard(CardKind::Ntag, true);
    EXPECT_EQ(ntag.size(), 14);
    EXPECT_EQ(store.raw(ntag).size(), 231 * 4);
    EXPECT_EQ(store.kind(ntag), CardKind::Ntag);
    EXPECT_EQ(hexOf(store.block(ntag, 15)), "00000000");
    EXPECT_FALSE(store.block(ntag, 231));
}

TEST_F(VirtualCardStoreTest, SerialsAreCheckedAndNeverReused)
{
    // A Classic serial needs 8 hex digits, so both 6 and 14 digits are refused with an empty
    // string.
    EXPECT_EQ(store.newCard(CardKind::Classic1K, false, {}, u"112233"_s), QString());
    EXPECT_EQ(store.newCard(CardKind::Classic1K, false, {}, u"04112233445566"_s), QString());
    EXPECT_EQ(store.newCard(CardKind::Ultralight, false, {}, u"1122334G"_s), QString());
    ASSERT_EQ(store.newCard(CardKind::Classic1K, false, {}, u"11223344"_s), u"11223344"_s);
    const QByteArray before = store.raw(u"11223344"_s);
    // A serial already in use is refused even for another kind, and the existing dump keeps every
    // byte.
    EXPECT_EQ(store.newCard(CardKind::Classic4K, true, {}, u"11223344"_s), QString());
    EXPECT_EQ(store.raw(u"11223344"_s), before);

    QSet<QString> made;
    for (int i = 0; i < 20; ++i)
        made.insert(store.newCard(CardKind::Classic1K, true));
    EXPECT_EQ(made.size(), 20);
    EXPECT_FALSE(made.contains(QString()));
    EXPECT_EQ(store.serials().size(), 21);
}

TEST_F(VirtualCardStoreTest, PlacingRemovingAndLosingTheCardFile)
{
    const QString serial = store.newCard(CardKind::Classic1K, false);
    EXPECT_EQ(store.placed(), QString());
    // An unknown serial cannot be placed, but a lower-case known one can, and placed() reports the
    // stored upper-case form.
    EXPECT_FALSE(store.place(u"DEADBEEF"_s));
    ASSERT_TRUE(store.place(serial.toLower()));
    EXPECT_EQ(store.placed(), serial);
    EXPECT_TRUE(store.remove());
    EXPECT_EQ(store.placed(), QString());
    EXPECT_TRUE(store.remove());

    ASSERT_TRUE(store.place(serial));
    // Deleting the dump behind the store's back empties placed(), so placed() follows the file and
    // not only the last place call.
    QFile::remove(store.cardFile(serial));
    EXPECT_EQ(store.placed(), QString());
}

TEST_F(VirtualCardStoreTest, SetBlockWritesRawBytesOfTheCardsUnitSize)
{
    const QString serial = store.newCard(CardKind::Classic1K, false);
    // setBlock stores these trailer bytes as given, even though the test calls their access bits
    // inconsistent.
    const QByteArray inconsistent = QByteArray::fromHex("C71B24D8E05F3E162292FFFFFFFFFFFF");
    ASSERT_TRUE(store.setBlock(serial, 51, inconsistent));
    EXPECT_EQ(store.block(serial, 51), inconsistent);
    // A Classic 1K unit is 16 bytes and blocks run 0 to 63, so both a 4-byte write and block 64
    // are refused.
    EXPECT_FALSE(store.setBlock(serial, 52, QByteArray(4, '\0')));
    EXPECT_FALSE(store.setBlock(serial, 64, QByteArray(16, '\0')));

    const QString page = store.newCard(CardKind::Ultralight, false);
    ASSERT_TRUE(store.setBlock(page, 4, QByteArray::fromHex("CAFEBABE")));
    EXPECT_EQ(hexOf(store.block(page, 4)), "CAFEBABE");
    EXPECT_FALSE(store.setBlock(page, 16, QByteArray(4, '\0')));
}
