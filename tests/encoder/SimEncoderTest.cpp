/*
 * Tests the simulated MIFARE Classic encoder against the datasheet access rules and its test
 * hooks. The fixture creates a 1K card in a temporary store, places it and opens the encoder
 * through Reader. setSector1 and raw write and read blocks directly in the store, bypassing keys
 * and access bits, to set up and inspect state. The tests cover authentication and how long it
 * lasts, the data-block and trailer tables, inconsistent access bytes, 4K large sectors, hex
 * parsing and missing cards. They also cover call counting, injected failures, latency, and the
 * call log's file handling.
 */
#include "core/encoder/SimEncoder.h"
#include "EncoderTestSupport.h"
#include "core/encoder/VirtualCardStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// Keys and data distinct from the hotel keys, so a sector set up with them opens only with them.
const QByteArray KeyA = "A1A2A3A4A5A6";
const QByteArray KeyB = "B1B2B3B4B5B6";
const QByteArray Data = "0123456789ABCDEF0123456789ABCDEF";

// Builds a trailer as 32 hex digits: 12 for key A, 6 for the access bytes, 2 for the user byte and
// 12 for key B. The default user byte "69" matches the trailers elsewhere that carry FF078069.
QByteArray trailerHex(const QByteArray& keyA, const std::array<int, 4>& conditions, const QByteArray& keyB,
                      const QByteArray& userByte = "69")
{
    return keyA + accessHex(conditions) + userByte + keyB;
}

// Returns the permission bits of path, or 0 when stat fails, so a missing file reads as mode 0.
unsigned modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SimEncoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // false gives a card that opens with the hotel keys; true, used further down, gives one
        // that opens only with TransportKey.
        serial = encoder.store().newCard(CardKind::Classic1K, false);
        ASSERT_TRUE(encoder.store().place(serial));
        ASSERT_EQ(reader.open(), 0);
    }

    // Sector 1 (blocks 4-7) gets the given trailer, written raw.
    void setSector1(const QByteArray& trailer)
    {
        // Block 7 is sector 1's trailer; setBlock takes raw bytes, so the hex is decoded first.
        ASSERT_TRUE(encoder.store().setBlock(serial, 7, QByteArray::fromHex(trailer)));
    }

    QByteArray raw(int block)
    {
        return encoder.store().block(serial, block).value_or(QByteArray()).toHex().toUpper();
    }

    QTemporaryDir dir;
    SimEncoder encoder{dir.path()};
    Reader reader{encoder};
    QString serial;
};
} // namespace

TEST_F(SimEncoderTest, HotelReadyCardOpensWithItsKeysAndHidesKeyA)
{
    std::uint16_t answer = 0;
    std::uint32_t number = 0;
    ASSERT_EQ(reader.selectSectorCard(&answer, &number), 0);
    // The 1K card answers 0x0004 to request; the 4K card further down answers 0x0002.
    EXPECT_EQ(answer, 0x0004);
    EXPECT_EQ(QString::asprintf("%08X", number), serial);
    ASSERT_EQ(reader.authenticate(13, MainKey), 0);
    // Block 54 lies in sector 13 (blocks 52-55), which MainKey has just opened.
    EXPECT_EQ(reader.read(54), "00000000000000000000000001010205");
    // Key A reads as zeros; key B of the transport configuration is readable.
    EXPECT_EQ(reader.read(55), "000000000000FF078069FFFFFFFFFFFF");

    // openSector does a new request and card each time. Sector 12 opens with BackupKey and sector
    // 0 with the transport key, in either case of hex text, but the two keys do not swap sectors.
    EXPECT_EQ(reader.openSector(12, BackupKey), 0);
    EXPECT_EQ(reader.openSector(0, "ffffffffffff"), 0) << "key text in either case";
    EXPECT_NE(reader.openSector(13, BackupKey), 0);
    EXPECT_NE(reader.openSector(0, MainKey), 0);

    // Placing the new card replaces the hotel-ready one, which is why MainKey now fails on sector
    // 13.
    const QString factory = encoder.store().newCard(CardKind::Classic1K, true);
    encoder.store().place(factory);
    EXPECT_NE(reader.openSector(13, MainKey), 0);
    EXPECT_EQ(reader.openSector(13, TransportKey), 0);
}

