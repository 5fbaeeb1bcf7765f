/*
 * Exercises the operator register: add, edit, remove and find on staff rows, and permissions and
 * savePermissions on the permission table, on both database backends. Each test starts with the
 * administrator, operator 1, logged in, because saving permissions checks the logged-in operator's
 * F7. Outcomes are compared by Status and, for add, by the message text they render. canLogIn goes
 * through the real login so stored password hashes are checked as the windows check them, then
 * puts the administrator's session back. The last tests check the parsing and writing of
 * comma-separated flag lists.
 */
#include "core/ops/operators/Operators.h"
#include "DeskFixture.h"
#include "core/db/PasswordHash.h"
#include "core/ops/operators/Login.h"

using namespace Qt::StringLiterals;

namespace {
using Status = SetupOutcome::Status;

// Turns one-based flag numbers into a PermissionFlags array: flagsOf({2, 5}) sets indices 1 and 4,
// that is F2 and F5.
PermissionFlags flagsOf(std::initializer_list<int> numbers)
{
    PermissionFlags flags{};
    for (int f : numbers)
        flags[static_cast<std::size_t>(f - 1)] = true;
    return flags;
}

// A fresh installation: operator 1, "Administrator", holds every permission; the administrator is
// logged in.
class OperatorsTest : public DeskFixture
{
protected:
    OperatorsTest() : DeskFixture(false, 1) {}
    void SetUp() override
    {
        DeskFixture::SetUp();
        // When the base set-up skipped the test, logging in is not attempted.
        if (IsSkipped())
            return;
        logInAs(u"1"_s, u"Administrator"_s);
    }
    int count(const QString& sql, const QVariantList& values = {})
    {
        return db().scalar(sql, values).toInt();
    }
    int staffRows(const QString& id) { return count(u"SELECT count(*) FROM staff WHERE staff_ID=?"_s, {id}); }
    int permissionRows(const QString& id)
    {
        return count(u"SELECT count(*) FROM permission WHERE staff_ID=?"_s, {id});
    }
    QString storedPassword(const QString& id)
    {
        return db().scalar(u"SELECT staff_passwrd FROM staff WHERE staff_ID=?"_s, {id}).toString();
    }
    // A login as the windows make it, leaving the administrator logged in afterwards.
    bool canLogIn(const QString& id, const QString& password)
    {
        // loginOperator replaces the session on success; the copy is written back so later calls
        // in the test still run as the administrator.
        const Session before = dm->session();
        const bool ok = loginOperator(*dm, id, password);
        dm->session() = before;
        return ok;
    }
    SetupOutcome addDesk(const QString& id, const QString& name = u"Desk"_s)
    {
        // The password "desk-password" is long enough to pass the length check, so addDesk fails
        // only on the identifier or name.
        return Operators::add(db(), {id, name, u"D"_s + id, u"desk-password"_s});
    }
};
} // namespace

