// The record windows over a million rows: the opening history and the issued-card log for 31 days,
// with the rows spread evenly over `span` days (the rows a query lists grow with the density), and a
// report of 10,000 rows written as a PDF file and as a spreadsheet.

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Clock.h"
#include "core/ListMemory.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/records/IssueLog.h"
#include "core/ops/records/OpeningHistory.h"
#include "reports/DeskReports.h"

#include <QGuiApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
// Each of AllOpenings and IssCardRec gets this many rows per installation.
constexpr int kRows = 1000000;
const QDateTime kStart(QDate(2020, 1, 1), QTime(0, 0));

// One installation per density, filled once for every benchmark that uses it. Closed by main() while
// Qt's statics (the database connections' registry among them) still stand.
std::map<int, std::unique_ptr<TestInstallation>> made;

// Builds the installation for a span on its first request and returns the same one afterwards, so
// benchmarks with the same span share one fill.
TestInstallation& filled(int spanDays)
{
    std::unique_ptr<TestInstallation>& installation = made[spanDays];
    if (installation)
        return *installation;
    installation = std::make_unique<TestInstallation>();
    Database& db = installation->db();
    // All two million inserts go through the two prepared statements inside one transaction,
    // committed at the end.
    Transaction transaction(db);
    QSqlQuery opening(db.connection());
    opening.prepare(u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm) "
                    u"VALUES (?,?,?,?,?,?)"_s);
    QSqlQuery issued(db.connection());
    issued.prepare(u"INSERT INTO IssCardRec (CardType, CardName, CardNO, IssueCardTime, Operator, UserName, "
                   u"UserID, CheckIn, CheckOut) VALUES (?,?,?,?,?,?,?,?,?)"_s);
    // Seconds between rows: span 3650 gives 315.36 s and span 1000 gives 86.4 s. A 31-day window
    // then covers about 8,490 or 31,000 rows.
    const double step = spanDays * 86400.0 / kRows;
    for (int i = 0; i < kRows; ++i) {
        // i × step is computed in double and truncated to whole seconds.
        const QVariant time = db.timeValue(kStart.addSecs(qint64(i * step)));
        // Rooms cycle through 101 to 600 and cards through 100000 to 999999. Every third row is in
        // Annex and every seventh is a master card.
        const QString room = QString::number(101 + i % 500);
        const QString card = QString::number(100000 + i % 900000);
        opening.addBindValue(i % 3 == 0 ? u"Annex"_s : u"Main"_s);
        opening.addBindValue(room);
        opening.addBindValue(i % 7 == 0 ? u"Master card"_s : u"Guest card"_s);
        opening.addBindValue(card);
        opening.addBindValue(u"Guest %1"_s.arg(i % 5000));
        opening.addBindValue(time);
        opening.exec();
        issued.addBindValue(i % 7 == 0 ? u"Master card"_s : u"Guest card"_s);
        issued.addBindValue(room);
        issued.addBindValue(card);
        issued.addBindValue(time);
        issued.addBindValue(u"Desk"_s);
        issued.addBindValue(u"Guest %1"_s.arg(i % 5000));
        issued.addBindValue(u"ID%1"_s.arg(i));
        // Check-in equals the issue time, and check-out is two days later.
        issued.addBindValue(time);
        issued.addBindValue(db.timeValue(kStart.addSecs(qint64(i * step) + 2 * 86400)));
        issued.exec();
    }
    transaction.commit();
    // Statistics are gathered after the commit, so the planner sees the filled tables.
    db.exec(u"ANALYZE"_s);
    return *installation;
}

// The 31 days and today that end in the middle of the span.
QDate lastDay(int spanDays)
{
    // The span is halved in integers: span 3650 ends the window 1825 days after kStart and span
    // 1000 ends it after 500 days. Both fall well inside the filled rows.
    return kStart.date().addDays(spanDays / 2);
}

