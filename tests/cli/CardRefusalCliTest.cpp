// frontdesk-cli's staff, function and channel card commands refused or failing: each ends with its exit
// code and its text, and writes nothing.
#include "CliFixture.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Adds nothing to CliFixture: it only gives these parameterised tests their own suite name for the
// instantiation at the end of the file.
class CardRefusalCliTest : public CliFixture
{
};
} // namespace

// Every case runs against the one card the fixture placed. The card's bytes and the guest rows are
// compared with a snapshot taken before the first case, so a case that wrote anything fails there
// and at every case after it.
TEST_P(CardRefusalCliTest, RefusalsAndFailuresEndWithTheirCodesAndWriteNothing)
{
    // One command line, the operator who runs it, the exit code it must end with and a text its
    // standard error must hold. Exit 2 is used for arguments wrong in themselves (an unknown kind,
    // an option of another kind, a value out of range). Exit 3 is for arguments that parse but are
    // refused by permission or by the installation's data. Exit 4 is for a card that cannot take
    // the card asked for.
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString operatorId;
        int exitCode;
        // Matched with contains, so a fragment such as an option name or a number is enough; texts
        // from the translation table are matched whole.
        QString message; // a text standard error must hold
    };
    // Operator "1" runs with the administrator's password. Operator "8" is the porter added below,
    // who has only F2 and F5, so the "no F3" and "no F4" cases are refused for the missing
    // permission with Msg34. The last two cases rely on the placed card having 16 sectors, as
    // their names say, and end with 4 and MsgNeed40Sectors.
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
        {"a holder with a line break",
         {u"staff-card"_s, u"master"_s, u"--holder"_s, u"Bo\nForged"_s},
         u"1"_s,
         3,
         text(TextKey{"Message", "MsgControlChars"})},
        {"an end already past",
         {u"staff-card"_s, u"building"_s, u"--holder"_s, u"X"_s, u"--buildings"_s, u"Main"_s, u"--start"_s,
          u"2024-05-01 08:00"_s, u"--end"_s, u"2024-05-10 14:00"_s},
         u"1"_s,
         3,
         text(TextKey{"Message", "MsgStaffEndPassed"})},
        {"an end before the start",
         {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"X"_s, u"--building"_s, u"Main"_s, u"--floors"_s,
          u"1"_s, u"--start"_s, u"2024-06-10 08:00"_s, u"--end"_s, u"2024-06-01 08:00"_s},
         u"1"_s,
         3,
         text(TextKey{"Message", "MsgStaffEndBeforeStart"})},
        {"a lost card that is not in circulation",
         {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"X"_s, u"--building"_s, u"Main"_s, u"--floors"_s,
          u"1"_s, u"--replace"_s, u"123456"_s},
         u"1"_s,
         3,
         u"123456"_s},
        {"an unknown card", {u"function-card"_s, u"lift"_s}, u"1"_s, 2, u"lift"_s},
        {"an option of another card",
         {u"function-card"_s, u"fc0c"_s, u"--room"_s, u"101"_s},
         u"1"_s,
         2,
         u"--room"_s},
        {"no target", {u"function-card"_s, u"lock-setting"_s}, u"1"_s, 2, u"--target"_s},
        {"a lock kind that is none",
         {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"room"_s, u"--lock"_s, u"E"_s},
         u"1"_s,
         2,
         u"--lock"_s},
        {"VIP access 8",
         {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"vip"_s, u"--vip"_s, u"8"_s},
         u"1"_s,
         2,
         u"--vip"_s},
        {"item 17", {u"function-card"_s, u"record"_s, u"--item"_s, u"17"_s}, u"1"_s, 2, u"--item"_s},
        {"a channel twice",
         {u"channel-card"_s, u"--building"_s, u"Main"_s, u"--channel"_s, u"1=1"_s, u"--channel"_s, u"1=2"_s},
         u"1"_s,
         2,
         u"--channel"_s},
        {"channel 65",
         {u"channel-card"_s, u"--building"_s, u"Main"_s, u"--channel"_s, u"65=1"_s},
         u"1"_s,
         2,
         u"--channel"_s},
        {"no F4", {u"function-card"_s, u"fc0c"_s}, u"8"_s, 3, text(TextKey{"Message", "Msg34"})},
        {"no F4 for the channel card",
         {u"channel-card"_s, u"--building"_s, u"Main"_s},
         u"8"_s,
         3,
         text(TextKey{"Message", "Msg34"})},
        {"a room without a lock kind",
         {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"room"_s, u"--building"_s, u"Main"_s,
          u"--room"_s, u"101"_s},
         u"1"_s,
         3,
         text(TextKey{"Message", "Msg17"})},
        {"a room the building does not have",
         {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"room"_s, u"--building"_s, u"Garden"_s,
          u"--room"_s, u"401"_s, u"--lock"_s, u"standard"_s},
         u"1"_s,
         3,
         u"401"_s},
        {"a floor that is no number",
         {u"channel-card"_s, u"--building"_s, u"Main"_s, u"--channel"_s, u"7=roof"_s},
         u"1"_s,
         3,
         u"7 (roof)"_s},
        {"a record card on 16 sectors",
         {u"function-card"_s, u"record"_s},
         u"1"_s,
         4,
         text(TextKey{"Message", "MsgNeed40Sectors"})},
        {"a channel card on 16 sectors",
         {u"channel-card"_s, u"--building"_s, u"Main"_s},
         u"1"_s,
         4,
         text(TextKey{"Message", "MsgNeed40Sectors"})},
    };
    // Must exist before the loop: an unknown operator would be refused with Msg33 instead of the
    // Msg34 the porter's cases expect.
    installation.addOperator(u"8"_s, u"Porter"_s, u"porter-pass"_s, {u"F2"_s, u"F5"_s});
    // Taken once, so each case is compared with the untouched card rather than with whatever the
    // case before it left.
    const QByteArray before = card();
    const QString rows = guestRows(db(), false);
    // The order of the cases does not matter, since none may change the card or the rows.
    for (const Case& c : cases) {
        // Names the case in every failure reported inside the loop body.
        SCOPED_TRACE(c.name);
        // Only "1" and "8" appear in the cases, so any id other than "1" gets the porter's
        // password.
        const CliRun run = cli(c.arguments, c.operatorId,
                               c.operatorId == u"1"_s ? QString::fromLatin1(TestInstallation::kAdminPassword)
                                                      : u"porter-pass"_s);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(c.message)) << ::testing::PrintToString(run);
        EXPECT_EQ(card(), before);
        EXPECT_EQ(guestRows(db(), false), rows);
    }
    // The compared guest rows do not cover the issue log and the register, so these are checked on
    // their own: neither holds a row after all the cases.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 0);

    // With no card on the encoder, the two commands below get past their arguments and permissions
    // and fail at the card with exit 4.
    ASSERT_TRUE(store.remove());
    // A suspend is accepted on a checkout card, unlike on a floor card above, so this command
    // reaches the encoder before it fails.
    const CliRun noStaffCard = cli({u"staff-card"_s, u"checkout"_s, u"--holder"_s, u"X"_s, u"--suspend"_s});
    EXPECT_EQ(noStaffCard.exitCode, 4) << ::testing::PrintToString(noStaffCard);
    // The suspension asked for leaves LossTab's Enclose at 0 when no card could be written.
    EXPECT_EQ(scalar(u"SELECT Enclose FROM LossTab"_s).toInt(), 0);
    const CliRun noFunctionCard = cli({u"function-card"_s, u"authorization"_s});
    // The authorization card ends the same way with no card, and adds no row to the issue log.
    EXPECT_EQ(noFunctionCard.exitCode, 4) << ::testing::PrintToString(noFunctionCard);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 0);
}

