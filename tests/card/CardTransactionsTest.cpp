/*
 * Runs CardTransactions against three encoder backends, each working on virtual cards in a
 * temporary folder: the in-process simulator, the shared library and the PC/SC service with a
 * virtual reader. A few tests build a SimEncoder of their own and need no card. In the fixture, a
 * VirtualCardStore writes the card files and a ProbeEncoder wraps the backend. The probe lets a
 * test count calls and beeps, fail a numbered call or run an action after one. CardTransactions is
 * built over the probe with the hotel code and opened in SetUp. Tests lay cards on the encoder
 * through the store, drive the transactions, then compare blocks read straight from the card file.
 */
#include "core/card/CardTransactions.h"
#include "ProbeEncoder.h"
#include "QtPrinters.h"
#include "RecordingMessages.h"
#include "VirtualPcscReader.h"
#include "core/card/CardCodecs.h"
#include "core/encoder/LibEncoder.h"
#include "core/encoder/PcscEncoder.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/settings/XmlStores.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Selects which Encoder implementation SetUp builds; each value becomes one instance of every
// parameterised test.
enum class Backend
{
    Sim,
    Lib,
    Pcsc
};

// Hotel code that every fixture CardTransactions is built with; cards written with 654321 act as
// another hotel's cards.
const QString Hotel = u"123456"_s;
const QString Padding(24, u'0');

// Turns an optional refusal into one comparable string, for example {"Message", "Msg44"} into
// "Message/Msg44"; no refusal gives "usable", so a mismatch prints as readable text.
QString key(const std::optional<TextKey>& k)
{
    return k ? QString::fromLatin1(k->section) + u'/' + QString::fromLatin1(k->key) : u"usable"_s;
}

// The 96 digits of a card of this hotel of the given kind: position p holds the decimal pair of p,
// so every field reads as its own positions ("091011" for positions 9 to 11).
CardImage numbered(const QString& hotel, QStringView code)
{
    CardImage image;
    for (int p = 0; p < 44; ++p)
        image.put(p, u"%1"_s.arg(p, 2, 10, QChar(u'0')));
    // The hotel code goes over the numbered digits after the loop, so the hotel field carries the
    // real code and not position numbers.
    CardCodecs::PutHotelCode(image, hotel);
    // The kind code is put last, so position 3 holds it whatever the earlier steps left there.
    image.put(3, code);
    return image;
}