// The data-block table of the datasheet, for each C1C2C3 with both keys (trailer 011, so that key B
// is not readable and may authenticate).
TEST_F(SimEncoderTest, DataBlockAccessFollowsTheDatasheet)
{
    struct Case
    {
        int condition;
        bool readA, readB, writeA, writeB;
    };
    const Case table[] = {
        {0b000, true, true, true, true},   {0b001, true, true, false, false},
        {0b010, true, true, false, false}, {0b011, false, true, false, true},
        {0b100, true, true, false, true},  {0b101, false, true, false, false},
        {0b110, true, true, false, true},  {0b111, false, false, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.condition);
        // All three data groups get the condition under test; trailer 011 keeps key B unreadable
        // so that it may authenticate.
        setSector1(trailerHex(KeyA, {c.condition, c.condition, c.condition, 0b011}, KeyB));
        ASSERT_TRUE(encoder.store().setBlock(serial, 5, QByteArray(16, '\x11')));
        // Mode 0 authenticates with key A and mode 4 with key B.
        for (std::uint8_t mode : {0, 4}) {
            const bool a = mode == 0;
            SCOPED_TRACE(a ? "key A" : "key B");
            ASSERT_EQ(reader.openSector(1, a ? KeyA : KeyB, mode), 0);
            const std::optional<QByteArray> read = reader.read(5);
            EXPECT_EQ(read.has_value(), a ? c.readA : c.readB);
            if (read) {
                EXPECT_EQ(*read, QByteArray(16, '\x11').toHex().toUpper());
            }

            // A read that was refused ends the authentication, so the sector is opened again
            // before the write.
            ASSERT_EQ(reader.openSector(1, a ? KeyA : KeyB, mode), 0);
            const bool writable = a ? c.writeA : c.writeB;
            EXPECT_EQ(reader.write(5, Data) == 0, writable);
            EXPECT_EQ(raw(5), writable ? Data : QByteArray(16, '\x11').toHex().toUpper());
            // Block 5 is reset before the next key mode, so each write check starts from bytes of
            // 0x11.
            ASSERT_TRUE(encoder.store().setBlock(serial, 5, QByteArray(16, '\x11')));
        }
    }
}

