/*
 * Drives the lost-card list that the replacement flow opens for picking a card, over register rows
 * added at a set number of minutes before the clock. The type name placed in the flow before the
 * window is built decides the view. A guest type shows Panel1 with the guest cards of the room and
 * building passed in strChange and strChange1. kAnyStaffCard or a staff type shows Panel2 with
 * staff cards. A pick writes the lost card's number and holder into the flow and hides the window.
 * Any other way out calls onNoPick once and leaves no pick, unless the flow already holds one,
 * which is kept without a call.
 */
#include "core/ops/records/BlackList.h"
#include "WindowFixture.h"
#include "core/settings/CardTypeNames.h"
#include "gui/BlackListDialog.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Guest cards in buildings A and B and two staff kinds, issued minutesAgo before the fixed clock.
class BlackListTest : public WindowFixture
{
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        // minutesAgo sets the order, so 100002 at 10 is newer than 100001 at 30; room 1%1 holds a
        // literal percent sign for the wildcard cases, and 200001 has no room.
        const struct
        {
            QString number, type, building, room, name;
            int minutesAgo;
        } rows[] = {
            {u"100001"_s, names.P7, u"A"_s, u"101"_s, u"Ann"_s, 30},
            {u"100002"_s, names.P7, u"A"_s, u"101"_s, u"Bob"_s, 10},
            {u"100003"_s, names.P7, u"B"_s, u"101"_s, u"Cy"_s, 20},
            {u"100004"_s, names.P7, u"A"_s, u"102"_s, u"Di"_s, 5},
            {u"100005"_s, names.P7, u"B"_s, u"1%1"_s, u"Ed"_s, 1},
            {u"200001"_s, names.P3, u"A"_s, u""_s, u"Gus"_s, 15},
            {u"200002"_s, names.P6, u"A"_s, u"301"_s, u"gwen"_s, 3},
            {u"200003"_s, names.P6, u"A"_s, u"302"_s, u"Hal"_s, 2},
        };
        for (const auto& row : rows)
            addRow(row.number, row.type, row.building, row.room, row.name, row.minutesAgo);
    }

    void addRow(const QString& number, const QString& type, const QString& building, const QString& room,
                const QString& name, int minutesAgo)
    {
        // The issue time is the clock less 60 × minutesAgo seconds: 10 minutes before 14:30:15
        // gives the 14:20:15 shown for 100002.
        addRegisterRow(
            db(),
            {number, u"id"_s, name, clock.now().addSecs(-60 * minutesAgo), type, room, building, {}, {}});
    }

    // Opens the window as its callers do, with the replacement flow's type name and the guest page's
    // room and building; counts the calls back for "no pick".
    std::unique_ptr<BlackListDialog> open(const QString& typeName, const QString& room = {},
                                          const QString& building = {})
    {
        // The type name goes into the flow before the window is built, and the room and building
        // go in before show.
        dm->replacement().currentCardTypeName = typeName;
        auto window = std::make_unique<BlackListDialog>(*dm, names);
        window->strChange = room;
        window->strChange1 = building;
        // Counts calls, so a test can tell a close without a pick (1) from a pick or a kept
        // earlier pick (0).
        window->onNoPick = [this] {
            ++noPicks;
        };
        window->show();
        return window;
    }

    static QTableWidget* grid(BlackListDialog& window)
    {
        return window.findChild<QTableWidget*>(u"DBGrid1"_s);
    }
    static QLineEdit* edit(BlackListDialog& window, const QString& name)
    {
        return window.findChild<QLineEdit*>(name);
    }
    static bool panelShown(BlackListDialog& window, const QString& name)
    {
        return !window.findChild<QFrame*>(name)->isHidden();
    }

    // The card numbers listed, top to bottom.
    static QStringList listed(BlackListDialog& window)
    {
        // Column 5 holds the card number; a card without a number lists as an empty string.
        QStringList numbers;
        QTableWidget* table = grid(window);
        for (int row = 0; row < table->rowCount(); ++row)
            numbers.append(table->item(row, 5)->text());
        return numbers;
    }

    static void doubleClickRow(BlackListDialog& window, int row)
    {
        QTableWidget* table = grid(window);
        // Aims at the centre of the row's column 1, in viewport coordinates, since that is where
        // the mouse events are delivered.
        const QPoint at = table->visualRect(table->model()->index(row, 1)).center();
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    }

    CardTypeNames names;
    int noPicks = 0;
};
} // namespace

