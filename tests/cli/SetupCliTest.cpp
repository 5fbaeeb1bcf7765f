// The settings window's operators, permissions, settings and VIP access names through frontdesk-cli.
#include "CliFixture.h"
#include "core/settings/ConfigKeys.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Helpers for the setup commands. The fixture's newPassword and token fields are set before a cli
// call to hand the program a new password or a token.
class SetupCliTest : public CliFixture
{
protected:
    // Exit codes the tests expect: 3 when a change or a login is refused, 2 for wrong usage.
    static constexpr int kRefused = 3;
    static constexpr int kUsage = 2;
    // The first column of the query's first row, as text.
    QString stored(const QString& sql) { return scalar(sql).toString(); }
    // Every operator's ID and stored password, in ID order.
    QString passwords()
    {
        QStringList rows;
        QSqlQuery query = db().exec(u"SELECT staff_ID, staff_passwrd FROM staff ORDER BY staff_ID"_s);
        while (query.next())
            rows.append(query.value(0).toString() + query.value(1).toString());
        return rows.join(u',');
    }
};
} // namespace

// The administrator adds a receptionist with F2 and F5 only, who logs in, writes a guest card and is
// refused the settings; the administrator renames VIP access 3 and the guest card's names follow.
TEST_P(SetupCliTest, AReceptionistAddedOnTheCommandLineWritesAGuestCardButIsRefusedTheSettings)
{
    // The new password reaches the program through newPassword, never the command line, and is
    // cleared afterwards so later calls do not carry it. The stored value is an Argon2id hash, and
    // the output never echoes the password.
    newPassword = u"rita-password"_s;
    const CliRun added =
        cli({u"operators"_s, u"add"_s, u"30"_s, u"--name"_s, u"Rita"_s, u"--code"_s, u"R30"_s});
    ASSERT_EQ(added.exitCode, 0) << ::testing::PrintToString(added);
    // The added operator is echoed as ID, name and code separated by tabs.
    EXPECT_EQ(added.outLines(), QStringList{u"30\tRita\tR30"_s});
    EXPECT_FALSE(added.out.contains(u"rita-password"_s));
    EXPECT_TRUE(stored(u"SELECT staff_passwrd FROM staff WHERE staff_ID='30'"_s).startsWith(u"$argon2id$"_s));
    newPassword = QString();

    // The JSON answer lists the changed operator first, with exactly F2 and F5.
    const CliRun set = cli({u"--json"_s, u"permissions"_s, u"set"_s, u"30"_s, u"F2,F5"_s});
    ASSERT_EQ(set.exitCode, 0) << ::testing::PrintToString(set);
    const QJsonObject row = set.json()[u"operators"_s].toArray().at(0).toObject();
    EXPECT_EQ(row[u"permissions"_s].toArray(), (QJsonArray{u"F2"_s, u"F5"_s}));

    const QStringList guestCard{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s,
                                u"--rooms"_s,    u"101"_s, u"--name"_s,     u"Guest"_s,
                                u"--id"_s,       u"P-1"_s, u"--nights"_s,   u"1"_s};
    // Logs in as operator 30 with the password just set; the issue log records her name as the
    // operator.
    const CliRun written = cli(guestCard, u"30"_s, u"rita-password"_s);
    ASSERT_EQ(written.exitCode, 0) << ::testing::PrintToString(written);
    EXPECT_EQ(stored(u"SELECT Operator FROM IssCardRec"_s), u"Rita"_s);

    const QString noPermission = text(TextKey{"Message", "Msg34"});
    // Each of these needs a right Rita lacks, including granting herself F1 and F7. Each one ends
    // with exit 3 and Msg34 as the only line on standard error, and her F1 and F7 columns stay 0.
    for (const QStringList& command :
         {QStringList{u"settings"_s, u"get"_s}, QStringList{u"operators"_s, u"list"_s},
          QStringList{u"vip-names"_s, u"set"_s, u"3"_s, u"Gym"_s},
          QStringList{u"permissions"_s, u"set"_s, u"30"_s, u"F1,F7"_s}}) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const CliRun refused = cli(command, u"30"_s, u"rita-password"_s);
        EXPECT_EQ(refused.exitCode, kRefused) << ::testing::PrintToString(refused);
        EXPECT_EQ(refused.errLines(), QStringList{noPermission});
    }
    EXPECT_EQ(stored(u"SELECT F1 + F7 FROM permission WHERE staff_ID='30'"_s).toInt(), 0);

    // The third output line is the renamed entry. After language.reset, text gives Gym for
    // CheckBox3, so the name is read from what the command stored.
    const CliRun renamed = cli({u"vip-names"_s, u"set"_s, u"3"_s, u"Gym"_s});
    ASSERT_EQ(renamed.exitCode, 0) << ::testing::PrintToString(renamed);
    EXPECT_EQ(renamed.outLines().at(2), u"3. Gym"_s);
    language.reset();
    EXPECT_EQ(text(TextKey{"CheckBox", "CheckBox3"}), u"Gym"_s);
}

