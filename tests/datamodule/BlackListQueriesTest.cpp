/*
 * Checks blackListRows and blackListSearch, which list card register rows for one scope: guest
 * cards of a building and room, or staff cards of one kind or of every kind. SetUp stores twelve
 * register rows, six guest cards and six staff cards, with issue times counted back from the fixed
 * clock. Each test compares only the returned card numbers, in order, with what it expects. The
 * expected orders depend on how the language names of card kinds sort, so SetUp checks that first.
 */
#include "DataModuleFixture.h"
#include "core/ops/records/BlackList.h"
#include "core/settings/CardTypeNames.h"

using namespace Qt::StringLiterals;

namespace {
class BlackListQueriesTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // A skipped backend has no data module, so nothing more can be prepared.
        if (IsSkipped())
            return;
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        // Staff lists sort by kind name, so orders such as s2, s1, s5, s4, s3, s6 only hold when
        // P3 sorts before P1 and P1 before P6.
        ASSERT_LT(names.P3, names.P1) << "the expected kind order assumes the shipped English names";
        ASSERT_LT(names.P1, names.P6);
        const struct
        {
            QString number, type, building, room, name;
            int minutesAgo;
        } rows[] = {
            {u"g1"_s, names.P7, u"A"_s, u"101"_s, u"Ann"_s, 30},
            {u"g2"_s, names.P7, u"A"_s, u"101"_s, u"Bob"_s, 10},
            {u"g3"_s, names.P7, u"B"_s, u"101"_s, u"Cy"_s, 20},
            {u"g4"_s, names.P7, u"A"_s, u"102"_s, u"Di"_s, 5},
            {u"g5"_s, names.P7, u"B"_s, u"111"_s, u"Ed"_s, 1},
            {u"g6"_s, names.P7, u"A"_s, u"201"_s, u"Fay"_s, 2},
            {u"s1"_s, names.P3, u"A"_s, u""_s, u"Gus"_s, 15},
            {u"s2"_s, names.P3, u"A"_s, u""_s, u"gwen"_s, 3},
            {u"s3"_s, names.P6, u"A"_s, u"301"_s, u"Hal"_s, 1},
            {u"s4"_s, names.P1, u""_s, u""_s, u"Gus 100%"_s, 50},
            {u"s5"_s, names.P1, u""_s, u""_s, u"Gustav"_s, 40},
            {u"s6"_s, names.P6, u"A"_s, u"302"_s, u"O'Neil"_s, 7},
        };
        // The staff id is id- plus the number, so a check can tell id from card number; issue
        // times are now minus minutesAgo minutes, so g2 at 10 is newer than g1 at 30.
        for (const auto& row : rows)
            addRegisterRow(db(), {row.number,
                                  u"id-"_s + row.number,
                                  row.name,
                                  clock.now().addSecs(-60 * row.minutesAgo),
                                  row.type,
                                  row.room,
                                  row.building,
                                  {},
                                  {}});
    }

    // Reduces rows to card numbers so a whole order compares in one assertion.
    static QStringList numbers(const QList<BlackListRow>& rows)
    {
        QStringList result;
        for (const BlackListRow& row : rows)
            result.append(row.cardNo);
        return result;
    }

    BlackListScope guest(const QString& building = {}, const QString& room = {}) const
    {
        // Guest scopes carry P7 in both kind fields; an empty room or building widens the scope to
        // every room or every building.
        return BlackListScope{names.P7, names.P7, room, building};
    }
    // Staff scopes put the asked kind first and P7 second; kAnyStaffCard as the kind selects every
    // staff kind.
    BlackListScope staff(const QString& kind) const { return BlackListScope{kind, names.P7, {}, {}}; }

    CardTypeNames names;
};
} // namespace

TEST_P(BlackListQueriesTest, ShowingListsOneCardFamily)
{
    const struct
    {
        const char* name;
        BlackListScope scope;
        QStringList expected;
    } cases[] = {
        {"guest cards of room 101 in building A, newest first", guest(u"A"_s, u"101"_s), {u"g2"_s, u"g1"_s}},
        {"guest cards of building A by room", guest(u"A"_s), {u"g2"_s, u"g1"_s, u"g4"_s, u"g6"_s}},
        {"guest cards of room 101 in every building", guest({}, u"101"_s), {u"g2"_s, u"g3"_s, u"g1"_s}},
        {"every guest card", guest(), {u"g2"_s, u"g3"_s, u"g1"_s, u"g4"_s, u"g5"_s, u"g6"_s}},
        {"every staff card by kind, then newest first",
         staff(kAnyStaffCard),
         {u"s2"_s, u"s1"_s, u"s5"_s, u"s4"_s, u"s3"_s, u"s6"_s}},
        {"one staff kind", staff(names.P3), {u"s2"_s, u"s1"_s}},
        {"a kind without cards", staff(names.P4), {}},
    };
    // Guest lists sort by room text, then newest first: every guest card gives room 101 (g2 at 10,
    // g3 at 20, g1 at 30 minutes) before 102, 111 and 201. Staff lists sort by kind name, then
    // newest first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(blackListRows(db(), c.scope)), c.expected);
    }

    // Beyond the numbers, the first row must carry each field: g2 was stored 10 minutes before
    // now, hence -600 seconds, and it was added without a check-in time.
    const QList<BlackListRow> rows = blackListRows(db(), guest(u"A"_s, u"101"_s));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].building, u"A"_s);
    EXPECT_EQ(rows[0].room, u"101"_s);
    EXPECT_EQ(rows[0].staffId, u"id-g2"_s);
    EXPECT_EQ(rows[0].staffName, u"Bob"_s);
    EXPECT_EQ(rows[0].cardType, names.P7);
    EXPECT_EQ(rows[0].issueTime, clock.now().addSecs(-600));
    EXPECT_FALSE(rows[0].checkIn.isValid());
}