// The transactions over each backend, on virtual cards in a temporary store. Every test runs once
// in-process (sim), once through the shared library (lib), which sees the same folder, and once
// through the PC/SC service (pcsc), whose virtual reader has the store's card laid on it.
class CardTransactionsTest : public ::testing::TestWithParam<Backend>
{
protected:
    // Builds the backend for the parameter, wraps it in the probe and opens the encoder, so every
    // test starts with an open encoder whose calls all pass through the probe's counters.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == Backend::Sim) {
            backend = std::make_unique<SimEncoder>(dir.path());
        } else if (GetParam() == Backend::Lib) {
            // The variable is set before the library is loaded, so the library reads the same
            // temporary folder that the store writes.
            qputenv("FRONTDESK_SIM_STORE", QFile::encodeName(dir.path()));
            backend = std::make_unique<LibEncoder>(QStringLiteral(FRONTDESK_VIRTUAL_ENCODER_LIB));
        } else {
            QString whyNot;
            bool missing = false;
            reader = VirtualPcscReader::start(dir.path(), &whyNot, &missing);
            // A missing PC/SC service skips the test instead of failing it; any other start
            // failure fails below with the reader's reason.
            if (missing)
                GTEST_SKIP() << whyNot.toStdString();
            ASSERT_TRUE(reader) << whyNot.toStdString();
            backend = std::make_unique<PcscEncoder>(reader->readerName());
        }
        probe = std::make_unique<ProbeEncoder>(*backend);
        card = std::make_unique<CardTransactions>(*probe, Hotel);
        ASSERT_TRUE(card->OpenEncoder());
    }

    // A card as the hotel buys it (or factory-blank), lying on the encoder.
    QString placeNew(CardKind kind, bool factory = false, const HotelKeys& keys = {})
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; the serial is returned even when empty.
        const QString serial = store.newCard(kind, factory, keys);
        EXPECT_FALSE(serial.isEmpty());
        EXPECT_TRUE(place(serial));
        return serial;
    }
    // The card lies on the encoder, or none does, once the reader shows it so.
    bool place(const QString& serial)
    {
        // Simulator and library have no reader and see the file at once; with PC/SC the helper
        // waits until the reader reports this serial, so the next transaction cannot still meet
        // the previous card.
        return store.place(serial) && (!reader || reader->waitForCard(serial));
    }
    // An empty serial makes the reader wait until it shows no card at all.
    bool takeAway() { return store.remove() && (!reader || reader->waitForCard({})); }
    // A block (16 bytes) or page (4 bytes) as upper-case hex, read from the file, not the encoder.
    QString raw(const QString& serial, int unit) const
    {
        // A block missing from the file gives an empty string, so the comparison fails instead of
        // dereferencing an empty optional; upper case matches the image's hex text.
        return QString::fromLatin1(store.block(serial, unit).value_or(QByteArray()).toHex().toUpper());
    }
    // Writes an image as a complete card (main copy, backup copy, open trailer).
    void writeCard(const CardImage& image)
    {
        // Prepare must succeed first; the prepared image is then replaced wholesale by the given
        // one before the write.
        ASSERT_TRUE(card->PrepareCardImage().usable());
        card->image() = image;
        ASSERT_EQ(card->WriteCardImage(false), CardResult::Ok);
    }

    // Declared first so it exists before the store, which is built from its path.
    QTemporaryDir dir;
    VirtualCardStore store{dir.path()};
    // Null except for PC/SC, which place and takeAway use to tell whether to wait.
    std::unique_ptr<VirtualPcscReader> reader;
    // Members are destroyed in reverse order: card, then probe, then backend, then reader, so each
    // goes before the object it was built over.
    std::unique_ptr<Encoder> backend;
    std::unique_ptr<ProbeEncoder> probe;
    std::unique_ptr<CardTransactions> card;
};

// Names each instance Sim, Lib or Pcsc; Pcsc falls out of the switch, so every path returns a
// name.
std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    switch (info.param) {
    case Backend::Sim:
        return "Sim";
    case Backend::Lib:
        return "Lib";
    case Backend::Pcsc:
        break;
    }
    return "Pcsc";
}
} // namespace

// Every TEST_P below runs once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, CardTransactionsTest,
                         ::testing::Values(Backend::Sim, Backend::Lib, Backend::Pcsc), backendName);