TEST_P(OperatorsTest, AddIsRefusedWithTheReasonAndWritesNothing)
{
    struct Case
    {
        const char* name;
        OperatorEntry entry;
        Status status;
        QString message;
    };
    // Every case is refused, so the administrator's single staff row and single permission row
    // must be all that remain after each one.
    const QList<Case> cases = {
        {"an identifier that exists, blanks around it",
         {u" 1 "_s, u"Other"_s, u""_s, u"long-enough"_s},
         Status::Duplicate,
         u"'1' "_s + text(TextKey{"Messaqe", "Msg28"})},
        {"no identifier",
         {u"  "_s, u"Nobody"_s, u""_s, u"long-enough"_s},
         Status::NoOperator,
         text(TextKey{"Message", "Msg29"})},
        {"no password",
         {u"5"_s, u"Eve"_s, u""_s, u"   "_s},
         Status::EmptyPassword,
         text(TextKey{"Message", "MsgPasswordEmpty"})},
        {"seven characters after trimming",
         {u"5"_s, u"Eve"_s, u""_s, u" 1234567 "_s},
         Status::ShortPassword,
         text(TextKey{"Message", "MsgPasswordShort"}).arg(kMinPasswordLength)},
        {"a line break in the name",
         {u"5"_s, u"Eve\nAdmin"_s, u""_s, u"long-enough"_s},
         Status::ControlCharacters,
         text(TextKey{"Message", "MsgControlChars"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupOutcome outcome = Operators::add(db(), c.entry);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.text(*dm), c.message);
        EXPECT_EQ(count(u"SELECT count(*) FROM staff"_s), 1);
        EXPECT_EQ(count(u"SELECT count(*) FROM permission"_s), 1);
    }
}

TEST_P(OperatorsTest, AnAddedOperatorLogsInIsListedWithoutPasswordAndHasNoPermissionsYet)
{
    // Identifier, name and password are all trimmed before storing: the login below uses
    // "secret-pass" without its blanks.
    ASSERT_TRUE(Operators::add(db(), {u" 7 "_s, u" Anna "_s, u"A7"_s, u" secret-pass "_s}).ok());
    EXPECT_TRUE(storedPassword(u"7"_s).startsWith(u"$argon2id$"_s));
    EXPECT_TRUE(canLogIn(u"7"_s, u"secret-pass"_s));
    const std::optional<OperatorRow> row = Operators::find(db(), u"7"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, u"Anna"_s);
    // The choice text wraps the name in brackets with a blank on each side, after the identifier.
    EXPECT_EQ(row->choiceText(), u"7[ Anna ]"_s);
    // A new operator gets a staff row only; permissions returns nullopt when there is no
    // permission row.
    EXPECT_FALSE(Operators::permissions(db(), u"7"_s).has_value());

    // Without a row every gated function is refused with Msg34, every silent check is false.
    logInAs(u"7"_s, u"Anna"_s);
    // F1 to F14 are each checked: the loud check shows exactly one Msg34, the silent FS check
    // shows nothing and also answers false.
    for (int f = 1; f <= 14; ++f) {
        SCOPED_TRACE(f);
        messages.clear();
        EXPECT_FALSE(dm->Get_permission(u"F"_s + QString::number(f)));
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg34"}));
        EXPECT_FALSE(dm->Get_permissionFS(u"F"_s + QString::number(f)));
    }
}

TEST_P(OperatorsTest, ANewOperatorNeverInheritsARowLeftUnderItsIdentifier)
{
    // An older installation kept the row of a deleted operator.
    db().exec(u"INSERT INTO permission (staff_ID, staff_Name, F1, F7) VALUES ('9', 'Gone', 1, 1)"_s);
    // Adding under identifier 9 must not adopt the leftover row with F1 and F7 set.
    ASSERT_TRUE(addDesk(u"9"_s).ok());
    EXPECT_FALSE(Operators::permissions(db(), u"9"_s).has_value());
}

TEST_P(OperatorsTest, EditKeepsTheIdentifierAndAnEmptyPasswordKeepsTheStoredOne)
{
    ASSERT_TRUE(addDesk(u"7"_s, u"Anna"_s).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"7"_s, flagsOf({2})).ok());
    const QString hash = storedPassword(u"7"_s);

    // A blank password on edit keeps the stored hash, so the old password still logs in.
    ASSERT_TRUE(Operators::edit(db(), {u"7"_s, u"Anna Berg"_s, u"AB"_s, u"  "_s}).ok());
    EXPECT_EQ(storedPassword(u"7"_s), hash);
    EXPECT_TRUE(canLogIn(u"7"_s, u"desk-password"_s));
    EXPECT_EQ(Operators::find(db(), u"7"_s)->name, u"Anna Berg"_s);
    // Edit copies the new name into the permission row's staff_Name as well.
    EXPECT_EQ(db().scalar(u"SELECT staff_Name FROM permission WHERE staff_ID='7'"_s).toString(),
              u"Anna Berg"_s);

    EXPECT_EQ(Operators::edit(db(), {u"7"_s, u"Anna"_s, u""_s, u"short"_s}).status, Status::ShortPassword);
    // Edit of an identifier with no staff row reports NotFound instead of creating one.
    EXPECT_EQ(Operators::edit(db(), {u"8"_s, u"Nobody"_s, u""_s, u""_s}).status, Status::NotFound);
    ASSERT_TRUE(Operators::edit(db(), {u"7"_s, u"Anna"_s, u""_s, u"changed-password"_s}).ok());
    EXPECT_TRUE(canLogIn(u"7"_s, u"changed-password"_s));
    EXPECT_FALSE(canLogIn(u"7"_s, u"desk-password"_s));
}

TEST_P(OperatorsTest, DeleteTakesThePermissionRowWithIt)
{
    ASSERT_TRUE(addDesk(u"7"_s).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"7"_s, flagsOf({2, 5})).ok());
    // Remove deletes the permission row together with the staff row; a second remove finds
    // nothing.
    ASSERT_TRUE(Operators::remove(db(), u"7"_s).ok());
    EXPECT_EQ(staffRows(u"7"_s), 0);
    EXPECT_EQ(permissionRows(u"7"_s), 0);
    EXPECT_EQ(Operators::remove(db(), u"7"_s).status, Status::NotFound);

    // A later operator with the identifier starts without permissions.
    ASSERT_TRUE(addDesk(u"7"_s).ok());
    EXPECT_FALSE(Operators::permissions(db(), u"7"_s).has_value());
}

