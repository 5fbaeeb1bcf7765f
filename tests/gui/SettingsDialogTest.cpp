/*
 * GUI tests for the settings window, run as the administrator on a hotel built without the demo
 * data. SystemSetTest adds helpers that click the rooms tab's New and Save buttons, pick a group
 * building, and read the room board's tile captions or a combo box's entries. The room type editor
 * is answered inside the Modal hook by driveRoomTypeEditor, which reads m_roomTypes, so
 * addRoomTypes must store the list before it clicks the button that opens the editor. The first
 * test opens the window from the main menu and then checks the board, guest page and picker. The
 * others build SettingsDialog directly and check refusals, focus-out checks and deletions.
 */
#include "gui/SettingsDialog.h"
#include "FakePickerCaller.h"
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/ops/staff/Picker.h"
#include "gui/GroupsTab.h"
#include "gui/GuestPage.h"
#include "gui/MainWindow.h"
#include "gui/PickerDialog.h"
#include "gui/RoomBoardView.h"
#include "gui/RoomTypeDialog.h"
#include "gui/RoomsTab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// The settings window on a hotel made without the demo, operated by the administrator.
class SystemSetTest : public WindowFixture
{
protected:
    // The base setup runs first, then operator 1 is logged in, so every test starts as the
    // administrator.
    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
    }
    // The suite's type name is read from the language store's caption for RadioButton17 rather
    // than fixed. It lists as the third room type, after the two types the test adds.
    QString suite() const { return text(TextKey{"RadioButton", "RadioButton17"}); }

    // The room type editor as the hook drives it when it comes up: each type of m_roomTypes added,
    // then its Close button.
    int driveRoomTypeEditor(RoomTypeDialog& editor)
    {
        // m_roomTypes is read when the hook fires, not when addRoomTypes runs. It must already
        // hold the types by the time the editor opens.
        for (const QString& type : std::as_const(m_roomTypes)) {
            findWidget<QLineEdit>(editor, "edtRoomType")->setText(type);
            findWidget<QPushButton>(editor, "btnAdd")->click();
        }
        // BitBtn1 closes the editor. Its result is passed back so the modal call that opened the
        // editor sees the editor's own outcome.
        findWidget<QPushButton>(editor, "BitBtn1")->click();
        return editor.result();
    }
    void addRoomTypes(QDialog& window, const QStringList& types)
    {
        // Stored before the click because the click opens the editor modally, and the hook reads
        // this list while the click is still running.
        m_roomTypes = types;
        findWidget<QPushButton>(window, "btnModifyRoom")->click();
    }
    // New, the fields, Save; an empty floor means the floor comes from the number.
    static void addRooms(QDialog& window, const QString& building, const QString& from, const QString& to,
                         const QString& type, const QString& floor = {})
    {
        findWidget<QPushButton>(window, "bitbtn8")->click();
        findWidget<QComboBox>(window, "ComboBox5")->setEditText(building);
        auto* derived = findWidget<QCheckBox>(window, "CheckBox10");
        // A ticked CheckBox10 means the floor is derived, so the box is clicked only when its
        // state disagrees with the wanted one. With floor "0" and the box ticked it is unticked;
        // with an empty floor and the box unticked it is ticked.
        if (derived->isChecked() == !floor.isEmpty())
            derived->click();
        if (!floor.isEmpty())
            findWidget<QLineEdit>(window, "Edit20")->setText(floor);
        findWidget<QLineEdit>(window, "Edit2")->setText(from);
        findWidget<QLineEdit>(window, "Edit3")->setText(to);
        auto* types = findWidget<QComboBox>(window, "ComboBox1");
        // findText gives -1 for a type that is not listed, and setting index -1 leaves the combo
        // box with no current item.
        types->setCurrentIndex(types->findText(type));
        findWidget<QPushButton>(window, "bitbtn10")->click();
    }
    static void chooseGroupBuilding(SettingsDialog& window, const QString& building)
    {
        auto* box = findWidget<QComboBox>(window, "ComboBox2");
        box->setCurrentIndex(box->findText(building));
        // The groups tab is told to load the building directly after the index is set.
        window.groupsTab()->chooseBuilding();
    }
    static QStringList boardRooms(MainWindow& main)
    {
        QStringList rooms;
        // Captions are collected in tile order, so tests compare the order as well as the set of
        // rooms.
        for (const RoomBoardView::Tile& tile : findWidget<RoomBoardView>(main, "Room_ListView")->tiles())
            rooms.append(tile.caption);
        return rooms;
    }
    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
    QStringList messageTexts() const { return messages.texts(); }

    // Filled by addRoomTypes and consumed by driveRoomTypeEditor; it stays empty in tests that
    // never open the editor.
    QStringList m_roomTypes;
};
} // namespace

