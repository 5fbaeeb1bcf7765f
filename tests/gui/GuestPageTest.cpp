/*
 * Tests the guest page of a shown main window by driving its widgets, found by object name, as a
 * clerk would. Tiles are chosen by emitting the board's double-click signal. Each test then checks
 * three things: the bytes of the card on the encoder through position(), the database through
 * scalar(), and the boxes shown through messages. Modal dialogs are answered by Modal::setHook,
 * whose function receives the dialog and returns its result. SetUp logs in before the window is
 * built, and places a fresh card after the window is shown.
 */
#include "gui/GuestPage.h"
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/settings/ConfigKeys.h"
#include "gui/DialogMessages.h"
#include "gui/MainWindow.h"
#include "gui/RoomBoardView.h"
#include "gui/StatusPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The guest page of the demo hotel (building Main, floors 1 to 4, rooms 101 to 410, suites 309, 310,
// 409, 410) with a hotel-ready card on the encoder, operated by the administrator.
class GuestPageTest : public WindowFixture
{
protected:
    GuestPageTest() : WindowFixture(true) {}
    // Logs in and prepares the card layer before the window is built, because the window takes dm
    // and cards at construction.
    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
        prepareCardLayer();
        window = std::make_unique<MainWindow>(*dm, cards);
        window->show(); // texts, the check-out time of day, the encoder

        // The serial is kept so that position() reads this same card after each write.
        serial = cardStore.newCard(CardKind::Classic1K, false);
        cardStore.place(serial);
    }
    template <typename T> T* control(const char* name) { return findWidget<T>(*window, name); }
    // Same lookup as a user's double-click: the first tile with the caption wins, and a missing
    // room is a non-fatal failure.
    void doubleClick(const QString& room)
    {
        RoomBoardView* board = control<RoomBoardView>("Room_ListView");
        for (int i = 0; i < board->count(); ++i)
            if (board->tiles().at(i).caption == room) {
                Q_EMIT board->tileDoubleClicked(i);
                return;
            }
        ADD_FAILURE() << "no room " << room.toStdString();
    }
    // Edit1 holds the room list. In single-room mode it holds just the room, for example "102". In
    // multi-room mode each entry ends with "|", for example "102|103|104|".
    QString rooms() { return control<QLineEdit>("Edit1")->text(); }
    GuestPage& page() { return *window->guestPage(); }
    // Card position p of the main copy (block 52 onwards) of the card on the encoder.
    QString position(int p)
    {
        const QByteArray raw = cardStore.raw(serial);
        return QString::fromLatin1(raw.mid(52 * 16 + p, 1).toHex().toUpper());
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        return installation.db().scalar(sql, values);
    }
    void fillGuest(const QString& name, const QString& id, const QString& nights)
    {
        control<QLineEdit>("Edit3")->setText(name);
        control<QLineEdit>("Edit4")->setText(id);
        control<QLineEdit>("Edit2")->setText(nights);
    }

    std::unique_ptr<MainWindow> window;
    QString serial;
};
} // namespace

// In single-room mode a second double-click replaces the room. In multi-room mode rooms are
// appended, a room already listed is ignored, and both card-mode buttons are disabled.
TEST_F(GuestPageTest, DoubleClickedRoomsFillTheListInSingleAndMultiRoomMode)
{
    doubleClick(u"101"_s);
    doubleClick(u"102"_s);
    EXPECT_EQ(rooms(), u"102"_s);

    control<QCheckBox>("CheckBox12")->click();
    EXPECT_FALSE(control<QToolButton>("SBNewCard")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("SBDuplicate")->isEnabled());
    doubleClick(u"103"_s);
    doubleClick(u"104"_s);
    doubleClick(u"103"_s); // already listed
    EXPECT_EQ(rooms(), u"102|103|104|"_s);
    EXPECT_TRUE(messages.entries().isEmpty());

    // A room of another floor is refused when the card is written, before the card is touched.
    doubleClick(u"201"_s);
    EXPECT_EQ(rooms(), u"102|103|104|201|"_s);
    EXPECT_TRUE(messages.entries().isEmpty());
    // Taken before the press, so that an equal card afterwards proves nothing was written.
    const QByteArray before = cardStore.raw(serial);
    control<QPushButton>("BitBtn1")->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg20"}));
    EXPECT_EQ(cardStore.raw(serial), before);
}

