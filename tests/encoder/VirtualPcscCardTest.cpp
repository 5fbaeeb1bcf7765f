/*
 * Tests VirtualPcscCard, which answers reader APDUs for whatever card a VirtualCardStore has
 * placed in the directory both are given. powerOn fails while no card is placed. Once it succeeds,
 * serial and atr describe the placed card, and respond turns each command into a reply ending in a
 * status word. Removing the card through the store makes gone true, and respond then returns too
 * few bytes to hold a status word.
 */
#include "VirtualPcscCard.h"
#include "EncoderTestSupport.h"
#include "core/encoder/StorageCard.h"
#include "core/encoder/VirtualCardStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
QByteArray apdu(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The status word of a reply as four hex digits, or "none" when the card gave no answer.
QByteArray word(const QByteArray& reply)
{
    // Fewer than two bytes cannot hold a status word, so the empty answer of a removed card reads
    // as "none".
    return reply.size() < 2 ? QByteArray("none") : reply.right(2).toHex().toUpper();
}
} // namespace

// The virtual card answers the reader's storage-card commands as the card model decides them.
TEST(VirtualPcscCardTest, ASectorCardAnswersTheStorageCardCommandsUnderItsAccessRules)
{
    QTemporaryDir dir;
    VirtualCardStore store(dir.path());
    VirtualPcscCard card(dir.path());
    EXPECT_FALSE(card.powerOn()) << "no card placed";
    const QString serial = store.newCard(CardKind::Classic1K, false);
    ASSERT_TRUE(store.place(serial));
    ASSERT_TRUE(card.powerOn());
    EXPECT_EQ(card.serial(), serial);
    EXPECT_EQ(card.atr(), StorageCard::atr(StorageCard::Name::MifareClassic1K));

    // A load-key command for slot 0 with six key bytes, completed with the hex text of MainKey.
    const QByteArray key = "FF82000006" + MainKey;
    struct Step
    {
        const char* name;
        QByteArray command;
        const char* reply; // status word, or the whole reply when longer
    };
    // Order matters here. Loading a wrong key still answers 9000, and authenticating with it gives
    // 6300. After that failure even the right key gets 6981 until FFCA selects the card again. The
    // authenticate data 01 00 34 60 00 names block 0x34 = 52 with key A in slot 0, so sector 13 is
    // opened and block 0x30 = 48 of sector 12 stays refused.
    const Step steps[] = {
        {"the serial", apdu("FFCA000000"), nullptr},
        {"a read before any authentication", apdu("FFB0003410"), "6982"},
        {"a key into slot 2, which the reader lacks", apdu("FF820002060102030405060708"), "6B00"},
        {"a wrong key", apdu("FF82000006112233445566"), "9000"},
        {"selecting the card again after the failure", apdu("FFCA000000"), nullptr},
        {"authenticating with the wrong key", apdu("FF860000050100346000"), "6300"},
        {"the main key", QByteArray::fromHex(key), "9000"},
        {"the card needs selecting again after the failure", apdu("FF860000050100346000"), "6981"},
        {"selecting it again", apdu("FFCA000000"), nullptr},
        {"authenticating sector 13 with key A", apdu("FF860000050100346000"), "9000"},
        {"reading block 54: the format tag", apdu("FFB0003610"), "000000000000000000000000010102059000"},
        {"reading with a wrong length", apdu("FFB0003604"), "6C10"},
        {"writing block 52", apdu("FFD600341000112233445566778899AABBCCDDEEFF"), "9000"},
        {"writing 4 bytes on a sector card", apdu("FFD600340400112233"), "6700"},
        {"a block of another sector", apdu("FFB0003010"), "6982"},
        {"an instruction the reader lacks", apdu("FFEE000000"), "6D00"},
        {"a class the reader lacks", apdu("00B0003410"), "6E00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const QByteArray reply = card.respond(s.command);
        // A null reply stands for the card's serial followed by 9000, and a four-character reply
        // is compared as the status word alone.
        if (!s.reply)
            EXPECT_EQ(reply.toHex().toUpper(), serial.toLatin1() + "9000");
        else if (qstrlen(s.reply) == 4)
            EXPECT_EQ(word(reply), QByteArray(s.reply));
        else
            EXPECT_EQ(reply.toHex().toUpper(), QByteArray(s.reply));
    }
    EXPECT_EQ(store.block(serial, 52), QByteArray::fromHex("00112233445566778899AABBCCDDEEFF"));

    // The card taken away answers nothing, and is seen gone.
    ASSERT_TRUE(store.remove());
    EXPECT_TRUE(card.gone());
    EXPECT_EQ(word(card.respond(apdu("FFB0003410"))), "none");
}

TEST(VirtualPcscCardTest, APageCardReadsFourPagesAndWritesOne)
{
    QTemporaryDir dir;
    VirtualCardStore store(dir.path());
    VirtualPcscCard card(dir.path());
    const QString serial = store.newCard(CardKind::Ultralight, false);
    ASSERT_TRUE(store.place(serial));
    ASSERT_TRUE(card.powerOn());
    EXPECT_EQ(card.atr(), StorageCard::atr(StorageCard::Name::MifareUltralight));
    EXPECT_EQ(card.respond(apdu("FFCA000000")).toHex().toUpper(), serial.toLatin1() + "9000");
    EXPECT_EQ(word(card.respond(apdu("FFD6000404DEADBEEF"))), "9000");
    // Reading 16 bytes from page 4 returns pages 4 to 7, with the page just written first.
    EXPECT_EQ(card.respond(apdu("FFB0000410")).toHex().toUpper(), "DEADBEEF000000000000000000000000"
                                                                  "9000");
    // Page cards take 4-byte writes, hence 6700 for 16 bytes, and page 0x10 = 16 lies past the
    // last page, hence 6A82.
    EXPECT_EQ(word(card.respond(apdu("FFD6000410000102030405060708090A0B0C0D0E0F"))), "6700");
    EXPECT_EQ(word(card.respond(apdu("FFD6001004DEADBEEF"))), "6A82");
    EXPECT_EQ(word(card.respond(apdu("FF860000050100046000"))), "6B00") << "no key loaded";
    EXPECT_EQ(store.block(serial, 4), QByteArray::fromHex("DEADBEEF"));
}