// Checks every card kind: sector cards hold the main copy in blocks 52 to 54 and the backup in 48
// to 50, while page cards hold the image from page 4 on.
TEST_P(CardTransactionsTest, AComposedCardIsWrittenAsMainAndBackupCopyAndReadsBack)
{
    struct Case
    {
        CardKind kind;
        CardFamily family;
    };
    const Case cases[] = {{CardKind::Classic1K, CardFamily::Sector},
                          {CardKind::Classic4K, CardFamily::Sector},
                          {CardKind::Ultralight, CardFamily::Page},
                          {CardKind::Ntag, CardFamily::Page}};
    for (const Case& c : cases) {
        SCOPED_TRACE(VirtualCardStore::kindName(c.kind).toStdString());
        const QString serial = placeNew(c.kind);
        const QByteArray before = store.raw(serial);
        ASSERT_TRUE(card->PrepareCardImage().usable());
        EXPECT_EQ(card->family(), c.family);
        CardImage& image = card->image();
        ASSERT_TRUE(CardCodecs::PutHotelCode(image, Hotel));
        image.put(3, u"0D");
        image.put(32, u"1F");
        CardCodecs::PutCardChecksum(image);
        // Counters are cleared after Prepare, so only the write's beeps are counted.
        probe->resetCounters();

        ASSERT_EQ(card->WriteLockedCardImage(true), CardResult::Ok);
        EXPECT_EQ(card->WriteStatus(), 4);
        EXPECT_EQ(card->lastMainCopyResult(), CardResult::Ok);
        // Exactly one beep, with value 10, for a successful write with the beep asked.
        EXPECT_EQ(probe->beeps(), QList<std::uint16_t>{10});

        if (c.family == CardFamily::Sector) {
            EXPECT_EQ(card->CardSerial(), serial);
            for (int b = 0; b < 3; ++b) {
                // Main and backup blocks must both equal the image, so the backup is a full copy
                // and not just a trailer change.
                EXPECT_EQ(raw(serial, 52 + b), image.block(b));
                EXPECT_EQ(raw(serial, 48 + b), image.block(b));
            }
            // Key A reads back as zeros; the access bytes are the locked ones.
            EXPECT_EQ(raw(serial, 51).mid(12, 8), u"8F078792"_s);
        } else {
            for (int k = 0; k < CardImage::PageCount; ++k)
                EXPECT_EQ(raw(serial, 4 + k), image.page(k));
            // A page card has no sector trailer: nothing else of the card changed.
            EXPECT_EQ(store.raw(serial).mid(64), before.mid(64));
        }

        // Reading back through the encoder gives the same digits that were composed.
        ASSERT_EQ(card->ReadCardImage(false), CardResult::Ok);
        EXPECT_EQ(card->ReadText(), image.joined());
    }
}

// After a locked write, sector 12 can be read but not written; opening its trailer makes it
// writable again, and two locked writes in a row both succeed.
TEST_P(CardTransactionsTest, TheLockedTrailerKeepsTheBackupReadOnlyAndCanBeOpenedAgain)
{
    const QString serial = placeNew(CardKind::Classic1K);
    writeCard(numbered(Hotel, u"0D"));
    ASSERT_EQ(card->WriteLockedCardImage(false), CardResult::Ok);
    const int h = card->handle();
    // 32 hex zeros are one empty 16-byte block.
    const QByteArray zeros(32, '0');

    // Sector 12 is selected again before each access to it.
    ASSERT_TRUE(card->SelectCard(12));
    QByteArray read;
    EXPECT_EQ(probe->readHex(h, 48, &read), 0);
    EXPECT_EQ(QString::fromLatin1(read), raw(serial, 48));
    ASSERT_TRUE(card->SelectCard(12));
    // A non-zero return means the encoder refused the write; the block below still holds the
    // written image.
    EXPECT_NE(probe->writeHex(h, 48, zeros), 0);
    EXPECT_EQ(raw(serial, 48), numbered(Hotel, u"0D").block(0));

    // The trailer stays writable with key A, so the next card write can open it again.
    ASSERT_TRUE(card->SetBackupTrailer(BackupTrailer::Open));
    ASSERT_TRUE(card->SelectCard(12));
    EXPECT_EQ(probe->writeHex(h, 48, zeros), 0);
    EXPECT_EQ(raw(serial, 48), QString(32, u'0'));
    ASSERT_TRUE(card->PrepareCardImage().usable());
    EXPECT_EQ(card->WriteLockedCardImage(false), CardResult::Ok);
    EXPECT_EQ(card->WriteLockedCardImage(false), CardResult::Ok);
}

