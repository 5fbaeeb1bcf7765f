/*
 * Opens the read-card window over a one-room hotel and checks what it lists, which image and label
 * it shows, and what its clear button does for cards placed on the fake encoder. The fixture
 * composes card images with the hotel's own code and places them in the card store, and the window
 * reads the card as soon as it opens. A callback given at construction counts board refreshes,
 * which the tests expect after a cleared guest card and not otherwise. The room's state is read
 * back from the database to see whether a clear freed it.
 */
#include "../read/TestCards.h"
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/db/Database.h"
#include "core/settings/ConfigKeys.h"
#include "gui/ReadCardDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The read-card window over a hotel with one occupied suite, 309 of Main (address 1, floor 3, room 09),
// with the administrator logged in.
class ReadCardWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
        Database& db = dm->db();
        HotelRows::addBuilding(db, u"Main"_s, u"1"_s);
        HotelRows::addFloor(db, u"Main"_s, u"3"_s, u"3"_s);
        HotelRows::addRoom(db, {u"1"_s, u"Main"_s, u"3"_s, u"309"_s, u"09"_s, u"Standard"_s, false, {}});
        // Room 309 is put in state 2 so a clear of its guest card can be seen to return it to 1.
        dm->Change_RoomSta(u"Main"_s, u"309"_s, 2);
        // ASSERT_NO_FATAL_FAILURE stops SetUp if the card layer fails to open, rather than running
        // the tests without an encoder.
        ASSERT_NO_FATAL_FAILURE(openCardLayer());
    }

    // Each pair puts two characters at a position of an image that also carries this hotel's code,
    // so the window treats it as one of its own cards.
    CardImage card(std::initializer_list<std::pair<int, const char*>> positions) const
    {
        return TestCards::compose(cards.hotelCode(), positions);
    }
    void placeGuestCard()
    {
        // The window lists this image as a guest card numbered 123456 for room 309 on floor 3 of
        // Main.
        CardImage image =
            card({{3, "0D"}, {5, "01"}, {6, "03"}, {9, "12"}, {10, "34"}, {11, "56"}, {32, "09"}});
        // The two time groups, at 16 and 22, are set from the fixture's clock: 100 days before now
        // and one day after.
        TestCards::putGroup(image, 16, clock.now().addDays(-100));
        TestCards::putGroup(image, 22, clock.now().addDays(1));
        // The serial identifies the placed card for later block edits.
        serial = TestCards::place(cardStore, cards, image);
    }
    void placeMasterCard()
    {
        // Listed by the window as a staff card numbered 560000.
        serial = TestCards::place(cardStore, cards, card({{3, "0C"}, {4, "56"}, {7, "04"}}));
    }

    // The window as the main window opens it, shown.
    std::unique_ptr<ReadCardDialog> open()
    {
        // The callback stands for the board refresh and only counts its calls.
        auto window = std::make_unique<ReadCardDialog>(*dm, cards, [this] { ++boardRefreshes; });
        window->show();
        return window;
    }
    QString memo(ReadCardDialog& window)
    {
        return findWidget<QPlainTextEdit>(window, "Memo1")->toPlainText();
    }
    QString label(ReadCardDialog& window) { return findWidget<QLabel>(window, "Label1")->text(); }
    // "S" when the success image shows, "F" for the failure image, "" for neither.
    QString image(ReadCardDialog& window)
    {
        // Both images can show at once, which gives "SF"; isVisibleTo judges them within the
        // window itself.
        return QString(findWidget<QLabel>(window, "Img_S")->isVisibleTo(&window) ? u"S"_s : QString()) +
               (findWidget<QLabel>(window, "Img_F")->isVisibleTo(&window) ? u"F"_s : QString());
    }
    // Reads the state straight from the room table, not through the window.
    int roomState() { return dm->db().scalar(u"SELECT room_sta FROM room WHERE room_name='309'"_s).toInt(); }

    QString serial;
    int boardRefreshes = 0;
};