// The box shows only when a single suite is chosen. Typing two suites into Edit1 hides it, just as
// an ordinary room does.
TEST_F(GuestPageTest, TheSubRoomBoxShowsForASuiteOnly)
{
    auto* box = control<QGroupBox>("RadioButton17");
    doubleClick(u"309"_s);
    EXPECT_FALSE(box->isHidden());
    doubleClick(u"308"_s);
    EXPECT_TRUE(box->isHidden());
    control<QLineEdit>("Edit1")->setText(u"309|310|"_s);
    EXPECT_TRUE(box->isHidden());
}

// Nights and the check-out date update each other. Blank or non-numeric nights give today's date,
// and setting the date back to today gives "0" nights. The stay timer runs every 10000 ms.
TEST_F(GuestPageTest, NightsAndCheckOutDateFollowEachOther)
{
    auto* nights = control<QLineEdit>("Edit2");
    auto* date = control<QDateEdit>("DateTimePicker1");
    const QDate today = clock.now().date();
    nights->setText(u"2"_s);
    EXPECT_EQ(date->date(), today.addDays(2));
    nights->setText(QString());
    EXPECT_EQ(date->date(), today);
    nights->setText(u"x"_s);
    EXPECT_EQ(date->date(), today);
    date->setDate(today.addDays(3));
    EXPECT_EQ(nights->text(), u"3"_s);
    date->setDate(today);
    EXPECT_EQ(nights->text(), u"0"_s);
    EXPECT_EQ(page().stayTimer()->interval(), 10000);

    // The timer recomputes the date from today, so a day later the same nights give a later date.
    nights->setText(u"1"_s);
    // 86400 seconds is one day. One night counted from the new today lands on the original today
    // plus 2.
    clock.advanceSeconds(86400);
    page().applyStayDays();
    EXPECT_EQ(date->date(), today.addDays(2));
}

TEST_F(GuestPageTest, ANewCardIsWrittenRecordedAndShown)
{
    // Goes through the whole issue path: write the card, record it in the room, blacklist and
    // IssCardRec rows, then show the result in a box, in the write panel and on the board.
    doubleClick(u"305"_s);
    fillGuest(u"Ann O'Hara"_s, u"P-100%"_s, u"2"_s);
    control<QPushButton>("BitBtn1")->click();

    ASSERT_TRUE(page().lastIssue().ok()) << page().lastIssue().text(*dm).toStdString();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg5"}));
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Information);
    EXPECT_EQ(window->writePanel()->text(), text(TextKey{"Message", "Msg5"}));
    EXPECT_EQ(window->writePanel()->imageIndex(), 4);

    EXPECT_EQ(position(3), u"0D"_s);
    EXPECT_EQ(position(4), u"01"_s);
    // 2 after the issue, where AFailedWriteIsShownAndNothingIsRecorded finds every room at 1 when
    // nothing was written.
    EXPECT_EQ(scalar(u"SELECT room_sta FROM room WHERE building_name='Main' AND room_name='305'"_s).toInt(),
              2);
    EXPECT_EQ(
        scalar(u"SELECT UserName FROM room WHERE building_name='Main' AND room_name='305'"_s).toString(),
        u"Ann O'Hara"_s);
    EXPECT_EQ(scalar(u"SELECT Black_CardNo FROM blacklist WHERE Black_RoomName='305'"_s).toString(),
              page().lastIssue().cardNumber);
    EXPECT_EQ(scalar(u"SELECT Operator FROM IssCardRec WHERE CardNO=?"_s, {page().lastIssue().cardNumber})
                  .toString(),
              u"Administrator"_s);
    const QDateTime checkOut = Database::toTime(
        scalar(u"SELECT CheckOut FROM room WHERE building_name='Main' AND room_name='305'"_s));
    // With 2 nights, check-out is two days after today at 12:00.
    EXPECT_EQ(checkOut, QDateTime(clock.now().date().addDays(2), QTime(12, 0)));

    // The board shows the room occupied.
    RoomBoardView* board = control<RoomBoardView>("Room_ListView");
    // Checks only the tile captioned 305; if no such tile exists, the loop asserts nothing.
    for (const RoomBoardView::Tile& tile : board->tiles()) {
        if (tile.caption == u"305"_s) {
            EXPECT_EQ(tile.imageIndex, 1);
        }
    }
}