// Writing a trailer whose access bytes fail the inverted-copy check leaves sector 12 unusable for
// select, read and write.
TEST_P(CardTransactionsTest, TheInconsistentTrailerBlocksTheSectorForGood)
{
    placeNew(CardKind::Classic1K);
    writeCard(numbered(Hotel, u"0D"));
    ASSERT_TRUE(card->SelectCard(12));
    // Backup key, then access bytes 3E162292, which CardTrailerTest shows to be inconsistent, then
    // 12 F's: 32 hex digits, one trailer block.
    const QByteArray inconsistent = card->keys().backupKey + "3E162292" + QByteArray(12, 'F');
    ASSERT_EQ(probe->writeHex(card->handle(), 51, inconsistent), 0);

    EXPECT_FALSE(card->SelectCard(12));
    // A guest card's read needs its backup copy, which is gone with the sector.
    EXPECT_EQ(card->ReadCardImage(false), CardResult::Failed);
    EXPECT_EQ(card->WriteCardImage(false), CardResult::Failed);
    // A failed write leaves status 5, as in the other failing writes.
    EXPECT_EQ(card->WriteStatus(), 5);
}

// Decodes the trailer texts without any encoder or card, since trailerText needs only the hotel
// and keys.
TEST(CardTrailerTest, TheLockedAccessBytesSayWhatTheLockedTrailerPromises)
{
    // C1, C2, C3 of block group g from bytes 6, 7, 8, as the card's datasheet lays them out, with the
    // inverted copies checked.
    struct Access
    {
        bool consistent;
        int condition[4];
    };
    auto decode = [](const QByteArray& trailer) {
        // Hex digits 12 to 17 are trailer bytes 6, 7 and 8.
        const QByteArray b = QByteArray::fromHex(trailer.mid(12, 6));
        const int b6 = static_cast<std::uint8_t>(b[0]), b7 = static_cast<std::uint8_t>(b[1]),
                  b8 = static_cast<std::uint8_t>(b[2]);
        // Each nibble must be the inverse of its partner, for example 8F0787: ~0x8F gives low
        // nibble 0, matching 0x07 >> 4; its high nibble 7 matches 0x87 & 0x0F; ~0x07 gives 8,
        // matching 0x87 >> 4.
        Access d{(((~b6) & 0x0F) == (b7 >> 4)) && (((~b6 >> 4) & 0x0F) == (b8 & 0x0F)) &&
                     (((~b7) & 0x0F) == (b8 >> 4)),
                 {}};
        for (int g = 0; g < 4; ++g)
            d.condition[g] = ((b7 >> (4 + g)) & 1) << 2 | ((b8 >> g) & 1) << 1 | ((b8 >> (4 + g)) & 1);
        return d;
    };
    QTemporaryDir dir;
    SimEncoder encoder(dir.path());
    CardTransactions card(encoder, Hotel);

    const QByteArray locked = card.trailerText(BackupTrailer::Locked);
    EXPECT_EQ(locked, "C71B24D8E05F8F078792FFFFFFFFFFFF");
    const Access l = decode(locked);
    EXPECT_TRUE(l.consistent);
    // Data blocks 010: read with key A or B, never written. Trailer 001: key A writes keys and access bits.
    EXPECT_EQ((std::vector<int>(l.condition, l.condition + 4)), (std::vector<int>{2, 2, 2, 1}));

    const Access o = decode(card.trailerText(BackupTrailer::Open));
    EXPECT_EQ(card.trailerText(BackupTrailer::Open), "C71B24D8E05FFF078069FFFFFFFFFFFF");
    EXPECT_TRUE(o.consistent);
    EXPECT_EQ((std::vector<int>(o.condition, o.condition + 4)), (std::vector<int>{0, 0, 0, 1}));

    // The access bytes used to block the sector in the test above fail the inverse checks.
    EXPECT_FALSE(decode("C71B24D8E05F3E162292FFFFFFFFFFFF").consistent);
}