// A card holding a key in force is written over only when asked, and a step that names its card by
// serial writes no other: the two ways a script's slip would otherwise take a guest's key away.
TEST_P(CardRefusalCliTest, AKeyInForceAndAnotherCardThanTheOneReadAreNotWrittenOver)
{
    // --json comes first, so index 6 holds the room "101"; the copies below change only that
    // value.
    const QStringList guestCard{u"--json"_s,  u"guest-card"_s, u"new"_s,    u"--building"_s, u"Main"_s,
                                u"--rooms"_s, u"101"_s,        u"--name"_s, u"Ann"_s,        u"--id"_s,
                                u"P-1"_s,     u"--nights"_s,   u"2"_s};
    const CliRun first = cli(guestCard);
    // The fixture's card is blank, so this first issue writes without --overwrite.
    ASSERT_EQ(first.exitCode, 0) << first;
    const QString number = first.json().value(u"cardNumber"_s).toString();
    // The serial in the document is the one of the card the fixture placed; the steps below name
    // it.
    EXPECT_EQ(first.json().value(u"serial"_s).toString(), QString::fromLatin1(kSerial));
    // The card holding Ann's key; each refused command below must leave exactly these bytes.
    const QByteArray held = card();

    QStringList again = guestCard;
    // Room 102 instead of 101, so the command differs from the first and only the key already on
    // the card stands in its way.
    again[6] = u"102"_s;
    // Without --overwrite, a card whose key is in force is refused with exit 3. The document says
    // why in keyInForce, and standard error names the card number.
    const CliRun refused = cli(again);
    EXPECT_EQ(refused.exitCode, 3) << refused;
    EXPECT_TRUE(refused.json().value(u"keyInForce"_s).toBool()) << refused;
    EXPECT_TRUE(refused.err.contains(number)) << refused;
    EXPECT_EQ(card(), held);
    // A staff card is refused over the guest's key just as another guest card is.
    const CliRun staff = cli({u"staff-card"_s, u"master"_s, u"--holder"_s, u"X"_s});
    EXPECT_EQ(staff.exitCode, 3) << staff;
    EXPECT_EQ(card(), held);

    // Another card laid in its place after the read: the step that names the card read refuses it.
    const QString read = cli({u"--json"_s, u"read-card"_s}).json().value(u"serial"_s).toString();
    // The serial read is kSerial, so the steps below name the guest's card, not the card that
    // takes its place.
    ASSERT_EQ(read, QString::fromLatin1(kSerial));
    // A blank card with another serial is laid on the encoder in the guest card's place after the
    // read.
    const QString other = u"5EC0FFEE"_s;
    ASSERT_EQ(store.newCard(CardKind::Classic1K, false, {}, other), other);
    ASSERT_TRUE(store.place(other));
    // Its bytes before the steps, to show that neither step wrote to it.
    const QByteArray blank = store.raw(other);
    // Both steps name the card read by serial. Even with --overwrite, each must end with exit 4
    // and MsgOtherCard and leave the other card as it was.
    for (const QStringList& step : {again + QStringList{u"--overwrite"_s, u"--serial"_s, read},
                                    QStringList{u"clear-card"_s, u"--serial"_s, read}}) {
        const CliRun run = cli(step);
        EXPECT_EQ(run.exitCode, 4) << run;
        EXPECT_TRUE(run.err.contains(text(TextKey{"Message", "MsgOtherCard"}))) << run;
        EXPECT_TRUE(store.raw(other) == blank);
    }

    // Asked, on the card itself: written over, and the old key leaves the register with it.
    ASSERT_TRUE(store.place(QString::fromLatin1(kSerial)));
    // The guest's card again, with --overwrite and the serial read: the write goes through.
    const CliRun overwritten = cli(again + QStringList{u"--overwrite"_s, u"--serial"_s, read});
    ASSERT_EQ(overwritten.exitCode, 0) << overwritten;
    // The old card number has left the register, and exactly one row remains, the new key's: the
    // key written over is replaced, not kept beside it.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {number}).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 1);
    // No register change is left pending after the overwrite.
    const CliRun pending = cli({u"--json"_s, u"register"_s, u"--pending"_s});
    EXPECT_EQ(pending.exitCode, 0) << pending;
    EXPECT_TRUE(pending.json().value(u"pending"_s).toArray().isEmpty()) << pending;
}

