/*
 * Exercises the simulated encoder on page cards (Ultralight and NTAG kinds) through the same
 * Reader the sector tests use. use creates a card with a fixed 7-byte serial, places it and opens
 * the encoder, so each test calls it first. raw reads a page straight from the store, bypassing
 * the encoder's rules. The tests cover two-step selection, four-page reads that wrap, single-page
 * writes, and lock and one-time bits that can only be set.
 */
#include "EncoderTestSupport.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
class PageCardTest : public ::testing::Test
{
protected:
    void use(CardKind kind)
    {
        // The serial is given explicitly, so the halves returned by card and anticoll2 are known
        // in advance.
        serial = encoder.store().newCard(kind, false, {}, u"04112233445566"_s);
        ASSERT_FALSE(serial.isEmpty());
        ASSERT_TRUE(encoder.store().place(serial));
        ASSERT_EQ(reader.open(), 0);
    }

    QByteArray raw(int page)
    {
        // A missing page gives an empty array, and so an empty string, rather than an optional.
        return encoder.store().block(serial, page).value_or(QByteArray()).toHex().toUpper();
    }

    QTemporaryDir dir;
    SimEncoder encoder{dir.path()};
    Reader reader{encoder};
    QString serial;
};
} // namespace

TEST_F(PageCardTest, SelectionTakesBothHalvesOfTheSerialAndNoKey)
{
    use(CardKind::Ultralight);
    std::uint16_t tag = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint8_t sak[16] = {0xFF};
    ASSERT_EQ(encoder.request(reader.handle, 0, &tag), 0);
    EXPECT_EQ(tag, 0x0044);
    ASSERT_EQ(encoder.card(reader.handle, 0, &first), 0);
    EXPECT_EQ(first, 0x04112233u);
    // After request and card only the first half of the serial is known, and a read is refused.
    EXPECT_EQ(reader.read(4), std::nullopt) << "half selected";

    ASSERT_EQ(encoder.card(reader.handle, 0, &first), 0);
    ASSERT_EQ(encoder.anticoll2(reader.handle, 0, &second), 0);
    // The halves overlap in one byte: serial 04112233445566 gives 04112233 from card and 33445566
    // from anticoll2.
    EXPECT_EQ(second, 0x33445566u);
    // select2 with any serial other than the one anticoll2 gave is refused.
    EXPECT_NE(encoder.select2(reader.handle, second + 1, sak), 0);

    ASSERT_EQ(reader.selectPageCard(), 0);
    // A read covers four pages, here 12 to 15, as 32 hex digits.
    EXPECT_EQ(reader.read(12), "00000000000000000000000001010205");
    EXPECT_NE(reader.authenticate(13, MainKey), 0) << "a page card has no sectors";

    std::uint32_t unused = 0;
    // A Classic card placed in the same store has a 4-byte serial, so anticoll2 has nothing to
    // return.
    const QString classic = encoder.store().newCard(CardKind::Classic1K, false);
    encoder.store().place(classic);
    ASSERT_EQ(reader.selectSectorCard(), 0);
    EXPECT_NE(encoder.anticoll2(reader.handle, 0, &unused), 0) << "a 4-byte serial has no second half";
}

TEST_F(PageCardTest, ReadsReturnFourPagesAndRollOverAtTheEnd)
{
    for (CardKind kind : {CardKind::Ultralight, CardKind::Ntag}) {
        const bool ntag = kind == CardKind::Ntag;
        SCOPED_TRACE(ntag ? "NTAG" : "Ultralight");
        encoder.store().remove();
        QFile::remove(encoder.store().cardFile(u"04112233445566"_s));
        use(kind);
        // The last page is 15 on an Ultralight and 230 on an NTAG. Starting one page before it
        // reads the last page and then wraps to pages 0 and 1; for an Ultralight, read(14) returns
        // pages 14, 15, 0 and 1.
        const int last = ntag ? 230 : 15;
        ASSERT_TRUE(encoder.store().setBlock(serial, last, QByteArray::fromHex("CAFEBABE")));
        ASSERT_EQ(reader.selectPageCard(), 0);
        EXPECT_EQ(reader.read(last - 1), raw(last - 1) + "CAFEBABE" + raw(0) + raw(1));
        // A start past the last page is refused, and the refusal ends the selection.
        EXPECT_EQ(reader.read(last + 1), std::nullopt);
        EXPECT_EQ(reader.read(4), std::nullopt) << "a refused command needs a new selection";
        ASSERT_EQ(reader.selectPageCard(), 0);
        EXPECT_EQ(reader.read(4)->size(), 32);
    }
}