// Each card the transactions must refuse is refused by both checks, and its file is compared
// before and after to prove nothing was written.
TEST_P(CardTransactionsTest, CardsThatAreMissingBlankOrForeignAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        CardKind kind;
        bool factory;
        HotelKeys keys;
        bool dropTag;
        bool place;
        const char* refusal;
    };
    // Msg44 for cards the main key cannot open or for an empty encoder; Msg35 for cards that open
    // but lack the format tag, including a factory-blank page card.
    const Case cases[] = {
        {"a factory-blank card does not open with the main key",
         CardKind::Classic1K,
         true,
         {},
         false,
         true,
         "Msg44"},
        {"a card of a hotel with other keys",
         CardKind::Classic1K,
         false,
         {"112233445566", "C71B24D8E05F"},
         false,
         true,
         "Msg44"},
        {"no card on the encoder", CardKind::Classic1K, false, {}, false, false, "Msg44"},
        {"a hotel-ready card without the format tag", CardKind::Classic1K, false, {}, true, true, "Msg35"},
        {"a 4K card without the format tag", CardKind::Classic4K, false, {}, true, true, "Msg35"},
        {"a factory-blank page card carries no tag", CardKind::Ultralight, true, {}, false, true, "Msg35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = store.newCard(c.kind, c.factory, c.keys);
        if (c.dropTag) {
            const bool page = !VirtualCardStore::isSectorCard(c.kind);
            // The tag is removed by zeroing block 54 (16 bytes) on sector cards or page 15 (4
            // bytes) on page cards.
            ASSERT_TRUE(store.setBlock(serial, page ? 15 : 54, QByteArray(page ? 4 : 16, '\0')));
        }
        if (c.place)
            ASSERT_TRUE(place(serial));
        else
            ASSERT_TRUE(takeAway());
        // Snapshot taken after placing, so any write by the checks below would show as a
        // difference.
        const QByteArray before = store.raw(serial);

        const CardCheck check = card->ReadOldCardNumber();
        EXPECT_EQ(key(check.refusal), u"Message/"_s + QString::fromLatin1(c.refusal));
        EXPECT_TRUE(card->OldCardNumber().isEmpty());
        // Prepare refuses with the same message as the check, so callers get one refusal whichever
        // they call.
        EXPECT_EQ(key(card->PrepareCardImage().refusal), key(check.refusal));
        EXPECT_EQ(store.raw(serial), before);
    }
}

// Simulates a write cut short after the main copy: the read returns the main copy as text and the
// older backup beside it, whether the backup differs up or down.
TEST_P(CardTransactionsTest, ACardReadsBackAsItsMainCopyWithItsBackupCopyBeside)
{
    struct Case
    {
        const char* name;
        CardKind kind;
        const char16_t* code;
        const char16_t* mainPosition40;
        bool readsBackup;
    };
    const Case cases[] = {
        {"guest card, backup smaller", CardKind::Classic1K, u"0D", u"99", true},
        {"staff card, backup smaller", CardKind::Classic4K, u"0E", u"99", true},
        {"guest card, backup larger", CardKind::Classic1K, u"0D", u"00", false},
        {"master card: the backup is not read", CardKind::Classic1K, u"0C", u"99", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = placeNew(c.kind);
        const CardImage backup = numbered(Hotel, c.code);
        writeCard(backup);
        // Only the main copy changes, in its last block: a write cut short after the main copy.
        CardImage main = backup;
        // Position 40 falls in block 2, which spans positions 32 to 47; numbered holds "40" there,
        // so "99" and "00" make the main copy differ either way.
        main.put(40, c.mainPosition40);
        // Written straight into the file as bytes, bypassing the encoder, so only the main copy
        // changes.
        ASSERT_TRUE(store.setBlock(serial, 54, QByteArray::fromHex(main.block(2).toLatin1())));

        ASSERT_EQ(card->ReadCardImage(false), CardResult::Ok);
        EXPECT_EQ(card->ReadText(), main.joined());
        EXPECT_EQ(card->BackupText(), backup.joined());
    }
}

// A read beeps once when asked, unless the first ten digits are all zeros.
TEST_P(CardTransactionsTest, AReadBeepsOnlyWhenAskedAndTheCardDoesNotStartWithTenZeros)
{
    struct Case
    {
        const char* name;
        QString first5;
        bool beep;
        int beeps;
    };
    const Case cases[] = {
        {"a blanked card", u"0000000000"_s, true, 0},
        {"the tenth digit set", u"0000000001"_s, true, 1},
        {"a card of the hotel", u"123456000A"_s, true, 1},
        {"no beep asked", u"123456000A"_s, false, 0},
    };
    placeNew(CardKind::Classic1K);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardImage image;
        // Splits the ten digits into five two-digit positions, for example "123456000A" into 12,
        // 34, 56, 00, 0A.
        for (int p = 0; p < 5; ++p)
            image.put(p, QStringView(c.first5).mid(2 * p, 2));
        writeCard(image);
        probe->resetCounters();
        ASSERT_EQ(card->ReadCardImage(c.beep), CardResult::Ok);
        EXPECT_EQ(probe->beeps().size(), c.beeps);
    }
}