// Operator 1 is the only holder of both F1 and F7, so removing it is refused and both its rows
// stay.
TEST_P(OperatorsTest, TheLastOperatorHoldingF1AndF7CanNeitherGoNorLoseThem)
{
    EXPECT_EQ(Operators::remove(db(), u"1"_s).status, Status::LastAdministrator);
    EXPECT_EQ(staffRows(u"1"_s), 1);
    EXPECT_EQ(permissionRows(u"1"_s), 1);

    struct Case
    {
        const char* name;
        PermissionFlags flags;
        Status status;
    };
    const QList<Case> cases = {
        {"without F1", flagsOf({2, 3, 4, 5, 6, 7}), Status::LastAdministrator},
        {"without F7", flagsOf({1, 2, 3}), Status::LastAdministrator},
        {"nothing", flagsOf({}), Status::LastAdministrator},
        {"both kept, the rest dropped", flagsOf({1, 7}), Status::Saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Operators::savePermissions(*dm, u"1"_s, c.flags).status, c.status);
        const std::optional<PermissionFlags> stored = Operators::permissions(db(), u"1"_s);
        ASSERT_TRUE(stored);
        // Whatever the outcome, operator 1 still holds F1 (index 0) and F7 (index 6): a refused
        // save kept the old row, the saved one kept both.
        EXPECT_TRUE((*stored)[0] && (*stored)[6]);
    }

    // A permission row without an operator opens nothing, so it does not count as another holder.
    db().exec(u"INSERT INTO permission (staff_ID, staff_Name, F1, F7) VALUES ('99', 'Gone', 1, 1)"_s);
    // Only a permission row that belongs to an existing operator counts as another holder, so
    // operator 1 is still the last.
    EXPECT_EQ(Operators::remove(db(), u"1"_s).status, Status::LastAdministrator);

    // With a second holder either may go.
    ASSERT_TRUE(addDesk(u"2"_s).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"2"_s, flagsOf({1, 7})).ok());
    // With operator 2 holding F1 and F7, operator 1 may drop F7; that leaves 2 as the only holder,
    // so removing 2 is refused.
    EXPECT_TRUE(Operators::savePermissions(*dm, u"1"_s, flagsOf({1})).ok());
    EXPECT_EQ(Operators::remove(db(), u"2"_s).status, Status::LastAdministrator);
}

TEST_P(OperatorsTest, TwoOperatorsOfOneNameEachGetTheirOwnRow)
{
    ASSERT_TRUE(addDesk(u"7"_s, u"Sam"_s).ok());
    ASSERT_TRUE(addDesk(u"8"_s, u"Sam"_s).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"8"_s, flagsOf({5})).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"7"_s, flagsOf({2})).ok());
    EXPECT_EQ(Operators::permissions(db(), u"7"_s), flagsOf({2}));
    EXPECT_EQ(Operators::permissions(db(), u"8"_s), flagsOf({5}));
    EXPECT_EQ(permissionRows(u"7"_s), 1);
    EXPECT_EQ(permissionRows(u"8"_s), 1);
}