TEST_F(SystemSetTest, AHotelBuiltInTheTabsIsOnTheBoardTheGuestPageAndThePickerAtOnce)
{
    prepareCardLayer();
    MainWindow main(*dm, cards);
    main.show();
    // A fresh hotel has no rooms, so the board starts with no tiles.
    EXPECT_TRUE(boardRooms(main).isEmpty());

    bool opened = false;
    // The hook answers each modal dialog in place of a user. The room type editor opened from the
    // settings window is driven by driveRoomTypeEditor, the settings window performs the whole
    // build, and any other dialog is rejected.
    Modal::setHook([&](QDialog& dialog) {
        if (auto* editor = dynamic_cast<RoomTypeDialog*>(&dialog))
            return driveRoomTypeEditor(*editor);
        auto* window = dynamic_cast<SettingsDialog*>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        opened = true;
        window->show();
        auto* pages = findWidget<QTabWidget>(*window, "PageControl1");
        // Six sheets named TabSheet1 to TabSheet6 in order, each with a layout from tabPageLayout,
        // which takes the 1-based sheet number.
        EXPECT_EQ(pages->count(), 6);
        for (int sheet = 1; sheet <= 6; ++sheet) {
            EXPECT_EQ(pages->widget(sheet - 1)->objectName(), u"TabSheet%1"_s.arg(sheet));
            EXPECT_NE(window->tabPageLayout(sheet), nullptr);
        }
        // Index 2 is the third sheet, TabSheet3.
        EXPECT_EQ(pages->tabText(2), text(TextKey{"TabSheet", "TabSheet3"}));

        addRoomTypes(*window, {u"Standard"_s, u"Double"_s});
        EXPECT_EQ(items(findWidget<QComboBox>(*window, "ComboBox1")),
                  QStringList({u"Standard"_s, u"Double"_s, suite()}));
        // 101 to 105 gives five rooms, and 301 with an empty end gives one room. Garden's rooms
        // get floor "0" typed by hand, so addRooms unticks the derive box for them.
        addRooms(*window, u"Main"_s, u"101"_s, u"105"_s, u"Standard"_s);
        addRooms(*window, u"Main"_s, u"201"_s, u"203"_s, u"Double"_s);
        addRooms(*window, u"Main"_s, u"301"_s, {}, suite());
        addRooms(*window, u"Garden"_s, u"001"_s, u"003"_s, u"Standard"_s, u"0"_s);
        EXPECT_TRUE(messages.entries().isEmpty()) << messageTexts().join(u'\n').toStdString();
        // After a save the tab is idle, on the building saved, with its address shown.
        EXPECT_EQ(findWidget<QComboBox>(*window, "ComboBox6")->currentText(), u"Garden"_s);
        // Garden was the second building saved, so its address is 2, which matches the "02" that
        // leads its room addresses below.
        EXPECT_EQ(findWidget<QLineEdit>(*window, "edtBuildingInHardset")->text(), u"2"_s);
        EXPECT_FALSE(findWidget<QLineEdit>(*window, "Edit2")->isEnabled());
        EXPECT_TRUE(findWidget<QPushButton>(*window, "bitbtn8")->isEnabled());
        EXPECT_FALSE(findWidget<QPushButton>(*window, "bitbtn10")->isEnabled());

        // Lobby is saved in Main with no rooms picked. Saved groups then appear as the name
        // followed by a number in parentheses, Lobby(1) here and Spa(2) next.
        chooseGroupBuilding(*window, u"Main"_s);
        findWidget<QPushButton>(*window, "btnAdd")->click();
        findWidget<QComboBox>(*window, "ComboBox8")->setEditText(u"Lobby"_s);
        findWidget<QPushButton>(*window, "bitbtn10_2")->click();
        chooseGroupBuilding(*window, u"Garden"_s);
        auto* candidates = findWidget<QTableWidget>(*window, "DBGrid_GroupRoom");
        // Row 1 of Garden's candidates is room 002. A second double-click on the same row still
        // leaves only one pending room.
        Q_EMIT candidates->cellDoubleClicked(1, 0);
        Q_EMIT candidates->cellDoubleClicked(1, 0);
        EXPECT_EQ(window->groupsTab()->pendingRooms(), QStringList({u"002"_s}));
        findWidget<QComboBox>(*window, "ComboBox8")->setEditText(u"Spa"_s);
        findWidget<QPushButton>(*window, "bitbtn10_2")->click();
        auto* tree = findWidget<QTreeWidget>(*window, "TreeView_group");
        // While Garden is chosen the tree holds a single node, Spa(2), with room 002 under it.
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), u"Spa(2)"_s);
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), u"002"_s);
        EXPECT_TRUE(messages.entries().isEmpty()) << messageTexts().join(u'\n').toStdString();

        // bitbtn2 closes the window, and its result becomes the return value of the modal call.
        findWidget<QPushButton>(*window, "bitbtn2")->click();
        return window->result();
    });
    // m1 opens the settings window modally, which fires the hook above before the trigger returns.
    main.findChild<QAction*>(u"m1"_s)->trigger();
    // The hook is cleared so later dialogs in this test are not answered by it.
    Modal::setHook({});
    ASSERT_TRUE(opened);

    // Closing the window brought the new buildings to the board.
    EXPECT_EQ(items(findWidget<QComboBox>(main, "ComboBox1")), QStringList({u"Main"_s, u"Garden"_s}));
    // Only Main's nine rooms, in number order, are on the board while Main is first in ComboBox1.
    // Garden's 001 to 003 are not among the tiles.
    EXPECT_EQ(boardRooms(main), QStringList({u"101"_s, u"102"_s, u"103"_s, u"104"_s, u"105"_s, u"201"_s,
                                             u"202"_s, u"203"_s, u"301"_s}));
    // The address is building, floor and room, each in two digits and each followed by '|': Garden
    // 02, floor 00, room 03.
    EXPECT_EQ(dm->GetBildA_FloorAddr_RoomAddr(u"Garden"_s, u"003"_s), u"02|00|03|"_s);
    EXPECT_EQ(dm->Get_GroupAddrFromGroupNm(u"Main"_s, u"Lobby(1)"_s), u"01"_s);

    // A guest card for the suite, from the board.
    const QString serial = cardStore.newCard(CardKind::Classic1K, false);
    cardStore.place(serial);
    RoomBoardView* board = findWidget<RoomBoardView>(main, "Room_ListView");
    // The tile index of 301 is looked up from the captions so the double-click lands on the suite.
    Q_EMIT board->tileDoubleClicked(static_cast<int>(boardRooms(main).indexOf(u"301"_s)));
    // Choosing the suite shows the RadioButton17 group box on the guest page.
    EXPECT_FALSE(findWidget<QGroupBox>(main, "RadioButton17")->isHidden());
    findWidget<QLineEdit>(main, "Edit3")->setText(u"Ann Example"_s);
    findWidget<QLineEdit>(main, "Edit4")->setText(u"P-1"_s);
    findWidget<QLineEdit>(main, "Edit2")->setText(u"1"_s);
    findWidget<QPushButton>(main, "BitBtn1")->click();
    ASSERT_TRUE(main.guestPage()->lastIssue().ok()) << main.guestPage()->lastIssue().text(*dm).toStdString();
    // Issuing the card sets the room's room_sta in the database to 2.
    EXPECT_EQ(installation.db().scalar(u"SELECT room_sta FROM room WHERE room_name='301'"_s).toInt(), 2);

    // The picker offers the new buildings, rooms and groups.
    FakePickerCaller caller;
    // In StaffRoom mode the picker lists the buildings, and after a building is clicked its lower
    // rows are that building's rooms.
    Picker rooms(*dm, PickerMode::StaffRoom, caller);
    EXPECT_EQ(rooms.buildingRows(), QStringList({u"Main"_s, u"Garden"_s}));
    rooms.clickBuilding(u"Garden"_s);
    EXPECT_EQ(rooms.lowerRows(), QStringList({u"001"_s, u"002"_s, u"003"_s}));
    PickerDialog groups(*dm, PickerMode::StaffGroup, caller);
    groups.show();
    QStringList groupRows = groups.picker().lowerRows();
    // Sorted because the order of the group rows is not part of the check.
    groupRows.sort();
    EXPECT_EQ(groupRows, QStringList({u"Lobby(1)"_s, u"Spa(2)"_s}));
}