TEST_P(CardTransactionsTest, AFailedWriteReportsOneAndStatusFiveAndWritesNothingAfterIt)
{
    struct Case
    {
        const char* name;
        int failCall; // counted from the start of WriteLockedCardImage
        CardResult mainResult;
        bool backupWritten;
    };
    // On a sector card: the select of 13 (request, card, authenticate; the key stays loaded), block 52
    // emptied (4), blocks 53 and 54 (5, 6); sector 12 authenticated (7), the open trailer (8), block
    // 48 emptied (9), blocks 49 and 50 (10, 11), block 48 last (12), the locked trailer (13); sector
    // 13 again (14), block 52 last (15), the beep (16).
    const Case cases[] = {
        {"the main copy's select", 1, CardResult::Failed, false},
        {"emptying the first block", 4, CardResult::WriteFailed, false},
        {"the main copy's last block", 6, CardResult::WriteFailed, false},
        {"the open trailer", 8, CardResult::Failed, false},
        {"emptying the backup copy's first block", 9, CardResult::Failed, false},
        {"the backup copy's last block", 11, CardResult::Failed, false},
        {"the backup copy's first block, written last", 12, CardResult::Failed, true},
        {"the locked trailer", 13, CardResult::Failed, true},
        {"the main copy's first block, written last", 15, CardResult::WriteFailed, true},
    };
    const QString serial = placeNew(CardKind::Classic1K);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied card written once more with status 4, so nothing from
        // the previous case's failure carries over.
        writeCard(CardImage());
        ASSERT_EQ(card->WriteCardImage(true), CardResult::Ok);
        ASSERT_EQ(card->WriteStatus(), 4);

        card->image() = numbered(Hotel, u"0D");
        probe->resetCounters();
        // The numbered call, counted from the reset just above, is the one the probe fails.
        probe->failCall(c.failCall);
        EXPECT_EQ(card->WriteLockedCardImage(true), CardResult::Failed);
        EXPECT_EQ(card->WriteStatus(), 5);
        // Failures while the main copy is selected give Failed, failures in its block writes give
        // WriteFailed, and failures in sector 12 leave the case's own value.
        EXPECT_EQ(card->lastMainCopyResult(), c.mainResult);
        EXPECT_TRUE(probe->beeps().isEmpty());
        // Nothing after the failure but, once the backup copy may be complete, emptying what
        // carries the hotel code again.
        EXPECT_EQ(probe->calls() == c.failCall, !c.backupWritten);
        EXPECT_EQ(raw(serial, 50) == card->image().block(2), c.backupWritten);
        EXPECT_FALSE(card->mayStillOpen());
        // Whatever failed, neither copy carries the hotel code: no lock takes the card.
        EXPECT_EQ(raw(serial, 52), QString(32, u'0'));
        EXPECT_EQ(raw(serial, 48), QString(32, u'0'));
    }
}

