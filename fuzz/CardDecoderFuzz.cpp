// Feeds random card contents to the card reader: the main and backup copies, the elevator sector,
// the channel blocks, the version records and the record status block of a card lying on an
// encoder held in memory, read and listed as the read-card window does, over the demo hotel in a
// temporary folder. A second mode hands any text at all straight to the decoder.
//
// Input: byte 0 holds flags (below), byte 1 picks the card type code, and the rest fills the
// card's areas in the order of `Area`; a short input leaves the rest of the card zero.

#include "FuzzSupport.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/Encoder.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/ops/read/CardDecoder.h"
#include "core/ops/read/ReadCard.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
enum Flag : std::uint8_t
{
    PageCard = 0x01,
    NoLanguage = 0x02,   // the language store closed: every text empty
    OtherHotel = 0x04,   // positions 0 to 2 as the input has them instead of the hotel code
    RawText = 0x08,      // the input after byte 1 as the decoder's text, whatever it holds
    NoSector12 = 0x10,   // the backup key does not open sector 12
    NoSector32 = 0x20,   // nor the main key sectors 32 and 39
    NoSector14 = 0x40,   // nor the factory key sector 14
    FailingReads = 0x80, // every block read of sectors 14, 32 and 39 fails
};

class NoMessages final : public Messages
{
public:
    void show(const QString&, MessageIcon, const QString&) override {}
    bool askOkCancel(const QString&, MessageIcon, const QString&) override { return true; }
};

class StillClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 10), QTime(14, 30, 15)); }
};

// A Mifare Classic 4K card (or a page card) held in memory, answering as an encoder would. Writes
// are taken; nothing here writes, but a fault would show as a crash rather than pass silently.
class MemoryEncoder final : public Encoder
{
public:
    std::array<std::uint8_t, 4096> blocks{};
    bool page = false;
    std::uint8_t flags = 0;

    int init(std::int16_t, int) override { return 1; }
    std::int16_t exit(int) override { return 0; }
    std::int16_t beep(int, std::uint16_t) override { return 0; }
    std::int16_t request(int, std::uint8_t, std::uint16_t* tagType) override
    {
        *tagType = page ? 0x0044 : 0x0002;
        return 0;
    }
    std::int16_t card(int, std::uint8_t, std::uint32_t* serial) override
    {
        *serial = 0x11223344;
        return 0;
    }
    std::int16_t anticoll2(int, std::uint8_t, std::uint32_t* serial) override
    {
        *serial = 0x11223344;
        return page ? 0 : 1;
    }
    std::int16_t select2(int, std::uint32_t, std::uint8_t*) override { return page ? 0 : 1; }
    // The encoder keeps a key per sector once loaded, for as long as it is open.
    std::int16_t loadKeyHex(int, std::uint8_t, std::uint8_t sector, const QByteArray&) override
    {
        m_loaded.set(sector);
        return 0;
    }
    std::int16_t authentication(int, std::uint8_t, std::uint8_t sector) override
    {
        if (page || sector >= m_loaded.size() || !m_loaded.test(sector))
            return 1;
        if ((sector == 12 && (flags & NoSector12)) ||
            ((sector == 32 || sector == 39) && (flags & NoSector32)) ||
            (sector == 14 && (flags & NoSector14)))
            return 1;
        return 0;
    }
    std::int16_t readHex(int, std::uint8_t address, QByteArray* data) override
    {
        const int sector = address < 128 ? address / 4 : 32 + (address - 128) / 16;
        if ((flags & FailingReads) && (sector == 14 || sector >= 32))
            return 1;
        // A page card answers four pages from the page asked for.
        const int offset = page ? 4 * address : 16 * address;
        if (offset + 16 > static_cast<int>(blocks.size()))
            return 1;
        *data = QByteArray(reinterpret_cast<const char*>(blocks.data()) + offset, 16).toHex();
        return 0;
    }
    std::int16_t writeHex(int, std::uint8_t, const QByteArray&) override { return 0; }

private:
    std::bitset<40> m_loaded;
};

// Where the input's bytes go, in this order.
struct Area
{
    int firstBlock;
    int bytes;
};
constexpr Area Areas[] = {
    {52, 48},              // main copy (positions 0-47; the format tag is put back)
    {48, 48},              // backup copy
    {56, 48},              // elevator sector
    {128, 64},             // channel blocks; the version records continue in 132 to 142
    {132, 176}, {254, 16}, // record status block
};

const char* const TypeCodes[] = {"0A", "0B", "0C", "0D", "0E", "0F", "11", "66", "77", "84", "A3"};

struct Fixture
{
    QString home = fuzzFolder();
    NoMessages messages;
    StillClock clock;
    SeededRandom random{7};
    std::unique_ptr<TDm> dm;
    std::unique_ptr<TDm> silentDm; // the same hotel with both stores closed
    MemoryEncoder encoder;
    std::unique_ptr<CardTransactions> cards;
    QString hotel;