TEST_P(SetupCliTest, APasswordChangedOnTheCommandLineIsTheOnlyOneThatLogsIn)
{
    newPassword = u"first-password"_s;
    ASSERT_EQ(cli({u"operators"_s, u"add"_s, u"30"_s, u"--name"_s, u"Rita"_s}).exitCode, 0);
    ASSERT_EQ(cli({u"permissions"_s, u"set"_s, u"30"_s, u"F2"_s}).exitCode, 0);
    // The hash from the add is kept to show that the next edit leaves it untouched.
    const QString hash = stored(u"SELECT staff_passwrd FROM staff WHERE staff_ID='30'"_s);

    // Without --new-password an edit keeps the password, whatever the environment holds.
    newPassword = u"ignored-password"_s;
    const CliRun renamed = cli({u"operators"_s, u"edit"_s, u"30"_s, u"--name"_s, u"Rita B"_s});
    ASSERT_EQ(renamed.exitCode, 0) << ::testing::PrintToString(renamed);
    EXPECT_EQ(stored(u"SELECT staff_passwrd FROM staff WHERE staff_ID='30'"_s), hash);
    // The code stays empty, as the operator was added without --code.
    EXPECT_EQ(stored(u"SELECT staff_code FROM staff WHERE staff_ID='30'"_s), u""_s);

    newPassword = u"second-password"_s;
    // --new-password takes its value from newPassword; the name from the earlier edit is kept.
    ASSERT_EQ(cli({u"operators"_s, u"edit"_s, u"30"_s, u"--new-password"_s}).exitCode, 0);
    EXPECT_EQ(stored(u"SELECT staff_name FROM staff WHERE staff_ID='30'"_s), u"Rita B"_s);
    newPassword = QString();
    const QStringList rooms{u"rooms"_s};
    // Only the second password logs in; the first is refused with exit 3.
    EXPECT_EQ(cli(rooms, u"30"_s, u"first-password"_s).exitCode, kRefused);
    EXPECT_EQ(cli(rooms, u"30"_s, u"second-password"_s).exitCode, 0);
}