TEST_P(CardTransactionsTest, ACardTakenAwayDuringTheMainCopyKeepsWhatWasWrittenWithoutItsHotelCode)
{
    const QString serial = placeNew(CardKind::Classic1K);
    // The card first carries another hotel's image, so a block left from before can be told apart
    // from the new one.
    writeCard(numbered(u"654321"_s, u"0D"));
    const CardImage image = numbered(Hotel, u"0D");
    card->image() = image;
    // Request, card, authenticate, block 52 emptied, block 53: then the card is gone.
    probe->afterCall(5, [this] { store.remove(); });
    EXPECT_EQ(card->WriteCardImage(true), CardResult::Failed);
    EXPECT_EQ(card->lastMainCopyResult(), CardResult::WriteFailed);
    EXPECT_EQ(card->WriteStatus(), 5);
    EXPECT_EQ(raw(serial, 52), QString(32, u'0'));
    EXPECT_EQ(raw(serial, 53), image.block(1));
    // Block 54 was never reached and still holds the other hotel's digits.
    EXPECT_EQ(raw(serial, 54), numbered(u"654321"_s, u"0D").block(2));
}

// The old number is read from positions chosen by the kind code: 16 to 18 for 0A and 84, 12 to 14
// for 0B, 4 to 6 for 0C, 9 to 11 for 0D and 0E, none for 0F and 77.
TEST_P(CardTransactionsTest, TheOldCardNumberIsTakenFromWhereEachKindKeepsIt)
{
    struct Case
    {
        const char16_t* code;
        QString number;
    };
    const Case cases[] = {
        {u"0A", u"161718"_s}, {u"84", u"161718"_s}, {u"0B", u"121314"_s}, {u"0C", u"040506"_s},
        {u"0D", u"091011"_s}, {u"0E", u"091011"_s}, {u"0F", QString()},   {u"77", QString()},
    };
    for (CardKind kind : {CardKind::Classic1K, CardKind::Ntag}) {
        placeNew(kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.code).toStdString() + " on " +
                         VirtualCardStore::kindName(kind).toStdString());
            // With numbered digits, the expected number is the positions it was taken from, for
            // example 091011 for 9 to 11.
            writeCard(numbered(Hotel, c.code));
            ASSERT_TRUE(card->ReadOldCardNumber().usable());
            EXPECT_EQ(card->OldCardNumber(), c.number);
        }
    }
    // The number of the previous card does not stay behind.
    writeCard(numbered(u"654321"_s, u"0D"));
    ASSERT_TRUE(card->ReadOldCardNumber().usable());
    EXPECT_TRUE(card->OldCardNumber().isEmpty());
}

// Each key opens only its own sectors, and a failed open reports whether the key load, the card or
// the authentication failed.
TEST_P(CardTransactionsTest, SectorsOpenWithTheirKeysAndNameTheStepThatFailed)
{
    placeNew(CardKind::Classic4K);
    ASSERT_TRUE(card->SelectCard(13));
    EXPECT_EQ(card->OpenSectorMainKey(32), OpenStep::Ok);
    EXPECT_EQ(card->OpenSectorMainKey(39), OpenStep::Ok);
    EXPECT_EQ(card->OpenSectorBackupKey(12), OpenStep::Ok);
    EXPECT_EQ(card->OpenSectorMainKey(12), OpenStep::Authentication);
    EXPECT_TRUE(card->SelectCard(14)); // the factory key, as delivered

    placeNew(CardKind::Classic1K);
    ASSERT_TRUE(card->SelectCard(13));
    // A 1K card has 16 sectors, so sector 32 fails at authentication.
    EXPECT_EQ(card->OpenSectorMainKey(32), OpenStep::Authentication);
    CardTransactions badKey(*probe, Hotel, CardKeys{"NOT-A-KEY", "C71B24D8E05F"});
    badKey.OpenEncoder();
    // A key that is not 12 hex digits fails when it is loaded, before any card is touched.
    EXPECT_EQ(badKey.OpenSectorMainKey(13), OpenStep::LoadKey);

    ASSERT_TRUE(store.remove());
    // With no card on the encoder the open fails at the card step and the card reads as
    // unreadable.
    EXPECT_EQ(card->OpenSectorBackupKey(12), OpenStep::Card);
    EXPECT_FALSE(card->SelectCard(13));
    EXPECT_EQ(card->CheckCard(), CardState::Unreadable);
}