void OpeningHistory31Days(benchmark::State& state)
{
    const int span = int(state.range(0));
    Database& db = filled(span).db();
    const OpeningsFilter filter = OpeningsFilter::lastMonth(lastDay(span));
    qsizetype rows = 0;
    for (auto _ : state)
        rows = openingHistory(db, filter).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(OpeningHistory31Days)->Arg(3650)->Arg(1000)->Unit(benchmark::kMillisecond);

void OpeningHistory31DaysOneRoom(benchmark::State& state)
{
    const int span = int(state.range(0));
    Database& db = filled(span).db();
    OpeningsFilter filter = OpeningsFilter::lastMonth(lastDay(span));
    // Main is every row whose index is not a multiple of 3, and room 102 is every row with i % 500
    // == 1. Together they match about 1 row in 750.
    filter.building = u"Main"_s;
    filter.room = u"102"_s;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = openingHistory(db, filter).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(OpeningHistory31DaysOneRoom)->Arg(3650)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same statements with rows that are stepped through and not read: what the engine alone takes.
void StatementsAlone31Days(benchmark::State& state)
{
    const int span = int(state.range(0));
    Database& db = filled(span).db();
    // A second argument of 0 runs the opening history statement, and 1 runs the issue log
    // statement.
    const bool history = state.range(1) == 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        // rows is reset each iteration, so the counter reports one run's row count rather than a
        // running total.
        rows = 0;
        const auto count = [&rows](const ResultRow&) {
            ++rows;
        };
        if (history)
            forEachOpeningInHistory(db, OpeningsFilter::lastMonth(lastDay(span)), count);
        else
            forEachIssueLogRow(db, IssueLogQuery::lastMonth(lastDay(span)), count);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(StatementsAlone31Days)
    ->ArgNames({"span", "log"})
    ->Args({3650, 0})
    ->Args({3650, 1})
    ->Unit(benchmark::kMillisecond);

void IssueLog31Days(benchmark::State& state)
{
    const int span = int(state.range(0));
    Database& db = filled(span).db();
    const IssueLogQuery query = IssueLogQuery::lastMonth(lastDay(span));
    qsizetype rows = 0;
    for (auto _ : state)
        rows = issueLogRows(db, query).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(IssueLog31Days)->Arg(3650)->Arg(1000)->Unit(benchmark::kMillisecond);

// The data module over a fresh installation, for the reports' language texts and template.
struct Desk
{
    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{7};
    // Declared last, so the installation, messages, clock and random it refers to already exist
    // when it is built.
    TDm dm{Installation(installation.home()), messages, clock, random};
    Desk() { dm.DataModuleCreate(); }
};

QList<IssueLogRow> tenThousandCards()
{
    QList<IssueLogRow> rows;
    for (int i = 0; i < 10000; ++i) {
        // Rows are 600 s apart, so the 10,000 of them span about 69 days. The card type alternates
        // between an English text and a Chinese one.
        const QDateTime time = kStart.addSecs(qint64(i) * 600);
        rows.append({i % 2 ? u"Guest card"_s : u"客人卡"_s, QString::number(101 + i % 500),
                     QString::number(100000 + i), time, u"Desk"_s, u"Guest %1"_s.arg(i), u"ID%1"_s.arg(i),
                     time, time.addDays(2)});
    }
    return rows;
}

void Pdf10000Rows(benchmark::State& state)
{
    Desk desk;
    // The report is built once outside the loop, so only writing the file is timed.
    const DeskReport report = issueLogReport(desk.dm, tenThousandCards());
    const QString path = desk.installation.path(u"report.pdf"_s);
    for (auto _ : state)
        writePdf(desk.dm, report, path);
}
BENCHMARK(Pdf10000Rows)->Unit(benchmark::kMillisecond);

void Xlsx10000Rows(benchmark::State& state)
{
    Desk desk;
    const DeskReport report = issueLogReport(desk.dm, tenThousandCards());
    const QString path = desk.installation.path(u"report.xlsx"_s);
    for (auto _ : state)
        writeXlsx(desk.dm, report, path);
}
BENCHMARK(Xlsx10000Rows)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    settleLocalTimeZone();
    keepListMemoryForReuse();
    // The offscreen platform is set before QGuiApplication is constructed, which is when Qt picks
    // the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clearing here runs before app is destroyed at the end of main.
    made.clear();
    return 0;
}
