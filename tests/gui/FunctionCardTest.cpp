/*
 * Checks the function card window on its own with the administrator logged in: which controls each
 * target enables, that missing choices leave the card as it was, the picker that stays open beside
 * the window, and the channel window's floor lists. SetUp sets the authorization card code on the
 * data module, hands it to the card transactions before opening the encoder, and lays a fresh 1K
 * card, so every test starts with that card placed and the window shown.
 */
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/settings/CardTypeNames.h"
#include "gui/ChannelCardDialog.h"
#include "gui/FunctionCardDialog.h"
#include "gui/PickerDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
class FunctionCardWindowTest : public WindowFixture
{
protected:
    FunctionCardWindowTest() : WindowFixture(true) {}

    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
        dm->SetAuthCard_Code();
        // The hotel code must reach the card transactions before the encoder opens and before any
        // card is written.
        cards.setHotelCode(dm->GetAuthCard_Code());
        ASSERT_TRUE(cards.OpenEncoder());
        serial = cardStore.newCard(CardKind::Classic1K, false);
        ASSERT_TRUE(cardStore.place(serial));
        window = std::make_unique<FunctionCardDialog>(*dm, cards,
                                                      CardTypeNames::read(*dm->stores().LanguageStore()));
        window->show();
    }
    template <typename T> T* control(const char* name) { return findWidget<T>(*window, name); }
    void click(const char* name) { control<QAbstractButton>(name)->click(); }

    QString serial;
    std::unique_ptr<FunctionCardDialog> window;
};
} // namespace

TEST_F(FunctionCardWindowTest, TheTargetsEnableTheirControlsAndTheHiddenCardsStayHidden)
{
    // These buttons exist but stay hidden, and BitBtn7 and bitbtn14 start disabled until a target
    // enables them.
    for (const char* hidden : {"BitBtn1", "BtnPower", "BtnData1", "BtnData2", "BtnData3"})
        EXPECT_FALSE(control<QWidget>(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(control<QWidget>("BitBtn7")->isEnabled());
    EXPECT_FALSE(control<QWidget>("bitbtn14")->isEnabled());
    // Sixteen record items and seven VIP entries, the lists the both-ways scenarios index into.
    EXPECT_EQ(control<QComboBox>("cmbdata")->count(), 16);
    EXPECT_EQ(control<QComboBox>("ComboBox4")->count(), 7);

    // RadioButton10 enables BitBtn7 and RadioButton14, and only RadioButton14 then enables
    // ComboBox1.
    click("RadioButton10");
    EXPECT_TRUE(control<QWidget>("BitBtn7")->isEnabled());
    EXPECT_TRUE(control<QWidget>("RadioButton14")->isEnabled());
    EXPECT_FALSE(control<QWidget>("ComboBox1")->isEnabled());
    click("RadioButton14");
    EXPECT_TRUE(control<QWidget>("ComboBox1")->isEnabled());
    // RadioButton9 disables BitBtn7 and ComboBox1, and RadioButton5 stays disabled until
    // RadioButton17 is clicked.
    click("RadioButton9");
    EXPECT_FALSE(control<QWidget>("BitBtn7")->isEnabled());
    EXPECT_FALSE(control<QWidget>("ComboBox1")->isEnabled());
    EXPECT_FALSE(control<QWidget>("RadioButton5")->isEnabled());
    click("RadioButton17");
    EXPECT_TRUE(control<QWidget>("RadioButton5")->isEnabled());
    // bitbtn13 fills Edit2 with the code set in SetUp and enables bitbtn14.
    click("bitbtn13");
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), dm->GetAuthCard_Code());
    EXPECT_TRUE(control<QWidget>("bitbtn14")->isEnabled());
}

TEST_F(FunctionCardWindowTest, MissingChoicesShowMsg17AndLeaveTheCard)
{
    // Raw bytes kept before writing; bitbtn3 is pressed first with no target and then with the
    // room target but no room.
    const QByteArray card = cardStore.raw(serial);
    click("bitbtn3");
    click("RadioButton9");
    click("bitbtn3");
    // Each of the two attempts shows Msg17, and the card bytes are unchanged.
    EXPECT_EQ(messages.texts(), QStringList(2, text(TextKey{"Message", "Msg17"})));
    EXPECT_EQ(cardStore.raw(serial), card);
}

TEST_F(FunctionCardWindowTest, ThePickerStaysOpenBesideTheWindowAndFillsTheRoom)
{
    // SpeedButton1 opens the picker as a child of the window; it is not modal, so the test goes on
    // while it is open.
    click("SpeedButton1");
    PickerDialog* picker = window->findChild<PickerDialog*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isModal());
    // setRoom fills Edit1 while the picker is still open.
    window->setRoom(u"101"_s);
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), u"101"_s);
    picker->close();
}

TEST_F(FunctionCardWindowTest, TheChannelWindowOffersEachFloorAndTheEmptyEntry)
{
    ChannelCardDialog channel(*dm, cards);
    channel.show();
    auto* building = channel.findChild<QComboBox*>(u"cmbBuilding"_s);
    // The floor lists stay disabled until a building is chosen.
    EXPECT_FALSE(channel.floorList(1)->isEnabled());
    building->setCurrentIndex(building->findText(u"Main"_s));
    for (int n : {1, 64}) {
        QComboBox* list = channel.floorList(n);
        EXPECT_TRUE(list->isEnabled());
        // Every list starts on the empty entry, for both the first and the last channel.
        EXPECT_EQ(list->count(), 5) << "floors 1 to 4 and the empty entry";
        EXPECT_EQ(list->currentText(), QString());
    }
    // A 16-sector card is refused before anything is written.
    const QByteArray card = cardStore.raw(serial);
    channel.findChild<QPushButton*>(u"btsetup"_s)->click();
    EXPECT_EQ(messages.texts().value(0), text(TextKey{"Message", "MsgNeed40Sectors"}));
    EXPECT_EQ(cardStore.raw(serial), card);
}