TEST_F(SystemSetTest, TheRoomsTabRefusesDeletesAndShowsSubRooms)
{
    // Room 7 carries a sub-room marked B and room 8 carries none, which decides whether GroupBox1
    // shows for each.
    addBuilding(u"East"_s, u"1"_s);
    addFloor(u"East"_s, u"1"_s, u"1"_s);
    HotelRows::addRoom(db(), {u"7"_s, u"East"_s, u"1"_s, u"101"_s, u"01"_s, u"Standard"_s, true, u"B"_s});
    HotelRows::addRoom(db(), {u"8"_s, u"East"_s, u"1"_s, u"102"_s, u"02"_s, u"Standard"_s, false, u""_s});
    HotelRows::addRoomType(db(), u"Standard"_s);
    bool reloaded = false;
    // The callback records that closing the window asked the caller to reload.
    SettingsDialog window(*dm, [&reloaded] { reloaded = true; });
    window.show();
    RoomsTab& tab = *window.roomsTab();

    // Entry rules at Save, nothing written.
    const struct
    {
        const char* from;
        const char* to;
        const char* floor;
        const char* message;
    } refusals[] = {{"120", "110", "", "Msg10"},
                    {"0098", "0102", "", "Msg11"},
                    {"12", "", "", "Msg9"},
                    {"101", "", "x", "MsgBadFloor"}};
    for (const auto& refusal : refusals) {
        messages.clear();
        addRooms(window, u"West"_s, QString::fromLatin1(refusal.from), QString::fromLatin1(refusal.to),
                 u"Standard"_s, QString::fromLatin1(refusal.floor));
        // Each refusal shows exactly one Error hint captioned Hint and leaves Save enabled, so the
        // tab is still adding and nothing was stored.
        ASSERT_EQ(messages.entries().size(), 1) << refusal.message;
        EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", refusal.message})) << refusal.message;
        EXPECT_EQ(messages.entries()[0].caption, u"Hint"_s);
        EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
        // Still adding.
        EXPECT_TRUE(findWidget<QPushButton>(window, "bitbtn10")->isEnabled());
    }
    // A building name that would split the grid and the listings is refused by the same check as the
    // command line's.
    messages.clear();
    // The newline in the building name gives MsgControlChars, and the building count stays at 1,
    // East only.
    addRooms(window, u"West\nForged"_s, u"101"_s, {}, u"Standard"_s);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "MsgControlChars"}));
    EXPECT_TRUE(findWidget<QPushButton>(window, "bitbtn10")->isEnabled());
    EXPECT_EQ(installation.db().scalar(u"SELECT count(*) FROM building"_s).toInt(), 1);

    auto* buildings = findWidget<QComboBox>(window, "ComboBox6");
    buildings->setCurrentIndex(buildings->findText(u"East"_s));
    tab.chooseBuilding();
    // East's two rooms become the tab's rows, 101 first.
    ASSERT_EQ(tab.rows().size(), 2);
    tab.clickRoom(0);
    EXPECT_EQ(tab.R_ID(), u"7"_s);
    EXPECT_FALSE(findWidget<QGroupBox>(window, "GroupBox1")->isHidden());
    EXPECT_TRUE(findWidget<QRadioButton>(window, "RadioButtonB")->isChecked());
    EXPECT_FALSE(findWidget<QRadioButton>(window, "RadioButtonB")->isEnabled());
    tab.clickRoom(1);
    EXPECT_TRUE(findWidget<QGroupBox>(window, "GroupBox1")->isHidden());

    // One room: asked with Msg15, declined, then done.
    messages.clear();
    messages.answerNext(false);
    // answerNext covers only the next question. The first click is declined and both rows remain;
    // the second click goes through and removes 102, the selected row.
    findWidget<QPushButton>(window, "bitbtn9")->click();
    EXPECT_EQ(tab.rows().size(), 2);
    findWidget<QPushButton>(window, "bitbtn9")->click();
    ASSERT_EQ(messages.entries().size(), 2);
    EXPECT_EQ(messages.entries()[1].text, text(TextKey{"Message", "Msg15"}));
    ASSERT_EQ(tab.rows().size(), 1);
    EXPECT_EQ(tab.rows()[0].name, u"101"_s);

    // The whole building from the popup, asked with Msg27 and "?".
    messages.clear();
    // Action 0 of the delete popup removes the whole building. Afterwards the tab has no rows,
    // ComboBox6 is empty and the room table holds nothing.
    ASSERT_TRUE(tab.deleteMenu()->actions().value(0)->isEnabled());
    tab.deleteMenu()->actions().value(0)->trigger();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg27"}) + u"?"_s);
    EXPECT_TRUE(tab.rows().isEmpty());
    EXPECT_EQ(buildings->count(), 0);
    EXPECT_EQ(installation.db().scalar(u"SELECT count(*) FROM room"_s).toInt(), 0);

    findWidget<QPushButton>(window, "bitbtn2")->click();
    EXPECT_TRUE(reloaded);
}