TEST_F(BlackListTest, TheGuestPageSeesTheGuestCardsOfItsRoomWithTheirColumns)
{
    auto window = open(names.guest(), u"101"_s, u"A"_s);
    EXPECT_EQ(window->windowTitle(), text(TextKey{"Title", "BlackList"}));
    EXPECT_TRUE(panelShown(*window, u"Panel1"_s));
    EXPECT_FALSE(panelShown(*window, u"Panel2"_s));
    // Only A 101's guest cards, newest first: 100002 (10 minutes ago) before 100001 (30); 100003
    // in B and 100005 in room 1%1 are left out.
    EXPECT_EQ(listed(*window), (QStringList{u"100002"_s, u"100001"_s}));

    QTableWidget* table = grid(*window);
    const QStringList titles = {
        text(TextKey{"label", "lb0"}),  text(TextKey{"label", "lb1"}),  text(TextKey{"label", "lb39"}),
        text(TextKey{"label", "lb20"}), text(TextKey{"label", "lb17"}), text(TextKey{"label", "lb19"}),
        text(TextKey{"label", "lb18"}), text(TextKey{"label", "lb24"}), text(TextKey{"label", "CheckOut"}),
    };
    ASSERT_EQ(table->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(table->horizontalHeaderItem(c)->text(), titles[c]);
    // Titles and dates show whole, on one line.
    EXPECT_FALSE(table->wordWrap());
    // Each column except the last must be at least as wide as its title's size hint.
    for (int c = 0; c + 1 < titles.size(); ++c)
        EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->sectionSizeHint(c)) << c;
    // Column 6, the issue time, must fit a full date and time.
    EXPECT_GE(table->columnWidth(6), table->fontMetrics().horizontalAdvance(u"2024-05-10 14:20:15"_s));
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // The register row's id and holder appear in columns 2 and 3; the last two stay empty because
    // the row was added with its last two fields empty.
    const QStringList first = {
        u"A"_s, u"101"_s, u"id"_s, u"Bob"_s, names.guest(), u"100002"_s, u"2024-05-10 14:20:15"_s,
        u""_s,  u""_s};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(table->item(0, c)->text(), first[c]) << c;
}

TEST_F(BlackListTest, TypingARoomListsThatPrefixInEveryBuildingNewestFirst)
{
    auto window = open(names.guest(), u"101"_s, u"A"_s);
    // The typed text acts as a pattern in every building: _ matches the % in room 1%1, and %
    // matches the 0 in 102.
    const struct
    {
        const char* name;
        QString typed;
        QStringList expected;
    } cases[] = {
        {"a prefix", u"10"_s, {u"100004"_s, u"100002"_s, u"100003"_s, u"100001"_s}},
        {"an underscore is any one character",
         u"1_1"_s,
         {u"100005"_s, u"100002"_s, u"100003"_s, u"100001"_s}},
        {"a percent sign is any run", u"1%2"_s, {u"100004"_s}},
    };
    // The edit is cleared between cases so each pattern starts afresh; keyClicks types it as
    // keystrokes, which refresh the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(*window, u"Edit1"_s)->clear();
        QTest::keyClicks(edit(*window, u"Edit1"_s), c.typed);
        EXPECT_EQ(listed(*window), c.expected);
    }
}

TEST_F(BlackListTest, TheStaffWindowSeesStaffCardsByKindOrOneKind)
{
    // The any-staff view sorts by type name, then newest first: 200001 of P3, then 200003 (2
    // minutes ago) and 200002 (3) of P6.
    auto all = open(kAnyStaffCard);
    EXPECT_FALSE(panelShown(*all, u"Panel1"_s));
    EXPECT_TRUE(panelShown(*all, u"Panel2"_s));
    ASSERT_LT(names.P3, names.P6) << "the expected order assumes the shipped English names";
    EXPECT_EQ(listed(*all), (QStringList{u"200001"_s, u"200003"_s, u"200002"_s}));
    // Edit2 matches holder names regardless of case: G finds both Gus and gwen.
    QTest::keyClicks(edit(*all, u"Edit2"_s), u"G"_s);
    EXPECT_EQ(listed(*all), (QStringList{u"200001"_s, u"200002"_s}));

    auto roomCards = open(names.P6);
    EXPECT_EQ(listed(*roomCards), (QStringList{u"200003"_s, u"200002"_s}));
    // g_e matches gwen, with _ standing for w, and leaves Hal out.
    QTest::keyClicks(edit(*roomCards, u"Edit2"_s), u"g_e"_s);
    EXPECT_EQ(listed(*roomCards), QStringList{u"200002"_s});
}