// The plain lost-card listing writes one line per card, its fields between tabs: a holder whose
// name held a line break and a tab would add a line that reads as a card nobody wrote. The card is
// refused, so the listing has nothing to show.
TEST_P(CardRefusalCliTest, AHolderWithALineBreakForgesNoRowOfTheLostCardListing)
{
    // After the line break comes a text shaped like a row of the plain listing, with fields
    // between tabs, to show that such a row would be forged.
    const QString forged = u"Bo\n0C\tFFFFFF\tForged holder"_s;
    const QByteArray before = card();
    // Refused with exit 3 before anything is written.
    const CliRun refused = cli({u"staff-card"_s, u"master"_s, u"--holder"_s, forged});
    EXPECT_EQ(refused.exitCode, 3) << ::testing::PrintToString(refused);
    // The only line on standard error is the control-character message.
    EXPECT_EQ(refused.errLines(), QStringList{text(TextKey{"Message", "MsgControlChars"})});
    EXPECT_EQ(card(), before);

    // The listing after the refusal: the forged text must not appear in it.
    const CliRun listed = cli({u"blacklist"_s});
    ASSERT_EQ(listed.exitCode, 0) << ::testing::PrintToString(listed);
    EXPECT_FALSE(listed.out.contains(u"Forged holder"_s)) << listed.out.toStdString();
    // The register holds no card, so only the heading is printed.
    EXPECT_EQ(listed.outLines().size(), 1) << "the heading alone";
}

// Instantiates the TEST_P suite above; none of its tests runs without this line.
FRONTDESK_ON_BOTH_BACKENDS(CardRefusalCliTest);
