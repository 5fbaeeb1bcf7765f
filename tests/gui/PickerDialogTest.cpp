/*
 * Drives the picker dialog as a user would, by emitting cell clicks on its upper grid DBGrid1 and
 * double clicks on its lower grid DBGrid2, then checks what reached a fake caller. Each test
 * builds the dialog in one mode over the same small hotel and reads the caller's lists, current
 * building and room afterwards. The auto-close box is read from and written to the configuration,
 * so its state carries from one dialog to the next.
 */
#include "gui/PickerDialog.h"
#include "FakePickerCaller.h"
#include "WindowFixture.h"
#include "core/settings/ConfigKeys.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {
using FakeCaller = FakePickerCaller;

// West is added before East and floor 10 before floor 9, yet the tests expect East before West and
// 9 before 10, so the dialog orders what it lists rather than keeping insertion order.
class ShowDataTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        Database& db = dm->db();
        HotelRows::addBuilding(db, u"West"_s, u"2"_s);
        HotelRows::addBuilding(db, u"East"_s, u"1"_s);
        HotelRows::addFloor(db, u"East"_s, u"10"_s, u"10"_s);
        HotelRows::addFloor(db, u"East"_s, u"9"_s, u"9"_s);
        HotelRows::addFloor(db, u"West"_s, u"1"_s, u"1"_s);
        HotelRows::addRoom(db, {u"1"_s, u"East"_s, u"9"_s, u"901"_s, u"1"_s, {}, false, {}});
        HotelRows::addRoom(db, {u"2"_s, u"East"_s, u"10"_s, u"1001"_s, u"1"_s, {}, false, {}});
        HotelRows::addGroupRoom(db, u"West"_s, u"Spa"_s, u"3"_s, u"101"_s);
    }
    // Finds the grid by object name; the callers do not check for a null result.
    static QTableWidget* grid(QDialog& picker, const char* name)
    {
        return picker.findChild<QTableWidget*>(QString::fromLatin1(name));
    }
    // Reads the text of column 0 in each row, so every row must have an item there.
    static QStringList rows(QTableWidget* table)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts.append(table->item(row, 0)->text());
        return texts;
    }
    // A click on the building named, and a double click on a lower row named.
    static void clickBuilding(QDialog& picker, const QString& name)
    {
        QTableWidget* table = grid(picker, "DBGrid1");
        // The row is found by its shown text, so tests name rows as displayed rather than by
        // position.
        Q_EMIT table->cellClicked(static_cast<int>(rows(table).indexOf(name)), 0);
    }
    static void pickLower(QDialog& picker, const QString& name)
    {
        QTableWidget* table = grid(picker, "DBGrid2");
        Q_EMIT table->cellDoubleClicked(static_cast<int>(rows(table).indexOf(name)), 0);
    }
    using List = PickerTarget::List;
    // Receives each pick; tests read its lists keyed by PickerTarget::List, its
    // CurrentBuildingName and its room.
    FakeCaller caller;
};
} // namespace

TEST_F(ShowDataTest, BuildingsOnlyInMode2AndEachClickAddsOne)
{
    PickerDialog picker(*dm, PickerMode::StaffBuilding, caller);
    picker.show();
    EXPECT_EQ(picker.windowTitle(), text(TextKey{"label", "lb38"}));
    EXPECT_EQ(rows(grid(picker, "DBGrid1")), QStringList({u"East"_s, u"West"_s}));
    // In building-only mode the lower grid and the Panel1 strip are hidden, and the dialog's
    // height is the upper grid's plus 35.
    EXPECT_FALSE(grid(picker, "DBGrid2")->isVisible());
    EXPECT_FALSE(picker.findChild<QWidget*>(u"Panel1"_s)->isVisible());
    EXPECT_EQ(picker.height(), grid(picker, "DBGrid1")->height() + 35);

    // West is clicked first yet ends second in the list, and the last click sets the current
    // building; the dialog stays open after both.
    clickBuilding(picker, u"West"_s);
    clickBuilding(picker, u"East"_s);
    EXPECT_EQ(caller.lists[List::Buildings], QStringList({u"East"_s, u"West"_s}));
    EXPECT_EQ(caller.CurrentBuildingName, u"East"_s);
    EXPECT_TRUE(picker.isVisible());

    // With eight entries already in the list, a further click is refused with a Hint whose text
    // ends in the count in brackets, and the list stays at eight.
    caller.lists[List::Buildings] = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    clickBuilding(picker, u"West"_s);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].caption, u"Hint"_s);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg39"}) + u" [8]"_s);
    EXPECT_EQ(caller.lists[List::Buildings].size(), 8);
}

