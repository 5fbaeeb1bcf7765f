// Several desks on one hotel database at once, each a separate frontdesk-cli process on its own
// virtual encoder, checked against the database afterwards.
#include "CliFixture.h"
#include "FixedClock.h"
#include "core/Random.h"
#include "core/db/Schema.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/ops/guest/RoomBoard.h"
#include "core/settings/ConfigKeys.h"

#include <QElapsedTimer>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
constexpr int kDesks = 4;
// Rooms per desk: the demo hotel's 60 rooms shared out, so that each room's last guest is known.
constexpr int kRoomsPerDesk = 15;

// Guest cards each desk writes: FRONTDESK_CONCURRENCY_CARDS, or a number CI can afford.
int cardsPerDesk()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("FRONTDESK_CONCURRENCY_CARDS", &ok);
    return ok && given > 0 ? given : 30;
}

struct Desk
{
    QString home;
    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<QProcess> process;
    int next = 0;
    int retries = 0;
};

class ConcurrencyTest : public CliFixture
{
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The hotel's rooms in the demo's order: building Main then Garden, by name.
        QSqlQuery rooms =
            db().exec(u"SELECT building_name, room_name FROM room ORDER BY building_name DESC, %1"_s.arg(
                naturalOrder(u"room_name"_s)));
        while (rooms.next())
            hotelRooms.append({rooms.value(0).toString(), rooms.value(1).toString()});
        ASSERT_EQ(hotelRooms.size(), kDesks * kRoomsPerDesk);

        for (int d = 0; d < kDesks; ++d) {
            Desk desk;
            desk.runtime = std::make_unique<QTemporaryDir>();
            if (d == 0) {
                desk.home = installation.home();
            } else {
                desk.home = deskFolders.path() + u"/desk%1"_s.arg(d);
                FixedClock clock;
                SeededRandom random(d);
                InstallationRequest request;
                request.home = desk.home;
                request.adminPassword = u"another-desk"_s;
                request.passwordCost = PasswordCost::Minimum;
                // A desk on the server joins the hotel there; a desk on SQLite makes its own file
                // and is pointed at the hotel's, as DbasePth names a shared file.
                if (GetParam() == Backend::Postgres)
                    request.database = installation.databaseLocation();
                const InstallationReport made = makeInstallation(request, clock, random);
                ASSERT_TRUE(made.ok) << made.error.toStdString();
                if (GetParam() == Backend::Sqlite)
                    TMyXml::Create(desk.home + u"/config.xml"_s, false)
                        ->SetXmlText({}, ConfigKeys::DbasePth, installation.databasePath());
            }
            VirtualCardStore cards(desk.home + u"/cards"_s);
            const QString serial = u"C0DE000%1"_s.arg(d);
            ASSERT_EQ(cards.newCard(CardKind::Classic1K, false, {}, serial), serial);
            ASSERT_TRUE(cards.place(serial));
            desks.push_back(std::move(desk));
        }
        deskToken = fixtureToken();
        ASSERT_FALSE(deskToken.isEmpty());
    }

    std::pair<QString, QString> roomOf(int desk, int card) const
    {
        return hotelRooms.at(desk * kRoomsPerDesk + card % kRoomsPerDesk);
    }

    void startCard(int d)
    {
        Desk& desk = desks[static_cast<std::size_t>(d)];
        const auto [building, room] = roomOf(d, desk.next);
        // Each guest's card is a card of its own, laid on the desk's encoder as the guest comes.
        VirtualCardStore cards(desk.home + u"/cards"_s);
        const QString serial = u"C%1%2"_s.arg(d).arg(desk.next * 100 + desk.retries, 6, 10, QChar(u'0'));
        if (!cards.serials().contains(serial)) {
            EXPECT_EQ(cards.newCard(CardKind::Classic1K, false, {}, serial), serial);
        }
        EXPECT_TRUE(cards.place(serial));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A script's way in, as a hotel's would be: the desks' work is measured, not a password's hash.
        env.insert(u"FRONTDESK_TOKEN"_s, deskToken);
        env.insert(u"FRONTDESK_TEST_NOW"_s, u"2024-05-10T14:30:15"_s);
        // Every run its own draws, as every desk's program has: the same seed everywhere would make
        // each card try every number the desks before it took.
        env.insert(u"FRONTDESK_TEST_SEED"_s,
                   QString::number(1000000 * (d + 1) + desk.next * 10 + desk.retries));
        env.insert(u"XDG_RUNTIME_DIR"_s, desk.runtime->path());
        desk.process = std::make_unique<QProcess>();
        desk.process->setProcessEnvironment(env);
        desk.process->setStandardInputFile(QProcess::nullDevice());
        desk.process->start(QStringLiteral(FRONTDESK_CLI_EXE),
                            {u"--home"_s, desk.home, u"--operator"_s, u"1"_s, u"guest-card"_s, u"new"_s,
                             u"--building"_s, building, u"--rooms"_s, room, u"--name"_s,
                             guestName(d, desk.next), u"--id"_s, u"ID%1-%2"_s.arg(d).arg(desk.next),
                             u"--nights"_s, u"1"_s});
    }

    static QString guestName(int desk, int card) { return u"Guest %1-%2"_s.arg(desk).arg(card); }

    QTemporaryDir deskFolders;
    QString deskToken;
    QList<std::pair<QString, QString>> hotelRooms;
    std::vector<Desk> desks;
};
} // namespace