TEST_F(SystemSetTest, LeavingAFieldChecksItAndDerivesTheFloor)
{
    SettingsDialog window(*dm, {});
    window.show();
    findWidget<QPushButton>(window, "bitbtn8")->click();
    // A FocusOut event sent straight to the field runs its leave check without moving real focus.
    const auto leave = [](QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &out);
    };
    // Each case gives the field to leave, the From and To texts, the expected Message key or
    // nullptr, and the derived floor. The floor is the up to two digits before the last two: 1203
    // gives 12, 120 gives 1, 0098 gives 00, and 10203 gives 02.
    const struct
    {
        const char* field;
        const char* from;
        const char* to;
        const char* message; // nullptr: no message
        const char* floor;
    } cases[] = {
        {"ComboBox5", "", "", "Msg7", ""},        {"Edit2", "12", "", "Msg9", ""},
        {"Edit2", "1203", "", nullptr, "12"},     {"Edit3", "120", "110", "Msg10", "1"},
        {"Edit3", "0098", "0102", "Msg11", "00"}, {"Edit3", "10203", "10209", nullptr, "02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        SCOPED_TRACE(c.from);
        messages.clear();
        // Edit20 is cleared each round so a floor derived in an earlier case cannot pass for this
        // one's.
        findWidget<QLineEdit>(window, "Edit20")->clear();
        findWidget<QLineEdit>(window, "Edit2")->setText(QString::fromLatin1(c.from));
        findWidget<QLineEdit>(window, "Edit3")->setText(QString::fromLatin1(c.to));
        leave(findWidget<QWidget>(window, c.field));
        if (c.message) {
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", c.message}));
            EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
        } else {
            EXPECT_TRUE(messages.entries().isEmpty());
        }
        // An empty expected floor means the floor is not checked for that case.
        if (c.floor[0] != 0) {
            EXPECT_EQ(findWidget<QLineEdit>(window, "Edit20")->text(), QString::fromLatin1(c.floor));
        }
    }

    // A floor typed by hand: an empty one is named when its field is left.
    findWidget<QCheckBox>(window, "CheckBox10")->click();
    // Unticking CheckBox10 switches to a typed floor and enables Edit20. Leaving it empty then
    // gives Msg8.
    EXPECT_TRUE(findWidget<QLineEdit>(window, "Edit20")->isEnabled());
    findWidget<QLineEdit>(window, "Edit20")->clear();
    messages.clear();
    leave(findWidget<QLineEdit>(window, "Edit20"));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg8"}));
    // Ticking it again returns to a derived floor, which disables and empties Edit20.
    findWidget<QCheckBox>(window, "CheckBox10")->click();
    EXPECT_FALSE(findWidget<QLineEdit>(window, "Edit20")->isEnabled());
    EXPECT_TRUE(findWidget<QLineEdit>(window, "Edit20")->text().isEmpty());
}

