/*
 * Tests the staff card dialog on its own, with operator 1 logged in and the encoder open. It
 * covers which controls and dates each card kind sets, the picker mode behind each speed button,
 * when Suspend goes through the blacklist, how the holder is taken from the grid or typed, what a
 * written card leaves in the window and database, ChkFS visibility by right, and recovery from a
 * database failure. Each test opens its own dialog through open() and answers any modal dialogs
 * through Modal::setHook.
 */
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/settings/CardTypeNames.h"
#include "gui/PickerDialog.h"
#include "gui/StaffCardDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
class StaffTest : public WindowFixture
{
protected:
    StaffTest() : WindowFixture(true) {}

    // The authorisation card code is set on the data module and handed to the cards as the hotel
    // code before the encoder is opened. The holder is static on the dialog class, so it is reset
    // here to keep one test's holder out of the next.
    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
        dm->SetAuthCard_Code();
        cards.setHotelCode(dm->GetAuthCard_Code());
        ASSERT_TRUE(cards.OpenEncoder());
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        StaffCardDialog::holder() = {};
    }
    // Returns the window as a unique_ptr, so the test owns it and it is destroyed when the test
    // ends.
    std::unique_ptr<StaffCardDialog> open()
    {
        auto window = std::make_unique<StaffCardDialog>(*dm, cards, names);
        window->show();
        return window;
    }
    static bool enabled(StaffCardDialog& window, const char* name)
    {
        return findWidget<QWidget>(window, name)->isEnabled();
    }

    CardTypeNames names;
};
} // namespace

// Each kind enables its own controls, sets its dates and the card-type name the blacklist filters by.
TEST_F(StaffTest, EachKindEnablesItsControlsAndDates)
{
    // One card kind: its radio button, the card-type name it must set, the kind-specific controls
    // it enables, and whether ChkFS stays enabled.
    struct Row
    {
        const char* radio;
        QString typeName;
        QStringList enabledControls;
        int endDays; // the end picker after the click; 0 when the kind leaves the dates alone
        bool chkfs;
    };
    // Every kind-specific control. Each one not in a row's enabledControls must be disabled after
    // that row's click.
    const QStringList selection{u"ListBox1"_s,     u"SpeedButton2"_s, u"ListBox2"_s,   u"SpeedButton3"_s,
                                u"BlockTime1"_s,   u"BlockTime4"_s,   u"ListBox3"_s,   u"SpeedButton4"_s,
                                u"BlockTime5"_s,   u"BlockTime8"_s,   u"Edit2"_s,      u"ComboBox1"_s,
                                u"SpeedButton1"_s, u"BgOpentimes"_s,  u"EdOpentimes"_s};
    const QStringList dates{u"BgOpentimes"_s, u"EdOpentimes"_s};
    // Only the building kind (365 days) and the room kind (31 days) move the end date. The others
    // leave it at the now+3 days the loop sets.
    const std::vector<Row> rows{
        {"RadioButton4", names.P1, {}, 0, true},
        {"RadioButton12", names.P2, {}, 0, false},
        {"RadioButton6", names.checkOut, {}, 0, false},
        {"RadioButton3", names.P3, QStringList{u"ListBox1"_s, u"SpeedButton2"_s} + dates, 365, false},
        {"RadioButton1", names.P4,
         QStringList{u"ListBox2"_s, u"SpeedButton3"_s, u"BlockTime1"_s, u"BlockTime4"_s} + dates, 0, false},
        {"RadioButton2", names.P5,
         QStringList{u"ListBox3"_s, u"SpeedButton4"_s, u"BlockTime5"_s, u"BlockTime8"_s} + dates, 0, false},
        {"RadioButton5", names.P6, QStringList{u"Edit2"_s, u"ComboBox1"_s, u"SpeedButton1"_s} + dates, 31,
         false},
    };
    const auto window = open();
    // Before any kind is clicked, the blacklist filters by the plain "Staff" type name.
    EXPECT_EQ(dm->replacement().currentCardTypeName, u"Staff"_s);
    EXPECT_FALSE(enabled(*window, "CheckBox1"));
    EXPECT_TRUE(findWidget<QCheckBox>(*window, "ChkFS")->isChecked()) << "operator 1 holds F14";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.radio);
        // A leftover entry and a three-day end are planted before each click, so the checks below
        // can tell whether the click cleared ListBox2 and whether it reset the end date.
        findWidget<QListWidget>(*window, "ListBox2")->clear();
        findWidget<QListWidget>(*window, "ListBox2")->addItem(u"left over"_s);
        findWidget<QDateTimeEdit>(*window, "EdOpentimes")->setDateTime(clock.now().addDays(3));
        findWidget<QRadioButton>(*window, row.radio)->click();
        for (const QString& name : selection)
            EXPECT_EQ(enabled(*window, name.toLatin1().constData()), row.enabledControls.contains(name))
                << name.toStdString();
        EXPECT_EQ(dm->replacement().currentCardTypeName, row.typeName);
        EXPECT_EQ(findWidget<QDateTimeEdit>(*window, "EdOpentimes")->date(),
                  clock.now().addDays(row.endDays ? row.endDays : 3).date());
        EXPECT_EQ(enabled(*window, "ChkFS"), row.chkfs);
        EXPECT_TRUE(enabled(*window, "CheckBox7"));
        EXPECT_FALSE(enabled(*window, "CheckBox8"));
        // Only the master kind disables CheckBox17 and checks CheckBox18.
        const bool master = row.radio == std::string_view("RadioButton4");
        EXPECT_EQ(enabled(*window, "CheckBox17"), !master);
        EXPECT_EQ(findWidget<QCheckBox>(*window, "CheckBox18")->isChecked(), master);
        // The leftover entry survives only for kinds that isHotelwide accepts; for the rest, the
        // click emptied the list.
        EXPECT_EQ(findWidget<QListWidget>(*window, "ListBox2")->count(), isHotelwide(window->kind()) ? 1 : 0);
        EXPECT_EQ(findWidget<QRadioButton>(*window, row.radio)->font().pointSize(), 10);
    }
}

