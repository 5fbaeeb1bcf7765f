// The key server over HTTP on a loopback port, in this process, on the demo hotel with two virtual
// encoders at 0 ms latency (and at 8 ms a call, as a USB encoder answers, for new keys on one encoder
// against two side by side): requests per second for the room board and for new keys with several
// requests in flight, and one request at a time against the same command run directly on a data
// module, whose difference is what the HTTP layer (connection, token, JSON, thread hand-over) adds.

#include "FixedClock.h"
#include "TestInstallation.h"
#include "cli/CliMessages.h"
#include "cli/FrontDeskCli.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/operators/ApiTokens.h"
#include "server/KeyServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct Hotel
{
    Hotel(int latencyMs, Backend backend) : installation(true, backend)
    {
        const QString latency = QString::number(latencyMs);
        if (!installation.ok())
            return;
        desk1.place(desk1.newCard(CardKind::Classic1K, false));
        desk2.place(desk2.newCard(CardKind::Classic1K, false));
        SeededRandom secrets(5);
        token = ApiTokens::add(installation.db(), u"bench"_s, u"1"_s, clock, secrets).token;
        ServerConfig config;
        config.port = 0;
        config.encoders = {
            EncoderConfig{u"desk1"_s, {{u"SimLatencyMs"_s, latency}}},
            EncoderConfig{u"desk2"_s, {{u"SimStore"_s, cards2.path()}, {u"SimLatencyMs"_s, latency}}}};
        ServerSeams seams;
        seams.clock = &clock;
        seams.random = [] {
            return std::make_unique<SeededRandom>(11);
        };
        seams.secrets = [] {
            return std::make_unique<SeededRandom>(12);
        };
        server = std::make_unique<KeyServer>(Installation(installation.home()), config, seams, nullptr);
        QString error;
        ready = server->start(&error) && !token.isEmpty();
        if (ready)
            port = server->ports().first();
    }

    QNetworkReply* send(const QString& action, const QJsonObject& body)
    {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/v1/%2"_s.arg(port).arg(action)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // Sends the requests and waits for every answer; false when one was not a success.
    bool run(const QList<std::pair<QString, QJsonObject>>& requests)
    {
        int pending = static_cast<int>(requests.size());
        bool ok = true;
        QEventLoop loop;
        for (const auto& [action, body] : requests) {
            QNetworkReply* reply = send(action, body);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [reply, &pending, &ok, &loop] {
                ok = ok && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
                reply->deleteLater();
                if (--pending == 0)
                    loop.quit();
            });
        }
        loop.exec();
        return ok;
    }

    // Each key goes on the one card lying on its encoder, written over as asked.
    static QJsonObject newKey(const QString& encoder, const QString& room)
    {
        return QJsonObject{{u"encoder"_s, encoder},        {u"building"_s, u"Main"_s},
                           {u"rooms"_s, QJsonArray{room}}, {u"guestName"_s, u"Bench"_s},
                           {u"guestId"_s, u"B-1"_s},       {u"nights"_s, 1},
                           {u"overwrite"_s, true}};
    }

    FixedClock clock;
    TestInstallation installation;
    VirtualCardStore desk1{installation.path(u"cards"_s)};
    QTemporaryDir cards2;
    VirtualCardStore desk2{cards2.path()};
    QString token;
    std::unique_ptr<KeyServer> server;
    QNetworkAccessManager network;
    quint16 port = 0;
    bool ready = false;
};

// The encoders answer at once, or at `latencyMs` a call as a USB encoder does; the hotel on SQLite,
// or on the server FRONTDESK_TEST_PG names.
Hotel& hotel(int latencyMs = 0, Backend backend = Backend::Sqlite)
{
    static std::map<std::pair<int, Backend>, std::unique_ptr<Hotel>> hotels;
    std::unique_ptr<Hotel>& made = hotels[{latencyMs, backend}];
    if (!made)
        made = std::make_unique<Hotel>(latencyMs, backend);
    return *made;
}