// With no card on the encoder the write is refused with a warning. No blacklist row is added, and
// no room leaves state 1.
TEST_F(GuestPageTest, AFailedWriteIsShownAndNothingIsRecorded)
{
    cardStore.remove();
    doubleClick(u"305"_s);
    control<QPushButton>("BitBtn1")->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg44"}));
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM room WHERE room_sta<>1"_s).toInt(), 0);

    messages.clear();
    control<QLineEdit>("Edit1")->clear();
    // The card is still missing, yet the empty room list is the one reported.
    control<QPushButton>("BitBtn1")->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg19"}));
}

// The first issue yields a six-character number. The hook reads column 5 of the first listed row,
// then double-clicks that row to pick it. The next new card carries the lost number in bytes 12 to
// 14, whose three bytes print as the six hex digits. The pick then clears and the page returns to
// duplicate mode, so the following card carries zeros there.
TEST_F(GuestPageTest, AReplacementCarriesTheLostNumberOnTheNextNewCardOnly)
{
    doubleClick(u"305"_s);
    fillGuest(u"Lost"_s, u"1"_s, u"1"_s);
    control<QPushButton>("BitBtn1")->click();
    const QString lost = page().lastIssue().cardNumber;
    ASSERT_EQ(lost.size(), 6);

    // Pressing the replacement button lists the room's cards; a double-click picks the lost one.
    QString listed;
    // Returns Rejected without clicking when the grid is missing or empty; otherwise the dialog's
    // own result after the double-click.
    Modal::setHook([&listed](QDialog& dialog) {
        dialog.show();
        auto* grid = dialog.findChild<QTableView*>(u"DBGrid1"_s);
        EXPECT_NE(grid, nullptr);
        if (grid == nullptr || grid->model()->rowCount() == 0)
            return int(QDialog::Rejected);
        listed = grid->model()->index(0, 5).data().toString();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(0, 0)).center());
        return dialog.result();
    });
    control<QToolButton>("SBNewCard")->click();
    EXPECT_EQ(listed, lost);
    EXPECT_TRUE(dm->replacement().picked());
    EXPECT_TRUE(control<QCheckBox>("CheckBox9")->isChecked());

    control<QPushButton>("BitBtn1")->click();
    ASSERT_TRUE(page().lastIssue().ok());
    EXPECT_EQ(position(12) + position(13) + position(14), lost);
    EXPECT_FALSE(dm->replacement().picked());
    EXPECT_FALSE(control<QCheckBox>("CheckBox9")->isChecked());
    EXPECT_TRUE(control<QToolButton>("SBDuplicate")->isChecked());

    control<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(position(12) + position(13) + position(14), u"000000"_s);
}

// A rejected lost-card window leaves no pick and no CheckBox9 tick, and the page returns to
// duplicate mode.
TEST_F(GuestPageTest, AReplacementClosedWithoutAPickGoesBackToDuplicateMode)
{
    Modal::setHook([](QDialog& dialog) {
        dialog.reject();
        return int(QDialog::Rejected);
    });
    control<QToolButton>("SBNewCard")->click();
    EXPECT_TRUE(control<QToolButton>("SBDuplicate")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("CheckBox9")->isChecked());
    EXPECT_FALSE(dm->replacement().picked());
}

// A duplicate written an hour later keeps bytes 16 to 21 of the first card. Byte 4 reads "00"
// instead of the "01" of a new card, and the card number changes.
TEST_F(GuestPageTest, ADuplicateKeepsTheStaysCheckIn)
{
    doubleClick(u"305"_s);
    fillGuest(u"Dup"_s, u"9"_s, u"1"_s);
    control<QPushButton>("BitBtn1")->click();
    const QString first =
        position(16) + position(17) + position(18) + position(19) + position(20) + position(21);
    const QString firstNumber = page().lastIssue().cardNumber;
    clock.advanceSeconds(3600);
    control<QToolButton>("SBDuplicate")->click();
    ASSERT_TRUE(page().lastIssue().ok());
    EXPECT_EQ(position(4), u"00"_s);
    EXPECT_EQ(position(16) + position(17) + position(18) + position(19) + position(20) + position(21), first);
    EXPECT_NE(page().lastIssue().cardNumber, firstNumber);
}

// Without a room, BitBtn3 only shows Msg19. With a room, it opens TFmElev, and menu action m5
// opens TFmReadCard. The hook records each dialog's name and rejects it.
TEST_F(GuestPageTest, TheElevatorButtonNeedsARoomAndTheReadCardWindowNeedsF5)
{
    ASSERT_FALSE(control<QPushButton>("BitBtn3")->isHidden()); // the administrator holds F13
    control<QPushButton>("BitBtn3")->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg19"}));

    QStringList opened;
    Modal::setHook([&opened](QDialog& dialog) {
        opened.append(dialog.objectName());
        return int(QDialog::Rejected);
    });
    control<QLineEdit>("Edit1")->setText(u"1205"_s);
    control<QPushButton>("BitBtn3")->click();
    window->findChild<QAction*>(u"m5"_s)->trigger();
    EXPECT_EQ(opened, QStringList({u"TFmElev"_s, u"TFmReadCard"_s}));
}

