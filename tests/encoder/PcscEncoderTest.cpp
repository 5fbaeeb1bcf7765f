/*
 * Tests the PC/SC backend's pure helpers and how it behaves with absent or stalled readers.
 * StorageCard builds and recognises storage-card ATRs and splits status words off responses.
 * PcscEncoder::statusOf maps a status word plus the instruction that caused it to an encoder
 * status, and pickReader chooses among the listed readers. The last test drives a virtual PC/SC
 * reader, and is skipped when that reader cannot be had. It checks that a stalled card makes the
 * encoder give up within a bound and that a later init reconnects.
 */
#include "core/encoder/PcscEncoder.h"
#include "VirtualPcscReader.h"
#include "core/encoder/StorageCard.h"
#include "core/encoder/VirtualCardStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The ATRs readers report for the storage cards, as published for PC/SC readers, so that a slip in
// the check byte or the name's place shows.
TEST(StorageCardTest, TheAtrOfEachCardIsTheReadersAndReadsBackAsItsName)
{
    struct Case
    {
        StorageCard::Name name;
        const char* atr;
    };
    const Case cases[] = {
        {StorageCard::Name::MifareClassic1K, "3B8F8001804F0CA000000306030001000000006A"},
        {StorageCard::Name::MifareClassic4K, "3B8F8001804F0CA0000003060300020000000069"},
        {StorageCard::Name::MifareUltralight, "3B8F8001804F0CA0000003060300030000000068"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atr);
        EXPECT_EQ(StorageCard::atr(c.name).toHex().toUpper(), QByteArray(c.atr));
        // nameOfAtr returns the name as its 16-bit code, hence the cast of the enum.
        EXPECT_EQ(StorageCard::nameOfAtr(QByteArray::fromHex(c.atr)), static_cast<std::uint16_t>(c.name));
    }
    // A wrong check byte, a short ATR, a processor card's ATR: no storage card.
    for (const char* other : {"3B8F8001804F0CA000000306030001000000006B", "3B8F8001804F0CA0000003060300",
                              "3B8A800150905341200000000000"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(StorageCard::nameOfAtr(QByteArray::fromHex(other)));
    }
    // statusWord reads the last two bytes as one big-endian word, 90 00 after three data bytes
    // here; a one-byte response yields none.
    EXPECT_EQ(StorageCard::statusWord(QByteArray::fromHex("0102039000")), 0x9000);
    EXPECT_FALSE(StorageCard::statusWord(QByteArray::fromHex("90")));
}

TEST(PcscEncoderTest, EveryStatusWordMapsToAStatus)
{
    using S = PcscEncoder;
    struct Case
    {
        std::uint16_t word;
        std::uint8_t instruction;
        PcscEncoder::Status status;
    };
    // The same word can mean different things by instruction: 0x6300 is an authentication failure
    // after Authenticate, a memory failure after UpdateBinary and a plain failure after
    // ReadBinary. Words outside the table, such as 0x9001 and 0x0000, fall to CommandFailed.
    const Case cases[] = {
        {0x9000, StorageCard::ReadBinary, S::Ok},
        {0x6300, StorageCard::Authenticate, S::AuthenticationFailed},
        {0x6300, StorageCard::UpdateBinary, S::MemoryFailure},
        {0x6300, StorageCard::ReadBinary, S::CommandFailed},
        {0x6581, StorageCard::UpdateBinary, S::MemoryFailure},
        {0x6700, StorageCard::LoadKey, S::BadArgument},
        {0x6B00, StorageCard::ReadBinary, S::BadArgument},
        {0x6C10, StorageCard::ReadBinary, S::BadArgument},
        {0x6981, StorageCard::ReadBinary, S::NotSelected},
        {0x6982, StorageCard::UpdateBinary, S::NotAuthenticated},
        {0x6983, StorageCard::Authenticate, S::AuthenticationFailed},
        {0x6986, StorageCard::UpdateBinary, S::AccessDenied},
        {0x6A81, StorageCard::GetData, S::Unsupported},
        {0x6D00, StorageCard::GetData, S::Unsupported},
        {0x6E00, StorageCard::GetData, S::Unsupported},
        {0x6A82, StorageCard::ReadBinary, S::OutOfRange},
        {0x6282, StorageCard::ReadBinary, S::OutOfRange},
        {0x9001, StorageCard::ReadBinary, S::CommandFailed},
        {0x0000, StorageCard::ReadBinary, S::CommandFailed},
    };
    for (const Case& c : cases) {
        // The trace prints the word and the instruction in hex, so a failing row can be
        // identified.
        SCOPED_TRACE(QString::asprintf("%04X after %02X", c.word, c.instruction).toStdString());
        EXPECT_EQ(PcscEncoder::statusOf(c.word, c.instruction), c.status);
    }
}

TEST(PcscEncoderTest, TheReaderIsPickedByItsNameOrAsTheFirstContactlessOne)
{
    const QStringList readers = {
        u"Gemalto PC Twin Reader 00 00"_s, u"ACS ACR1252 1S CL Reader [ACR1252 Dual Reader PICC] 00 00"_s,
        u"ACS ACR1252 1S CL Reader [ACR1252 Dual Reader SAM] 00 01"_s, u"Virtual PCD 00 00"_s};
    struct Case
    {
        const char* name;
        QStringList readers;
        QString wanted;
        QString picked;
    };
    // Matching ignores leading spaces and case and accepts a prefix. A wanted name that matches
    // nothing gives an empty string with no fallback. An empty wanted name falls back to the first
    // contactless reader, then to the first reader.
    const Case cases[] = {
        {"the exact name", readers, u"Virtual PCD 00 00"_s, u"Virtual PCD 00 00"_s},
        {"the start of a name, in any case", readers, u"  virtual pcd"_s, u"Virtual PCD 00 00"_s},
        {"a name no reader has", readers, u"Other"_s, QString()},
        {"no name: the first contactless reader", readers, QString(), readers.at(1)},
        {"no name, no contactless reader: the first",
         {u"Gemalto PC Twin Reader 00 00"_s},
         QString(),
         u"Gemalto PC Twin Reader 00 00"_s},
        {"no reader at all", {}, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PcscEncoder::pickReader(c.readers, c.wanted), c.picked);
    }
}

// Whether the PC/SC service runs or not, a reader it does not list never opens, and nothing is sent.
TEST(PcscEncoderTest, AReaderThatIsNotThereNeverOpens)
{
    PcscEncoder encoder(u"No Such Reader 00 00"_s);
    EXPECT_LT(encoder.init(100, 115200), 0);
    EXPECT_FALSE(encoder.errorString().isEmpty());
    EXPECT_TRUE(encoder.readerName().isEmpty());
    std::uint16_t tag = 0;
    QByteArray data;
    // After a failed init every call answers NotOpen whatever handle it is given, so no command
    // reaches a card.
    EXPECT_EQ(encoder.request(1, 0, &tag), PcscEncoder::NotOpen);
    EXPECT_EQ(encoder.loadKeyHex(1, 0, 13, "A3C5E7092B4D"), PcscEncoder::NotOpen);
    EXPECT_EQ(encoder.readHex(1, 52, &data), PcscEncoder::NotOpen);
    EXPECT_EQ(encoder.beep(1, 10), PcscEncoder::NotOpen);
    EXPECT_EQ(encoder.exit(1), PcscEncoder::NotOpen);
}

// A reader whose card or driver stops answering holds a call inside the PC/SC service for good; the
// desk waits for it a bounded time, then reads the encoder as not open without asking again. Once the
// reader answers again, opening it anew finds the card.
TEST(PcscEncoderTest, AReaderThatStopsAnsweringIsGivenUpOnWithinTheBound)
{
    QTemporaryDir dir;
    VirtualCardStore store(dir.path());
    QString whyNot;
    bool missing = false;
    // start sets missing when the virtual reader cannot be had at all, which skips the test; any
    // other failure to start fails it, with whyNot as the message.
    const auto reader = VirtualPcscReader::start(dir.path(), &whyNot, &missing);
    if (missing)
        GTEST_SKIP() << whyNot.toStdString();
    ASSERT_TRUE(reader) << whyNot.toStdString();
    const QString serial = store.newCard(CardKind::Classic1K, true);
    ASSERT_TRUE(store.place(serial));
    // Waits until the reader reports the placed card before the encoder connects.
    ASSERT_TRUE(reader->waitForCard(serial));

    PcscEncoder encoder(reader->readerName());
    const int handle = encoder.init(100, 115200);
    ASSERT_GT(handle, 0) << encoder.errorString().toStdString();
    std::uint16_t tag = 0;
    std::uint32_t number = 0;
    ASSERT_EQ(encoder.request(handle, 0, &tag), PcscEncoder::Ok);
    ASSERT_EQ(encoder.card(handle, 0, &number), PcscEncoder::Ok);

    // freezeCard stops the reader from answering, so the next card call blocks inside the service
    // until the encoder gives up on it.
    reader->freezeCard(true);
    QElapsedTimer timer;
    timer.start();
    // The stalled call must return NotOpen in under 3 s. Afterwards readerName is empty and
    // errorString names the reader, so a caller can tell which device stalled.
    EXPECT_EQ(encoder.card(handle, 0, &number), PcscEncoder::NotOpen);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(encoder.readerName().isEmpty());
    EXPECT_TRUE(encoder.errorString().contains(reader->readerName())) << encoder.errorString().toStdString();
    timer.restart();
    EXPECT_EQ(encoder.request(handle, 0, &tag), PcscEncoder::NotOpen);
    EXPECT_EQ(encoder.exit(handle), PcscEncoder::NotOpen);
    // 100 ms is far shorter than the wait a stalled call took, so passing shows that request and
    // exit answered without contacting the reader.
    EXPECT_LT(timer.elapsed(), 100) << "a reader given up on is not asked again";

    reader->freezeCard(false);
    ASSERT_TRUE(reader->waitForCard(serial));
    // A fresh init on the same encoder object reconnects, and the new handle is used from here on.
    const int again = encoder.init(100, 115200);
    ASSERT_GT(again, 0) << encoder.errorString().toStdString();
    ASSERT_EQ(encoder.request(again, 0, &tag), PcscEncoder::Ok);
    ASSERT_EQ(encoder.card(again, 0, &number), PcscEncoder::Ok);
    // The 4-byte serial, printed as eight uppercase hex digits, equals the store's serial string.
    EXPECT_EQ(QString::asprintf("%08X", number), serial);
    EXPECT_EQ(encoder.exit(again), PcscEncoder::Ok);
}
