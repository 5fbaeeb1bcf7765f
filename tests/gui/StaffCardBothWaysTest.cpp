// The staff card the command line writes is the card the staff card window writes, and so are the rows.
#include "BothWaysDriver.h"
#include "core/encoder/SimEncoder.h"
#include "gui/StaffCardDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The staff card window, driven as an operator would.
class Window : public WindowDriver<StaffCardDialog>
{
public:
    using WindowDriver::WindowDriver;

    // A double click on the staff row of that name.
    void holderRow(const QString& name)
    {
        // Scans column 1 of the staff grid top to bottom and emits the double-click signal for the
        // first row whose text equals the name, as the operator's double click would. If no row
        // matches, it records a non-fatal failure, so the step still runs on but the test fails.
        auto* grid = control<QTableWidget>("DBGrid1");
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 1)->text() == name) {
                Q_EMIT grid->cellDoubleClicked(row, 1);
                return;
            }
        }
        ADD_FAILURE() << "no staff row " << name.toStdString();
    }
    // Emits editingFinished by hand after setText, because setText alone does not emit it; the
    // window's holder look-up runs on that signal.
    void typeHolder(const QString& name)
    {
        auto* edit = control<QLineEdit>("Edit1");
        edit->setText(name);
        Q_EMIT edit->editingFinished();
    }
    // What the picker leaves in the window: the list and the building clicked last.
    void picked(PickerTarget::List list, const QStringList& entries, const QString& building)
    {
        // Stands in for the picker dialog by setting the list and the current building straight on
        // the window. The building goes in after the list, as the last building clicked.
        window().setEntries(list, entries);
        window().setCurrentBuildingName(building);
    }
};

// One card write made twice: the command-line arguments and the window actions that must produce
// the same card and rows.
struct Step
{
    // After "staff-card"; "{lost}" stands for the number of the card written by the step before.
    QStringList arguments;
    // Runs on the freshly shown window before BitBtn1 is clicked to write the card.
    std::function<void(Window&)> onWindow;
};

struct Scenario
{
    // Printed by PrintTo and used as the generated test name, so it must be unique and hold only
    // letters, digits or underscores, as gtest requires of parameter names.
    const char* name;
    QList<Step> steps;
};

// Found by gtest through argument-dependent lookup, so failure output shows the scenario's name
// instead of its raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

// Appends the first LossTab row's counters, joined with '/', to the guest rows. Right after SetUp
// this tail reads "254/7/0".
QString staffRows(Database& db)
{
    return guestRows(db) +
           db.scalar(u"SELECT MasterLoss || '/' || EmergLoss || '/' || Enclose FROM LossTab"_s).toString();
}

