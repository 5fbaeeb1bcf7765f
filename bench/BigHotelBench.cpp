// The desk's work that must not slow as the hotel's history grows, on the hotel of BigHotel.h against
// the same work on a hotel of one room: a guest card written (virtual encoder, no reader latency), the
// release timer (the clock moved on five minutes a run, as the timer does), the blacklist window's
// search while the operator types, and the board of one building of a thousand rooms.

#include "BigHotel.h"
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Clock.h"
#include "core/ListMemory.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/guest/BackgroundRelease.h"
#include "core/ops/guest/GuestCard.h"
#include "core/ops/guest/RoomBoard.h"
#include "core/ops/records/BlackList.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TMyXml.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct Desk
{
    explicit Desk(bool big)
    {
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        if (!installation.ok() || !dm->DataModuleCreate())
            return;
        dm->SetAuthCard_Code();
        cards.setHotelCode(dm->GetAuthCard_Code());
        cards.OpenEncoder();
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        Database& db = dm->db();
        if (big) {
            fillBigHotel(db, clock.now(), names.guest());
        } else {
            db.exec(u"INSERT INTO building (building_name, building_addr) VALUES ('B1', '1')"_s);
            db.exec(u"INSERT INTO floor (building_name, floor_name, floor_addr) VALUES ('B1', '3', '3')"_s);
            db.exec(u"INSERT INTO room (id, building_name, floor_name, room_name, room_addr) VALUES "
                    u"('1', 'B1', '3', '305', '5')"_s);
        }
        VirtualCardStore& store = encoder.store();
        store.place(store.newCard(CardKind::Classic1K, false));
        ready = issue().ok();
    }

    GuestCardOutcome issue()
    {
        GuestCardRequest request;
        // As the desk writes: one card again and again, its key in force written over.
        request.replaceKeyInForce = true;
        request.building = u"B1"_s;
        request.rooms = u"305"_s;
        request.guestName = u"Guest"_s;
        request.checkOut = clock.now().addDays(2);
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

// Made once: filling the big hotel takes a while. Closed by main() while Qt's statics still stand.
std::unique_ptr<Desk> desks[2];

Desk& desk(bool big)
{
    std::unique_ptr<Desk>& made = desks[big ? 1 : 0];
    if (!made)
        made = std::make_unique<Desk>(big);
    return *made;
}

void NewGuestCard(benchmark::State& state)
{
    Desk& d = desk(state.range(0) != 0);
    if (!d.ready) {
        state.SkipWithError("no desk");
        return;
    }
    for (auto _ : state)
        if (!d.issue().ok())
            state.SkipWithError("the card was not written");
}
BENCHMARK(NewGuestCard)->ArgName("big")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The timer's clock goes on from one run to the next, across repetitions and benchmarks, so that each
// run finds the stays that ended in its five minutes (starting again from the hotel's now, it would find
// them all gone). The register's stays end over some 36 days, 10,000 runs of the timer: a fixed count of
// runs a repetition keeps six repetitions of the timer's benchmarks within them.
QDateTime timerNow(Desk& d)
{
    static QDateTime now = d.clock.now();
    now = now.addSecs(300);
    return now;
}

// The timer's work on the window's connection. Run back to back (arg 0), a run may begin while the
// checkpoint thread still copies the log and find it longer; in the desk, five minutes apart, the copy
// has long ended. Arg 1 leaves 10 ms between runs, outside the time measured.
void ReleaseTimer(benchmark::State& state)
{
    Desk& d = desk(true);
    const bool spaced = state.range(0) != 0;
    for (auto _ : state) {
        releaseExpiredStays(d.dm->db(), timerNow(d), d.names.guest(), true);
        if (spaced) {
            state.PauseTiming();
            QThread::msleep(10);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(ReleaseTimer)
    ->ArgName("spaced")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// What the window's thread pays for a run of the timer in the desk: handing the work over to its own
// thread and connection (BackgroundRelease). The run itself, which the window does not wait for and
// this does not measure, is ReleaseTimer's work plus opening a connection.
void ReleaseTimerOnTheWindowsThread(benchmark::State& state)
{
    Desk& d = desk(true);
    bool done = false;
    QString failure;
    BackgroundRelease release(d.dm->session().databasePath, d.dm->installation().passwordFile(),
                              [&](const BackgroundRelease::Outcome& outcome) {
                                  done = true;
                                  failure = outcome.failure;
                              });
    for (auto _ : state) {
        release.start(timerNow(d), d.names.guest(), true);
        state.PauseTiming();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        done = false;
        if (!failure.isEmpty())
            state.SkipWithError(qPrintable(failure));
        state.ResumeTiming();
    }
}
BENCHMARK(ReleaseTimerOnTheWindowsThread)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Guest mode by room (arg 0), every staff card by holder name (arg 1).
void BlackListPrefixSearch(benchmark::State& state)
{
    Desk& d = desk(true);
    const QString guest = d.names.guest();
    const bool staff = state.range(0) != 0;
    const BlackListScope scope{staff ? kAnyStaffCard : guest, guest, {}, {}};
    const QString typed = staff ? u"staff 12"_s : u"305"_s;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = blackListSearch(d.dm->db(), scope, typed).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BlackListPrefixSearch)
    ->ArgName("staff")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void RoomBoardOfABuilding(benchmark::State& state)
{
    Desk& d = desk(true);
    qsizetype rooms = 0;
    for (auto _ : state)
        rooms = loadRoomBoard(d.dm->db(), u"B1"_s, QString()).rooms.size();
    state.counters["rooms"] = double(rooms);
}
BENCHMARK(RoomBoardOfABuilding)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // As the programs do: the local time zone read once, not at every time converted.
    settleLocalTimeZone();
    keepListMemoryForReuse();
    QCoreApplication app(argc, argv); // the timer's run reports through the event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (std::unique_ptr<Desk>& made : desks)
        made.reset();
    return 0;
}