// The trailer table: which parts a write with each key changes (a write with no writable part is
// refused), whether key B shows and whether key B may authenticate at all.
TEST_F(SimEncoderTest, TrailerAccessFollowsTheDatasheet)
{
    enum Part
    {
        None = 0,
        KeyAPart = 1,
        AccessPart = 2,
        KeyBPart = 4
    };
    struct Case
    {
        int condition;
        int writtenByA;
        int writtenByB; // -1: key B cannot authenticate (it is readable, so it is data)
        bool keyBShownToA;
    };
    const Case table[] = {
        {0b000, KeyAPart | KeyBPart, -1, true},
        {0b001, KeyAPart | AccessPart | KeyBPart, -1, true},
        {0b010, None, -1, true},
        {0b011, None, KeyAPart | AccessPart | KeyBPart, false},
        {0b100, None, KeyAPart | KeyBPart, false},
        {0b101, None, AccessPart, false},
        {0b110, None, None, false},
        {0b111, None, None, false},
    };
    const QByteArray newKeyA = "C1C2C3C4C5C6";
    const QByteArray newKeyB = "D1D2D3D4D5D6";
    for (const Case& c : table) {
        SCOPED_TRACE(c.condition);
        const std::array<int, 4> conditions{0, 0, 0, c.condition};
        const QByteArray original = trailerHex(KeyA, conditions, KeyB);
        // Same conditions, other user byte: the access part is seen to change by byte 9.
        const QByteArray replacement = trailerHex(newKeyA, conditions, newKeyB, "42");
        for (std::uint8_t mode : {0, 4}) {
            const bool a = mode == 0;
            SCOPED_TRACE(a ? "key A" : "key B");
            setSector1(original);
            const int written = a ? c.writtenByA : c.writtenByB;
            // Where key B is readable it cannot authenticate, so this case only checks the
            // refusal.
            if (written < 0) {
                EXPECT_NE(reader.openSector(1, KeyB, mode), 0);
                continue;
            }
            ASSERT_EQ(reader.openSector(1, a ? KeyA : KeyB, mode), 0);
            const QByteArray shown = reader.read(7).value_or("<refused>");
            // Key A always reads as zeros, while the access bytes and user byte always show.
            EXPECT_EQ(shown.left(12), QByteArray(12, '0'));
            EXPECT_EQ(shown.mid(12, 8), accessHex(conditions) + "69");
            EXPECT_EQ(shown.mid(20), (a && c.keyBShownToA) ? KeyB : QByteArray(12, '0'));

            // A write with no writable part fails as a whole. Otherwise it succeeds and changes
            // only the writable parts: condition 100 with key B replaces both keys but keeps user
            // byte 69.
            EXPECT_EQ(reader.write(7, replacement) == 0, written != None);
            const QByteArray now = raw(7);
            EXPECT_EQ(now.left(12), (written & KeyAPart) ? newKeyA : KeyA);
            EXPECT_EQ(now.mid(18, 2), (written & AccessPart) ? "42" : "69");
            EXPECT_EQ(now.mid(20), (written & KeyBPart) ? newKeyB : KeyB);
        }
    }
}

TEST_F(SimEncoderTest, LockedTrailerKeepsDataReadOnlyUntilTheOpenTrailerReturns)
{
    // Both trailers keep BackupKey as key A and TransportKey as key B. 8F0787 is the read-only
    // data configuration from the access-byte test, so once it is written the data blocks refuse
    // writes.
    const QByteArray locked = BackupKey + "8F078792" + TransportKey;
    const QByteArray open = BackupKey + "FF078069" + TransportKey;
    ASSERT_EQ(reader.openSector(12, BackupKey), 0);
    ASSERT_EQ(reader.write(48, Data), 0);
    ASSERT_EQ(reader.write(51, locked), 0);
    EXPECT_EQ(raw(51), locked);

    // The refused write also ends the authentication, hence the re-open before the read.
    EXPECT_NE(reader.write(48, QByteArray(32, '0')), 0);
    ASSERT_EQ(reader.openSector(12, BackupKey), 0);
    EXPECT_EQ(reader.read(48), Data);
    EXPECT_NE(reader.write(50, Data), 0);
    EXPECT_EQ(raw(50), QByteArray(32, '0'));

    ASSERT_EQ(reader.openSector(12, BackupKey), 0);
    ASSERT_EQ(reader.write(51, open), 0);
    EXPECT_EQ(reader.write(48, QByteArray(32, '0')), 0);
}

TEST_F(SimEncoderTest, InconsistentAccessBytesBlockTheSectorForGood)
{
    ASSERT_EQ(reader.openSector(12, BackupKey), 0);
    // The card takes the write; from then on nothing opens the sector.
    ASSERT_EQ(reader.write(51, BackupKey + "3E162292" + TransportKey), 0);
    // The card checks the access bytes on every access, in the session that wrote them too.
    EXPECT_EQ(reader.read(48), std::nullopt);
    EXPECT_NE(reader.openSector(12, BackupKey), 0);
    // Neither key, in either mode, opens the sector once its trailer is inconsistent.
    EXPECT_NE(reader.openSector(12, TransportKey, 4), 0);

    // A second encoder over the same folder reads the card from the store, so the blocked sector
    // persists beyond the session that wrote it.
    SimEncoder again(dir.path());
    Reader other{again};
    ASSERT_EQ(other.open(), 0);
    EXPECT_NE(other.openSector(12, BackupKey), 0);
    EXPECT_EQ(other.openSector(13, MainKey), 0) << "the other sectors are unharmed";
}