// SpeedButton1 to 4 open the picker in modes 1 to 4, and what is picked lands in the window.
TEST_F(StaffTest, TheSpeedButtonsOpenThePickerInTheirModes)
{
    const auto window = open();
    struct Pick
    {
        const char* radio;
        const char* button;
        PickerMode mode;
        QString building;
        QString lower;
    };
    // A scalar query returns the first row, so this is the first group in the table.
    const QString group = dm->db().scalar(u"SELECT group_name FROM groups"_s).toString();
    // Each radio is clicked before its button, since a button is enabled only under its own kind.
    // The building pick has no lower entry, and the group pick clicks no building.
    const std::vector<Pick> picks{
        {"RadioButton5", "SpeedButton1", PickerMode::StaffRoom, u"Main"_s, u"101"_s},
        {"RadioButton3", "SpeedButton2", PickerMode::StaffBuilding, u"Garden"_s, QString()},
        {"RadioButton1", "SpeedButton3", PickerMode::StaffFloor, u"Main"_s, u"3"_s},
        {"RadioButton2", "SpeedButton4", PickerMode::StaffGroup, QString(), group},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.button);
        findWidget<QRadioButton>(*window, pick.radio)->click();
        std::optional<PickerMode> opened;
        // Dialogs other than the picker are rejected. The picker records its mode, clicks the
        // building and picks the lower entry when these are given, then is accepted.
        Modal::setHook([&](QDialog& dialog) {
            auto* picker = dynamic_cast<PickerDialog*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            opened = picker->picker().mode();
            if (!pick.building.isEmpty())
                picker->picker().clickBuilding(pick.building);
            if (!pick.lower.isEmpty())
                picker->picker().pickLower(pick.lower);
            return int(QDialog::Accepted);
        });
        findWidget<QToolButton>(*window, pick.button)->click();
        // Stays empty, and so fails, when the button opened no picker.
        EXPECT_EQ(opened, pick.mode);
    }
    // The lists were emptied by each kind's click; the last one holds the group.
    EXPECT_EQ(window->entries(PickerTarget::List::Groups), QStringList{group});
    EXPECT_EQ(findWidget<QLineEdit>(*window, "Edit2")->text(), u"101"_s);
    EXPECT_EQ(window->currentBuildingName(), u"Garden"_s) << "the building of the group picked";
}

TEST_F(StaffTest, SuspendOpensTheBlacklistOnlyForCardsLimitedToPartOfTheHotel)
{
    const auto window = open();
    int opened = 0;
    Modal::setHook([&opened](QDialog& dialog) {
        ++opened;
        dialog.reject();
        return int(QDialog::Rejected);
    });
    // For the master kind, Suspend opens no dialog: it just checks CheckBox9 and sets suspend on
    // the request.
    findWidget<QRadioButton>(*window, "RadioButton4")->click();
    findWidget<QPushButton>(*window, "SBSuspend")->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(findWidget<QCheckBox>(*window, "CheckBox9")->isChecked());
    EXPECT_EQ(window->request().suspend, true);

    // Back in duplicate mode under the floor kind, Suspend has to go through the blacklist. The
    // hook rejects it, so the blacklist opens exactly once.
    findWidget<QPushButton>(*window, "SBDuplicate")->click();
    findWidget<QRadioButton>(*window, "RadioButton1")->click();
    findWidget<QPushButton>(*window, "SBSuspend")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dm->replacement().blacklistCaller, ReplacementFlow::Caller::StaffCardWindow);
    // Closed without a pick: back to duplicate.
    EXPECT_TRUE(findWidget<QPushButton>(*window, "SBDuplicate")->isChecked());
    EXPECT_FALSE(findWidget<QCheckBox>(*window, "CheckBox9")->isChecked());
}

