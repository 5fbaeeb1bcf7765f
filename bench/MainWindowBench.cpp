// The desk's waits measured on a hotel of 5,000 rooms: from start to the login dialog, from login to
// the main window, and one refresh of the room board (the query and the board's repaint).

#include "FixedClock.h"
#include "HotelFixture.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/SimEncoder.h"
#include "core/ops/operators/Login.h"
#include "core/settings/ConfigKeys.h"
#include "gui/LoginDialog.h"
#include "gui/MainWindow.h"
#include "gui/RoomBoardView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
// Built once for the whole process: a 5,000-room tower with Tower as the default building, plus
// the message sink, fixed clock and seeded random that every data module here is given.
struct Hotel
{
    Hotel()
    {
        addTower(installation, 5000);
        installation.setConfig(ConfigKeys::DefBuildNm, u"Tower"_s);
    }
    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{1};
};

Hotel& hotel()
{
    // A function-local static, so the costly 5,000-room fill happens on the first benchmark that
    // asks for it and is shared by the rest.
    static Hotel instance;
    return instance;
}

// The desk as the program has it after start-up: data module and card layer.
struct Desk
{
    // Members start in declaration order, so the encoder exists before the card transactions are
    // handed it.
    explicit Desk(Hotel& h)
        : dm(Installation(h.installation.home()), h.messages, h.clock, h.random),
          encoder(h.installation.path(u"cards"_s)), cards(encoder, QString())
    {
        dm.DataModuleCreate();
    }
    TDm dm;
    SimEncoder encoder;
    CardTransactions cards;
};

void StartupToLoginDialog(benchmark::State& state)
{
    Hotel& h = hotel();
    for (auto _ : state) {
        // Each iteration opens a new data module on the same installation, so the timing covers
        // the data layer's start-up and not only the dialog.
        TDm dm(Installation(h.installation.home()), h.messages, h.clock, h.random);
        if (!dm.DataModuleCreate())
            state.SkipWithError("start-up failed");
        LoginDialog login(dm, {});
        login.show();
        // Processing pending events lets the shown dialog's layout and first paint happen inside
        // the timed iteration.
        QApplication::processEvents();
    }
}
BENCHMARK(StartupToLoginDialog)->Unit(benchmark::kMillisecond);

void LoginToMainWindow(benchmark::State& state)
{
    Desk desk(hotel());
    for (auto _ : state) {
        // Every iteration logs in again as operator 1 and builds a new main window, which is
        // destroyed at the end of the iteration's scope.
        if (!loginOperator(desk.dm, u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword)))
            state.SkipWithError("login failed");
        MainWindow window(desk.dm, desk.cards);
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(LoginToMainWindow)->Unit(benchmark::kMillisecond);

void RefreshRoomBoard(benchmark::State& state)
{
    Desk desk(hotel());
    MainWindow window(desk.dm, desk.cards);
    // A fixed size gives each run the same visible board area to paint.
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    auto* board = window.findChild<RoomBoardView*>(u"Room_ListView"_s);
    for (auto _ : state) {
        window.Refresh_RoomSta(u"Tower"_s, QString());
        // repaint() paints the viewport at once, so drawing the refreshed board is counted along
        // with the query.
        board->viewport()->repaint();
    }
    state.counters["rooms"] = board->count();
}
BENCHMARK(RefreshRoomBoard)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