TEST_F(GuestPageTest, ADatabaseThatCannotRecordTheCardIsShownAsAnErrorBeforeTheCardIsTouched)
{
    // Every insert into IssCardRec now aborts, so recording the card fails.
    installation.db().exec(
        u"CREATE TRIGGER refuse_issue BEFORE INSERT ON IssCardRec BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    doubleClick(u"305"_s);
    fillGuest(u"Late"_s, u"7"_s, u"1"_s);
    control<QPushButton>("BitBtn1")->click();

    // The failure comes before writing: cardWritten stays false and room 305 stays at 1. The write
    // panel repeats the error box's text.
    ASSERT_EQ(page().lastIssue().status, GuestCardOutcome::Status::DatabaseFailed);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].caption, u"Error"_s);
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
    EXPECT_FALSE(window->guestPage()->lastIssue().cardWritten);
    // No card was written: the status bar shows the failure, never a success.
    EXPECT_EQ(window->writePanel()->imageIndex(), 5);
    EXPECT_EQ(window->writePanel()->text(), messages.entries()[0].text);
    EXPECT_EQ(scalar(u"SELECT room_sta FROM room WHERE building_name='Main' AND room_name='305'"_s).toInt(),
              1);
}

// Choosing another building empties the room list and the building label follows it. A press then
// is refused with Msg19 and leaves the card unchanged.
TEST_F(GuestPageTest, AnotherBuildingEmptiesTheRoomsAndTheCardGoesToTheRoomShown)
{
    auto* buildings = control<QComboBox>("ComboBox1");
    auto* shown = control<QLabel>("LbRoomBuilding");
    // Emitting activated runs the handler a user's pick would; setCurrentIndex alone would not.
    const auto choose = [buildings](const QString& building) {
        buildings->setCurrentIndex(buildings->findText(building));
        Q_EMIT buildings->activated(buildings->currentIndex());
    };
    doubleClick(u"102"_s);
    EXPECT_TRUE(shown->text().endsWith(u"Main"_s)) << shown->text().toStdString();

    choose(u"Garden"_s);
    EXPECT_EQ(rooms(), QString());
    EXPECT_TRUE(shown->text().endsWith(u"Garden"_s)) << shown->text().toStdString();
    const QByteArray blank = cardStore.raw(serial);
    control<QPushButton>("BitBtn1")->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg19"}));
    EXPECT_EQ(cardStore.raw(serial), blank);

    // Garden's own 102, chosen on Garden's board, is the room written and occupied.
    doubleClick(u"102"_s);
    control<QPushButton>("BitBtn1")->click();
    ASSERT_TRUE(page().lastIssue().ok()) << page().lastIssue().text(*dm).toStdString();
    const int garden =
        scalar(u"SELECT building_addr FROM building WHERE building_name='Garden'"_s).toString().toInt();
    // Byte 5 must equal Garden's building_addr as two uppercase hex digits; for example, an
    // address of 10 would read "0A".
    EXPECT_EQ(position(5), u"%1"_s.arg(garden, 2, 16, QChar(u'0')).toUpper());
    EXPECT_EQ(scalar(u"SELECT room_sta FROM room WHERE building_name='Garden' AND room_name='102'"_s).toInt(),
              2);
    EXPECT_EQ(scalar(u"SELECT room_sta FROM room WHERE building_name='Main' AND room_name='102'"_s).toInt(),
              1);

    // Coming back to the same building keeps the rooms chosen.
    choose(u"Garden"_s);
    EXPECT_EQ(rooms(), u"102"_s);
}