TEST_P(BlackListQueriesTest, TypingNarrowsByPrefixPattern)
{
    const struct
    {
        const char* name;
        BlackListScope scope;
        QString typed;
        QStringList expected;
    } cases[] = {
        {"a room prefix covers every building, newest first",
         guest(u"A"_s, u"101"_s),
         u"10"_s,
         {u"g4"_s, u"g2"_s, u"g3"_s, u"g1"_s}},
        {"an underscore stands for one character", guest(), u"1_1"_s, {u"g5"_s, u"g2"_s, u"g3"_s, u"g1"_s}},
        {"a percent sign stands for any run", guest(), u"%01"_s, {u"g6"_s, u"g2"_s, u"g3"_s, u"g1"_s}},
        {"an empty field lists every guest card",
         guest(),
         u""_s,
         {u"g5"_s, u"g6"_s, u"g4"_s, u"g2"_s, u"g3"_s, u"g1"_s}},
        {"names of every staff kind, ignoring case, by kind",
         staff(kAnyStaffCard),
         u"gu"_s,
         {u"s1"_s, u"s5"_s, u"s4"_s}},
        {"an underscore in a name", staff(kAnyStaffCard), u"Gus_"_s, {u"s5"_s, u"s4"_s}},
        {"a percent sign in a name", staff(names.P1), u"Gus%0"_s, {u"s4"_s}},
        {"a quote in a name", staff(kAnyStaffCard), u"O'"_s, {u"s6"_s}},
        {"one kind only", staff(names.P3), u"G"_s, {u"s2"_s, u"s1"_s}},
    };
    // The typed text is a prefix pattern where _ is one character and % any run, so 1_1 finds 101
    // and 111. Guest results ignore the scope's building and room and come newest first: 10 gives
    // g4 at 5 minutes before g2, g3 and g1. Staff results stay grouped by kind, and letter case in
    // names is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(blackListSearch(db(), c.scope, c.typed)), c.expected);
    }
}

// Rooms made of letters check that a prefix matches either case and that [ is an ordinary
// character.
TEST_P(BlackListQueriesTest, ARoomPrefixIgnoresLetterCase)
{
    // Rooms named with letters, in either case, around the typed prefix in the order of the text.
    const struct
    {
        const char* number;
        const char* room;
    } rooms[] = {{"l1", "AB1"}, {"l2", "ab2"}, {"l3", "aB3"}, {"l4", "Ac4"}, {"l5", "AA5"},
                 {"l6", "b6"},  {"l7", "Z7"},  {"l8", "a[8"}, {"l9", "ab"}};
    // Each room is one minute newer than the one before, l1 at 100 minutes and l9 at 92, so newest
    // first runs from l9 down to l1.
    int minutesAgo = 100;
    for (const auto& room : rooms)
        addRegisterRow(db(), {QString::fromLatin1(room.number),
                              {},
                              {},
                              clock.now().addSecs(-60 * minutesAgo--),
                              names.P7,
                              QString::fromLatin1(room.room),
                              u"A"_s,
                              {},
                              {}});
    const struct
    {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"ab", {u"l9"_s, u"l3"_s, u"l2"_s, u"l1"_s}},
        {"AB", {u"l9"_s, u"l3"_s, u"l2"_s, u"l1"_s}},
        {"a", {u"l9"_s, u"l8"_s, u"l5"_s, u"l4"_s, u"l3"_s, u"l2"_s, u"l1"_s}},
        {"aB2", {u"l2"_s}},
        {"z", {u"l7"_s}},
        {"a[", {u"l8"_s}},
        {"a_3", {u"l3"_s}},
    };
    // For example a matches every room that starts with a or A, while a[ finds only a[8, so the
    // bracket is literal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(numbers(blackListSearch(db(), guest(), QString::fromLatin1(c.typed))), c.expected);
    }
}

FRONTDESK_ON_BOTH_BACKENDS(BlackListQueriesTest);
