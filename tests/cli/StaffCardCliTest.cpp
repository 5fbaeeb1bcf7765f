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
    // Starting the master loss counter at 9 makes the suspend visible: it must come back as 10,
    // both in the JSON and in LossTab.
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
    // The three bytes at offset 13 * 64 + 4 = 836 of the card image, as upper-case hex, must spell
    // the six-character number the command reported.
    EXPECT_EQ(card().mid(13 * 64 + 4, 3).toHex().toUpper(), number.toLatin1());

    // Reading the card back must show that number and the text stored under the given key.
    const CliRun read = cli({u"read-card"_s});
    ASSERT_EQ(read.exitCode, 0) << ::testing::PrintToString(read);
    EXPECT_TRUE(read.out.contains(number));
    EXPECT_TRUE(read.out.contains(text(TextKey{"RadioButton", "RadioButton4"})));
}

FRONTDESK_ON_BOTH_BACKENDS(StaffCardCliTest);
