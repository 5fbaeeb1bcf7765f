/*
 * Tests Get_permissionFS and Get_permission, which answer whether the logged-in operator's
 * permission row grants one of the columns F1 to F14. logIn only writes the session's staff id and
 * name, so a case switches operators without a real login. Get_permissionFS answers silently,
 * while Get_permission gives the same answer and warns with the Msg34 text on a refusal. A
 * database failure throws DatabaseError instead of counting as a refusal.
 */
#include "DataModuleFixture.h"

using namespace Qt::StringLiterals;

namespace {
class PermissionsTest : public DataModuleFixture
{
protected:
    void logIn(const QString& id)
    {
        // The name simply copies the id; the permission row is found by staff id.
        dm->session().CurrentStaffID = id;
        dm->session().CurrentStaffName = id;
    }
    QString noPermission() const { return dm->text(TextKey{"Message", "Msg34"}); }
};
} // namespace

// Each column answers for itself: an operator holding only Fk is granted Fk and nothing else.
TEST_P(PermissionsTest, EachColumnGrantsExactlyItsOwnPermission)
{
    // Fourteen operators each hold one column, and the 14 by 14 grid may grant only where f equals
    // k, without any message.
    for (int k = 1; k <= 14; ++k) {
        const QString id = u"op%1"_s.arg(k);
        installation.addOperator(id, id, u"pw"_s, {u"F%1"_s.arg(k)});
        logIn(id);
        for (int f = 1; f <= 14; ++f) {
            SCOPED_TRACE((id + u" asks F"_s + QString::number(f)).toStdString());
            EXPECT_EQ(dm->Get_permissionFS(u"F%1"_s.arg(f)), f == k);
        }
    }
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_P(PermissionsTest, WhoIsAskedAndWhatIsAskedDecideTheAnswer)
{
    installation.addOperator(u"2"_s, u"Desk"_s, u"pw"_s, {u"F2"_s});
    // The false argument leaves operator 3 without a permission row.
    installation.addOperator(u"3"_s, u"Norow"_s, u"pw"_s, {}, false);
    installation.addOperator(u"4"_s, u"Old"_s, u"pw"_s, {});
    // Files of the older program stored yes as -1.
    db().exec(u"UPDATE permission SET F2=-1 WHERE staff_ID='4'"_s);

    const struct
    {
        const char* name;
        QString staffId;
        QString column;
        bool granted;
    } cases[] = {
        {"a granted column", u"2"_s, u"F2"_s, true},
        {"a column not granted", u"2"_s, u"F3"_s, false},
        {"an operator without a permission row", u"3"_s, u"F2"_s, false},
        {"yes stored as -1", u"4"_s, u"F2"_s, true},
        {"nobody logged in", u""_s, u"F2"_s, false},
        {"F0 is no column", u"2"_s, u"F0"_s, false},
        {"F15 is no column", u"2"_s, u"F15"_s, false},
        {"lower case is no column", u"2"_s, u"f2"_s, false},
        {"blanks are no column", u"2"_s, u" F2"_s, false},
        {"a statement in the name is never run", u"2"_s, u"F2 FROM staff; DROP TABLE staff; --"_s, false},
        {"another column of the row", u"2"_s, u"staff_ID"_s, false},
    };
    // Only F1 to F14 spelled exactly are columns, so lower case, blanks, F0, F15, other columns
    // and a name carrying a statement are all refused; the staff count staying at four shows the
    // statement never ran.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logIn(c.staffId);
        messages.clear();
        EXPECT_EQ(dm->Get_permissionFS(c.column), c.granted);
        EXPECT_TRUE(messages.entries().isEmpty());
        // The same answer, and only a refusal tells the operator.
        EXPECT_EQ(dm->Get_permission(c.column), c.granted);
        if (c.granted) {
            EXPECT_TRUE(messages.entries().isEmpty());
        } else {
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_EQ(messages.entries()[0].text, noPermission());
            EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Warning);
        }
    }
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM staff"_s).toInt(), 4);
}

// A failing query is the database's failure: it reaches the caller, and the operator is not told
// that the permission is missing.
TEST_P(PermissionsTest, AFailingQueryThrowsInsteadOfRefusing)
{
    installation.addOperator(u"2"_s, u"Desk"_s, u"pw"_s, {u"F2"_s});
    logIn(u"2"_s);
    // The rename makes the permission query itself fail while operator 2 stays logged in.
    installation.db().exec(u"ALTER TABLE permission RENAME TO permission_away"_s);
    EXPECT_THROW(dm->Get_permissionFS(u"F2"_s), DatabaseError);
    EXPECT_THROW(dm->Get_permission(u"F2"_s), DatabaseError);
    EXPECT_TRUE(messages.entries().isEmpty());
}

FRONTDESK_ON_BOTH_BACKENDS(PermissionsTest);