TEST_F(SystemSetTest, TheGroupsTabRemovesARoomOrAWholeGroupAndResetsTempMarks)
{
    addBuilding(u"East"_s, u"1"_s);
    addFloor(u"East"_s, u"1"_s, u"1"_s);
    addRoom(u"East"_s, u"1"_s, u"101"_s, u"01"_s);
    addRoom(u"East"_s, u"1"_s, u"102"_s, u"02"_s);
    // Spa(3) holds both rooms; room 102 is also marked Temp so the close at the end has a mark to
    // reset.
    addGroupRoom(u"East"_s, u"Spa(3)"_s, u"3"_s, u"101"_s);
    addGroupRoom(u"East"_s, u"Spa(3)"_s, u"3"_s, u"102"_s);
    db().exec(u"UPDATE room SET assign_group='Temp' WHERE room_name='102'"_s);
    SettingsDialog window(*dm, {});
    window.show();
    GroupsTab& tab = *window.groupsTab();
    chooseGroupBuilding(window, u"East"_s);
    EXPECT_EQ(tab.candidateRows().size(), 2);

    messages.clear();
    // With nothing chosen in the tree, deleteFromGroup only shows Msg40.
    tab.deleteFromGroup();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg40"}));

    auto* tree = findWidget<QTreeWidget>(window, "TreeView_group");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // child(1) is room 102. The question names the group and the room, and only that room leaves
    // the group.
    tab.clickTreeNode(tree->topLevelItem(0)->child(1));
    messages.clear();
    tab.deleteFromGroup();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg27"}) + u" 'Spa(3) (102) '?"_s);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);

    // Choosing the group node deletes the whole group, which empties the tree and the groups
    // table.
    tab.clickTreeNode(tree->topLevelItem(0));
    messages.clear();
    tab.deleteFromGroup();
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg27"}) + u" 'Spa(3) '?"_s);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(installation.db().scalar(u"SELECT count(*) FROM groups"_s).toInt(), 0);

    // Room 101 is marked Temp after the deletions, and closing the window clears it along with
    // every other Temp mark.
    db().exec(u"UPDATE room SET assign_group='Temp' WHERE room_name='101'"_s);
    findWidget<QPushButton>(window, "bitbtn2")->click();
    EXPECT_EQ(installation.db().scalar(u"SELECT count(*) FROM room WHERE assign_group='Temp'"_s).toInt(), 0);
}