TEST_F(ReadCardWindowTest, OpeningListsTheCardOnTheEncoder)
{
    placeGuestCard();
    cards.setResultBoxFlag(true); // left set by the staff card window
    const auto window = open();

    EXPECT_EQ(window->windowTitle(), text(TextKey{"Menu", "m5"}));
    EXPECT_EQ(findWidget<QPushButton>(*window, "bitbtn11")->text(), text(TextKey{"bitbtn", "bitbtn11"}));
    EXPECT_EQ(findWidget<QCheckBox>(*window, "CheckBox13")->text(), text(TextKey{"CheckBox", "CheckBox13"}));
    // The memo holds exactly the reader's listing lines joined by newlines.
    EXPECT_EQ(memo(*window), window->reader().listing().lines.join(u'\n'));
    EXPECT_TRUE(memo(*window).startsWith(u"Card type:Guest card\nCard No.:123456\nBuilding:Main\nFloor:3\n"
                                         u"Room No.:309\n"_s));
    EXPECT_EQ(image(*window), u"S"_s);
    EXPECT_EQ(label(*window), text(TextKey{"Message", "Msg21"}));
    EXPECT_TRUE(findWidget<QPushButton>(*window, "bitbtn11")->isEnabled());
    EXPECT_FALSE(findWidget<QCheckBox>(*window, "CheckBox13")->isChecked());
    // Opening the window clears the result-box flag, so no box repeats the line.
    EXPECT_FALSE(cards.resultBoxFlag());
    EXPECT_TRUE(messages.entries().isEmpty());

    // m5 reads again whatever lies on the encoder now.
    placeMasterCard();
    // m5 reads the encoder again without reopening the window.
    findWidget<QPushButton>(*window, "m5")->click();
    EXPECT_TRUE(memo(*window).startsWith(u"Card type:Staff card\nCard No.:560000\n"_s));
}