// The main key is taken from the configuration in upper case; an empty backup key falls back to
// the default.
TEST_P(CardTransactionsTest, KeysComeFromTheConfiguration)
{
    RecordingMessages messages;
    QTemporaryDir home;
    QFile config(home.filePath(u"config.xml"_s));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<Config><MainKey>0a1b2c3d4e5f</MainKey><BackupKey></BackupKey></Config>");
    config.close();
    XmlStores stores(Installation(home.path()), messages);
    ASSERT_TRUE(stores.OpenConfig());
    const CardKeys keys = CardKeys::fromConfig(stores);
    EXPECT_EQ(keys.mainKey, "0A1B2C3D4E5F");
    EXPECT_EQ(keys.backupKey, CardKeys::DefaultBackupKey);

    placeNew(CardKind::Classic1K, false, {"0A1B2C3D4E5F", CardKeys::DefaultBackupKey});
    // The fixture's card object, built with default keys, cannot open a card issued with the
    // configured main key; one built with the configured keys can.
    EXPECT_FALSE(card->PrepareCardImage().usable());
    CardTransactions other(*probe, Hotel, keys);
    ASSERT_TRUE(other.OpenEncoder());
    ASSERT_TRUE(other.PrepareCardImage().usable());
    EXPECT_EQ(other.WriteLockedCardImage(false), CardResult::Ok);
}

TEST_P(CardTransactionsTest, TheEncoderOpensAndCloses)
{
    // A successful open gives a positive handle; after closing, no sector can be selected until
    // the encoder is opened again.
    EXPECT_GT(card->handle(), 0);
    EXPECT_TRUE(card->CloseEncoder());
    EXPECT_FALSE(card->SelectCard(13));
    EXPECT_TRUE(card->OpenEncoder());
}

// ShowCardResult succeeds only for Ok and picks the success text then, the failure text otherwise;
// the message box appears only once the flag is set.
TEST(CardResultTest, TheResultChoosesImageAndTextAndTheFlagAddsTheBox)
{
    QTemporaryDir dir;
    SimEncoder encoder(dir.path());
    CardTransactions card(encoder, Hotel);
    const TextKey fail{"Message", "Msg22"};
    const TextKey success{"Message", "Msg21"};
    for (CardResult result : {CardResult::Ok, CardResult::Failed, CardResult::ReadFailed}) {
        SCOPED_TRACE(resultText(result).toStdString());
        const CardResultView view = card.ShowCardResult(result, fail, success);
        EXPECT_EQ(view.succeeded, result == CardResult::Ok);
        EXPECT_STREQ(view.message.key, result == CardResult::Ok ? "Msg21" : "Msg22");
        EXPECT_FALSE(view.messageBox);
    }
    card.setResultBoxFlag(true);
    EXPECT_TRUE(card.ShowCardResult(CardResult::Ok, fail, success).messageBox);
}

TEST(CardLibraryTest, ALibraryThatCannotBeLoadedLeavesTheEncoderClosed)
{
    // A library that cannot be loaded leaves a non-positive handle, an unreadable card and the
    // same Msg44 refusal as an empty encoder.
    LibEncoder library(u"/nonexistent/libnothing.so"_s);
    CardTransactions card(library, Hotel);
    EXPECT_FALSE(card.OpenEncoder());
    EXPECT_LE(card.handle(), 0);
    EXPECT_EQ(card.CheckCard(), CardState::Unreadable);
    EXPECT_EQ(key(card.PrepareCardImage().refusal), u"Message/Msg44"_s);
}