TEST_F(ShowDataTest, FloorsComeFromTheClickedBuildingAndAutoCloseIsRememberedAtOnce)
{
    // Auto-close is stored off, so the floor picker opens with its box unticked.
    installation.setConfig(ConfigKeys::AutoCloseShowData, u"0"_s);
    {
        PickerDialog picker(*dm, PickerMode::StaffFloor, caller);
        picker.show();
        auto* autoClose = picker.findChild<QCheckBox*>(u"CheckBox15"_s);
        EXPECT_TRUE(picker.findChild<QWidget*>(u"Panel1"_s)->isVisible());
        EXPECT_EQ(autoClose->text(), text(TextKey{"CheckBox", "CheckBox15"}));
        EXPECT_FALSE(autoClose->isChecked());
        // No building is chosen yet, so the lower grid starts empty.
        EXPECT_EQ(grid(picker, "DBGrid2")->rowCount(), 0);

        clickBuilding(picker, u"East"_s);
        EXPECT_EQ(rows(grid(picker, "DBGrid2")), QStringList({u"9"_s, u"10"_s}));
        pickLower(picker, u"10"_s);
        pickLower(picker, u"9"_s);
        // Picking 10 a second time adds nothing: the list holds each floor once, in the order
        // first picked.
        pickLower(picker, u"10"_s);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(caller.lists[List::Floors], QStringList({u"10"_s, u"9"_s}));

        // Ticking the box writes 1 to the configuration at once, before the dialog closes.
        autoClose->setChecked(true);
        EXPECT_EQ(dm->config(ConfigKeys::AutoCloseShowData), u"1"_s);
        clickBuilding(picker, u"West"_s);
        pickLower(picker, u"1"_s);
        // With auto-close on, one double click accepts and hides the dialog, and the building
        // clicked before it becomes current.
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(caller.lists[List::Floors], QStringList({u"10"_s, u"9"_s, u"1"_s}));
        EXPECT_EQ(caller.CurrentBuildingName, u"West"_s);
    }
    PickerDialog again(*dm, PickerMode::StaffFloor, caller);
    // A fresh dialog reads the stored value, so its box starts ticked.
    EXPECT_TRUE(again.findChild<QCheckBox*>(u"CheckBox15"_s)->isChecked());
    PickerDialog rooms(*dm, PickerMode::StaffRoom, caller);
    rooms.show();
    // Panel1 shows in floor mode but not in room mode.
    EXPECT_FALSE(rooms.findChild<QWidget*>(u"Panel1"_s)->isVisible());
}

TEST_F(ShowDataTest, GroupsShowWithoutBuildingsAndTheGroupsBuildingBecomesCurrent)
{
    PickerDialog picker(*dm, PickerMode::StaffGroup, caller);
    picker.show();
    // Group mode hides the building grid and lists the groups at once; picking Spa makes its
    // building, West, current.
    EXPECT_FALSE(grid(picker, "DBGrid1")->isVisible());
    EXPECT_EQ(rows(grid(picker, "DBGrid2")), QStringList({u"Spa"_s}));
    pickLower(picker, u"Spa"_s);
    EXPECT_EQ(caller.lists[List::Groups], QStringList({u"Spa"_s}));
    EXPECT_EQ(caller.CurrentBuildingName, u"West"_s);
}

TEST_F(ShowDataTest, ARoomPickedInAModalPickerGoesToTheStaffWindowAndEscapeCloses)
{
    // The hook stands in for the modal loop: it clicks while the dialog is up and returns the
    // dialog's result as the value of its run.
    Modal::setHook([&](QDialog& dialog) {
        clickBuilding(dialog, u"East"_s);
        // Room 901 on floor 9 is listed before 1001 on floor 10.
        EXPECT_EQ(rows(grid(dialog, "DBGrid2")), QStringList({u"901"_s, u"1001"_s}));
        pickLower(dialog, u"1001"_s);
        return dialog.result();
    });
    // pick runs the dialog modally, here through the hook, and hands the picked room to the
    // caller.
    PickerDialog::pick(*dm, PickerMode::StaffRoom, caller, nullptr);
    EXPECT_EQ(caller.room, u"1001"_s);

    PickerDialog picker(*dm, PickerMode::StaffFloor, caller);
    picker.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent straight to the dialog rejects and hides it.
    QCoreApplication::sendEvent(&picker, &escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
}

TEST_F(ShowDataTest, TheFunctionWindowsPickerStaysOpenBesideItUntilARoomIsPicked)
{
    QWidget functionWindow;
    functionWindow.show();
    // showBeside returns a non-modal dialog; the QPointer lets the test see it delete itself.
    QPointer<PickerDialog> picker = PickerDialog::showBeside(*dm, caller, &functionWindow);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->isModal());
    clickBuilding(*picker, u"East"_s);
    // A building click alone keeps it open; only the room double click closes it.
    EXPECT_TRUE(picker->isVisible());
    pickLower(*picker, u"901"_s);
    EXPECT_EQ(caller.room, u"901"_s);
    // Deferred deletes run only from the event loop, so they are flushed by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull()) << "the picker frees itself when it closes";
}
