// The function and channel cards the command line writes are the cards the function card window and
// the channel window write, and so are the rows.
#include "BothWaysDriver.h"
#include "core/encoder/SimEncoder.h"
#include "gui/ChannelCardDialog.h"
#include "gui/FunctionCardDialog.h"
#include "gui/Modal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QTimeEdit>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Serial for the forty-sector scenarios, in place of the fixture's kSerial.
constexpr const char* kLargeSerial = "0A0B0C0D";

// A window of the function card family, driven as an operator would.
using Window = WindowDriver<QWidget>;

// One row of the suite: the test name, the command line's arguments, and the steps onWindow runs
// on the function card window and again on any dialog that window opens modally.
struct Scenario
{
    const char* name;
    QStringList arguments;
    std::function<void(Window&)> onWindow;
    // When set, both stores make a Classic 4K card under kLargeSerial; otherwise a Classic 1K
    // under kSerial.
    bool fortySectors = false;
    // The label that shows the outcome, and its key.
    const char* resultLabel = "Label1";
    const char* resultKey = "Msg5";
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

class FunctionCardBothWaysTest : public BothWaysFixture, public ::testing::WithParamInterface<Scenario>
{
protected:
    void SetUp() override
    {
        BothWaysFixture::SetUp();
        if (IsSkipped())
            return;
        serial = QString::fromLatin1(GetParam().fortySectors ? kLargeSerial : kSerial);
        for (VirtualCardStore* each : {&store, &deskStore}) {
            // For a 1K card only the desk's store makes it; the command line's store makes none
            // here, so place must find kSerial there already.
            const bool made = GetParam().fortySectors || each == &deskStore;
            const CardKind kind = GetParam().fortySectors ? CardKind::Classic4K : CardKind::Classic1K;
            if (made) {
                ASSERT_EQ(each->newCard(kind, false, {}, serial), serial);
            }
            // Both cards are laid on their encoders before either side writes.
            ASSERT_TRUE(each->place(serial));
        }
    }

    // Starts the desk as the program starts, opens the encoder and drives the function card
    // window. A dialog it opens modally gets the same onWindow steps and supplies the result from
    // resultLabel; when that label is Label1, the result is read from the main window afterwards
    // instead. The result must be the scenario's message key; on failure the desk's messages are
    // printed.
    void throughTheWindow(const QDateTime& now)
    {
        StartedDesk started(desk.home(), now);
        ASSERT_NO_FATAL_FAILURE(started.start(u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword)));
        TDm& dm = started.dm;
        ASSERT_TRUE(started.cards().OpenEncoder());
        FunctionCardDialog window(dm, started.cards(), CardTypeNames::read(*dm.stores().LanguageStore()));
        window.show();
        QString result;
        Modal::setHook([&](QDialog& dialog) {
            dialog.show();
            Window channel(dialog);
            GetParam().onWindow(channel);
            result = channel.control<QLabel>(GetParam().resultLabel)->text();
            return int(QDialog::Accepted);
        });
        Window driven(window);
        GetParam().onWindow(driven);
        if (std::string(GetParam().resultLabel) == "Label1")
            result = driven.control<QLabel>("Label1")->text();
        EXPECT_EQ(result, dm.text(TextKey{"Message", GetParam().resultKey}))
            << started.messages.texts().join(u'\n').toStdString();
        // The hook captures result by reference, so it is cleared before this frame ends.
        Modal::setHook({});
    }

    QString serial;
};

void lockSetting(Window& w, const char* target)
{
    // Clicks the radio button that picks the lock-setting target.
    w.click(target);
}
} // namespace

TEST_P(FunctionCardBothWaysTest, TheSameCardAndTheSameRows)
{
    // Both sides write at the same moment, window first, so the cards and rows can match exactly.
    const QDateTime now(QDate(2024, 5, 10), QTime(14, 30, 15));
    ASSERT_NO_FATAL_FAILURE(throughTheWindow(now));
    ASSERT_NO_FATAL_FAILURE(throughTheCommandLine(GetParam().arguments, now));
    expectSameCard(serial);
    // The rows each installation recorded must match as well as the card bytes.
    EXPECT_EQ(guestRows(desk.db()), guestRows(db()));
}

