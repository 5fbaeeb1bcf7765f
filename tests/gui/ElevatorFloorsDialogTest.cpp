/*
 * Checks the elevator floor picker on the fixture's data module: its sixty-four floor boxes and
 * the one disabled for the room's own floor, how OK and Cancel treat the ticked floors, and the
 * chooseFloors entry point, which refuses a blank room before any window opens. Each test shares
 * one ElevatorFloorList that the dialog fills on OK, and reads warnings from the fixture's
 * recorded messages.
 */
#include "gui/ElevatorFloorsDialog.h"
#include "WindowFixture.h"
#include "core/ops/guest/Elevator.h"

#include <QCheckBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
class ElevTest : public WindowFixture
{
protected:
    // Finds each box by the object name CheckBox<n>, the naming the first test checks, so every
    // floor passed must lie in 1..64.
    static void tick(ElevatorFloorsDialog& picker, const QList<int>& floors)
    {
        for (int floor : floors)
            picker.findChild<QCheckBox*>(u"CheckBox%1"_s.arg(floor))->setChecked(true);
    }
    // Clicks the push button found by its object name, so the dialog's own handler runs as for an
    // operator.
    static void press(ElevatorFloorsDialog& picker, const char* button)
    {
        picker.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    ElevatorFloorList floors;
};
} // namespace

TEST_F(ElevTest, SixtyFourFloorsAreOfferedButNotTheRoomsOwn)
{
    ElevatorFloorsDialog picker(*dm, floors, ElevatorOwnFloor(u"1205"_s));
    EXPECT_EQ(picker.windowTitle(), text(TextKey{"Title", "ElevFloorTitle"}));
    EXPECT_EQ(picker.findChild<QPushButton*>(u"BitBtnOk"_s)->text(), text(TextKey{"bitbtn", "OK"}));
    EXPECT_EQ(picker.findChild<QPushButton*>(u"BitBtnCancel"_s)->text(),
              text(TextKey{"bitbtn", "CancelSel"}));
    ASSERT_EQ(picker.floorBoxes().size(), 64);
    for (int floor = 1; floor <= 64; ++floor) {
        const QCheckBox* box = picker.floorBoxes().at(floor - 1);
        EXPECT_EQ(box->objectName(), u"CheckBox%1"_s.arg(floor));
        EXPECT_EQ(box->text(), QString::number(floor));
        // Room "1205" gives own floor 12, so only box index 11 is disabled and the other
        // sixty-three stay enabled.
        EXPECT_EQ(box->isEnabled(), floor != 12) << floor;
        EXPECT_FALSE(box->isChecked());
    }
    // With the room "12" no box is disabled at all, so a number this short yields no own floor.
    ElevatorFloorsDialog shortRoom(*dm, floors, ElevatorOwnFloor(u"12"_s));
    for (const QCheckBox* box : shortRoom.floorBoxes())
        EXPECT_TRUE(box->isEnabled());
}

TEST_F(ElevTest, OkKeepsTheTickedFloorsAscendingAndANinthIsRefusedWithTheWindowOpen)
{
    {
        ElevatorFloorsDialog picker(*dm, floors, u"3"_s);
        picker.show();
        // Ticked out of order as 30, 4, 15; OK stores them ascending and closes the window with no
        // message.
        tick(picker, {30, 4, 15});
        press(picker, "BitBtnOk");
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(floors.floors(), QList<int>({4, 15, 30}));
        EXPECT_TRUE(messages.entries().isEmpty());
    }
    ElevatorFloorsDialog picker(*dm, floors, u"3"_s);
    picker.show();
    // Nine floors are ticked, one more than OK accepts, so it warns with Msg49 and the window
    // stays open.
    tick(picker, {64, 1, 2, 4, 5, 6, 7, 8, 9});
    press(picker, "BitBtnOk");
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].caption, u"Hint"_s);
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg49"}));
    EXPECT_TRUE(picker.isVisible());
    // The list now holds the lowest eight ticked floors, 1 to 9 without 3, so 64 is dropped
    // although it was ticked first, and the earlier 4, 15, 30 are gone.
    EXPECT_EQ(floors.floors(), QList<int>({1, 2, 4, 5, 6, 7, 8, 9}));

    // Cancel here clears every tick rather than closing the window.
    press(picker, "BitBtnCancel");
    EXPECT_TRUE(picker.isVisible());
    for (const QCheckBox* box : picker.floorBoxes())
        EXPECT_FALSE(box->isChecked());
}

TEST_F(ElevTest, TheFloorButtonWantsARoomFirstAndOpensThePickerForItsFloor)
{
    int opened = 0;
    // Stands in for the modal run of the picker: checks floor 12 is disabled for room "1205 " and
    // answers with floors 20 and 2.
    Modal::setHook([&](QDialog& dialog) {
        ++opened;
        auto& picker = dynamic_cast<ElevatorFloorsDialog&>(dialog);
        EXPECT_FALSE(picker.floorBoxes().at(11)->isEnabled());
        tick(picker, {20, 2});
        press(picker, "BitBtnOk");
        return picker.result();
    });
    // A room of blanks is refused with warning Msg19 and no picker opens.
    ElevatorFloorsDialog::chooseFloors(*dm, floors, u"  "_s, nullptr);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg19"}));
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Warning);

    // The trailing space still yields floor 12, and the floors come back ascending as 2, 20.
    ElevatorFloorsDialog::chooseFloors(*dm, floors, u"1205 "_s, nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(floors.floors(), QList<int>({2, 20}));
}