TEST_P(OperatorsTest, SelectAllStoresF9ToF12Too)
{
    ASSERT_TRUE(addDesk(u"7"_s).ok());
    PermissionFlags all{};
    // Every flag set, F1 through F14; the query checks that F9 to F12 reached the table.
    all.fill(true);
    ASSERT_TRUE(Operators::savePermissions(*dm, u"7"_s, all).ok());
    EXPECT_EQ(count(u"SELECT count(*) FROM permission WHERE staff_ID='7' AND F9=1 AND F10=1 AND F11=1 AND "
                    u"F12=1"_s),
              1);
}

TEST_P(OperatorsTest, SavingNeedsF7AndAnOperator)
{
    ASSERT_TRUE(addDesk(u"7"_s).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"7"_s, flagsOf({1, 2})).ok());
    logInAs(u"7"_s, u"Desk"_s);
    messages.clear();
    // Operator 7 holds F1 and F2 but not F7, so even saving its own permissions is refused, with
    // one Msg34 shown and the stored flags unchanged.
    EXPECT_EQ(Operators::savePermissions(*dm, u"7"_s, flagsOf({1, 2, 7})).status, Status::NoPermission);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg34"}));
    EXPECT_EQ(Operators::permissions(db(), u"7"_s), flagsOf({1, 2}));

    logInAs(u"1"_s, u"Administrator"_s);
    EXPECT_EQ(Operators::savePermissions(*dm, u""_s, flagsOf({2})).status, Status::NoOperator);
    // An empty or unknown identifier is refused without writing a permission row for it.
    EXPECT_EQ(Operators::savePermissions(*dm, u"42"_s, flagsOf({2})).status, Status::NoOperator);
    EXPECT_EQ(permissionRows(u"42"_s), 0);
}

TEST_P(OperatorsTest, APermissionSavedForTheOperatorLoggedInAppliesAtTheNextCheck)
{
    ASSERT_TRUE(addDesk(u"2"_s).ok());
    ASSERT_TRUE(Operators::savePermissions(*dm, u"2"_s, flagsOf({1, 7})).ok());
    // Operator 2 now holds F1 and F7, so the administrator may drop F7 and the other flags from
    // its own row.
    EXPECT_TRUE(dm->Get_permissionFS(u"F3"_s));
    ASSERT_TRUE(Operators::savePermissions(*dm, u"1"_s, flagsOf({1, 2, 7})).ok());
    // The silent check reads the stored row at each call: F3 was just removed from operator 1 and
    // is refused at once.
    EXPECT_FALSE(dm->Get_permissionFS(u"F3"_s));
    EXPECT_TRUE(dm->Get_permissionFS(u"F2"_s));
}

TEST(OperatorFlagsTest, FlagListsAreReadAndWrittenByName)
{
    struct Case
    {
        const char* text;
        std::optional<PermissionFlags> flags;
    };
    // Names are case-insensitive and may have blanks around commas; an empty text gives no flags;
    // F0, F15, a semicolon and any text that is not a flag name make the whole list invalid.
    const QList<Case> cases = {
        {"F2,F5", flagsOf({2, 5})},  {" f14 , F1 ", flagsOf({1, 14})},
        {"", flagsOf({})},           {"F15", std::nullopt},
        {"F0", std::nullopt},        {"F2;F5", std::nullopt},
        {"F1 OR 1=1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Operators::parseFlags(QString::fromLatin1(c.text)), c.flags);
    }
    // Names are written in flag order, joined by commas with no blanks.
    EXPECT_EQ(Operators::flagNames(flagsOf({2, 5, 13})), u"F2,F5,F13"_s);
}

FRONTDESK_ON_BOTH_BACKENDS(OperatorsTest);