// Each refusal follows a fresh success, so the panel must move from the success state to the
// refusal's text.
TEST_F(GuestPageTest, EveryAttemptReplacesTheWriteOutcomeInTheStatusBar)
{
    doubleClick(u"305"_s);
    control<QPushButton>("BitBtn1")->click();
    ASSERT_TRUE(page().lastIssue().ok());
    EXPECT_EQ(window->writePanel()->text(), text(TextKey{"Message", "Msg5"}));
    EXPECT_EQ(window->writePanel()->imageIndex(), 4);

    const struct
    {
        const char* name;
        std::function<void()> arrange;
        TextKey expected;
    } refusals[] = {
        {"no card on the encoder", [this] { cardStore.remove(); }, TextKey{"Message", "Msg44"}},
        {"no room chosen", [this] { control<QLineEdit>("Edit1")->clear(); }, TextKey{"Message", "Msg19"}},
        {"a line break in the name", [this] { control<QLineEdit>("Edit3")->setText(u"A\nB"_s); },
         TextKey{"Message", "MsgControlChars"}},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // Puts the card back, because the first refusal removes it.
        cardStore.place(serial);
        doubleClick(u"305"_s);
        // Starts each success with an empty name, which must still write, after the previous
        // refusal may have left "A\nB" in the field.
        control<QLineEdit>("Edit3")->clear();
        control<QPushButton>("BitBtn1")->click();
        ASSERT_EQ(window->writePanel()->imageIndex(), 4) << "the success before each refusal";

        refusal.arrange();
        control<QPushButton>("BitBtn1")->click();
        EXPECT_EQ(window->writePanel()->text(), text(refusal.expected));
        EXPECT_EQ(window->writePanel()->imageIndex(), 5);
    }
}

// PanelLost shows only while a lost card is picked. Cancel picks nothing. OK picks the first card
// and shows its number and guest name. BtnDropLost clears the pick, so the next new card carries
// zeros in bytes 12 to 14.
TEST_F(GuestPageTest, APendingReplacementShowsTheLostCardAndCanBeDropped)
{
    doubleClick(u"305"_s);
    fillGuest(u"Mia Lost"_s, u"1"_s, u"1"_s);
    control<QPushButton>("BitBtn1")->click();
    const QString lost = page().lastIssue().cardNumber;
    auto* pending = control<QFrame>("PanelLost");
    EXPECT_TRUE(pending->isHidden());

    // Cancel in the lost-card window keeps no pick and shows none.
    Modal::setHook([](QDialog& dialog) {
        dialog.show();
        dialog.findChild<QPushButton*>(u"BtnCancel"_s)->click();
        return dialog.result();
    });
    control<QToolButton>("SBNewCard")->click();
    EXPECT_FALSE(dm->replacement().picked());
    EXPECT_TRUE(pending->isHidden());
    EXPECT_TRUE(control<QToolButton>("SBDuplicate")->isChecked());

    Modal::setHook([](QDialog& dialog) {
        dialog.show();
        dialog.findChild<QPushButton*>(u"BtnOK"_s)->click();
        return dialog.result();
    });
    control<QToolButton>("SBNewCard")->click();
    ASSERT_TRUE(dm->replacement().picked());
    EXPECT_FALSE(pending->isHidden());
    EXPECT_EQ(control<QLabel>("LbLostCard")->text(),
              text(TextKey{"label", "LostPending"}).arg(lost, u"Mia Lost"_s));

    // Dropped, the next new card replaces nothing.
    control<QToolButton>("BtnDropLost")->click();
    EXPECT_FALSE(dm->replacement().picked());
    EXPECT_TRUE(pending->isHidden());
    EXPECT_TRUE(control<QToolButton>("SBDuplicate")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("CheckBox9")->isChecked());
    control<QPushButton>("BitBtn1")->click();
    ASSERT_TRUE(page().lastIssue().ok());
    EXPECT_EQ(position(12) + position(13) + position(14), u"000000"_s);
}

TEST_F(GuestPageTest, ArrowsAndEnterTakeARoomFromTheBoard)
{
    window->resize(1366, 768);
    // Triggers menu action m2, then processes events so the board is laid out at this size before
    // keys are sent.
    window->findChild<QAction*>(u"m2"_s)->trigger();
    QCoreApplication::processEvents();
    RoomBoardView* board = control<RoomBoardView>("Room_ListView");
    board->setFocus();
    const auto current = [board] {
        return board->currentIndex() < 0 ? QString() : board->tiles().at(board->currentIndex()).caption;
    };
    const struct
    {
        Qt::Key key;
        QString expected;
    } steps[] = {
        {Qt::Key_Right, u"101"_s}, // the first key only enters the board
        {Qt::Key_Right, u"102"_s}, {Qt::Key_Down, u"202"_s}, {Qt::Key_Down, u"302"_s},
        {Qt::Key_Left, u"301"_s},  {Qt::Key_Left, u"210"_s}, {Qt::Key_Up, u"110"_s},
        {Qt::Key_Up, u"110"_s}, // the top row has nothing above
        {Qt::Key_End, u"410"_s},   {Qt::Key_Home, u"101"_s}, {Qt::Key_Down, u"201"_s},
    };
    for (const auto& step : steps) {
        QTest::keyClick(board, step.key);
        EXPECT_EQ(current(), step.expected) << QKeySequence(step.key).toString().toStdString();
    }
    // Return takes the current tile into Edit1, and the main window reports the same room.
    QTest::keyClick(board, Qt::Key_Return);
    EXPECT_EQ(rooms(), u"201"_s);
    EXPECT_EQ(window->R_ChangeStaRoomNo(), u"201"_s);
}