INSTANTIATE_TEST_SUITE_P(
    FunctionWindow, FunctionCardBothWaysTest,
    ::testing::Values(
        Scenario{"ARoomLockOfSuitePartC",
                 {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"room"_s, u"--building"_s, u"Main"_s,
                  u"--room"_s, u"309"_s, u"--lock"_s, u"C"_s},
                 [](Window& w) {
                     // RadioButton9 picks the room target; the building and room are set through
                     // the window's setters rather than the picker, and RadioButton17 must come
                     // first because it enables RadioButton5.
                     lockSetting(w, "RadioButton9");
                     auto& window = static_cast<FunctionCardDialog&>(w.window());
                     window.setCurrentBuildingName(u"Main"_s);
                     window.setRoom(u"309"_s);
                     w.click("RadioButton17");
                     w.click("RadioButton5");
                     w.click("bitbtn3");
                 }},
        Scenario{"AFloorDoor",
                 {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"door"_s, u"--scope"_s, u"floor"_s,
                  u"--building"_s, u"Main"_s, u"--floor"_s, u"2"_s},
                 [](Window& w) {
                     lockSetting(w, "RadioButton10");
                     w.click("RadioButton15");
                     w.choose("ComboBox2", u"Main"_s);
                     w.choose("ComboBox3", u"2"_s);
                     w.click("bitbtn3");
                 }},
        Scenario{"TheThirdVipAccess",
                 {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"vip"_s, u"--vip"_s, u"3"_s},
                 [](Window& w) {
                     lockSetting(w, "RadioButton11");
                     // Index 2 is the third of ComboBox4's seven entries, matching --vip 3.
                     w.control<QComboBox>("ComboBox4")->setCurrentIndex(2);
                     w.click("bitbtn3");
                 }},
        Scenario{"AGroupDoor",
                 {u"function-card"_s, u"lock-setting"_s, u"--target"_s, u"group"_s, u"--building"_s,
                  u"Garden"_s, u"--group"_s, u"Poolside(1)"_s},
                 [](Window& w) {
                     lockSetting(w, "RadioButton2");
                     w.choose("ComboBox6", u"Garden"_s);
                     w.choose("ComboBox5", u"Poolside(1)"_s);
                     w.click("bitbtn3");
                 }},
        Scenario{"AClockCardOnASunday",
                 {u"function-card"_s, u"clock"_s, u"--date"_s, u"2024-05-12"_s, u"--time"_s, u"07:05:09"_s},
                 [](Window& w) {
                     // 2024-05-12 is a Sunday; the date and time match --date and --time.
                     w.control<QCheckBox>("CheckBox11")->setChecked(false);
                     w.control<QDateEdit>("Picker_Date")->setDate(QDate(2024, 5, 12));
                     w.control<QTimeEdit>("Picker_Time")->setTime(QTime(7, 5, 9));
                     w.click("bitbtn4");
                 }},
        Scenario{"ATimeBlockCard",
                 {u"function-card"_s, u"block-time"_s, u"--from"_s, u"19:30"_s},
                 [](Window& w) {
                     // RadioButton10 is what enables BitBtn7, which writes the block time card.
                     lockSetting(w, "RadioButton10");
                     w.control<QTimeEdit>("BlockTime3")->setTime(QTime(19, 30));
                     w.click("BitBtn7");
                 }},
        Scenario{"The0CFunctionCard",
                 {u"function-card"_s, u"fc0c"_s},
                 [](Window& w) {
                     w.click("bitbtn5");
                 }},
        Scenario{"AVersionCard",
                 {u"function-card"_s, u"version"_s},
                 [](Window& w) {
                     w.click("BtnVer");
                 }},
        Scenario{"ARecordCardForItem12",
                 {u"function-card"_s, u"record"_s, u"--item"_s, u"12"_s},
                 [](Window& w) {
                     // Index 11 is the twelfth of cmbdata's sixteen entries, matching --item 12;
                     // this scenario needs the forty-sector card.
                     w.control<QComboBox>("cmbdata")->setCurrentIndex(11);
                     w.click("RadioButton7");
                 },
                 true},
        Scenario{"AnAuthorizationCard",
                 {u"function-card"_s, u"authorization"_s},
                 [](Window& w) {
                     // bitbtn13 fills Edit2 with the hotel authorization code and enables
                     // bitbtn14, which writes; the outcome is Msg30 in Label1.
                     w.click("bitbtn13");
                     w.click("bitbtn14");
                 },
                 false,
                 "Label1",
                 "Msg30"},
        Scenario{"AChannelCardWithARepeatedFloor",
                 {u"channel-card"_s, u"--building"_s, u"Main"_s, u"--channel"_s, u"1=1"_s, u"--channel"_s,
                  u"3=4"_s, u"--channel"_s, u"64=1"_s},
                 [](Window& w) {
                     // The same steps run twice: on the function card window they only open the
                     // channel window through btndttdh; inside the hook, on the channel window,
                     // they choose floor 1 for channels 1 and 64 and floor 4 for channel 3, and
                     // the result is read from that window's Label17.
                     if (w.window().objectName() == u"TFmFunctionCard"_s) {
                         w.click("btndttdh");
                         return;
                     }
                     w.choose("cmbBuilding", u"Main"_s);
                     w.choose("cmbfloor1", u"1"_s);
                     w.choose("cmbfloor3", u"4"_s);
                     w.choose("cmbfloor64", u"1"_s);
                     w.click("btsetup");
                 },
                 true,
                 "Label17"}),
    [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });
