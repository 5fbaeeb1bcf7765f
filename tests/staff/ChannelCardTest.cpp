/*
 * Exercises ChannelCard, which writes a building's floor list as channel bytes onto a simulated
 * card placed on the encoder. channelByte turns each floor text into one byte, or refuses it. An
 * issued card must hold a 48-byte image both in the main copy and in block 48, and the 64 channel
 * bytes in blocks 128 to 131; ReadCard then lists the building, the card number and the channels
 * by one-based number. Refusals come before any write, which the tests check by comparing the
 * card's raw bytes.
 */
#include "core/ops/staff/ChannelCard.h"
#include "HexText.h"
#include "StaffFixture.h"
#include "core/ops/read/ReadCard.h"

using namespace Qt::StringLiterals;

namespace {
using Status = FunctionCardOutcome::Status;

class ChannelCardTest : public StaffFixture
{
protected:
    void SetUp() override
    {
        StaffFixture::SetUp();
        if (IsSkipped())
            return;
        // Each test starts with a new 4K card; the refusal test replaces it for every case.
        serial = placeNew(CardKind::Classic4K);
    }
    FunctionCardOutcome issueChannel(const ChannelCardRequest& r) { return ChannelCard(*dm, cards).issue(r); }
    QByteArray channelBlocks()
    {
        // Joins the four channel blocks in order, 16 bytes each, giving the 64 channel bytes; a
        // missing block adds nothing, so the result comes out short and fails the comparison.
        QByteArray bytes;
        for (int b = 128; b <= 131; ++b)
            bytes += store().block(serial, b).value_or(QByteArray());
        return bytes;
    }
};
} // namespace

TEST_P(ChannelCardTest, FloorTextsBecomeChannelBytes)
{
    struct Row
    {
        const char* floor;
        std::optional<std::uint8_t> byte;
    };
    // An empty floor gives 0x00, "0" or "00" gives 0xFF, other decimals their value after
    // trimming; 256, letters, signs and inner blanks have no byte.
    for (const Row& row : {Row{"", 0x00}, Row{"0", 0xFF}, Row{"00", 0xFF}, Row{"12", 0x0C}, Row{" 7 ", 0x07},
                           Row{"255", 0xFF}, Row{"256", std::nullopt}, Row{"G", std::nullopt},
                           Row{"-1", std::nullopt}, Row{"+3", std::nullopt}, Row{"1 2", std::nullopt}}) {
        SCOPED_TRACE(row.floor);
        EXPECT_EQ(ChannelCard::channelByte(QString::fromLatin1(row.floor)), row.byte);
    }
}

TEST_P(ChannelCardTest, TheImageAndTheChannelBlocksReadBack)
{
    ChannelCardRequest r;
    r.building = u"Tower"_s;
    r.floors[0] = u"0"_s;
    r.floors[2] = u"12"_s;
    r.floors[20] = u"3"_s;
    r.floors[63] = u"3"_s;
    const FunctionCardOutcome out = issueChannel(r);
    ASSERT_TRUE(out.ok()) << out.text(*dm).toStdString();
    // Channels 21 and 64 (indices 20 and 63) both name floor 3; the warning lists the first of the
    // two, by its one-based number, only once.
    EXPECT_EQ(out.repeatedChannels, QList<int>{21}) << "one warning for the two channels of floor 3";

    // Expected bytes: index 0 from "0" is 0xFF, index 2 from "12" is 0x0C, indices 20 and 63 are
    // 0x03, the rest stay zero.
    QByteArray channels(64, '\0');
    channels[0] = '\xFF';
    channels[2] = 0x0C;
    channels[20] = 0x03;
    channels[63] = 0x03;
    EXPECT_EQ(hexText(channelBlocks()), hexText(channels));

    // Hotel code, 84, 00, the building's address, the moment of writing, 03, the number; no checksum.
    QByteArray image(48, '\0');
    // Bytes 0 to 2 hold the hotel code, 3 to 15 the fixed part, 16 to 18 the card number, 44 to 47
    // the last field; everything else stays zero.
    image.replace(0, 3, QByteArray::fromHex(hotel.toLatin1()));
    image.replace(3, 13,
                  QByteArray::fromHex("840001000015301410050524"
                                      "03"));
    image.replace(16, 3, QByteArray::fromHex(out.cardNumber.toLatin1()));
    image.replace(44, 4, QByteArray::fromHex("01010205"));
    EXPECT_EQ(hexText(mainCopy()), hexText(image));
    EXPECT_EQ(hexText(blocks(48)), hexText(image));

    ReadCard reader(*dm, cards);
    ASSERT_FALSE(reader.read().refusal.has_value());
    const QString listing = reader.listing().lines.join(u'\n');
    // Indices 0, 2, 20 and 63 appear in the listing as channels 1, 3, 21 and 64.
    for (const QString& text : {u"Tower"_s, out.cardNumber, u"1:"_s, u"3:"_s, u"21:"_s, u"64:"_s})
        EXPECT_TRUE(listing.contains(text)) << text.toStdString() << " in\n" << listing.toStdString();
}

TEST_P(ChannelCardTest, ABuildingWithoutFloorsGives64BytesZero)
{
    ChannelCardRequest r;
    r.building = u"Annex"_s;
    ASSERT_TRUE(issueChannel(r).ok());
    EXPECT_EQ(channelBlocks(), QByteArray(64, '\0'));
    EXPECT_EQ(static_cast<int>(mainCopy().at(5)), 9);
}

// Each refusal comes before the card is touched.
TEST_P(ChannelCardTest, RefusalsLeaveTheCardAsItWas)
{
    struct Refusal
    {
        const char* name;
        std::function<void(ChannelCardRequest&)> input;
        bool smallCard;
        Status status;
        const char* key;
    };
    const std::vector<Refusal> refusals{
        {"no building", [](ChannelCardRequest& r) { r.building.clear(); }, false, Status::Incomplete,
         "Msg17"},
        {"a floor that is no number", [](ChannelCardRequest& r) { r.floors[40] = u"Roof"_s; }, false,
         Status::BadFloor, "MsgBadChannelFloor"},
        {"a building that is gone", [](ChannelCardRequest& r) { r.building = u"Gone"_s; }, false,
         Status::LookupFailed, "MsgNotFound"},
        {"a card with 16 sectors", [](ChannelCardRequest&) {}, true, Status::SmallCard, "MsgNeed40Sectors"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        // A 1K card has 16 sectors, too few for the channel blocks, so that case alone uses it.
        serial = placeNew(c.smallCard ? CardKind::Classic1K : CardKind::Classic4K);
        // Raw bytes before issuing; an equal card afterwards shows nothing was written.
        const QByteArray card = store().raw(serial);
        ChannelCardRequest r;
        r.building = u"Tower"_s;
        r.floors[0] = u"3"_s;
        c.input(r);
        const FunctionCardOutcome out = issueChannel(r);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(std::string(out.message.key), c.key);
        EXPECT_FALSE(out.issueResult);
        EXPECT_EQ(store().raw(serial), card);
        if (c.status == Status::BadFloor) {
            // The bad floor sits at index 40, so the message names channel 41.
            EXPECT_TRUE(out.text(*dm).contains(u"41"_s)) << out.text(*dm).toStdString();
        }
    }
}

FRONTDESK_ON_BOTH_BACKENDS(ChannelCardTest);