TEST_F(BlackListTest, ADoubleClickOrOkPicksTheLostCardWithItsHolderAndCloses)
{
    const struct
    {
        const char* name;
        std::function<void(BlackListDialog&)> pickSecondRow;
    } cases[] = {
        {"a double-click",
         [](BlackListDialog& window) {
             doubleClickRow(window, 1);
         }},
        {"the OK button",
         [](BlackListDialog& window) {
             grid(window)->selectRow(1);
             window.findChild<QPushButton*>(u"BtnOK"_s)->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // drop() clears the flow before each case, so the pick checked is the one this case made.
        dm->replacement().drop();
        auto window = open(names.guest(), u"101"_s, u"A"_s);
        // The second row is 100001, held by Ann, because 100002 is newer.
        c.pickSecondRow(*window);
        EXPECT_TRUE(dm->replacement().picked());
        EXPECT_EQ(dm->replacement().lostCardNumber, u"100001"_s);
        EXPECT_EQ(dm->replacement().lostCardHolder, u"Ann"_s);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(noPicks, 0);
    }
}

TEST_F(BlackListTest, ClosingWithoutAPickSendsTheCallerBackToDuplicateMode)
{
    const struct
    {
        const char* name;
        std::function<void(BlackListTest&, BlackListDialog&)> act;
    } cases[] = {
        {"the frame's close button",
         [](BlackListTest&, BlackListDialog& window) {
             window.close();
         }},
        {"the Cancel button",
         [](BlackListTest&, BlackListDialog& window) {
             window.findChild<QPushButton*>(u"BtnCancel"_s)->click();
         }},
        {"the escape key",
         [](BlackListTest&, BlackListDialog& window) {
             QTest::keyClick(&window, Qt::Key_Escape);
         }},
        {"a card without a number",
         [](BlackListTest& test, BlackListDialog& window) {
             // A row without a number, issued now, so it tops the room 101 list; picking it counts
             // as no pick.
             test.addRow(u""_s, test.names.guest(), u"A"_s, u"101"_s, u"Nobody"_s, 0);
             QTest::keyClicks(test.edit(window, u"Edit1"_s), u"101"_s);
             ASSERT_EQ(test.listed(window).value(0), u""_s);
             test.doubleClickRow(window, 0);
         }},
        {"a double-click on an empty grid",
         [](BlackListTest& test, BlackListDialog& window) {
             // Room 999 lists nothing, so the double-click lands on an empty viewport.
             QTest::keyClicks(test.edit(window, u"Edit1"_s), u"999"_s);
             ASSERT_TRUE(test.listed(window).isEmpty());
             QTest::mouseDClick(test.grid(window)->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        noPicks = 0;
        auto window = open(names.guest(), u"101"_s, u"A"_s);
        c.act(*this, *window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(noPicks, 1);
        EXPECT_FALSE(dm->replacement().picked());
        // Removes the numberless row so it cannot top the next case's list.
        dm->db().exec(u"DELETE FROM blacklist WHERE Black_CardNo=''"_s);
    }
}

TEST_F(BlackListTest, ClosingWithoutAPickKeepsAnEarlierPickThatIsStillWaitingForItsCard)
{
    // An earlier pick that is still waiting for its card.
    ReplacementFlow& flow = dm->replacement();
    flow.state = ReplacementFlow::State::LostCardPicked;
    flow.lostCardNumber = u"100001"_s;
    auto window = open(names.guest(), u"101"_s, u"A"_s);
    // Closing without a new pick keeps the earlier pick and makes no call to onNoPick.
    window->close();
    EXPECT_EQ(noPicks, 0);
    EXPECT_TRUE(flow.picked());
    EXPECT_EQ(flow.lostCardNumber, u"100001"_s);
}
