#include "EncoderTestSupport.h"
#include "VirtualPcscReader.h"
#include "core/encoder/LibEncoder.h"
#include "core/encoder/PcscEncoder.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
enum class Backend
{
    Sim,
    Lib,
    Pcsc
};

// The same card sequence through the in-process virtual encoder, through the shared library that
// serves it (loaded by the lib backend) and through a PC/SC reader with the virtual card on it, so
// all three speak for the same card.
class BackendSequenceTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Sim) {
            encoder = std::make_unique<SimEncoder>(dir.path());
        } else if (GetParam() == Backend::Lib) {
            qputenv("FRONTDESK_SIM_STORE", dir.path().toLocal8Bit());
            encoder = std::make_unique<LibEncoder>(QStringLiteral(VIRTUAL_ENCODER_LIB));
        } else {
            QString whyNot;
            bool missing = false;
            pcsc = VirtualPcscReader::start(dir.path(), &whyNot, &missing);
            if (missing)
                GTEST_SKIP() << whyNot.toStdString();
            ASSERT_TRUE(pcsc) << whyNot.toStdString();
            encoder = std::make_unique<PcscEncoder>(pcsc->readerName());
        }
        reader = std::make_unique<Reader>(Reader{*encoder});
        ASSERT_EQ(reader->open(), 0);
    }
    void TearDown() override { qunsetenv("FRONTDESK_SIM_STORE"); }

    // The card lies on the encoder once the reader shows it.
    bool place(const QString& serial) { return store.place(serial) && (!pcsc || pcsc->waitForCard(serial)); }

    QTemporaryDir dir;
    VirtualCardStore store{dir.path()};
    std::unique_ptr<VirtualPcscReader> pcsc;
    std::unique_ptr<Encoder> encoder;
    std::unique_ptr<Reader> reader;
};
} // namespace

TEST_P(BackendSequenceTest, SectorCardWriteLockReopen)
{
    const QString serial = store.newCard(CardKind::Classic1K, false);
    ASSERT_TRUE(place(serial));
    std::uint16_t answer = 0;
    std::uint32_t number = 0;
    ASSERT_EQ(reader->selectSectorCard(&answer, &number), 0);
    EXPECT_EQ(answer, 0x0004);
    EXPECT_EQ(QString::asprintf("%08X", number), serial);
    ASSERT_EQ(reader->authenticate(13, MainKey), 0);
    EXPECT_EQ(reader->read(54), "00000000000000000000000001010205");
    ASSERT_EQ(reader->write(52, "00aa11bb22cc33dd44ee55ff66778899" + QByteArray(24, '0')), 0);
    EXPECT_EQ(reader->read(52), "00AA11BB22CC33DD44EE55FF66778899");
    EXPECT_EQ(store.block(serial, 52), QByteArray::fromHex("00AA11BB22CC33DD44EE55FF66778899"));

    ASSERT_EQ(reader->openSector(12, BackupKey), 0);
    ASSERT_EQ(reader->write(51, BackupKey + "8F078792" + TransportKey), 0);
    EXPECT_NE(reader->write(48, QByteArray(32, '1')), 0);
    ASSERT_EQ(reader->openSector(12, BackupKey), 0);
    EXPECT_EQ(reader->read(48), QByteArray(32, '0'));
    ASSERT_EQ(reader->write(51, BackupKey + "FF078069" + TransportKey), 0);
    EXPECT_EQ(reader->write(48, QByteArray(32, '1')), 0);

    EXPECT_NE(reader->openSector(13, BackupKey), 0);
    EXPECT_EQ(encoder->beep(reader->handle, 10), 0);
    store.remove();
    EXPECT_NE(reader->selectSectorCard(), 0);
    EXPECT_EQ(encoder->exit(reader->handle), 0);
}

TEST_P(BackendSequenceTest, PageCardReadWriteAndReselect)
{
    const QString serial = store.newCard(CardKind::Ultralight, false);
    ASSERT_TRUE(place(serial));
    ASSERT_EQ(reader->selectPageCard(), 0);
    EXPECT_EQ(reader->read(12), "00000000000000000000000001010205");
    ASSERT_EQ(reader->write(4, "deadbeef" + QByteArray(24, '0')), 0);
    EXPECT_EQ(reader->read(4), "DEADBEEF000000000000000000000000");
    EXPECT_NE(reader->write(16, "00000000"), 0);
    EXPECT_NE(reader->write(4, "00000000"), 0);
    ASSERT_EQ(reader->selectPageCard(), 0);
    EXPECT_EQ(reader->write(4, "00000000"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendSequenceTest,
                         ::testing::Values(Backend::Sim, Backend::Lib, Backend::Pcsc),
                         [](const auto& backend) {
                             return backend.param == Backend::Sim   ? "Sim"
                                    : backend.param == Backend::Lib ? "Lib"
                                                                    : "Pcsc";
                         });

TEST(LibEncoderTest, ALibraryThatCannotBeUsedNeverOpens)
{
    for (const char* path : {"/nonexistent/libnothing.so", INCOMPLETE_ENCODER_LIB}) {
        SCOPED_TRACE(path);
        LibEncoder encoder{QString::fromLocal8Bit(path)};
        EXPECT_LT(encoder.init(100, 115200), 0);
        EXPECT_FALSE(encoder.errorString().isEmpty());
        std::uint16_t tag = 0;
        QByteArray data;
        EXPECT_NE(encoder.request(1, 0, &tag), 0);
        EXPECT_NE(encoder.readHex(1, 4, &data), 0);
        EXPECT_NE(encoder.writeHex(1, 4, QByteArray(32, '0')), 0);
        EXPECT_NE(encoder.exit(1), 0);
    }
}

TEST(LibEncoderTest, ReadsAreUpperCaseHexOrFail)
{
    LibEncoder encoder{QStringLiteral(FAKE_ENCODER_LIB)};
    ASSERT_EQ(encoder.init(100, 115200), 7);
    QByteArray data = "untouched";
    EXPECT_EQ(encoder.readHex(7, 1, &data), 0);
    EXPECT_EQ(data, "ABCDEF0123456789ABCDEF0123456789");
    data = "untouched";
    EXPECT_EQ(encoder.readHex(7, 2, &data), LibEncoder::BadReply);
    EXPECT_EQ(encoder.readHex(7, 3, &data), LibEncoder::BadReply);
    EXPECT_EQ(data, "untouched");
    // Keys and data reach the library as zero-terminated texts.
    EXPECT_EQ(encoder.loadKeyHex(7, 0, 13, "a3c5e7092b4d"), 0);
    EXPECT_EQ(encoder.writeHex(7, 52, QByteArray(56, '0')), 0);
}

TEST(LibEncoderTest, TheSharedLibraryNeedsItsStoreFolder)
{
    qunsetenv("FRONTDESK_SIM_STORE");
    LibEncoder encoder{QStringLiteral(VIRTUAL_ENCODER_LIB)};
    EXPECT_LT(encoder.init(100, 115200), 0);
}
