// A full record card (210 records) read into the opening tables: the database part alone (emptying
// `openings` and 420 inserts in one transaction, with the card type and holder look-ups), and the
// whole collection on the virtual encoder with the encoder calls it takes. Half the records are of
// cards the issued-card log knows.

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/records/RecordCollection.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct Desk
{
    // Sets up a 4K card on the virtual encoder that holds a full area of 210 records. ready stays
    // false when the installation or the data module fails.
    Desk()
    {
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        if (!installation.ok() || !dm->DataModuleCreate())
            return;
        dm->SetAuthCard_Code();
        const QString hotel = dm->GetAuthCard_Code();
        cards.setHotelCode(hotel);
        cards.OpenEncoder();
        Database& db = dm->db();
        db.exec(u"INSERT INTO building (building_name, building_addr) VALUES ('Tower', '1')"_s);
        // The issued-card log gets card numbers 000000 to 000999, zero-padded to six digits, all
        // for room 305.
        for (int i = 0; i < 1000; ++i)
            dm->InsertIssCardRec(u"Guest"_s, u"305"_s, u"%1"_s.arg(i, 6, 10, QChar(u'0')), clock.now(), {},
                                 {}, u"P-%1"_s.arg(i), u"Guest %1"_s.arg(i), u"Desk"_s);

        VirtualCardStore& store = encoder.store();
        const QString serial = store.newCard(CardKind::Classic4K, false);
        store.place(serial);
        QByteArray header(16, '\0');
        // The header's first three bytes take the hotel code set above, read as hex. Block 52
        // holds the header and block 53 is zeroed.
        header.replace(0, 3, QByteArray::fromHex(hotel.toLatin1()));
        header[3] = 0x0F;
        header[4] = 0x02;
        header[5] = 0x03;
        header[6] = 0x05;
        header[7] = 0x01;
        header[8] = 100;
        store.setBlock(serial, 52, header);
        store.setBlock(serial, 53, QByteArray(16, '\0'));
        QByteArray area(1920, '\0');
        for (int slot = 1; slot <= 210; ++slot) {
            // Every other record of a card the log knows.
            const int number = slot % 2 == 0 ? slot * 4 : 500000 + slot;
            // 2+6+2+2+6 = 18 hex digits, which is 9 bytes per record. The 210 records fill 1,890
            // of the area's 1,920 bytes.
            const QString text = u"0D"_s + u"%1"_s.arg(number, 6, 10, QChar(u'0')) +
                                 u"%1"_s.arg(slot % 60, 2, 10, QChar(u'0')) +
                                 u"%1"_s.arg(slot % 24, 2, 10, QChar(u'0')) + u"100524"_s;
            area.replace((slot - 1) * 9, 9, QByteArray::fromHex(text.toLatin1()));
        }
        for (int i = 0; i < 120; ++i)
            store.setBlock(serial, 128 + 16 * (i / 15) + i % 15, area.mid(i * 16, 16));
        ready = true;
    }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{11};
    std::unique_ptr<TDm> dm;
    SimEncoder encoder{installation.path(u"cards"_s)};
    CardTransactions cards{encoder, QString()};
    bool ready = false;
};

void StoreFullRecordCard(benchmark::State& state)
{
    Desk desk;
    RecordCollection collection(*desk.dm, desk.cards);
    CollectionOutcome outcome;
    // The card is read once before the loop, so each iteration times only storing the same 210
    // records into the tables.
    const std::optional<RecordCardContents> card = collection.readCard({}, &outcome);
    if (!desk.ready || !card) {
        state.SkipWithError("no record card");
        return;
    }
    for (auto _ : state) {
        collection.storeRecords(*card, &outcome);
        if (outcome.collected != 210)
            state.SkipWithError("not every record was stored");
    }
}

void CollectFullRecordCard(benchmark::State& state)
{
    Desk desk;
    if (!desk.ready) {
        state.SkipWithError("no record card");
        return;
    }
    desk.encoder.setLatencyMs(static_cast<int>(state.range(0)));
    // Counters are zeroed after the setup, so the calls counter divides only the loop's encoder
    // calls by the iteration count.
    desk.encoder.resetCounters();
    for (auto _ : state) {
        // A new collection each iteration reads the card over the encoder again, at the latency
        // the argument sets.
        RecordCollection collection(*desk.dm, desk.cards);
        if (collection.collect().collected != 210)
            state.SkipWithError("not every record was stored");
    }
    state.counters["calls"] =
        benchmark::Counter(desk.encoder.callCount() / static_cast<double>(state.iterations()));
}
} // namespace

BENCHMARK(StoreFullRecordCard)->Unit(benchmark::kMillisecond);
BENCHMARK(CollectFullRecordCard)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