TEST_F(SimEncoderTest, KeyBAuthenticatesOnlyWhereItIsNotReadable)
{
    // Trailer 001 leaves key B readable, so key B is refused. 7F0788 is the {0,0,0,3} set from the
    // access-byte test, trailer 011, under which key B authenticates.
    setSector1(trailerHex(KeyA, {0, 0, 0, 0b001}, KeyB)); // transport: key B readable
    EXPECT_NE(reader.openSector(1, KeyB, 4), 0);
    setSector1(KeyA + "7F078869" + KeyB); // trailer 011
    ASSERT_EQ(reader.openSector(1, KeyB, 4), 0);
    EXPECT_EQ(reader.write(4, Data), 0);
    // Each key is checked against the slot its mode names: key A's value does not pass as key B,
    // nor key B's as key A.
    EXPECT_NE(reader.openSector(1, KeyA, 4), 0) << "key A's value as key B";
    EXPECT_NE(reader.openSector(1, KeyB, 0), 0) << "key B's value as key A";
}

TEST_F(SimEncoderTest, LargeSectorsOfA4KCardHaveOneGroupPerFiveBlocks)
{
    const QString big = encoder.store().newCard(CardKind::Classic4K, false);
    encoder.store().place(big);
    // Sector 32: blocks 128-132 free, 133-137 read-only, 138-142 closed, trailer as delivered.
    ASSERT_TRUE(encoder.store().setBlock(
        big, 143, QByteArray::fromHex(MainKey + accessHex({0, 2, 7, 1}) + "69" + TransportKey)));
    std::uint16_t answer = 0;
    ASSERT_EQ(reader.selectSectorCard(&answer), 0);
    EXPECT_EQ(answer, 0x0002);
    ASSERT_EQ(reader.authenticate(32, MainKey), 0);
    struct Case
    {
        int block;
        bool read, write;
    };
    // Blocks at both ends of each five-block group test the boundaries 132/133 and 137/138.
    for (const Case& c : {Case{128, true, true}, Case{132, true, true}, Case{133, true, false},
                          Case{137, true, false}, Case{138, false, false}, Case{142, false, false}}) {
        SCOPED_TRACE(c.block);
        ASSERT_EQ(reader.openSector(32, MainKey), 0);
        EXPECT_EQ(reader.read(c.block).has_value(), c.read);
        ASSERT_EQ(reader.openSector(32, MainKey), 0);
        EXPECT_EQ(reader.write(c.block, Data) == 0, c.write);
    }
    // Sector 39 is a 4K card's last sector (blocks 240-255); block 254 keeps the access newCard
    // gave it.
    ASSERT_EQ(reader.openSector(39, MainKey), 0);
    EXPECT_EQ(reader.write(254, Data), 0);
    EXPECT_EQ(encoder.store().block(big, 254), QByteArray::fromHex(Data));
}

