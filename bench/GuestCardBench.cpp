// The guest card's operations end to end on the virtual encoder (a new card, a duplicate, a new card
// on a page card, reading the card and clearing it): the encoder calls each takes, and its time
// without reader latency and at 8 ms per call (a USB reader). The card on the encoder already holds
// a guest card, as at a real front desk. The process's own dc_init and dc_exit are not counted.

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/guest/Elevator.h"
#include "core/ops/guest/GuestCard.h"
#include "core/ops/read/ReadCard.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TMyXml.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct Desk
{
    Desk()
    {
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        if (!installation.ok() || !dm->DataModuleCreate())
            return;
        dm->SetAuthCard_Code();
        cards.setHotelCode(dm->GetAuthCard_Code());
        cards.OpenEncoder();
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        Database& db = dm->db();
        db.exec(u"INSERT INTO building (building_name, building_addr) VALUES ('Tower', '1')"_s);
        db.exec(u"INSERT INTO floor (building_name, floor_name, floor_addr) VALUES ('Tower', '3', '3')"_s);
        db.exec(u"INSERT INTO room (id, building_name, floor_name, room_name, room_addr) VALUES "
                u"('1', 'Tower', '3', '305', '5')"_s);
        VirtualCardStore& store = encoder.store();
        store.place(store.newCard(CardKind::Classic1K, false));
        ready = issue(false).ok();
    }
    void usePageCard()
    {
        VirtualCardStore& store = encoder.store();
        store.place(store.newCard(CardKind::Ntag, false));
        ready = issue(false).ok();
    }

    GuestCardOutcome issue(bool elevator, GuestCardRequest::Mode mode = GuestCardRequest::Mode::New)
    {
        GuestCardRequest request;
        // As the desk writes: one card again and again, its key in force written over.
        request.replaceKeyInForce = true;
        request.mode = mode;
        request.building = u"Tower"_s;
        request.rooms = u"305"_s;
        request.guestName = u"Guest"_s;
        request.checkOut = clock.now().addDays(2);
        ElevatorFloorList floors;
        floors.append(3);
        if (elevator)
            request.elevator = &floors;
        GuestCard operation(*dm, cards, names);
        return operation.issue(request);
    }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{11};
    std::unique_ptr<TDm> dm;
    SimEncoder encoder{installation.path(u"cards"_s)};
    CardTransactions cards{encoder, QString()};
    CardTypeNames names;
    bool ready = false;
};

void report(benchmark::State& state, int calls)
{
    state.counters["calls"] = benchmark::Counter(calls / static_cast<double>(state.iterations()));
}

// Arguments: the elevator sector written too (operator with F13), latency in ms per encoder call.
void NewGuestCard(benchmark::State& state)
{
    Desk desk;
    if (!desk.ready) {
        state.SkipWithError("no desk");
        return;
    }
    const bool elevator = state.range(0) != 0;
    desk.encoder.setLatencyMs(static_cast<int>(state.range(1)));
    desk.encoder.resetCounters();
    for (auto _ : state) {
        if (!desk.issue(elevator).ok())
            state.SkipWithError("the card was not written");
    }
    report(state, desk.encoder.callCount());
}

void DuplicateGuestCard(benchmark::State& state)
{
    Desk desk;
    if (!desk.ready) {
        state.SkipWithError("no desk");
        return;
    }
    desk.encoder.setLatencyMs(static_cast<int>(state.range(0)));
    desk.encoder.resetCounters();
    for (auto _ : state) {
        if (!desk.issue(false, GuestCardRequest::Mode::Duplicate).ok())
            state.SkipWithError("the card was not written");
    }
    report(state, desk.encoder.callCount());
}

void NewGuestCardOnPageCard(benchmark::State& state)
{
    Desk desk;
    desk.usePageCard();
    if (!desk.ready) {
        state.SkipWithError("no desk");
        return;
    }
    desk.encoder.setLatencyMs(static_cast<int>(state.range(0)));
    desk.encoder.resetCounters();
    for (auto _ : state) {
        if (!desk.issue(false).ok())
            state.SkipWithError("the card was not written");
    }
    report(state, desk.encoder.callCount());
}

void ReadGuestCard(benchmark::State& state)
{
    Desk desk;
    if (!desk.ready) {
        state.SkipWithError("no desk");
        return;
    }
    desk.encoder.setLatencyMs(static_cast<int>(state.range(0)));
    desk.encoder.resetCounters();
    for (auto _ : state) {
        ReadCard reader(*desk.dm, desk.cards);
        if (!reader.read().result.succeeded)
            state.SkipWithError("the card was not read");
    }
    report(state, desk.encoder.callCount());
}

// Read and clear in one session, as frontdesk-cli clear-card does; the card is written again between
// iterations, outside the time and the count.
void ClearGuestCard(benchmark::State& state)
{
    Desk desk;
    if (!desk.ready) {
        state.SkipWithError("no desk");
        return;
    }
    desk.encoder.setLatencyMs(static_cast<int>(state.range(0)));
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        desk.encoder.setLatencyMs(0);
        const bool written = desk.issue(false).ok();
        desk.encoder.setLatencyMs(static_cast<int>(state.range(0)));
        desk.encoder.resetCounters();
        state.ResumeTiming();
        CardSession session(desk.cards);
        ReadCard reader(*desk.dm, desk.cards);
        if (!written || !reader.read().result.succeeded || !reader.clear().cleared)
            state.SkipWithError("the card was not cleared");
        calls += desk.encoder.callCount();
    }
    report(state, calls);
}
} // namespace

BENCHMARK(NewGuestCard)
    ->ArgNames({"elevator", "latency_ms"})
    ->ArgsProduct({{0, 1}, {0, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DuplicateGuestCard)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(NewGuestCardOnPageCard)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadGuestCard)->ArgName("latency_ms")->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClearGuestCard)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