// At 1366 x 768 every item of the main menu shows on the tool bar itself: none hides behind the
// overflow button, where a clerk would not look for it.
TEST_F(GuestPageTest, AtASmallScreensSizeTheWholeMenuFitsOnTheToolBar)
{
    window->resize(1366, 768);
    QCoreApplication::processEvents();
    auto* toolBar = control<QToolBar>("MainMenu1");
    // Qt gives the tool bar's extension button this object name; the test fails when it isn't
    // found.
    auto* overflow = toolBar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(overflow->isVisible());
    // Hidden actions and separators have no button to check.
    for (QAction* item : toolBar->actions()) {
        if (!item->isVisible() || item->isSeparator())
            continue;
        const QWidget* button = toolBar->widgetForAction(item);
        ASSERT_NE(button, nullptr) << item->objectName().toStdString();
        EXPECT_TRUE(button->isVisible()) << item->objectName().toStdString();
    }
}

// Switching to Chinese changes the encoder and write panels, and also the buttons of a real
// QMessageBox. Switching back to English restores the write panel's text and Latin button texts.
TEST_F(GuestPageTest, AfterASwitchToChineseTheStatusBarAndQtsOwnButtonsAreChinese)
{
    doubleClick(u"305"_s);
    control<QPushButton>("BitBtn1")->click();
    ASSERT_TRUE(page().lastIssue().ok());
    const QString englishEncoder = window->encoderPanel()->text();
    const QString englishWritten = window->writePanel()->text();

    // The language is picked in the login dialog of the operator switch.
    const auto pickLanguage = [this](const QString& language) {
        // The hook emits activated on the login dialog's language box, then rejects the dialog, so
        // the language changes without an operator switch.
        Modal::setHook([language](QDialog& dialog) {
            auto* languages = dialog.findChild<QComboBox*>(u"ComboLanguage"_s);
            Q_EMIT languages->activated(languages->findText(language));
            return int(QDialog::Rejected);
        });
        window->findChild<QAction*>(u"m8"_s)->trigger();
    };
    // The buttons of a real question box, read while it is open.
    const auto boxButtons = [this] {
        QStringList texts;
        // A zero-delay timer fires inside the message box's own event loop. It reads the buttons
        // there, then clicks Cancel so that askOkCancel returns.
        QTimer::singleShot(0, window.get(), [&texts] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            for (QAbstractButton* button : box->buttons())
                texts.append(button->text());
            box->button(QMessageBox::Cancel)->click();
        });
        DialogMessages().askOkCancel(u"Hint"_s, MessageIcon::Question, text(TextKey{"Message", "Msg41"}));
        return texts;
    };
    // A button text with no Latin letter counts as Chinese, and one with a Latin letter counts as
    // English.
    static const QRegularExpression latin(u"[A-Za-z]"_s);

    pickLanguage(u"Chinese"_s);
    EXPECT_EQ(window->encoderPanel()->text(), text(TextKey{"Message", "Msg2"}));
    EXPECT_NE(window->encoderPanel()->text(), englishEncoder);
    EXPECT_EQ(window->writePanel()->text(), text(TextKey{"Message", "Msg5"}));
    EXPECT_NE(window->writePanel()->text(), englishWritten);
    const QStringList chinese = boxButtons();
    ASSERT_EQ(chinese.size(), 2);
    for (const QString& button : chinese)
        EXPECT_FALSE(button.contains(latin)) << button.toStdString();

    // Back in English, Qt's texts are English again.
    pickLanguage(u"English"_s);
    EXPECT_EQ(window->writePanel()->text(), englishWritten);
    const QStringList english = boxButtons();
    ASSERT_EQ(english.size(), 2);
    for (const QString& button : english)
        EXPECT_TRUE(button.contains(latin)) << button.toStdString();
}