void RoomsOverHttp(benchmark::State& state)
{
    Hotel& h = hotel();
    if (!h.ready)
        return state.SkipWithError("the server did not start");
    const int inFlight = static_cast<int>(state.range(0));
    QList<std::pair<QString, QJsonObject>> requests;
    for (int i = 0; i < inFlight; ++i)
        requests.append({u"rooms"_s, QJsonObject{}});
    for (auto _ : state)
        if (!h.run(requests))
            return state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations() * inFlight);
}

void NewKeysOverHttp(benchmark::State& state)
{
    Hotel& h =
        hotel(static_cast<int>(state.range(2)), state.range(3) == 1 ? Backend::Postgres : Backend::Sqlite);
    if (!h.ready)
        return state.SkipWithError("the server did not start");
    const int inFlight = static_cast<int>(state.range(0));
    const int encoders = static_cast<int>(state.range(1));
    QList<std::pair<QString, QJsonObject>> requests;
    for (int i = 0; i < inFlight; ++i) {
        const bool second = encoders == 2 && i % 2 == 1;
        requests.append(
            {u"keys/new"_s, Hotel::newKey(second ? u"desk2"_s : u"desk1"_s, second ? u"202"_s : u"101"_s)});
    }
    for (auto _ : state)
        if (!h.run(requests))
            return state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations() * inFlight);
}

// The same commands on a data module of this thread, without HTTP, the token or the hand-over.
void CommandDirect(benchmark::State& state)
{
    Hotel& h = hotel();
    if (!h.ready)
        return state.SkipWithError("the server did not start");
    CliMessages messages(nullptr);
    SeededRandom random(13);
    TDm dm(Installation(h.installation.home()), messages, h.clock, random);
    if (!dm.DataModuleCreate())
        return state.SkipWithError("no data module");
    dm.useSecretRandom(random);
    dm.session().CurrentStaffID = u"1"_s;
    dm.session().CurrentStaffName = u"Administrator"_s;
    const QStringList arguments =
        state.range(0) == 0
            ? QStringList{u"rooms"_s}
            : QStringList{u"guest-card"_s,   u"new"_s,      u"--building=Main"_s, u"--rooms=101"_s,
                          u"--name=Bench"_s, u"--id=B-1"_s, u"--nights=1"_s,      u"--overwrite"_s};
    for (auto _ : state) {
        FrontDeskCli cli(nullptr, nullptr, h.clock, random, random);
        CliHost host;
        host.dm = &dm;
        host.cardLayer = [](TDm& desk) {
            return openCardLayer(desk);
        };
        cli.useHost(std::move(host));
        if (cli.run(arguments, QString()) != FrontDeskCli::Success)
            return state.SkipWithError("the command failed");
    }
    state.SetLabel(state.range(0) == 0 ? "rooms" : "keys/new");
}

void CommandOverHttp(benchmark::State& state)
{
    Hotel& h = hotel();
    if (!h.ready)
        return state.SkipWithError("the server did not start");
    const std::pair<QString, QJsonObject> request =
        state.range(0) == 0 ? std::pair{u"rooms"_s, QJsonObject{}}
                            : std::pair{u"keys/new"_s, Hotel::newKey(u"desk1"_s, u"101"_s)};
    for (auto _ : state)
        if (!h.run({request}))
            return state.SkipWithError("the request failed");
    state.SetLabel(state.range(0) == 0 ? "rooms" : "keys/new");
}
} // namespace

BENCHMARK(RoomsOverHttp)->ArgName("in_flight")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NewKeysOverHttp)
    ->ArgNames({"in_flight", "encoders", "ms_per_call", "postgres"})
    ->Args({8, 1, 0, 0})
    ->Args({8, 2, 0, 0})
    ->Args({8, 1, 8, 0})
    ->Args({8, 2, 8, 0})
    ->Args({8, 1, 8, 1})
    ->Args({8, 2, 8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// 0: rooms, 1: a new key.
BENCHMARK(CommandDirect)->ArgName("key")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CommandOverHttp)->ArgName("key")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