    Fixture()
    {
        InstallationRequest request;
        request.home = home;
        request.demo = true;
        request.adminPassword = u"fuzz-admin"_s;
        const InstallationReport report = makeInstallation(request, clock, random);
        if (!report.ok) {
            std::fprintf(stderr, "installation: %s\n", qPrintable(report.error));
            std::abort();
        }
        dm = std::make_unique<TDm>(Installation(home), messages, clock, random);
        silentDm = std::make_unique<TDm>(Installation(home), messages, clock, random);
        if (!dm->DataModuleCreate() || !silentDm->DataModuleCreate())
            std::abort();
        silentDm->stores().CloseBoth();
        for (TDm* module : {dm.get(), silentDm.get()})
            module->session().CurrentStaffID = u"1"_s;
        // A building named "00" (address 9) ends a version card's listing.
        dm->db().exec(u"INSERT INTO building (building_name, building_addr) VALUES ('00', '9')"_s);
        // The seeded source, so that a crashing input is read under the same hotel code again.
        dm->useSecretRandom(random);
        dm->SetAuthCard_Code();
        hotel = dm->GetAuthCard_Code();
        // Nothing is written from here on: one read transaction per connection for the whole run
        // spares every statement its file locks.
        for (TDm* module : {dm.get(), silentDm.get()}) {
            module->db().exec(u"BEGIN"_s);
            module->db().exec(u"SELECT count(*) FROM building"_s);
        }
        cards = std::make_unique<CardTransactions>(encoder, hotel);
        cards->OpenEncoder();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

[[noreturn]] void fail(const char* what, const CardListing& listing)
{
    std::fprintf(stderr, "%s\n", what);
    for (const QString& line : listing.lines)
        std::fprintf(stderr, "  | %s\n", qUtf8Printable(line));
    std::abort();
}

// What every listing must be: an error line only as the last line of a failed listing, the same
// lines for the same card, and never more than a full version card can hold.
void check(TDm& dm, const CardListing& listing, const CardListing& again)
{
    const QString stop = dm.text(TextKey{"Message", "MsgDecodeError"});
    if (listing.lines != again.lines || listing.failed != again.failed)
        fail("the same card listed twice gives different lines", listing);
    if (listing.failed && listing.failure.isEmpty())
        fail("a failed listing without a reason", listing);
    if (!stop.isEmpty()) {
        for (qsizetype i = 0; i < listing.lines.size(); ++i) {
            const bool errorLine = listing.lines.at(i).startsWith(stop);
            if (errorLine && (!listing.failed || i != listing.lines.size() - 1))
                fail("an error line that does not end a failed listing", listing);
        }
        if (listing.failed && !listing.lines.isEmpty() && !listing.lines.last().startsWith(stop) &&
            !listing.lines.last().startsWith(dm.text(TextKey{"Message", "MsgDecodeDb"})))
            fail("a failed listing that does not end with its error line", listing);
    }
    if (listing.lines.size() > 20 + 255 * 7)
        fail("more lines than any card can hold", listing);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fixture& f = fixture();
    if (size < 2)
        return 0;
    const std::uint8_t flags = data[0];
    TDm& dm = (flags & NoLanguage) ? *f.silentDm : *f.dm;
    const std::uint8_t type = data[1];
    data += 2;
    size -= 2;

    if (flags & RawText) {
        const QString text =
            QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        CardDecoder decoder(dm, *f.cards);
        check(dm, decoder.decode(text), decoder.decode(text));
        return 0;
    }

    MemoryEncoder& encoder = f.encoder;
    encoder.blocks.fill(0);
    encoder.page = flags & PageCard;
    encoder.flags = flags;
    std::size_t used = 0;
    for (const Area& area : Areas) {
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(area.bytes), size - used);
        std::memcpy(encoder.blocks.data() + 16 * area.firstBlock, data + used, take);
        used += take;
    }
    // A page card holds its copy in pages 4 to 15.
    if (encoder.page)
        std::memmove(encoder.blocks.data() + 16, encoder.blocks.data() + 16 * 52, 48);
    std::uint8_t* main = encoder.blocks.data() + (encoder.page ? 16 : 16 * 52);
    const std::uint8_t tag[] = {0x01, 0x01, 0x02, 0x05};
    std::memcpy(main + 44, tag, 4);
    std::memcpy(encoder.blocks.data() + 16 * 48 + 44, tag, 4);
    if (!(flags & OtherHotel)) {
        const QByteArray code = QByteArray::fromHex(f.hotel.toLatin1());
        std::memcpy(main, code.constData(), 3);
        std::memcpy(encoder.blocks.data() + 16 * 48, code.constData(), 3);
    }
    if (type < std::size(TypeCodes)) {
        const QByteArray code = QByteArray::fromHex(TypeCodes[type]);
        main[3] = static_cast<std::uint8_t>(code.at(0));
        encoder.blocks[16 * 48 + 3] = main[3];
    }

    ReadCard reader(dm, *f.cards);
    reader.read();
    const CardListing first = reader.listing();
    // The same card twice gives the same lines; checked now and then, as a read is the costly part.
    static unsigned runs = 0;
    if (++runs % 16 == 0) {
        reader.read();
        check(dm, first, reader.listing());
    } else {
        check(dm, first, first);
    }

    // The language gives the texts, never the shape: the listing has the same lines without it.
    // Every fourth card: a second listing costs as much as the read, and a mutated card that takes
    // the same path comes round again soon enough.
    if (!first.lines.isEmpty() && runs % 4 == 0) {
        TDm& other = (flags & NoLanguage) ? *f.dm : *f.silentDm;
        // Decoded alike in both languages; the read-card window's own lines (copies that differ)
        // stand before the decoder's and are left out of the comparison.
        const CardListing plain = CardDecoder(dm, *f.cards).decode(f.cards->ReadText());
        const CardListing translated = CardDecoder(other, *f.cards).decode(f.cards->ReadText());
        if (translated.lines.size() != plain.lines.size() || translated.failed != plain.failed)
            fail("the listing changes its lines with the language", plain);
    }
    return 0;
}