// Two demo installations made alike with a card of the same serial on each encoder. Each step writes a
// staff card on the one through the staff card window of a freshly started desk and on the other
// through frontdesk-cli, both at the same time with the random source seeded with 7; then the cards
// must be equal byte for byte and the register, issue log and loss counters row for row.
class StaffCardBothWaysTest : public BothWaysFixture, public ::testing::WithParamInterface<Scenario>
{
protected:
    // Stops early when the base fixture skips. Otherwise it makes the card with the fixed serial
    // on the desk's card store, checks the serial was kept, places the card, and gives both
    // databases the same loss counters so they start out equal.
    void SetUp() override
    {
        BothWaysFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(deskStore.newCard(CardKind::Classic1K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(deskStore.place(QString::fromLatin1(kSerial)));
        for (Database* each : {&db(), &desk.db()})
            each->exec(u"UPDATE LossTab SET MasterLoss=254, EmergLoss=7, Enclose=0"_s);
    }

    // The desk starts at the step's time, logged in as operator 1 with the admin password, and the
    // encoder is opened before the dialog is built on the desk's data module and cards. `window`
    // is declared after `started`, so it is destroyed first, while the objects it refers to still
    // exist. On a wrong status line, the desk's collected messages are printed.
    void throughTheWindow(const Step& step, const QDateTime& now)
    {
        StartedDesk started(desk.home(), now);
        ASSERT_NO_FATAL_FAILURE(started.start(u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword)));
        TDm& dm = started.dm;
        ASSERT_TRUE(started.cards().OpenEncoder());
        StaffCardDialog window(dm, started.cards(), CardTypeNames::read(*dm.stores().LanguageStore()));
        window.show();
        Window driven(window);
        step.onWindow(driven);
        driven.click("BitBtn1");
        EXPECT_EQ(window.findChild<QLabel*>(u"Label1"_s)->text(), dm.text(TextKey{"Message", "Msg5"}))
            << started.messages.texts().join(u'\n').toStdString();
        // Clears any modal hook a step installed, so it cannot answer dialogs in the next step.
        Modal::setHook({});
    }

    // Prefixes "staff-card" and swaps only an argument that is exactly "{lost}" for the given card
    // number; every other argument goes through verbatim.
    void throughTheCommandLine(const Step& step, const QDateTime& now, const QString& lost)
    {
        QStringList arguments{u"staff-card"_s};
        for (const QString& argument : step.arguments)
            arguments.append(argument == u"{lost}"_s ? lost : argument);
        BothWaysFixture::throughTheCommandLine(arguments, now);
    }
};

// The kind is clicked before the list is set, because a kind's click empties the lists.
// RadioButton1 is the floor kind, whose list is ListBox2.
void chooseFloors(Window& w, const QStringList& floors)
{
    w.click("RadioButton1");
    w.picked(PickerTarget::List::Floors, floors, u"Main"_s);
}

} // namespace

// Steps run in order on the same two installations, so each step starts from the rows the step
// before left.
TEST_P(StaffCardBothWaysTest, TheSameCardAndTheSameRows)
{
    const QDateTime start(QDate(2024, 5, 10), QTime(14, 30, 15));
    int number = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(u"step %1: %2"_s.arg(++number).arg(step.arguments.join(u' ')).toStdString());
        // `number` is already 1 on the first step, so the steps run at 14:40:15, 14:50:15 and so
        // on. Both paths get the same time, so time-dependent card bytes can match.
        const QDateTime now = start.addSecs(600 * number);
        // Read before either write of this step, so it names the newest card on the command line's
        // side from the step before.
        const QString lost = newestCard(db());
        ASSERT_NO_FATAL_FAILURE(throughTheWindow(step, now));
        ASSERT_NO_FATAL_FAILURE(throughTheCommandLine(step, now, lost));

        expectSameCard(QString::fromLatin1(kSerial));
        EXPECT_EQ(staffRows(desk.db()), staffRows(db()));
    }
}