TEST_F(PageCardTest, WritesStoreOnePageAndRefuseThePastEndUntilReselected)
{
    use(CardKind::Ultralight);
    ASSERT_EQ(reader.selectPageCard(), 0);
    // Only the first 8 hex digits are stored, as one page; lowercase is accepted, and the 24
    // trailing zeros do not reach page 5.
    ASSERT_EQ(reader.write(4, "a1b2c3d4" + QByteArray(24, '0')), 0);
    EXPECT_EQ(raw(4), "A1B2C3D4");
    EXPECT_EQ(raw(5), "00000000");
    EXPECT_EQ(reader.read(4), "A1B2C3D4000000000000000000000000");

    // Page 16 is past an Ultralight's end. After that refusal even page 5 fails until
    // selectPageCard runs again, and page 5 keeps its zeros.
    EXPECT_NE(reader.write(16, "11111111"), 0);
    EXPECT_NE(reader.write(5, "11111111"), 0);
    EXPECT_EQ(raw(5), "00000000");
    ASSERT_EQ(reader.selectPageCard(), 0);
    EXPECT_EQ(reader.write(5, "11111111"), 0);
    // The card transactions write the sector-12 trailer address to page cards as well.
    ASSERT_EQ(reader.selectPageCard(), 0);
    // Address 51 is past an Ultralight's last page; the same write succeeds on the NTAG card
    // below.
    EXPECT_NE(reader.write(51, BackupKey + "FF078069" + TransportKey), 0);
}

TEST_F(PageCardTest, SerialPagesLockBitsAndOneTimeBits)
{
    use(CardKind::Ultralight);
    ASSERT_EQ(reader.selectPageCard(), 0);
    // Pages 0 and 1 refuse writes, and each refusal needs a fresh selection before the next write.
    EXPECT_NE(reader.write(0, "00000000"), 0);
    ASSERT_EQ(reader.selectPageCard(), 0);
    EXPECT_NE(reader.write(1, "00000000"), 0);
    EXPECT_EQ(raw(0), "041122BF");

    // Page 3 bits can only be set.
    ASSERT_EQ(reader.selectPageCard(), 0);
    ASSERT_EQ(reader.write(3, "0000000F"), 0);
    // Page 3 bits are ORed in: 0F then F0 give FF, so a later zero write cannot clear them.
    ASSERT_EQ(reader.write(3, "000000F0"), 0);
    EXPECT_EQ(raw(3), "000000FF");

    // Lock bits: page 2 takes only its lock bytes; bit 4 of the first locks page 4, bit 0 of the
    // second locks page 8; locked pages refuse writes.
    ASSERT_EQ(reader.write(2, "FFFF1001"), 0);
    // Only the last two bytes of the written page take effect; the first two keep 4448.
    EXPECT_EQ(raw(2), "44481001");
    EXPECT_NE(reader.write(4, "12345678"), 0);
    ASSERT_EQ(reader.selectPageCard(), 0);
    EXPECT_NE(reader.write(8, "12345678"), 0);
    ASSERT_EQ(reader.selectPageCard(), 0);
    EXPECT_EQ(reader.write(5, "12345678"), 0);
    ASSERT_EQ(reader.write(2, "00000000"), 0);
    EXPECT_EQ(raw(2), "44481001") << "lock bits are never cleared";

    // The block-locking bit for pages 4-9 freezes their lock bits.
    ASSERT_EQ(reader.write(2, "00000200"), 0);
    // Once 0x02 is in the first lock byte, neither 0x20 in the first lock byte nor 0x02 in the
    // second takes effect, and page 5 stays writable.
    ASSERT_EQ(reader.write(2, "00002002"), 0);
    EXPECT_EQ(raw(2), "44481201");
    EXPECT_EQ(reader.write(5, "87654321"), 0);
}

TEST_F(PageCardTest, TheLargeCardTakesPagesBeyondTheSmallOne)
{
    use(CardKind::Ntag);
    ASSERT_EQ(reader.selectPageCard(), 0);
    // The NTAG accepts address 51 but stores only the first 8 hex digits, the first four bytes of
    // BackupKey.
    EXPECT_EQ(reader.write(51, BackupKey + "FF078069" + TransportKey), 0);
    EXPECT_EQ(raw(51), BackupKey.left(8));
    // Page 230 is the NTAG's last page; 231 is refused.
    EXPECT_EQ(reader.write(230, "01020304"), 0);
    EXPECT_NE(reader.write(231, "01020304"), 0);
}