TEST_F(SimEncoderTest, AuthenticationHoldsForOneSectorUntilTheNextRequestAuthenticationOrFailure)
{
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    EXPECT_EQ(reader.read(52), QByteArray(32, '0'));
    // Reading another sector's block fails and ends the authentication, so sector 13 is no longer
    // readable either.
    EXPECT_EQ(reader.read(48), std::nullopt) << "another sector";
    EXPECT_EQ(reader.read(52), std::nullopt) << "the failed read ended the authentication";

    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    std::uint16_t tag = 0;
    // A bare request drops the authentication even without a read.
    ASSERT_EQ(encoder.request(reader.handle, 0, &tag), 0);
    EXPECT_EQ(reader.read(52), std::nullopt) << "a new request";

    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    ASSERT_EQ(reader.authenticate(12, BackupKey), 0);
    EXPECT_EQ(reader.read(48), QByteArray(32, '0'));
    EXPECT_EQ(reader.read(52), std::nullopt) << "another authentication";

    ASSERT_EQ(reader.openSector(12, BackupKey), 0);
    // Authenticating sector 13 with the wrong key fails and drops the authentication already held
    // on sector 12.
    EXPECT_NE(reader.authenticate(13, BackupKey), 0);
    EXPECT_EQ(reader.read(48), std::nullopt) << "a failed authentication";

    // The card transactions open a second sector with load key, card, authentication.
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    std::uint32_t number = 0;
    // Load key, card and authentication, with no request, opens sector 12 while sector 13 is open.
    ASSERT_EQ(encoder.loadKeyHex(reader.handle, 0, 12, BackupKey), 0);
    ASSERT_EQ(encoder.card(reader.handle, 0, &number), 0);
    ASSERT_EQ(encoder.authentication(reader.handle, 0, 12), 0);
    EXPECT_EQ(reader.read(48), QByteArray(32, '0'));

    // A key loaded for another sector does not open this one.
    ASSERT_EQ(reader.selectSectorCard(), 0);
    // The key is loaded for sector 20, so authenticating sector 21 does not find it.
    ASSERT_EQ(encoder.loadKeyHex(reader.handle, 0, 20, MainKey), 0);
    EXPECT_NE(encoder.authentication(reader.handle, 0, 21), 0);
}

TEST_F(SimEncoderTest, WritesTakeTheFirst32DigitsInEitherCaseAndRefuseBadText)
{
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // Only the first 32 hex digits are stored, and the 24 extra zeros are ignored; lowercase text
    // is stored and read back as uppercase.
    EXPECT_EQ(reader.write(52, "abcdef0123456789abcdef0123456789" + QByteArray(24, '0')), 0);
    EXPECT_EQ(reader.read(52), "ABCDEF0123456789ABCDEF0123456789");
    EXPECT_EQ(raw(52), "ABCDEF0123456789ABCDEF0123456789");
    // 31 digits are too few. The refusal ends the authentication, hence the re-open.
    EXPECT_NE(reader.write(53, QByteArray(31, '1')), 0);
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // Non-hex text is refused before anything is stored, and block 53 keeps its zeros.
    EXPECT_NE(reader.write(53, "XY" + QByteArray(30, '1')), 0);
    EXPECT_EQ(raw(53), QByteArray(32, '0'));
    ASSERT_EQ(reader.openSector(0, TransportKey), 0);
    EXPECT_NE(reader.write(0, Data), 0) << "the maker's block is read-only";
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // A 1K card has blocks 0-63, so block 64 is out of range.
    EXPECT_EQ(reader.read(64), std::nullopt) << "past the last block of a 1K card";
}

TEST_F(SimEncoderTest, NoCardNoDeviceAndACardTakenAway)
{
    std::uint16_t tag = 0;
    // Any handle other than the one init returned is refused.
    EXPECT_NE(encoder.request(reader.handle + 1, 0, &tag), 0) << "not the open handle";

    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // Once the card is removed, the authentication does not survive, and request finds no card.
    encoder.store().remove();
    EXPECT_EQ(reader.read(52), std::nullopt);
    EXPECT_NE(encoder.request(reader.handle, 0, &tag), 0);

    encoder.store().place(serial);
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // Deleting the card's file acts like removing the card, so the encoder reads the store on each
    // call.
    QFile::remove(encoder.store().cardFile(serial));
    EXPECT_EQ(reader.read(52), std::nullopt);
    EXPECT_NE(encoder.request(reader.handle, 0, &tag), 0);

    const QString next = encoder.store().newCard(CardKind::Classic1K, false);
    encoder.store().place(next);
    EXPECT_EQ(reader.openSector(13, MainKey), 0);
    // After exit the handle is refused, and an encoder never initialised refuses any handle.
    EXPECT_EQ(encoder.exit(reader.handle), 0);
    EXPECT_NE(encoder.request(reader.handle, 0, &tag), 0) << "closed";
    SimEncoder unopened(dir.path());
    EXPECT_NE(unopened.request(1, 0, &tag), 0);
}

