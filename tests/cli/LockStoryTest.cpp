// A card's whole life through the programs a hotel runs: cards written by frontdesk-cli, shown to a
// virtual lock with cardsim, a record card filled by the lock and collected by frontdesk-cli.
#include "CliFixture.h"

#include <QFile>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// What one cardsim run left: exitCode stays -1 when the process timed out or did not exit
// normally, and out is its standard output followed by its standard error.
struct CardsimRun
{
    int exitCode = -1;
    QString out;
};

class LockStoryTest : public CliFixture
{
protected:
    // Runs the cardsim program with --home set to this installation's home ahead of the given
    // arguments, so the locks and cards it sees are this test's. A run still going after 30
    // seconds is a test failure, is killed and comes back with exitCode -1 and empty out.
    CardsimRun cardsim(const QStringList& arguments)
    {
        QProcess process;
        // With the null device as input, a cardsim that reads input gets end of file instead of
        // waiting out the timeout.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(CARDSIM_EXE), QStringList{u"--home"_s, installation.home()} + arguments);
        CardsimRun run;
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "cardsim did not end: " << arguments.join(u' ').toStdString();
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A crash reports -1 like a timeout, so any expected exit code fails on it.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // present parses this whole text as one JSON document, so any standard error text after
        // the JSON makes fromJson fail and yields an empty object.
        run.out = QString::fromUtf8(process.readAllStandardOutput()) +
                  QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // A new hotel-ready card laid on the encoder.
    void newCard(const QString& serial, CardKind kind = CardKind::Classic1K)
    {
        ASSERT_EQ(store.newCard(kind, false, {}, serial), serial);
        ASSERT_TRUE(store.place(serial));
    }

    // Shows the card to the lock at a moment; the lock's word and reason.
    QString present(const QString& serial, const QString& at, int exitCode)
    {
        // Presents the card at door101, the lock the story test sets up, at the given moment. For
        // example, an opening returns "opened: guest card" and a refusal, with exit code 3,
        // "refused: expired card".
        const CardsimRun run =
            cardsim({u"lock"_s, u"present"_s, u"door101"_s, serial, u"--at"_s, at, u"--json"_s});
        EXPECT_EQ(run.exitCode, exitCode) << run.out.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        return json.value(u"decision"_s).toString() + u": "_s + json.value(u"reason"_s).toString();
    }
};

TEST_P(LockStoryTest, CardsOpenOrAreRefusedAndTheOpeningsAreCollected)
{
    // A card written a week earlier, whose stay has ended.
    newCard(u"0E0E0E01"_s);
    // Operator 1 with the administrator password, and a desk time of 2024-05-01 10:00 as the
    // fourth argument, writes a one-night card whose stay is over by May 10.
    ASSERT_EQ(cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s, u"--name"_s,
                   u"Old Guest"_s, u"--id"_s, u"P-0"_s, u"--nights"_s, u"1"_s},
                  u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword), u"2024-05-01T10:00:00"_s)
                  .exitCode,
              0);

    // A 4K card becomes the lock-setting card for room 101. Setting up door101 with it must come
    // before any present, since a lock never set up is refused.
    newCard(u"5E775E77"_s, CardKind::Classic4K);
    ASSERT_EQ(cli({u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"room"_s, u"--building"_s,
                   u"Main"_s, u"--room"_s, u"101"_s, u"--lock"_s, u"standard"_s})
                  .exitCode,
              0);
    const CardsimRun setup =
        cardsim({u"lock"_s, u"setup"_s, u"door101"_s, u"5E775E77"_s, u"--at"_s, u"2024-05-10T14:30:15"_s});
    ASSERT_EQ(setup.exitCode, 0) << setup.out.toStdString();

    newCard(u"0D0D0D01"_s);
    ASSERT_EQ(cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s, u"--name"_s,
                   u"Ann Example"_s, u"--id"_s, u"P-1"_s, u"--nights"_s, u"2"_s})
                  .exitCode,
              0);
    newCard(u"0C0C0C01"_s);
    ASSERT_EQ(cli({u"staff-card"_s, u"master"_s, u"--holder"_s, u"Bo Master"_s}).exitCode, 0);

    // Another hotel's guest card, carried over from its own card store.
    TestInstallation other{true};
    // The second installation gets a different hotel code, so the guest card written in it carries
    // a code this hotel's lock does not accept.
    other.db().exec(u"UPDATE syspar SET auth_code = '515151'"_s);
    VirtualCardStore otherStore{other.path(u"cards"_s)};
    ASSERT_EQ(otherStore.newCard(CardKind::Classic1K, false, {}, u"0A0A0A01"_s), u"0A0A0A01"_s);
    ASSERT_TRUE(otherStore.place(u"0A0A0A01"_s));
    // While home names the other installation, cli writes into it. Clearing home sends later calls
    // back to this installation.
    home = other.home();
    ASSERT_EQ(cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s, u"--name"_s,
                   u"Elsewhere"_s, u"--id"_s, u"X-1"_s, u"--nights"_s, u"2"_s})
                  .exitCode,
              0);
    home.clear();
    // Copied into this store so cardsim, run with this installation's home, can present it.
    // QFile::copy does not overwrite, so the serial must be new here.
    ASSERT_TRUE(QFile::copy(otherStore.cardFile(u"0A0A0A01"_s), store.cardFile(u"0A0A0A01"_s)));

    EXPECT_EQ(present(u"0D0D0D01"_s, u"2024-05-10T15:00:00"_s, 0), u"opened: guest card"_s);
    EXPECT_EQ(present(u"0C0C0C01"_s, u"2024-05-10T15:05:00"_s, 0), u"opened: master card"_s);
    EXPECT_EQ(present(u"0E0E0E01"_s, u"2024-05-10T15:06:00"_s, 3), u"refused: expired card"_s);
    EXPECT_EQ(present(u"0A0A0A01"_s, u"2024-05-10T15:07:00"_s, 3), u"refused: another hotel's card"_s);
    // The stay is over two days later.
    EXPECT_EQ(present(u"0D0D0D01"_s, u"2024-05-12T12:01:00"_s, 3), u"refused: expired card"_s);

    // The foreign card's refusal at 15:07 is not among the 4 records the lock gives.
    newCard(u"0F0F0F01"_s, CardKind::Classic4K);
    ASSERT_EQ(cli({u"function-card"_s, u"record"_s}).exitCode, 0);
    // The two openings, and this hotel's two refused guest cards as attempts.
    EXPECT_EQ(present(u"0F0F0F01"_s, u"2024-05-10T15:10:00"_s, 0), u"records given: 4 records"_s);
    // The filled card is laid on the encoder again before collect-records reads it.
    ASSERT_TRUE(store.place(u"0F0F0F01"_s));
    const CliRun collected = cli({u"--json"_s, u"collect-records"_s});
    ASSERT_EQ(collected.exitCode, 0) << testing::PrintToString(collected);
    const QJsonArray records = collected.json().value(u"records"_s).toArray();
    // Only the two openings come back in the JSON list; the refusals are stored as Refused=1 rows,
    // checked below.
    ASSERT_EQ(records.size(), 2) << testing::PrintToString(collected);
    // Newest first: index 0 is the 15:05 master card with cardId 1, index 1 the 15:00 guest card
    // with cardId 2.
    const QJsonObject newest = records.at(0).toObject();
    const QJsonObject guest = records.at(1).toObject();
    EXPECT_EQ(newest.value(u"cardId"_s).toString(), u"1"_s);
    EXPECT_EQ(newest.value(u"userName"_s).toString(), u"Bo Master"_s);
    // Card types are compared with language texts, so they follow whatever the language table
    // holds.
    EXPECT_EQ(newest.value(u"cardType"_s).toString(), text(TextKey{"RadioButton", "RadioButton4"}));
    EXPECT_EQ(newest.value(u"openedAt"_s).toString(), u"2024-05-10T15:05:00"_s);
    EXPECT_EQ(guest.value(u"cardId"_s).toString(), u"2"_s);
    EXPECT_EQ(guest.value(u"userName"_s).toString(), u"Ann Example"_s);
    EXPECT_EQ(guest.value(u"cardType"_s).toString(), text(TextKey{"Menu", "m2"}));
    EXPECT_EQ(guest.value(u"building"_s).toString(), u"Main"_s);
    // Floor address 1 and room address 01, as every room lock names its room.
    EXPECT_EQ(guest.value(u"room"_s).toString(), u"0101"_s);
    EXPECT_EQ(guest.value(u"openedAt"_s).toString(), u"2024-05-10T15:00:00"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM AllOpenings WHERE Refused=0"_s).toInt(), 2);
    // Both refused rows carry TypeCode '0D': the week-old card and Ann's on May 12.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM AllOpenings WHERE Refused=1 AND TypeCode='0D'"_s).toInt(), 2);

    // The plain listing names the same rows.
    const CliRun plain = cli({u"collect-records"_s});
    ASSERT_EQ(plain.exitCode, 0) << testing::PrintToString(plain);
    EXPECT_TRUE(plain.out.contains(u"\tAnn Example\t"_s)) << testing::PrintToString(plain);
    // Collecting the same card again adds its two openings a second time, giving 4 unrefused rows:
    // the card is not emptied and earlier rows are not matched against.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM AllOpenings WHERE Refused=0"_s).toInt(), 4);
}

