// The alerts over the collected opening records, on a history made through the virtual locks: cards
// written by frontdesk-cli, shown to two locks with cardsim, the record cards collected, the alerts
// listed by frontdesk-cli.
#include "CliFixture.h"

#include "core/settings/ConfigKeys.h"

#include <QJsonArray>

#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {
// kind, card number, lock time, refused
using Seen = std::tuple<QString, QString, QString, bool>;

class AlertsCliTest : public CliFixture
{
protected:
    QString cardsim(const QStringList& arguments, int exitCode)
    {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(CARDSIM_EXE), QStringList{u"--home"_s, installation.home()} + arguments);
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "cardsim did not end";
            process.kill();
            process.waitForFinished();
            return {};
        }
        const QString out =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), exitCode) << arguments.join(u' ').toStdString() << "\n"
                                                << out.toStdString();
        return out;
    }

    // Writes a card with frontdesk-cli at `now` on a new card `serial`; its number.
    QString write(const QString& serial, const QStringList& arguments,
                  const QString& now = u"2024-05-10T14:30:15"_s, CardKind kind = CardKind::Classic1K)
    {
        EXPECT_EQ(store.newCard(kind, false, {}, serial), serial);
        EXPECT_TRUE(store.place(serial));
        const CliRun run = cli(QStringList{u"--json"_s} + arguments, u"1"_s,
                               QString::fromLatin1(TestInstallation::kAdminPassword), now);
        EXPECT_EQ(run.exitCode, 0) << testing::PrintToString(run);
        return run.json().value(u"cardNumber"_s).toString();
    }

    void present(const QString& lock, const QString& serial, const QString& at, int exitCode)
    {
        cardsim({u"lock"_s, u"present"_s, lock, serial, u"--at"_s, at}, exitCode);
    }

    void setUpLock(const QString& lock, const QString& room)
    {
        const QString serial = u"5E7700"_s + room.right(2);
        write(serial,
              {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"room"_s, u"--building"_s, u"Main"_s,
               u"--room"_s, room, u"--lock"_s, u"standard"_s},
              u"2024-05-10T14:30:15"_s, CardKind::Classic4K);
        cardsim({u"lock"_s, u"setup"_s, lock, serial, u"--at"_s, u"2024-05-10T14:30:15"_s}, 0);
    }

    void collect(const QString& lock, const QString& serial, const QString& at)
    {
        write(serial, {u"function-card"_s, u"record"_s}, u"2024-05-10T14:30:15"_s, CardKind::Classic4K);
        present(lock, serial, at, 0);
        ASSERT_TRUE(store.place(serial));
        const CliRun run = cli({u"collect-records"_s});
        ASSERT_EQ(run.exitCode, 0) << testing::PrintToString(run);
    }

    std::set<Seen> alerts(const QStringList& extra = {})
    {
        const CliRun run = cli(
            QStringList{u"--json"_s, u"alerts"_s, u"--from"_s, u"2024-05-10"_s, u"--to"_s, u"2024-05-13"_s} +
            extra);
        EXPECT_EQ(run.exitCode, 0) << testing::PrintToString(run);
        std::set<Seen> seen;
        for (const QJsonValue& value : run.json().value(u"alerts"_s).toArray()) {
            const QJsonObject alert = value.toObject();
            seen.insert(Seen{alert.value(u"kind"_s).toString(), alert.value(u"cardNumber"_s).toString(),
                             alert.value(u"time"_s).toString(), alert.value(u"refused"_s).toBool()});
        }
        return seen;
    }
};