// Each scenario becomes its own test, named by its `name` field.
INSTANTIATE_TEST_SUITE_P(
    StaffWindow, StaffCardBothWaysTest,
    ::testing::Values(
        Scenario{"AMasterCardInSuspendModeWithVipBoxes",
                 {{{u"master"_s, u"--holder"_s, u"Night Porter"_s, u"--suspend"_s, u"--vip"_s, u"1,3"_s},
                   [](Window& w) {
                       // RadioButton4 is the master kind. CheckBox1 and CheckBox3 stand for "--vip
                       // 1,3", and SBSuspend stands for "--suspend".
                       w.typeHolder(u"Night Porter"_s);
                       w.click("RadioButton4");
                       w.tick("CheckBox1");
                       w.tick("CheckBox3");
                       w.click("SBSuspend");
                   }},
                  {{u"master"_s, u"--holder"_s, u"Night Porter"_s, u"--suspend"_s, u"--chkfs"_s, u"no"_s},
                   [](Window& w) {
                       w.typeHolder(u"Night Porter"_s);
                       w.click("RadioButton4");
                       // Unchecked directly, whatever its state, to match "--chkfs no".
                       w.control<QCheckBox>("ChkFS")->setChecked(false);
                       w.click("SBSuspend");
                   }}}},
        Scenario{"EmergencyAndCheckOutCards",
                 {{{u"emergency"_s, u"--holder"_s, u"Administrator"_s, u"--options"_s, u"16"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       // RadioButton12 is the emergency kind, and CheckBox16 stands for "--options
                       // 16".
                       w.click("RadioButton12");
                       w.tick("CheckBox16");
                   }},
                  {{u"checkout"_s, u"--holder"_s, u"Administrator"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       // RadioButton6 is the check-out kind.
                       w.click("RadioButton6");
                   }},
                  {{u"checkout"_s, u"--holder"_s, u"Administrator"_s, u"--suspend"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       w.click("RadioButton6");
                       w.click("SBSuspend");
                   }}}},
        Scenario{"ABuildingCardForBothBuildings",
                 {{{u"building"_s, u"--holder"_s, u"Administrator"_s, u"--buildings"_s, u"Main,Garden"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       w.click("RadioButton3");
                       // Both buildings are listed, with Garden as the last clicked.
                       w.picked(PickerTarget::List::Buildings, {u"Main"_s, u"Garden"_s}, u"Garden"_s);
                   }}}},
        Scenario{"AGroupCardWithItsPeriods",
                 {{{u"group"_s, u"--holder"_s, u"Cleaner"_s, u"--building"_s, u"Garden"_s, u"--groups"_s,
                    u"Poolside(1)"_s, u"--period1"_s, u"07:30-11:00"_s, u"--end"_s, u"2024-07-01 18:00"_s},
                   [](Window& w) {
                       w.typeHolder(u"Cleaner"_s);
                       w.click("RadioButton2");
                       w.picked(PickerTarget::List::Groups, {u"Poolside(1)"_s}, u"Garden"_s);
                       // BlockTime5 and BlockTime6 hold period 1, 07:30–11:00, and EdOpentimes
                       // holds the "--end" time.
                       w.control<QTimeEdit>("BlockTime5")->setTime(QTime(7, 30));
                       w.control<QTimeEdit>("BlockTime6")->setTime(QTime(11, 0));
                       w.control<QDateTimeEdit>("EdOpentimes")
                           ->setDateTime(QDateTime(QDate(2024, 7, 1), QTime(18, 0)));
                   }}}},
        Scenario{"ARoomStaffCardFor30Openings",
                 {{{u"room"_s, u"--holder"_s, u"Administrator"_s, u"--building"_s, u"Main"_s, u"--room"_s,
                    u"101"_s, u"--count"_s, u"30"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       w.click("RadioButton5");
                       // The building and room go straight into the window instead of through the
                       // picker. ComboBox1 carries the "--count" of 30 openings.
                       w.window().setCurrentBuildingName(u"Main"_s);
                       w.window().setRoom(u"101"_s);
                       w.control<QComboBox>("ComboBox1")->setCurrentText(u"30"_s);
                   }}}},
        Scenario{"ALostFloorCardReplaced",
                 {{{u"floor"_s, u"--holder"_s, u"Administrator"_s, u"--building"_s, u"Main"_s, u"--floors"_s,
                    u"1,3"_s, u"--period2"_s, u"13:00-22:15"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       chooseFloors(w, {u"1"_s, u"3"_s});
                       // BlockTime3 and BlockTime4 hold period 2, 13:00–22:15.
                       w.control<QTimeEdit>("BlockTime3")->setTime(QTime(13, 0));
                       w.control<QTimeEdit>("BlockTime4")->setTime(QTime(22, 15));
                   }},
                  {{u"floor"_s, u"--holder"_s, u"Administrator"_s, u"--building"_s, u"Main"_s, u"--floors"_s,
                    u"1,3"_s, u"--replace"_s, u"{lost}"_s},
                   [](Window& w) {
                       w.holderRow(u"Administrator"_s);
                       chooseFloors(w, {u"1"_s, u"3"_s});
                       // For the floor kind, Suspend opens the blacklist, where the first listed
                       // card is picked. The command line names the card to replace by the number
                       // captured as lost, which is the floor card written by the step before.
                       pickTheFirstListedCard([&] { w.click("SBSuspend"); });
                   }}}}),
    [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });
