// frontdesk-cli staff-card on the demo hotel: written and read back, and every way it ends otherwise.
#include "CliFixture.h"

using namespace Qt::StringLiterals;

namespace {
class StaffCardCliTest : public CliFixture
{
};
} // namespace

TEST_P(StaffCardCliTest, AMasterCardInSuspendModeRaisesTheCounterAndReadsBack)
{
    db().exec(u"UPDATE LossTab SET MasterLoss=9"_s);
    const CliRun run =
        cli({u"--json"_s, u"staff-card"_s, u"master"_s, u"--holder"_s, u"Administrator"_s, u"--suspend"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    const QJsonObject json = run.json();
    EXPECT_EQ(json.value(u"lossCounter"_s).toInt(), 10);
    EXPECT_EQ(json.value(u"holderId"_s).toString(), u"1"_s);
    const QString number = json.value(u"cardNumber"_s).toString();
    ASSERT_EQ(number.size(), 6);
    EXPECT_EQ(scalar(u"SELECT MasterLoss FROM LossTab"_s).toInt(), 10);
    EXPECT_EQ(card().mid(13 * 64 + 4, 3).toHex().toUpper(), number.toLatin1());

    const CliRun read = cli({u"read-card"_s});
    ASSERT_EQ(read.exitCode, 0) << ::testing::PrintToString(read);
    EXPECT_TRUE(read.out.contains(number));
    EXPECT_TRUE(read.out.contains(text(TextKey{"RadioButton", "RadioButton4"})));
}

TEST_P(StaffCardCliTest, RefusalsAndFailuresEndWithTheirCodesAndWriteNothing)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString operatorId;
        int exitCode;
        QString message; // a text standard error must hold
    };
    const std::vector<Case> cases{
        {"no kind", {u"staff-card"_s, u"--holder"_s, u"X"_s}, u"1"_s, 2, u"needs the card's kind"_s},
        {"an unknown kind", {u"staff-card"_s, u"lift"_s, u"--holder"_s, u"X"_s}, u"1"_s, 2, u"lift"_s},
        {"no holder", {u"staff-card"_s, u"master"_s}, u"1"_s, 2, u"--holder"_s},
        {"an option of another kind",
         {u"staff-card"_s, u"master"_s, u"--holder"_s, u"X"_s, u"--floors"_s, u"1"_s},
         u"1"_s,
         2,
         u"--floors"_s},
        {"suspend on a floor card",
         {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"X"_s, u"--suspend"_s},
         u"1"_s,
         2,
         u"--suspend"_s},
        {"VIP box 8",
         {u"staff-card"_s, u"master"_s, u"--holder"_s, u"X"_s, u"--vip"_s, u"8"_s},
         u"1"_s,
         2,
         u"--vip"_s},
        {"no F3",
         {u"staff-card"_s, u"master"_s, u"--holder"_s, u"X"_s},
         u"8"_s,
         3,
         text(TextKey{"Message", "Msg34"})},
        {"count 256",
         {u"staff-card"_s, u"room"_s, u"--holder"_s, u"X"_s, u"--building"_s, u"Main"_s, u"--room"_s,
          u"101"_s, u"--count"_s, u"256"_s},
         u"1"_s,
         3,
         text(TextKey{"Message", "Msg37"})},
        {"a floor card without floors",
         {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"X"_s},
         u"1"_s,
         3,
         text(TextKey{"Message", "Msg17"})},
        {"a floor the building does not have",
         {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"X"_s, u"--building"_s, u"Garden"_s, u"--floors"_s,
          u"4"_s},
         u"1"_s,
         3,
         u"4"_s},
        {"a lost card that is not in circulation",
         {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"X"_s, u"--building"_s, u"Main"_s, u"--floors"_s,
          u"1"_s, u"--replace"_s, u"123456"_s},
         u"1"_s,
         3,
         u"123456"_s},
    };
    installation.addOperator(u"8"_s, u"Porter"_s, u"porter-pass"_s, {u"F2"_s, u"F5"_s});
    const QByteArray before = card();
    const QString rows = guestRows(db(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.arguments, c.operatorId,
                               c.operatorId == u"1"_s ? QString::fromLatin1(TestInstallation::kAdminPassword)
                                                      : u"porter-pass"_s);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(c.message)) << ::testing::PrintToString(run);
        EXPECT_EQ(card(), before);
        EXPECT_EQ(guestRows(db(), false), rows);
    }
    EXPECT_EQ(scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 0);

    ASSERT_TRUE(store.remove());
    const CliRun noCard = cli({u"staff-card"_s, u"checkout"_s, u"--holder"_s, u"X"_s, u"--suspend"_s});
    EXPECT_EQ(noCard.exitCode, 4) << ::testing::PrintToString(noCard);
    EXPECT_EQ(scalar(u"SELECT Enclose FROM LossTab"_s).toInt(), 0);
}

FRONTDESK_ON_BOTH_BACKENDS(StaffCardCliTest);