TEST_F(ReadCardWindowTest, ACardOfAnotherHotelIsNotListedAndCannotBeCleared)
{
    // A card composed with another hotel's code is not listed and gets Msg25, yet the success
    // image shows and no box appears.
    TestCards::place(cardStore, cards, TestCards::compose(u"918273"_s, {{3, "0C"}, {7, "04"}}));
    const auto window = open();
    EXPECT_EQ(memo(*window), QString());
    EXPECT_EQ(label(*window), text(TextKey{"Message", "Msg25"}));
    EXPECT_EQ(image(*window), u"S"_s);
    EXPECT_FALSE(findWidget<QPushButton>(*window, "bitbtn11")->isEnabled());
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(ReadCardWindowTest, NoCardOnTheEncoderIsAHint)
{
    const auto window = open();
    // An empty encoder gives a Hint box, no image and no listing.
    EXPECT_EQ(messages.texts(), QStringList{text(TextKey{"Message", "Msg44"})});
    EXPECT_EQ(messages.entries().value(0).caption, u"Hint"_s);
    EXPECT_EQ(memo(*window), QString());
    EXPECT_EQ(image(*window), QString());
    EXPECT_FALSE(findWidget<QPushButton>(*window, "bitbtn11")->isEnabled());
}

TEST_F(ReadCardWindowTest, ClearingAGuestCardFreesItsRoomRefreshesTheBoardAndClosesWhenAsked)
{
    // AutoCloseRD set to 1 beforehand makes the box start ticked.
    dm->stores().setConfig(ConfigKeys::AutoCloseRD, u"1"_s);
    placeGuestCard();
    const auto window = open();
    ASSERT_TRUE(findWidget<QCheckBox>(*window, "CheckBox13")->isChecked());

    findWidget<QPushButton>(*window, "bitbtn11")->click();
    // A successful guest-card clear returns 309 to state 1, refreshes the board once, empties the
    // memo and, with auto-close on, accepts the dialog.
    EXPECT_EQ(roomState(), 1);
    EXPECT_EQ(boardRefreshes, 1);
    EXPECT_EQ(label(*window), text(TextKey{"Message", "Msg23"}));
    EXPECT_EQ(memo(*window), QString());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(ReadCardWindowTest, ClearingAnotherKindLeavesTheBoardAndTheWindowOpen)
{
    placeMasterCard();
    const auto window = open();
    findWidget<QPushButton>(*window, "bitbtn11")->click();
    // A staff-card clear leaves 309 occupied and makes no refresh; the button is disabled
    // afterwards, as nothing is left to clear.
    EXPECT_EQ(roomState(), 2);
    EXPECT_EQ(boardRefreshes, 0);
    EXPECT_EQ(label(*window), text(TextKey{"Message", "Msg23"}));
    EXPECT_EQ(image(*window), u"S"_s);
    EXPECT_EQ(memo(*window), QString());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(findWidget<QPushButton>(*window, "bitbtn11")->isEnabled());
}

TEST_F(ReadCardWindowTest, AFailedClearKeepsTheListingAndTheButton)
{
    placeGuestCard();
    const auto window = open();
    const QString listed = memo(*window);
    // The check (5 calls), the main copy's select (4), its first block write.
    encoder.failCall(5 + 4 + 1);
    // The tenth encoder call fails, so the label shows Msg24 with the failure image, and the
    // listing, the button, the room state and the refresh count stay as they were.
    findWidget<QPushButton>(*window, "bitbtn11")->click();
    EXPECT_EQ(label(*window), text(TextKey{"Message", "Msg24"}));
    EXPECT_EQ(image(*window), u"F"_s);
    EXPECT_EQ(memo(*window), listed);
    EXPECT_TRUE(findWidget<QPushButton>(*window, "bitbtn11")->isEnabled());
    EXPECT_EQ(roomState(), 2);
    EXPECT_EQ(boardRefreshes, 0);
}

TEST_F(ReadCardWindowTest, TheAutoCloseBoxIsKeptInTheConfiguration)
{
    placeMasterCard();
    const auto window = open();
    QCheckBox* box = findWidget<QCheckBox>(*window, "CheckBox13");
    // Each click writes the box state at once, both to the data module's config and to the
    // installation's stored config.
    box->click();
    EXPECT_EQ(dm->config(ConfigKeys::AutoCloseRD), u"1"_s);
    EXPECT_EQ(installation.config(ConfigKeys::AutoCloseRD), u"1"_s);
    box->click();
    EXPECT_EQ(installation.config(ConfigKeys::AutoCloseRD), u"0"_s);
}

TEST_F(ReadCardWindowTest, ACardThatCannotBeDecodedShowsWhereItStopped)
{
    // An image the decoder cannot finish: the memo ends at the last field read, then the decode
    // error and the time field it stopped at, and the clear button stays enabled.
    TestCards::place(cardStore, cards, card({{3, "0B"}, {6, "25"}, {7, "01"}, {8, "01"}, {10, "24"}}));
    const auto window = open();
    EXPECT_EQ(image(*window), u"F"_s);
    EXPECT_EQ(label(*window), text(TextKey{"Message", "MsgDecodeFail"}));
    EXPECT_TRUE(memo(*window).endsWith(u"Date:2024/01/01\n"_s + text(TextKey{"Message", "MsgDecodeError"}) +
                                       u" Time:250000"_s));
    EXPECT_TRUE(findWidget<QPushButton>(*window, "bitbtn11")->isEnabled());
}

TEST_F(ReadCardWindowTest, AChannelCardWithoutItsBackupSectorWarnsAndListsTheRest)
{
    serial = TestCards::place(cardStore, cards, card({{3, "84"}, {16, "11"}, {17, "22"}, {18, "33"}}));
    // Block 51 of the placed card is overwritten through its serial; the window then shows Msg44
    // in a box, lists only the two empty user fields and still reports Msg21.
    TestCards::setBlock(cardStore, serial, 51, u"0123456789ABFF078069FFFFFFFFFFFF"_s);
    const auto window = open();
    EXPECT_EQ(messages.texts(), QStringList{text(TextKey{"Message", "Msg44"})});
    EXPECT_EQ(memo(*window), u"User ID:\nUser:"_s);
    EXPECT_EQ(label(*window), text(TextKey{"Message", "Msg21"}));
}
