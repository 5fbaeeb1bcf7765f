// The card the command line writes is the card the guest page writes, and so are the rows.
#include "BothWaysDriver.h"
#include "core/encoder/SimEncoder.h"
#include "core/ops/guest/Elevator.h"
#include "gui/GuestPage.h"
#include "gui/MainWindow.h"
#include "gui/RoomBoardView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The guest page of a main window, driven as an operator would.
class Page : public WindowDriver<MainWindow>
{
public:
    using WindowDriver::WindowDriver;

    // Finds the first tile whose caption is the room and emits the board's double-click signal for
    // its index, as a mouse double-click would. A room with no tile records a non-fatal failure,
    // so the step goes on and the card comparison later shows the effect.
    void doubleClick(const QString& room)
    {
        auto* board = control<RoomBoardView>("Room_ListView");
        for (int i = 0; i < board->count(); ++i) {
            if (board->tiles().at(i).caption == room) {
                Q_EMIT board->tileDoubleClicked(i);
                return;
            }
        }
        ADD_FAILURE() << "no room " << room.toStdString();
    }
    // Sets the name, id and nights fields with setText. Any reaction to these edits, such as the
    // check-out date following the nights, is left to the page's own handlers.
    void guest(const QString& name, const QString& id, const QString& nights)
    {
        control<QLineEdit>("Edit3")->setText(name);
        control<QLineEdit>("Edit4")->setText(id);
        control<QLineEdit>("Edit2")->setText(nights);
    }
};

// One action done both ways. operatorId logs in on the desk and is also passed to the command
// line, arguments drive frontdesk-cli, and onPage drives the guest page.
struct Step
{
    QString operatorId;
    // After "guest-card"; "{lost}" stands for the number of the card written by the step before.
    QStringList arguments;
    // Runs against the page of a freshly started desk. It must end with a card attempt, because
    // throughThePage then asserts that the page's last outcome is ok.
    std::function<void(Page&)> onPage;
    // Offset in seconds from the test's start time. For example, 3600 runs both ways at 15:30:15
    // on the same day.
    qint64 secondsLater = 0;
};

// name becomes the test's parameter name through PrintTo and through the name generator passed to
// INSTANTIATE_TEST_SUITE_P. Both scenarios and steps run in order.
struct Scenario
{
    const char* name;
    QList<Step> steps;
};