TEST_P(AlertsCliTest, EachRuleFindsItsCardAndTheNormalUsesBesideThemStayQuiet)
{
    setUpLock(u"door101"_s, u"101"_s);
    setUpLock(u"door102"_s, u"102"_s);
    const QString ann =
        write(u"0D000001"_s, {u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s,
                              u"--name"_s, u"Ann Example"_s, u"--id"_s, u"P-1"_s, u"--nights"_s, u"2"_s});
    const QString dan =
        write(u"0D000002"_s, {u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"102"_s,
                              u"--name"_s, u"Dan Lost"_s, u"--id"_s, u"P-2"_s, u"--nights"_s, u"2"_s});
    const QString stranger =
        write(u"0D000003"_s, {u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s,
                              u"--name"_s, u"Nobody Known"_s, u"--id"_s, u"P-3"_s, u"--nights"_s, u"2"_s});
    const QString hana =
        write(u"0E000001"_s,
              {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"Hana Keeper"_s, u"--building"_s, u"Main"_s,
               u"--floors"_s, u"1"_s, u"--start"_s, u"2024-05-10 00:00"_s, u"--end"_s, u"2024-05-20 23:59"_s,
               u"--period1"_s, u"08:00-12:00"_s, u"--period2"_s, u"13:00-16:00"_s});
    const QString eve =
        write(u"0C000001"_s, {u"staff-card"_s, u"emergency"_s, u"--holder"_s, u"Eve Rescue"_s});
    const QString bo = write(u"0C000002"_s, {u"staff-card"_s, u"master"_s, u"--holder"_s, u"Bo Master"_s});
    for (const QString& number : {ann, dan, stranger, hana, eve, bo})
        ASSERT_EQ(number.size(), 6);

    present(u"door101"_s, u"0D000001"_s, u"2024-05-10T15:00:00"_s, 0); // Ann, in her stay
    present(u"door101"_s, u"0C000002"_s, u"2024-05-10T15:05:00"_s, 0); // the master card by day
    present(u"door101"_s, u"0E000001"_s, u"2024-05-10T15:10:00"_s, 0); // Hana, in her period
    present(u"door101"_s, u"0C000001"_s, u"2024-05-10T15:20:00"_s, 0); // the emergency card
    present(u"door102"_s, u"0D000002"_s, u"2024-05-10T15:30:00"_s, 0); // Dan at his room
    present(u"door101"_s, u"0D000002"_s, u"2024-05-10T15:40:00"_s, 3); // Dan at another room
    present(u"door101"_s, u"0D000003"_s, u"2024-05-10T15:50:00"_s, 0); // the stranger's card

    // Dan loses his card; the replacement is written at 16:00. His old card still opens his door
    // until the replacement has been there.
    const QString replacement =
        write(u"0D000004"_s,
              {u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"102"_s, u"--name"_s,
               u"Dan Lost"_s, u"--id"_s, u"P-2"_s, u"--nights"_s, u"2"_s, u"--replace"_s, dan},
              u"2024-05-10T16:00:00"_s);
    // The desk does not know the stranger's card: its rows are gone (an older database put back).
    // (Every run of the test command line draws from the same seed: removed earlier, the number would
    // have gone to the replacement.)
    db().exec(u"DELETE FROM IssCardRec WHERE CardNO=?"_s, {stranger});
    db().exec(u"DELETE FROM blacklist WHERE Black_CardNo=?"_s, {stranger});
    present(u"door102"_s, u"0D000002"_s, u"2024-05-10T16:30:00"_s, 0);
    present(u"door102"_s, u"0D000004"_s, u"2024-05-10T17:00:00"_s, 0);
    present(u"door102"_s, u"0D000002"_s, u"2024-05-10T17:10:00"_s, 3);

    present(u"door101"_s, u"0E000001"_s, u"2024-05-10T20:00:00"_s, 3); // Hana outside her periods
    present(u"door101"_s, u"0C000002"_s, u"2024-05-10T23:30:00"_s, 0); // the master card at night
    present(u"door101"_s, u"0D000001"_s, u"2024-05-12T12:30:00"_s, 3); // Ann after her check-out

    collect(u"door101"_s, u"0F000001"_s, u"2024-05-13T09:00:00"_s);
    collect(u"door102"_s, u"0F000002"_s, u"2024-05-13T09:05:00"_s);
    // A second record card of the same lock brings the same records again: each counts once.
    collect(u"door101"_s, u"0F000003"_s, u"2024-05-13T09:10:00"_s);

    const std::set<Seen> expected{
        {u"emergency"_s, eve, u"2024-05-10T15:20:00"_s, false},
        {u"wrong-room"_s, dan, u"2024-05-10T15:40:00"_s, true},
        {u"unknown-card"_s, stranger, u"2024-05-10T15:50:00"_s, false},
        {u"lost-card"_s, dan, u"2024-05-10T16:30:00"_s, false},
        {u"lost-card"_s, dan, u"2024-05-10T17:10:00"_s, true},
        {u"staff-hours"_s, hana, u"2024-05-10T20:00:00"_s, true},
        {u"master-night"_s, bo, u"2024-05-10T23:30:00"_s, false},
        {u"after-checkout"_s, ann, u"2024-05-12T12:30:00"_s, true},
    };
    EXPECT_EQ(alerts(), expected);
    EXPECT_EQ(alerts({u"--kind"_s, u"lost-card,emergency"_s}),
              (std::set<Seen>{{u"emergency"_s, eve, u"2024-05-10T15:20:00"_s, false},
                              {u"lost-card"_s, dan, u"2024-05-10T16:30:00"_s, false},
                              {u"lost-card"_s, dan, u"2024-05-10T17:10:00"_s, true}}));
    EXPECT_FALSE(replacement.isEmpty());

    // The refused attempts are kept for the alerts only: the history lists the openings.
    const CliRun history =
        cli({u"--json"_s, u"openings"_s, u"--from"_s, u"2024-05-10"_s, u"--to"_s, u"2024-05-13"_s});
    ASSERT_EQ(history.exitCode, 0) << testing::PrintToString(history);
    EXPECT_EQ(history.json().value(u"count"_s).toInt(), 9) << testing::PrintToString(history);

    // The night hours come from the configuration: a night from midnight to 06:00 leaves 23:30 alone.
    auto config = TMyXml::Create(installation.path(u"config.xml"_s), false);
    ASSERT_TRUE(config);
    ASSERT_TRUE(config->SetXmlText({}, ConfigKeys::NightFrom, u"00:00"_s));
    EXPECT_TRUE(alerts({u"--kind"_s, u"master-night"_s}).empty());
}

TEST_P(AlertsCliTest, PlainOutputNoAlertsAndWrongUsage)
{
    const CliRun none = cli({u"alerts"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-10"_s});
    EXPECT_EQ(none.exitCode, 0) << testing::PrintToString(none);
    EXPECT_TRUE(none.out.contains(text(TextKey{"Alerts", "Count"}) + u" 0"_s))
        << testing::PrintToString(none);

    EXPECT_EQ(cli({u"alerts"_s, u"--kind"_s, u"everything"_s}).exitCode, 2);
    EXPECT_EQ(cli({u"alerts"_s, u"--from"_s, u"10.05.2024"_s}).exitCode, 2);

    // An operator without F6 is refused, as in the opening-records window.
    ASSERT_EQ(cli({u"permissions"_s, u"set"_s, u"1"_s, u"F1,F7"_s}).exitCode, 0);
    EXPECT_EQ(cli({u"alerts"_s}).exitCode, 3);
}
} // namespace

FRONTDESK_ON_BOTH_BACKENDS(AlertsCliTest);
