#include "../records/RecordCardFixture.h"
#include "WindowFixture.h"
#include "gui/TFmOpenings.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {
// The opening-records window over a record card a room lock of Main (address 1), floor 3, room 09
// filled, with the administrator logged in.
class OpeningsWindowTest : public WindowFixture
{
protected:
    static constexpr const char* kSerial = "0F0F0F0F";

    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
        HotelRows::addBuilding(db(), u"Main"_s, u"1"_s);
        ASSERT_NO_FATAL_FAILURE(openCardLayer());
        ASSERT_EQ(cardStore.newCard(CardKind::Classic4K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(cardStore.place(QString::fromLatin1(kSerial)));
        dm->InsertIssCardRec(text(TextKey{"Cardtype", "P7"}), u"309"_s, u"123456"_s, clock.now(), {}, {},
                             u"P-1"_s, u"Ann Example"_s, u"Desk"_s);
    }

    void compose(const ComposedRecordCard& card)
    {
        ASSERT_NO_FATAL_FAILURE(composeRecordCard(cardStore, QString::fromLatin1(kSerial), hotel, card));
    }

    template <typename T> T* child(const char* name)
    {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void open()
    {
        window = std::make_unique<TFmOpenings>(*dm, cards);
        window->show();
    }

    std::unique_ptr<TFmOpenings> window;
};

TEST_F(OpeningsWindowTest, TheReadButtonListsTheCardsRowsWithTheirCount)
{
    ComposedRecordCard card;
    card.floor = 3;
    card.room = 9;
    card.kind = 0x00;
    card.ringStart = 2;
    card.slots[2] = slotText(u"0D"_s, u"123456"_s, u"3010100524"_s);
    card.slots[1] = slotText(u"0D"_s, u"123456"_s, u"0009100524"_s);
    card.slots[210] = slotText(u"0D"_s, u"123456"_s, u"0009311324"_s); // month 13
    compose(card);
    open();
    auto* grid = child<QTableWidget>("DBGrid1");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), text(TextKey{"label", "lb43"}));
    EXPECT_EQ(child<QPushButton>("BitBtn12")->text(), text(TextKey{"bitbtn", "bitbtn12"}));

    child<QPushButton>("BitBtn12")->click();
    ASSERT_EQ(grid->rowCount(), 2) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(grid->item(0, 0)->text(), u"1"_s);
    EXPECT_EQ(grid->item(0, 1)->text(), u"Main"_s);
    EXPECT_EQ(grid->item(0, 2)->text(), u"0309"_s);
    EXPECT_EQ(grid->item(0, 3)->text(), text(TextKey{"Menu", "m2"}));
    EXPECT_EQ(grid->item(0, 5)->text(), u"Ann Example"_s);
    EXPECT_TRUE(grid->item(0, 6)->text().contains(u"10:30"_s));
    const QString count = child<QLabel>("m6")->text();
    EXPECT_TRUE(count.startsWith(text(TextKey{"Menu", "m6"}) + u": 2"_s)) << count.toStdString();
    EXPECT_TRUE(count.contains(u'1')) << count.toStdString(); // one record skipped
    EXPECT_TRUE(child<QPushButton>("BitBtn12")->isEnabled());
    EXPECT_FALSE(child<QWidget>("Panel2")->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(OpeningsWindowTest, ACardNoLockFilledShowsItsMessageAndKeepsTheButton)
{
    ComposedRecordCard card;
    card.filled = 0;
    compose(card);
    open();
    child<QPushButton>("BitBtn12")->click();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().at(0), text(TextKey{"Message", "Msg36"}));
    EXPECT_EQ(child<QTableWidget>("DBGrid1")->rowCount(), 0);
    EXPECT_TRUE(child<QPushButton>("BitBtn12")->isEnabled());
}
} // namespace