TEST_P(ConcurrencyTest, FourDesksWritingAtOnceLoseAndDoubleNothing)
{
    const int perDesk = cardsPerDesk();
    const QString busyText = text(TextKey{"Message", "MsgDbBusy"}).section(u'(', 0, 0).trimmed();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int d = 0; d < kDesks; ++d)
        startCard(d);
    int running = kDesks;
    while (running > 0) {
        for (int d = 0; d < kDesks; ++d) {
            Desk& desk = desks[static_cast<std::size_t>(d)];
            if (!desk.process ||
                (desk.process->state() != QProcess::NotRunning && !desk.process->waitForFinished(20)))
                continue;
            CliRun run;
            run.exitCode = desk.process->exitStatus() == QProcess::NormalExit ? desk.process->exitCode() : -1;
            run.out = QString::fromUtf8(desk.process->readAllStandardOutput());
            run.err = QString::fromUtf8(desk.process->readAllStandardError());
            desk.process.reset();
            if (run.exitCode != 0) {
                // Another desk held the database past the wait: refused whole, so the desk tries again.
                ASSERT_TRUE(run.err.contains(busyText))
                    << "desk " << d << " card " << desk.next << ": " << run;
                ++desk.retries;
                ASSERT_LT(desk.retries, 50) << "desk " << d << " keeps finding the database busy";
            } else {
                ++desk.next;
            }
            if (desk.next < perDesk)
                startCard(d);
            else
                --running;
        }
    }
    const double seconds = elapsed.elapsed() / 1000.0;
    int retries = 0;
    for (const Desk& desk : desks)
        retries += desk.retries;
    const int total = kDesks * perDesk;
    std::printf(
        "[ figures  ] %s: %d guest cards by %d desks in %.1f s, %.1f cards/s, %d busy refusals retried\n",
        GetParam() == Backend::Postgres ? "postgres" : "sqlite", total, kDesks, seconds, total / seconds,
        retries);
    RecordProperty("cards_per_second", QString::number(total / seconds, 'f', 1).toStdString());
    RecordProperty("retried", retries);

    // Every card once in the issue log and once in the register, none lost, none doubled.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), total);
    EXPECT_EQ(scalar(u"SELECT count(DISTINCT CardNO) FROM IssCardRec"_s).toInt(), total);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), total);
    EXPECT_EQ(scalar(u"SELECT count(DISTINCT Black_CardNo) FROM blacklist"_s).toInt(), total);
    // Each guest once in the log, whichever desk wrote it.
    EXPECT_EQ(scalar(u"SELECT count(DISTINCT UserName) FROM IssCardRec"_s).toInt(), total);
    // Every room occupied by the last guest its desk wrote for it.
    for (int d = 0; d < kDesks; ++d) {
        for (int r = 0; r < kRoomsPerDesk && r < perDesk; ++r) {
            const int last = r + (perDesk - 1 - r) / kRoomsPerDesk * kRoomsPerDesk;
            const auto [building, room] = roomOf(d, r);
            SCOPED_TRACE((building + u' ' + room).toStdString());
            QSqlQuery row =
                db().exec(u"SELECT room_sta, UserName FROM room WHERE building_name=? AND room_name=?"_s,
                          {building, room});
            ASSERT_TRUE(row.next());
            EXPECT_EQ(row.value(0).toInt(), 2);
            EXPECT_EQ(row.value(1).toString(), guestName(d, last));
        }
    }
    // The desks started with no hotel code and each generated one at its first card: one was kept,
    // and every desk's card carries it, so each desk reads its card as the hotel's.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM syspar"_s).toInt(), 1);
    EXPECT_NE(scalar(u"SELECT auth_code FROM syspar"_s).toString(), u"ffffff"_s);
    for (const Desk& desk : desks) {
        home = desk.home;
        const CliRun read = cli({u"read-card"_s});
        EXPECT_EQ(read.exitCode, 0) << read;
        // Each desk's board, read afresh, shows every room the desks occupied, the others' too.
        const CliRun board = cli({u"--json"_s, u"rooms"_s});
        EXPECT_EQ(board.exitCode, 0) << board;
        EXPECT_EQ(board.json().value(u"occupied"_s).toInt(), kDesks * std::min(perDesk, kRoomsPerDesk))
            << board;
    }
    home.clear();

    // Two desks' release timers at once, a day after the stays ended: every guest card leaves the
    // register and every room is vacant again, whoever ran first.
    const QDateTime later = QDateTime(QDate(2024, 5, 12), QTime(12, 0));
    QSqlQuery types = db().exec(u"SELECT DISTINCT Black_Type FROM blacklist"_s);
    ASSERT_TRUE(types.next());
    const QString guestType = types.value(0).toString();
    ASSERT_FALSE(types.next());
    std::atomic<int> failures{0};
    const auto releaseOnOwnConnection = [&] {
        QString error;
        std::unique_ptr<Database> own = Database::open(installation.databaseLocation(), &error);
        if (!own) {
            ++failures;
            return;
        }
        try {
            for (int round = 0; round < 5; ++round)
                releaseExpiredStays(*own, later, guestType, true);
        } catch (const DatabaseError&) {
            ++failures;
        }
    };
    std::thread first(releaseOnOwnConnection);
    std::thread second(releaseOnOwnConnection);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM room WHERE room_sta<>1"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), total);
}

FRONTDESK_ON_BOTH_BACKENDS(ConcurrencyTest);