// A record card no lock has filled is refused with Msg36. An operator holding only F2 and F5 gets
// Msg34 instead. Both end with exit code 3.
TEST_P(LockStoryTest, ARecordCardStraightFromTheDeskIsRefused)
{
    newCard(u"0F0F0F02"_s, CardKind::Classic4K);
    ASSERT_EQ(cli({u"function-card"_s, u"record"_s}).exitCode, 0);
    const CliRun run = cli({u"collect-records"_s});
    EXPECT_EQ(run.exitCode, 3) << testing::PrintToString(run);
    EXPECT_TRUE(run.err.contains(text(TextKey{"Message", "Msg36"}))) << testing::PrintToString(run);
    installation.addOperator(u"8"_s, u"Porter"_s, u"porter-pass"_s, {u"F2"_s, u"F5"_s});
    const CliRun refused = cli({u"collect-records"_s}, u"8"_s, u"porter-pass"_s);
    EXPECT_EQ(refused.exitCode, 3) << testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains(text(TextKey{"Message", "Msg34"}))) << testing::PrintToString(refused);
}
} // namespace

namespace {
// Wrong usage ends cardsim with 2, a present at a lock never set up with 1, and a setup by a blank
// card with 3.
TEST_P(LockStoryTest, TheLockCommandsRefuseWhatTheyCannotDo)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
    };
    const std::vector<Case> cases{
        {"a name that is a path", {u"lock"_s, u"show"_s, u"../cards"_s}, 2},
        {"an unknown action", {u"lock"_s, u"open"_s, u"door"_s}, 2},
        {"a time that is none", {u"lock"_s, u"present"_s, u"door"_s, u"--at"_s, u"noon"_s}, 2},
        {"a lock never set up", {u"lock"_s, u"present"_s, u"door"_s}, 1},
        {"set up by a blank card", {u"lock"_s, u"setup"_s, u"door"_s}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardsimRun run = cardsim(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
    }
    // None of these runs, the refused setup included, leaves a state file for the lock named door.
    EXPECT_FALSE(QFile::exists(installation.path(u"cards/lock-door.json"_s)));
}
} // namespace

FRONTDESK_ON_BOTH_BACKENDS(LockStoryTest);