void PrintTo(const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

// The same password is given to operator "8" on both installations in SetUp, and password()
// returns it for that id.
const QString kPorterPassword = u"porter-pass"_s;

// Two demo installations made alike (same seed, same clock) with a card of the same serial on each
// encoder. Each step writes a guest card on the one through the guest page of a freshly started desk
// and on the other through frontdesk-cli, a fresh process, both with the clock at the step's time and
// the random source seeded with 7. Then the two cards must be equal byte for byte, and the room,
// register, issue log and authorization rows row for row.
class GuestCardBothWaysTest : public BothWaysFixture, public ::testing::WithParamInterface<Scenario>
{
protected:
    // Returns early when the fixture skipped. Otherwise it asserts that the desk's store gives
    // back kSerial for the new card, so expectSameCard can name the card by that serial. It then
    // places the card and adds the porter alike to both installations, which keeps their operator
    // rows comparable.
    void SetUp() override
    {
        BothWaysFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(deskStore.newCard(CardKind::Classic1K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(deskStore.place(QString::fromLatin1(kSerial)));
        // Guest cards and reading only: no elevator floors (F13), no deadbolt option (F8, F14).
        for (TestInstallation* each : {&installation, &desk})
            each->addOperator(u"8"_s, u"Porter"_s, kPorterPassword, {u"F2"_s, u"F5"_s});
    }
    // Operator "8" gets the porter password; any other id gets the administrator's.
    QString password(const QString& operatorId) const
    {
        return operatorId == u"8"_s ? kPorterPassword : QString::fromLatin1(TestInstallation::kAdminPassword);
    }

    // Logs in on a desk started at the step's time, then shows a main window over it. The step's
    // onPage runs against that window, and the guest page's last outcome must be ok. Clearing the
    // modal hook afterwards keeps a hook installed during this step from answering dialogs in the
    // next one.
    void throughThePage(const Step& step, const QDateTime& now)
    {
        StartedDesk started(desk.home(), now);
        ASSERT_NO_FATAL_FAILURE(started.start(step.operatorId, password(step.operatorId)));
        TDm& dm = started.dm;
        MainWindow window(dm, started.cards());
        window.show();
        Page page(window);
        step.onPage(page);
        const GuestCardOutcome& outcome = window.guestPage()->lastIssue();
        ASSERT_TRUE(outcome.ok()) << outcome.text(dm).toStdString();
        Modal::setHook({});
    }

    // Builds "guest-card" followed by the step's arguments, swapping "{lost}" for the number read
    // before the step. For example, "--replace {lost}" becomes "--replace" followed by the newest
    // card number in the command-line installation's database.
    void throughTheCommandLine(const Step& step, const QDateTime& now, const QString& lost)
    {
        QStringList arguments{u"guest-card"_s};
        for (const QString& argument : step.arguments)
            arguments.append(argument == u"{lost}"_s ? lost : argument);
        BothWaysFixture::throughTheCommandLine(arguments, now, step.operatorId, password(step.operatorId));
    }
};

// Shared by the new, duplicate and replacement steps so that all of them describe the same stay;
// page305 types the same values on the page.
const QStringList stay305{u"--building"_s, u"Main"_s, u"--rooms"_s, u"305"_s,      u"--name"_s,
                          u"Lost Guest"_s, u"--id"_s, u"L-1"_s,     u"--nights"_s, u"2"_s};
void page305(Page& page)
{
    page.doubleClick(u"305"_s);
    page.guest(u"Lost Guest"_s, u"L-1"_s, u"2"_s);
}
} // namespace

// Each step runs on the page first and on the command line second, both at the same time. The two
// cards and the guest rows are then compared before the next step, so a later step starts from two
// matching installations.
TEST_P(GuestCardBothWaysTest, TheSameCardAndTheSameRows)
{
    const QDateTime start(QDate(2024, 5, 10), QTime(14, 30, 15));
    int number = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(u"step %1: %2"_s.arg(++number).arg(step.arguments.join(u' ')).toStdString());
        const QDateTime now = start.addSecs(step.secondsLater);
        // Read before either side writes in this step, so it names the card written by the step
        // before; only arguments holding "{lost}" use it.
        const QString lost = newestCard(db());
        ASSERT_NO_FATAL_FAILURE(throughThePage(step, now));
        ASSERT_NO_FATAL_FAILURE(throughTheCommandLine(step, now, lost));

        expectSameCard(QString::fromLatin1(kSerial));
        EXPECT_EQ(guestRows(desk.db()), guestRows(db()));
    }
}

// Each scenario becomes its own test, named by the lambda at the end from Scenario::name.
INSTANTIATE_TEST_SUITE_P(
    GuestPage, GuestCardBothWaysTest,
    ::testing::Values(
        Scenario{"OneRoomForTwoNightsWithVipOptions",
                 {{u"1"_s,
                   {u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s, u"--name"_s,
                    u"Ann O'Hara"_s, u"--id"_s, u"P-100%"_s, u"--nights"_s, u"2"_s, u"--vip"_s, u"3,1"_s},
                   [](Page& page) {
                       page.doubleClick(u"101"_s);
                       page.guest(u"Ann O'Hara"_s, u"P-100%"_s, u"2"_s);
                       // These two ticks must produce the same card as "--vip 3,1" on the command
                       // line.
                       page.tick("CheckBox1");
                       page.tick("CheckBox3");
                       page.click("BitBtn1");
                   }}}},
        Scenario{
            "ASuiteWithSubRoomsAndElevatorFloors",
            {{u"1"_s,
              {u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"309"_s, u"--name"_s, u"Bo"_s, u"--id"_s,
               u"B-2"_s, u"--nights"_s, u"1"_s, u"--subroom"_s, u"d,B"_s, u"--floors"_s, u"7,5"_s},
              [](Page& page) {
                  page.doubleClick(u"309"_s);
                  page.guest(u"Bo"_s, u"B-2"_s, u"1"_s);
                  // The page ticks B then D, while the command line lists "d,B"; the two cards
                  // must still be equal.
                  page.tick("SubRoomB");
                  page.tick("SubRoomD");
                  // What the floor picker leaves when 5 and 7 are ticked.
                  ASSERT_EQ(chooseElevatorFloors({5, 7}, page.window().guestPage()->elevatorFloors()),
                            FloorChoice::Accepted);
                  page.click("BitBtn1");
              }}}},
        Scenario{"ThreeRoomsOnOneCardWithAnExactCheckOut",
                 {{u"1"_s,
                   {u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101,102,103"_s, u"--name"_s,
                    u"Tour group"_s, u"--id"_s, u"T-3"_s, u"--checkout"_s, u"2024-05-13 10:30"_s},
                   [](Page& page) {
                       // CheckBox12 switches to multi-room mode, so each double-click adds a room
                       // instead of replacing the one listed.
                       page.click("CheckBox12");
                       page.doubleClick(u"101"_s);
                       page.doubleClick(u"102"_s);
                       page.doubleClick(u"103"_s);
                       page.guest(u"Tour group"_s, u"T-3"_s, u"1"_s);
                       // Set after the nights, because typing nights recomputes the check-out
                       // date; setting the date last leaves 2024-05-13 10:30, as in "--checkout".
                       page.control<QDateEdit>("DateTimePicker1")->setDate(QDate(2024, 5, 13));
                       page.control<QTimeEdit>("DateTimePicker2")->setTime(QTime(10, 30));
                       page.click("BitBtn1");
                   }}}},
        Scenario{"ADuplicateAnHourLaterKeepsTheStay",
                 {{u"1"_s, QStringList{u"new"_s} + stay305,
                   [](Page& page) {
                       page305(page);
                       page.click("BitBtn1");
                   }},
                  {u"1"_s, QStringList{u"duplicate"_s} + stay305,
                   [](Page& page) {
                       page305(page);
                       // SBDuplicate writes the duplicate itself, so no BitBtn1 click follows.
                       page.click("SBDuplicate");
                   },
                   3600}}},
        Scenario{"AReplacementCarriesTheLostCardsNumber",
                 {{u"1"_s, QStringList{u"new"_s} + stay305,
                   [](Page& page) {
                       page305(page);
                       page.click("BitBtn1");
                   }},
                  {u"1"_s, QStringList{u"new"_s} + stay305 + QStringList{u"--replace"_s, u"{lost}"_s},
                   [](Page& page) {
                       page305(page);
                       // The SBNewCard click opens the list of the room's cards, and
                       // pickTheFirstListedCard answers it.
                       pickTheFirstListedCard([&] { page.click("SBNewCard"); });
                       page.click("BitBtn1");
                   },
                   600}}},
        Scenario{"AnOperatorWithoutElevatorOrDeadboltRights",
                 {{u"8"_s,
                   {u"new"_s, u"--building"_s, u"Garden"_s, u"--rooms"_s, u"205"_s, u"--name"_s, u"Cy"_s,
                    u"--id"_s, u"C-4"_s, u"--nights"_s, u"3"_s, u"--vip"_s, u"8"_s},
                   [](Page& page) {
                       auto* building = page.control<QComboBox>("ComboBox1");
                       building->setCurrentText(u"Garden"_s);
                       // setCurrentText alone doesn't switch buildings; emitting activated runs
                       // the same handler a user's pick would, before room 205 is chosen from
                       // Garden's board.
                       Q_EMIT building->activated(building->currentIndex());
                       page.doubleClick(u"205"_s);
                       page.guest(u"Cy"_s, u"C-4"_s, u"3"_s);
                       // Ticked by an operator holding only F2 and F5; the result must match
                       // "--vip 8" sent by the same operator.
                       page.tick("CheckBox8");
                       page.click("BitBtn1");
                   }}}}),
    [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform plugin is picked during construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