// A script logs in with a key-server token instead of a password: as the token's operator, with that
// operator's rights, and only while the token is in force.
TEST_P(SetupCliTest, AScriptWithATokenActsAsItsOperatorUntilTheTokenIsRevoked)
{
    newPassword = u"rita-password"_s;
    ASSERT_EQ(cli({u"operators"_s, u"add"_s, u"30"_s, u"--name"_s, u"Rita"_s}).exitCode, 0);
    newPassword = QString();
    ASSERT_EQ(cli({u"permissions"_s, u"set"_s, u"30"_s, u"F2"_s}).exitCode, 0);
    // The token is issued for operator 30, and its secret comes back in the JSON answer.
    const CliRun added = cli({u"--json"_s, u"api-tokens"_s, u"add"_s, u"night audit"_s, u"--for"_s, u"30"_s});
    ASSERT_EQ(added.exitCode, 0) << ::testing::PrintToString(added);
    const QString secret = added.json()[u"token"_s].toString();
    ASSERT_FALSE(secret.isEmpty()) << ::testing::PrintToString(added);

    const QStringList guestCard{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s,
                                u"--rooms"_s,    u"101"_s, u"--name"_s,     u"Guest"_s,
                                u"--id"_s,       u"P-1"_s, u"--nights"_s,   u"1"_s};
    token = secret;
    // No --operator and no password: the token names the operator.
    const CliRun written = cli(guestCard, QString(), QString());
    ASSERT_EQ(written.exitCode, 0) << ::testing::PrintToString(written);
    EXPECT_EQ(stored(u"SELECT Operator FROM IssCardRec"_s), u"Rita"_s);
    // Naming the token's own operator is accepted, unlike naming another one below.
    EXPECT_EQ(cli({u"rooms"_s}, u"30"_s, QString()).exitCode, 0);

    const QString msg33 = text(TextKey{"Message", "Msg33"});
    struct Case
    {
        const char* what;
        QString token;
        QString operatorId;
        QStringList command;
        QString error;
    };
    // Naming another operator or altering the token gives Msg33. The token's operator still lacks
    // the settings right, and api-tokens and operators ask for a password even with this valid
    // token.
    const QList<Case> refused{
        {"another operator named", secret, u"1"_s, {u"rooms"_s}, msg33},
        {"a token that is not one", secret + u"0"_s, QString(), {u"rooms"_s}, msg33},
        {"a right the operator lacks",
         secret,
         QString(),
         {u"settings"_s, u"get"_s},
         text(TextKey{"Message", "Msg34"})},
        {"making tokens",
         secret,
         QString(),
         {u"api-tokens"_s, u"list"_s},
         u"api-tokens needs the operator's password, not a token"_s},
        {"changing operators",
         secret,
         QString(),
         {u"operators"_s, u"list"_s},
         u"operators needs the operator's password, not a token"_s},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        token = c.token;
        const CliRun run = cli(c.command, c.operatorId, QString());
        EXPECT_EQ(run.exitCode, kRefused) << ::testing::PrintToString(run);
        EXPECT_EQ(run.errLines(), QStringList{c.error});
    }

    // The token is cleared so the revoke runs with the fixture's usual password login. After the
    // revoke, the same secret is refused.
    token = QString();
    ASSERT_EQ(cli({u"api-tokens"_s, u"revoke"_s, u"night audit"_s}).exitCode, 0);
    token = secret;
    EXPECT_EQ(cli({u"rooms"_s}, QString(), QString()).exitCode, kRefused);
}

TEST_P(SetupCliTest, RefusedChangesEndWithTheWindowsTextAndWriteNothing)
{
    // Every case must be refused without changing any operator; passwords() is compared again at
    // the end.
    const QString before = passwords();
    struct Case
    {
        const char* name;
        QStringList command;
        QString newPassword; // null: none given
        int exitCode;
        QString message;
    };
    // A null newPassword gives none and an empty one gives an empty password: usage exit 2 and
    // MsgPasswordEmpty. The minimum length 8 is filled into MsgPasswordShort. Deleting operator 1
    // or dropping its F7 is refused as the last administrator.
    const QList<Case> cases = {
        {"an identifier that exists",
         {u"operators"_s, u"add"_s, u"1"_s, u"--name"_s, u"X"_s},
         u"long-enough"_s,
         kRefused,
         u"'1' "_s + text(TextKey{"Messaqe", "Msg28"})},
        {"an empty new password",
         {u"operators"_s, u"add"_s, u"31"_s, u"--name"_s, u"X"_s},
         u""_s,
         kRefused,
         text(TextKey{"Message", "MsgPasswordEmpty"})},
        {"a short new password",
         {u"operators"_s, u"add"_s, u"31"_s, u"--name"_s, u"X"_s},
         u"short"_s,
         kRefused,
         text(TextKey{"Message", "MsgPasswordShort"}).arg(8)},
        {"no new password and no terminal",
         {u"operators"_s, u"add"_s, u"31"_s, u"--name"_s, u"X"_s},
         QString(),
         kUsage,
         QString()},
        {"the last administrator",
         {u"operators"_s, u"delete"_s, u"1"_s},
         QString(),
         kRefused,
         text(TextKey{"Message", "MsgLastAdmin"})},
        {"the last administrator's F7",
         {u"permissions"_s, u"set"_s, u"1"_s, u"F1,F2"_s},
         QString(),
         kRefused,
         text(TextKey{"Message", "MsgLastAdmin"})},
        {"an unknown operator",
         {u"operators"_s, u"edit"_s, u"77"_s, u"--name"_s, u"X"_s},
         QString(),
         kRefused,
         text(TextKey{"Message", "MsgNotFound"}).arg(text(TextKey{"label", "UserName"}) + u": 77"_s)},
        {"a password as an argument",
         {u"operators"_s, u"add"_s, u"31"_s, u"--new-password"_s, u"secret-pass"_s},
         QString(),
         kUsage,
         QString()},
        {"a permission that does not exist",
         {u"permissions"_s, u"set"_s, u"1"_s, u"F1,F15"_s},
         QString(),
         kUsage,
         QString()},
        {"a key that is not a hotel setting",
         {u"settings"_s, u"set"_s, u"MainKey"_s, u"000000000000"_s},
         QString(),
         kUsage,
         QString()},
        {"an empty VIP access name",
         {u"vip-names"_s, u"set"_s, u"3"_s, u" "_s},
         QString(),
         kRefused,
         text(TextKey{"Message", "Msg17"})},
        {"a VIP access name with a line break",
         {u"vip-names"_s, u"set"_s, u"3"_s, u"Gym\nForged"_s},
         QString(),
         kRefused,
         text(TextKey{"Message", "MsgControlChars"})},
        {"a date format the program cannot print",
         {u"settings"_s, u"set"_s, u"DateFormat"_s, u"hh:nn"_s},
         QString(),
         kRefused,
         text(TextKey{"Message", "MsgBadDatePattern"})},
        {"a fixed VIP access name",
         {u"vip-names"_s, u"set"_s, u"8"_s, u"Bar"_s},
         QString(),
         kUsage,
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newPassword = c.newPassword;
        const CliRun run = cli(c.command);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(run);
        // For usage errors, only the exit code is checked.
        if (!c.message.isNull()) {
            EXPECT_EQ(run.errLines(), QStringList{c.message});
        }
    }
    EXPECT_EQ(passwords(), before);
    // Operator 1 still holds both F1 and F7 after the refused permission change.
    EXPECT_EQ(stored(u"SELECT F1 + F7 FROM permission WHERE staff_ID='1'"_s).toInt(), 2);
}

TEST_P(SetupCliTest, SettingsAreReadAndWrittenByKeyAndListsNeverShowAPassword)
{
    // The value is trimmed before it is stored and echoed.
    const CliRun set = cli({u"settings"_s, u"set"_s, u"HotelNm"_s, u" Sea & Sun "_s});
    ASSERT_EQ(set.exitCode, 0) << ::testing::PrintToString(set);
    EXPECT_EQ(set.outLines(), QStringList{u"HotelNm\tSea & Sun"_s});
    EXPECT_EQ(installation.config(ConfigKeys::HotelNm), u"Sea & Sun"_s);

    const CliRun all = cli({u"--json"_s, u"settings"_s, u"get"_s});
    ASSERT_EQ(all.exitCode, 0) << ::testing::PrintToString(all);
    const QJsonObject values = all.json()[u"settings"_s].toObject();
    // Exactly these four keys come back. QJsonObject keys are sorted, so the order is
    // alphabetical.
    EXPECT_EQ(values.keys(), (QStringList{u"CheckOutTime"_s, u"DateFormat"_s, u"DbasePth"_s, u"HotelNm"_s}));
    EXPECT_EQ(values[u"CheckOutTime"_s].toString(), installation.config(ConfigKeys::CheckOutTime));

    const CliRun listed = cli({u"--json"_s, u"operators"_s, u"list"_s});
    ASSERT_EQ(listed.exitCode, 0) << ::testing::PrintToString(listed);
    // The listing holds no hash text, and each operator object has only code, id and name.
    EXPECT_FALSE(listed.out.contains(u"argon2"_s));
    EXPECT_EQ(listed.json()[u"operators"_s].toArray().at(0).toObject().keys(),
              (QStringList{u"code"_s, u"id"_s, u"name"_s}));
}

FRONTDESK_ON_BOTH_BACKENDS(SetupCliTest);
