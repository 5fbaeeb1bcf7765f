// The pcsc backend through the PC/SC service and its virtual reader (scripts/bench starts them, as
// scripts/test does): the time of one command of each kind the card layer sends, and one guest card
// written end to end on pcsc against the virtual encoder (sim) at 0 ms per call, and what the bound on
// every PC/SC call costs by itself.

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "VirtualPcscReader.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/encoder/BoundedCalls.h"
#include "core/encoder/PcscEncoder.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/guest/GuestCard.h"
#include "core/settings/CardTypeNames.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
enum Backend
{
    Sim = 0,
    Pcsc = 1
};

// A desk on a fresh installation with one room, the card on the encoder already a guest card.
struct Desk
{
    explicit Desk(Backend backend)
    {
        if (!installation.ok())
            return;
        const QString cardFolder = installation.path(u"cards"_s);
        if (backend == Pcsc) {
            bool missing = false;
            reader = VirtualPcscReader::start(cardFolder, &why, &missing);
            if (!reader)
                return;
            encoder = std::make_unique<PcscEncoder>(reader->readerName());
        } else {
            encoder = std::make_unique<SimEncoder>(cardFolder);
        }
        cards = std::make_unique<CardTransactions>(*encoder, QString());
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        if (!dm->DataModuleCreate())
            return;
        dm->SetAuthCard_Code();
        cards->setHotelCode(dm->GetAuthCard_Code());
        if (!cards->OpenEncoder())
            return;
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        Database& db = dm->db();
        db.exec(u"INSERT INTO building (building_name, building_addr) VALUES ('Tower', '1')"_s);
        db.exec(u"INSERT INTO floor (building_name, floor_name, floor_addr) VALUES ('Tower', '3', '3')"_s);
        db.exec(u"INSERT INTO room (id, building_name, floor_name, room_name, room_addr) VALUES "
                u"('1', 'Tower', '3', '305', '5')"_s);
        serial = store.newCard(CardKind::Classic1K, false);
        store.place(serial);
        if (reader && !reader->waitForCard(serial))
            return;
        ready = issue().ok();
    }

    GuestCardOutcome issue()
    {
        GuestCardRequest request;
        // As the desk writes: one card again and again, its key in force written over.
        request.replaceKeyInForce = true;
        request.building = u"Tower"_s;
        request.rooms = u"305"_s;
        request.guestName = u"Guest"_s;
        request.checkOut = clock.now().addDays(2);
        GuestCard operation(*dm, *cards, names);
        return operation.issue(request);
    }

    TestInstallation installation;
    VirtualCardStore store{installation.path(u"cards"_s)};
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{11};
    QString why = u"no desk"_s;
    std::unique_ptr<VirtualPcscReader> reader;
    std::unique_ptr<Encoder> encoder;
    std::unique_ptr<CardTransactions> cards;
    std::unique_ptr<TDm> dm;
    CardTypeNames names;
    QString serial;
    bool ready = false;
};

void NewGuestCardEndToEnd(benchmark::State& state)
{
    Desk desk(static_cast<Backend>(state.range(0)));
    if (!desk.ready) {
        state.SkipWithError(qPrintable(desk.why));
        return;
    }
    for (auto _ : state) {
        if (!desk.issue().ok())
            state.SkipWithError("the card was not written");
    }
}

// One command of each kind on the card, after it is selected and sector 13 open: argument 0 a
// request (the reader resets the card), 1 the serial, 2 an authentication (key and authenticate), 3
// a read of a block, 4 a write of a block.
void PcscCommand(benchmark::State& state)
{
    Desk desk(Pcsc);
    if (!desk.ready) {
        state.SkipWithError(qPrintable(desk.why));
        return;
    }
    Encoder& encoder = *desk.encoder;
    const int handle = desk.cards->handle();
    std::uint16_t tag = 0;
    std::uint32_t serial = 0;
    const QByteArray key = CardKeys().mainKey;
    auto open = [&] {
        return encoder.request(handle, 0, &tag) == 0 && encoder.card(handle, 0, &serial) == 0 &&
               encoder.loadKeyHex(handle, 0, 13, key) == 0 && encoder.authentication(handle, 0, 13) == 0;
    };
    if (!open()) {
        state.SkipWithError("sector 13 does not open");
        return;
    }
    QByteArray data;
    const QByteArray block(32, '0');
    for (auto _ : state) {
        std::int16_t status = 0;
        switch (state.range(0)) {
        case 0:
            status = encoder.request(handle, 0, &tag);
            break;
        case 1:
            status = encoder.card(handle, 0, &serial);
            break;
        case 2:
            status = encoder.authentication(handle, 0, 13);
            break;
        case 3:
            status = encoder.readHex(handle, 53, &data);
            break;
        default:
            status = encoder.writeHex(handle, 53, block);
            break;
        }
        if (status != 0)
            state.SkipWithError("the command failed");
    }
}

// What the bound on every PC/SC call costs by itself: an empty call handed to the encoder's call
// thread and waited for.
void BoundedCallRoundTrip(benchmark::State& state)
{
    BoundedCalls calls;
    auto done = std::make_shared<int>(0);
    for (auto _ : state) {
        if (!calls.run([done] { ++*done; }, std::chrono::milliseconds(1500))) {
            calls.giveUp({});
            state.SkipWithError("the empty call did not return in time");
            break;
        }
    }
    benchmark::DoNotOptimize(*done);
}
} // namespace

BENCHMARK(NewGuestCardEndToEnd)
    ->ArgName("pcsc")
    ->Arg(Sim)
    ->Arg(Pcsc)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PcscCommand)->ArgName("command")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BoundedCallRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
