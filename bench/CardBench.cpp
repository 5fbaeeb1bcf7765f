// A card written and read on the virtual encoder: the number of encoder calls each transaction
// takes, and its time without reader latency and at 8 ms per call (a USB reader).

#include "core/card/CardCodecs.h"
#include "core/card/CardTransactions.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
struct Bench
{
    explicit Bench(const benchmark::State& state)
        : kind(state.range(0) == 0 ? CardKind::Classic1K : CardKind::Ultralight), encoder(dir.path()),
          card(encoder, u"123456"_s)
    {
        store().place(store().newCard(kind, false));
        card.OpenEncoder();
        (void)card.PrepareCardImage();
        // A guest card: the read of a guest card on a sector card also reads its backup copy.
        CardImage& image = card.image();
        CardCodecs::PutHotelCode(image, u"123456");
        image.put(3, u"0D");
        image.put(32, u"1F");
        CardCodecs::PutCardChecksum(image);
        card.WriteLockedCardImage(false);
        encoder.setLatencyMs(static_cast<int>(state.range(1)));
    }
    VirtualCardStore& store() { return encoder.store(); }

    QTemporaryDir dir;
    CardKind kind;
    SimEncoder encoder;
    CardTransactions card;
};

void report(benchmark::State& state, Bench& bench, const char* label)
{
    state.counters["calls"] =
        benchmark::Counter(bench.encoder.callCount() / static_cast<double>(state.iterations()));
    state.SetLabel(std::string(label) + (bench.kind == CardKind::Classic1K ? " 1K" : " page"));
}

void WriteLockedCardImage(benchmark::State& state)
{
    Bench bench(state);
    bench.encoder.resetCounters();
    for (auto _ : state) {
        if (bench.card.WriteLockedCardImage(true) != CardResult::Ok)
            state.SkipWithError("write failed");
    }
    report(state, bench, "write");
}

void ReadCardImage(benchmark::State& state)
{
    Bench bench(state);
    bench.encoder.resetCounters();
    for (auto _ : state) {
        if (bench.card.ReadCardImage(true) != CardResult::Ok)
            state.SkipWithError("read failed");
    }
    report(state, bench, "read");
}

// Arguments: card (0 = 1K sector card, 1 = page card), latency in ms per encoder call.
void cards(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"page", "latency_ms"});
    b->ArgsProduct({{0, 1}, {0, 8}});
    b->Unit(benchmark::kMillisecond);
    b->UseRealTime();
}
} // namespace

BENCHMARK(WriteLockedCardImage)->Apply(cards);
BENCHMARK(ReadCardImage)->Apply(cards);

BENCHMARK_MAIN();