TEST_F(SimEncoderTest, ChangesMadeBesideTheEncoderAreSeenAtOnce)
{
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    ASSERT_EQ(reader.write(52, Data), 0);
    // A separate VirtualCardStore over the same folder sees the write at once. A block set through
    // it is read by the encoder without reopening the sector.
    EXPECT_EQ(VirtualCardStore(dir.path()).block(serial, 52), QByteArray::fromHex(Data));
    ASSERT_TRUE(VirtualCardStore(dir.path()).setBlock(serial, 53, QByteArray(16, '\x22')));
    EXPECT_EQ(reader.read(53), QByteArray(16, '\x22').toHex().toUpper());
}

TEST_F(SimEncoderTest, FaultInjectionCountsCallsFromNow)
{
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    EXPECT_EQ(encoder.callCount(), 5); // init, request, card, load key, authentication
    // failCall counts from the current call, so 2 targets the second call from here: the read
    // passes and the write gets InjectedFault.
    encoder.failCall(2);
    EXPECT_EQ(reader.read(52), QByteArray(32, '0'));
    EXPECT_EQ(reader.write(52, Data), SimEncoder::InjectedFault);
    EXPECT_EQ(raw(52), QByteArray(32, '0')) << "a failed call leaves the card as it was";
    EXPECT_EQ(reader.read(52), std::nullopt) << "and ends the authentication";

    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // The second call from here, the write to 53, completes before the card is taken away, so the
    // write to 54 finds no card.
    encoder.removeCardAfterCall(2);
    EXPECT_EQ(reader.write(52, Data), 0);
    EXPECT_EQ(reader.write(53, Data), 0);
    EXPECT_EQ(encoder.store().placed(), QString());
    EXPECT_NE(reader.write(54, Data), 0);
    EXPECT_EQ(raw(52), Data);
    EXPECT_EQ(raw(53), Data);

    EXPECT_EQ(encoder.beep(reader.handle, 10), 0);
    EXPECT_EQ(encoder.beep(reader.handle, 15), 0);
    // beeps records each duration in call order, and resetCounters clears both the call count and
    // the beep count.
    EXPECT_EQ(encoder.beeps(), QList<std::uint16_t>({10, 15}));
    EXPECT_EQ(encoder.beepCount(), 2);
    encoder.resetCounters();
    EXPECT_EQ(encoder.callCount(), 0);
    EXPECT_EQ(encoder.beepCount(), 0);
}

TEST_F(SimEncoderTest, ACardSwappedAfterACallTakesThePlaceOfTheFirst)
{
    const QString other = encoder.store().newCard(CardKind::Classic1K, false);
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // The next call, the write to 52, completes on the first card; only then is other placed.
    encoder.swapCardAfterCall(1, other);
    EXPECT_EQ(reader.write(52, Data), 0);
    EXPECT_EQ(encoder.store().placed(), other);
    // The first card is gone for the session; the other one has not been selected.
    EXPECT_NE(reader.write(53, Data), 0);
    EXPECT_EQ(raw(52), Data);
    EXPECT_EQ(raw(53), QByteArray(32, '0'));
    // other's block 52 still holds the 16 zero bytes newCard gave it, since no write reached it.
    EXPECT_EQ(encoder.store().block(other, 52), QByteArray(16, '\0'));
}

TEST_F(SimEncoderTest, LatencyIsSpentOnEveryCall)
{
    encoder.setLatencyMs(20);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(reader.openSector(13, MainKey), 0);
    // openSector makes four calls (request, card, load key, authentication), so at least 4 × 20 ms
    // must pass.
    EXPECT_GE(timer.elapsed(), 4 * 20);
}

