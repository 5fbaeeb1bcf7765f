// The hotel's structure built through the settings window's operations: a hotel of 5,000 rooms
// (10 buildings, 20 floors each, 25 rooms a floor, one range a floor), and one range of 99 rooms
// added to such a hotel.

#include "TestInstallation.h"
#include "core/db/Database.h"
#include "core/ops/hotel/HotelStructure.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
namespace HS = HotelStructure;

namespace {
// One floor's range: building 3, floor 4 and 25 rooms give B3, rooms 401 to 425. Floors above 9
// give four-digit rooms, so floor 20 gives 2001 to 2025.
HS::RoomRange floorRange(int building, int floor, int rooms)
{
    HS::RoomRange range;
    range.building = u"B%1"_s.arg(building);
    range.from = QString::number(floor * 100 + 1);
    range.to = QString::number(floor * 100 + rooms);
    range.type = u"Standard"_s;
    return range;
}

void buildHotel(const Database& db)
{
    // 10 buildings × 20 floors × 25 rooms = 5,000 rooms. A range that comes back with fewer than
    // 25 added rooms ends the run with an exception.
    for (int building = 1; building <= 10; ++building)
        for (int floor = 1; floor <= 20; ++floor)
            if (HS::addRooms(db, floorRange(building, floor, 25), u"Suite"_s).added.size() != 25)
                throw std::runtime_error("a range was not added whole");
}

void BuildHotelOf5000Rooms(benchmark::State& state)
{
    for (auto _ : state) {
        // Making and dropping the installation is paused, so each of the three iterations times
        // only the 200 range additions.
        state.PauseTiming();
        auto installation = std::make_unique<TestInstallation>();
        state.ResumeTiming();
        buildHotel(installation->db());
        state.PauseTiming();
        installation.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BuildHotelOf5000Rooms)->Unit(benchmark::kMillisecond)->Iterations(3);

void AddRangeOf99RoomsToA5000RoomHotel(benchmark::State& state)
{
    TestInstallation installation;
    Database& db = installation.db();
    buildHotel(db);
    HS::RoomRange range;
    range.building = u"B1"_s;
    range.from = u"2101"_s;
    range.to = u"2199"_s;
    range.type = u"Standard"_s;
    for (auto _ : state) {
        if (HS::addRooms(db, range, u"Suite"_s).added.size() != 99)
            state.SkipWithError("the range was not added whole");
        state.PauseTiming();
        // Floor 21 of B1 is deleted outside the timing, so every timed addition of rooms 2101 to
        // 2199 meets the same 5,000-room hotel.
        HS::deleteFloor(db, u"B1"_s, u"21"_s);
        state.ResumeTiming();
    }
}
BENCHMARK(AddRangeOf99RoomsToA5000RoomHotel)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