TEST_F(StaffTest, TheHolderComesFromTheGridOrIsTypedAndARefusalWritesNothing)
{
    const auto window = open();
    auto* grid = findWidget<QTableWidget>(*window, "DBGrid1");
    ASSERT_GE(grid->rowCount(), 2);
    // The holder's id comes from column 0 of the clicked row, and its name fills Edit1 from column
    // 1.
    Q_EMIT grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(StaffCardDialog::holder().id, grid->item(0, 0)->text());
    EXPECT_EQ(findWidget<QLineEdit>(*window, "Edit1")->text(), grid->item(0, 1)->text());

    auto* edit = findWidget<QLineEdit>(*window, "Edit1");
    // A typed name is trimmed, and with no grid row behind it the holder id becomes "000".
    edit->setText(u" Night Porter "_s);
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(StaffCardDialog::holder().id, u"000"_s);
    EXPECT_EQ(StaffCardDialog::holder().name, u"Night Porter"_s);

    // Counters are reset so that only encoder calls caused by this click are counted.
    encoder.resetCounters();
    // With only a typed holder and no kind clicked, writing stops at one Hint with Msg17 and never
    // touches the encoder.
    findWidget<QPushButton>(*window, "BitBtn1")->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].caption, u"Hint"_s);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg17"}));
    EXPECT_EQ(encoder.callCount(), 0);
}

TEST_F(StaffTest, AWrittenCardShowsOnTheStatusLineAndEndsSuspendMode)
{
    // A fresh card must be on the encoder for the write to succeed.
    const QString serial = cardStore.newCard(CardKind::Classic1K, false);
    ASSERT_TRUE(cardStore.place(serial));
    const auto window = open();
    findWidget<QLineEdit>(*window, "Edit1")->setText(u"Night Porter"_s);
    findWidget<QRadioButton>(*window, "RadioButton12")->click();
    findWidget<QPushButton>(*window, "SBSuspend")->click();
    // After a successful write, the status line shows Msg5, Img_S is shown, and suspend mode falls
    // back to duplicate. The emergency loss counter reads 1, and the blacklist holds the typed
    // holder's id "000".
    findWidget<QPushButton>(*window, "BitBtn1")->click();
    EXPECT_EQ(findWidget<QLabel>(*window, "Label1")->text(), text(TextKey{"Message", "Msg5"}));
    EXPECT_TRUE(findWidget<QLabel>(*window, "Img_S")->isVisibleTo(window.get()));
    EXPECT_TRUE(findWidget<QPushButton>(*window, "SBDuplicate")->isChecked());
    EXPECT_EQ(dm->db().scalar(u"SELECT EmergLoss FROM LossTab"_s).toInt(), 1);
    EXPECT_EQ(dm->db().scalar(u"SELECT Staff_ID FROM blacklist"_s).toString(), u"000"_s);
}

TEST_F(StaffTest, ChkFSShowsOnlyWithF8)
{
    // Operator 9 holds F14 but not F8, so ChkFS must be hidden. Compare operator 1, whose F14
    // leaves ChkFS checked.
    installation.addOperator(u"9"_s, u"Clerk"_s, u"clerk-pass"_s, {u"F3"_s, u"F14"_s});
    logInAs(u"9"_s, u"Clerk"_s);
    const auto window = open();
    EXPECT_FALSE(findWidget<QCheckBox>(*window, "ChkFS")->isVisibleTo(window.get()));
}

// A database that fails under the holder's look-up ends that action with the database's message;
// the window stays and works again once the table is back.
TEST_F(StaffTest, ADatabaseFailureUnderAHandlerIsShownAndEndsOnlyThatAction)
{
    const auto window = open();
    // Renaming the staff table makes the holder's look-up fail without closing the database.
    dm->db().exec(u"ALTER TABLE staff RENAME TO staff_away"_s);
    auto* edit = findWidget<QLineEdit>(*window, "Edit1");
    edit->setText(u"Night Porter"_s);
    Q_EMIT edit->editingFinished();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].caption, u"Error"_s);
    // Only the text before the first '%' of MsgDbFailed is compared, because the rest carries the
    // database's own message.
    EXPECT_TRUE(
        messages.entries()[0].text.startsWith(text(TextKey{"Message", "MsgDbFailed"}).section(u'%', 0, 0)));
    EXPECT_TRUE(window->isVisible());

    // With the table back, the same signal brings no new message and sets the holder as usual.
    dm->db().exec(u"ALTER TABLE staff_away RENAME TO staff"_s);
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(StaffCardDialog::holder().id, u"000"_s);
}