TEST(SimEncoderLogTest, EveryCallAppendsOneLineWithTheKeysMasked)
{
    QTemporaryDir dir;
    const QString logFile = dir.path() + u"/calls.log"_s;
    // The cards live in a subfolder and the log sits beside it, so the log path does not depend on
    // the store.
    SimEncoder encoder(dir.path() + u"/cards"_s);
    QString error;
    ASSERT_TRUE(encoder.logCallsTo(logFile, &error)) << error.toStdString();
    encoder.store().place(encoder.store().newCard(CardKind::Classic1K, false, {}, u"0A0B0C0D"_s));
    Reader reader{encoder};
    ASSERT_EQ(reader.open(), 0);
    ASSERT_EQ(reader.openSector(12, BackupKey), 0);
    ASSERT_EQ(reader.write(51, BackupKey + "8F078792" + TransportKey), 0);
    EXPECT_NE(reader.write(48, Data + QByteArray(24, '0')), 0);
    EXPECT_EQ(encoder.beep(reader.handle, 10), 0);

    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Each key, in load key and in the trailer write, becomes twelve asterisks, while the access
    // and user bytes stay visible. The refused write to 48 shows its status, 7, and logs only the
    // 32 digits taken, not the 24 extra zeros.
    EXPECT_EQ(text, "dc_init 100 115200 -> 1\n"
                    "dc_request 0 -> 0\n"
                    "dc_card 0 -> 0\n"
                    "dc_load_key_hex 0 12 ************ -> 0\n"
                    "dc_authentication 0 12 -> 0\n"
                    "dc_write_hex 51 ************8F078792************ -> 0\n"
                    "dc_write_hex 48 " +
                        Data +
                        " -> 7\n"
                        "dc_beep 10 -> 0\n");
    EXPECT_FALSE(text.contains(BackupKey));
    // It shows every key loaded: a new log is its owner's only.
    EXPECT_EQ(modeOf(logFile), 0600u);
}

// A link in the log's place, to a file or to nothing, is refused: the file it names stays as it was
// (or is never made), and the encoder goes on without a log.
TEST(SimEncoderLogTest, ALinkInTheLogsPlaceIsNeverFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.path() + u"/target"_s;
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept\n");
    file.close();
    const QString missing = dir.path() + u"/missing"_s;
    // Tries both a link to an existing file and a dangling link; the old link is removed first, so
    // each round creates it anew.
    for (const QString& pointsTo : {target, missing}) {
        SCOPED_TRACE(pointsTo.toStdString());
        const QString link = dir.path() + u"/calls.log"_s;
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(pointsTo, link));
        SimEncoder encoder(dir.path() + u"/cards"_s);
        QString error;
        EXPECT_FALSE(encoder.logCallsTo(link, &error));
        // logCallsTo returns false and gives the reason in error.
        EXPECT_TRUE(error.contains(u"symbolic link"_s)) << error.toStdString();
        Reader reader{encoder};
        // Without a log, open and beep still succeed.
        EXPECT_EQ(reader.open(), 0);
        EXPECT_EQ(encoder.beep(reader.handle, 10), 0);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept\n");
    EXPECT_FALSE(QFile::exists(missing));
}

// The owner chose who may read an existing log: it is appended to with its mode as it was.
TEST(SimEncoderLogTest, AnExistingLogKeepsItsModeAndItsLines)
{
    QTemporaryDir dir;
    const QString logFile = dir.path() + u"/calls.log"_s;
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier -> 0\n");
    file.close();
    // 0640 grants group read, unlike the 0600 a new log gets, so an unchanged mode shows
    // logCallsTo left it alone.
    ASSERT_EQ(::chmod(QFile::encodeName(logFile).constData(), 0640), 0);

    SimEncoder encoder(dir.path() + u"/cards"_s);
    QString error;
    ASSERT_TRUE(encoder.logCallsTo(logFile, &error)) << error.toStdString();
    Reader reader{encoder};
    ASSERT_EQ(reader.open(), 0);

    EXPECT_EQ(modeOf(logFile), 0640u);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new line is appended after the earlier one, which stays.
    EXPECT_EQ(file.readAll(), "earlier -> 0\ndc_init 100 115200 -> 1\n");
}
