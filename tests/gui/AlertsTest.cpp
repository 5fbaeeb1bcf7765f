/*
 * Drives the alerts window as an operator reaches it, through the opening-records window's alerts
 * button, over records written straight into the register and the openings table. The Modal hook
 * takes the place of the alerts window's modal run: it checks the dialog's type, shows it, runs
 * the test's steps on it and rejects it, so the button click returns once the steps are done. One
 * test queries 8 and 9 May and checks the alert list, the per-day counts and the hour chart; the
 * other clears the F6 permission and expects a message instead of the window.
 */
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/settings/CardTypeNames.h"
#include "gui/AlertsDialog.h"
#include "gui/Modal.h"
#include "gui/OpeningsDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {
// The alerts window reached from the opening-records window, over a few collected records: an
// emergency card used twice on 8 May, a guest card tried after its check-out on 9 May, and the
// guest's ordinary openings of room 0309.
class AlertsWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Staff 1 is logged in; the second test edits that staff member's permission row.
        logInAs(u"1"_s, u"Administrator"_s);
        // The emergency type name is read from the language settings, so the record carries
        // whatever name this installation uses.
        const QString emergency = CardTypeNames::read(*dm->stores().LanguageStore()).P2;
        dm->InsertIssCardRec(emergency, {}, u"0000E1"_s, at(1, 8, 0), {}, {}, u"S-1"_s, u"Eve Rescue"_s,
                             u"Desk"_s);
        // The guest card checks out on 9 May at 12:00, so the refused attempt at 12:30 that day
        // comes after its check-out.
        dm->InsertIssCardRec(text(TextKey{"Cardtype", "P7"}), u"309"_s, u"123456"_s, at(7, 14, 0),
                             at(9, 12, 0), at(7, 14, 0), u"P-1"_s, u"Ann Example"_s, u"Desk"_s);
        // Two uses of the emergency card in the early hours of 8 May, which fall in chart hours 2
        // and 3.
        opening(u"0000E1"_s, u"0C"_s, at(8, 2, 10), false, u"Eve Rescue"_s);
        opening(u"0000E1"_s, u"0C"_s, at(8, 3, 40), false, u"Eve Rescue"_s);
        opening(u"123456"_s, u"0D"_s, at(9, 12, 30), true, u"Ann Example"_s);
        // Three ordinary openings on 8 May; 9:05 and 9:45 both fall in hour 9, which the chart
        // counts as 2.
        for (const QDateTime& time : {at(8, 9, 5), at(8, 9, 45), at(8, 18, 5)})
            opening(u"123456"_s, u"0D"_s, time, false, u"Ann Example"_s);
    }

    // Every time in this suite is in May 2024; only the day, hour and minute vary.
    static QDateTime at(int day, int hour, int minute) { return {QDate(2024, 5, day), QTime(hour, minute)}; }

    void opening(const QString& card, const QString& type, const QDateTime& time, bool refused,
                 const QString& user)
    {
        // Every opening is on room 0309 of building Main, the type code also serves as the card
        // type, and refused is stored as 1 or 0.
        db().exec(u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm, "
                  u"TypeCode, Refused) VALUES (?,?,?,?,?,?,?,?)"_s,
                  {u"Main"_s, u"0309"_s, type, card, user, db().timeValue(time), type, refused ? 1 : 0});
    }

    // Opens the opening-records window, presses its alerts button and runs `drive` on the alerts
    // window that comes up.
    int throughOpenings(const std::function<void(AlertsDialog&)>& drive)
    {
        // Counts the dialogs the hook sees, so a caller can tell a window that was refused (0)
        // from one that came up (1).
        int opened = 0;
        Modal::setHook([&](QDialog& dialog) {
            auto* alerts = qobject_cast<AlertsDialog*>(&dialog);
            EXPECT_NE(alerts, nullptr);
            ++opened;
            // The hook replaces the modal run, so the window is shown by hand before the steps
            // drive it; a dialog of another type is reported and left alone.
            if (alerts) {
                alerts->show();
                drive(*alerts);
            }
            return int(QDialog::Rejected);
        });
        OpeningsDialog openings(*dm, cards, CardTypeNames::read(*dm->stores().LanguageStore()));
        openings.show();
        auto* button = openings.findChild<QPushButton*>(u"btnAlerts"_s);
        EXPECT_NE(button, nullptr);
        if (button) {
            EXPECT_EQ(button->text(), text(TextKey{"Alerts", "Caption"}));
            button->click();
        }
        // Cleared after the click so that no later dialog reaches this hook and the locals it
        // captured.
        Modal::setHook({});
        return opened;
    }
};

TEST_F(AlertsWindowTest, ListsTheAlertsByKindWithTheirDaysAndTheHourChart)
{
    const int opened = throughOpenings([this](AlertsDialog& window) {
        // Before any query both buttons are disabled; they are enabled below once the query lists
        // rows.
        EXPECT_FALSE(findWidget<QPushButton>(window, "BitBtn15")->isEnabled());
        EXPECT_FALSE(findWidget<QPushButton>(window, "BitBtn2")->isEnabled());
        findWidget<QDateEdit>(window, "dtpBegin")->setDate(QDate(2024, 5, 8));
        findWidget<QDateEdit>(window, "dtpEnd")->setDate(QDate(2024, 5, 9));
        findWidget<QPushButton>(window, "btnShow")->click();

        auto* grid = findWidget<QTableWidget>(window, "DBGrid1");
        // Any operator messages are printed with the failure, so a query that was turned down
        // shows its reason.
        ASSERT_EQ(grid->rowCount(), 3) << messages.texts().join(u'\n').toStdString();
        // The two emergency uses fill rows 0 and 1 and the after-check-out attempt comes last;
        // column 7 tells whether the door opened or refused.
        EXPECT_EQ(grid->item(0, 0)->text(), text(TextKey{"Alerts", "Emergency"}));
        EXPECT_EQ(grid->item(0, 4)->text(), u"0000E1"_s);
        EXPECT_EQ(grid->item(0, 5)->text(), u"Eve Rescue"_s);
        EXPECT_EQ(grid->item(0, 7)->text(), text(TextKey{"Alerts", "Opened"}));
        EXPECT_EQ(grid->item(2, 0)->text(), text(TextKey{"Alerts", "AfterCheckOut"}));
        EXPECT_EQ(grid->item(2, 7)->text(), text(TextKey{"Alerts", "Refused"}));

        // Two days with alerts: 8 May (two emergency uses) and 9 May (one after the check-out).
        auto* days = findWidget<QTableWidget>(window, "DBGrid2");
        ASSERT_EQ(days->rowCount(), 2);
        EXPECT_EQ(days->item(0, 1)->text(), u"2"_s);
        EXPECT_EQ(days->item(1, 1)->text(), u"1"_s);
        // The count label ends with the total number of alerts, 2 + 1 = 3.
        EXPECT_TRUE(findWidget<QLabel>(window, "lbCount")->text().endsWith(u" 3"_s));
        EXPECT_TRUE(findWidget<QPushButton>(window, "BitBtn15")->isEnabled());
        EXPECT_TRUE(findWidget<QPushButton>(window, "BitBtn2")->isEnabled());

        // The first alert is selected: its lock's openings by hour (the refused attempt left out).
        const std::array<int, 24> lock = window.chart()->counts();
        EXPECT_EQ(lock.at(2), 1);
        EXPECT_EQ(lock.at(3), 1);
        EXPECT_EQ(lock.at(9), 2);
        EXPECT_EQ(lock.at(18), 1);
        // Five in all: the six openings of 0309, less the refused one at 12:30.
        EXPECT_EQ(std::accumulate(lock.begin(), lock.end(), 0), 5);
        // The guest's card alone.
        grid->selectRow(2);
        // Charting by card counts only card 123456's openings, three, again without the refused
        // attempt.
        findWidget<QRadioButton>(window, "rbByCard")->setChecked(true);
        const std::array<int, 24> card = window.chart()->counts();
        EXPECT_EQ(std::accumulate(card.begin(), card.end(), 0), 3);
        EXPECT_TRUE(window.chart()->caption().startsWith(u"123456"_s));

        // One kind only.
        auto* kind = findWidget<QComboBox>(window, "cmbKind");
        // Picks the kind by its shown text and queries again, which leaves only the 9 May row.
        kind->setCurrentIndex(kind->findText(text(TextKey{"Alerts", "AfterCheckOut"})));
        findWidget<QPushButton>(window, "btnShow")->click();
        EXPECT_EQ(grid->rowCount(), 1);
    });
    // Exactly one window opened, and no message was shown on the way.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(AlertsWindowTest, WithoutF6TheWindowStaysClosed)
{
    // With F6 cleared for staff 1, the button shows Msg34 and the hook never runs.
    db().exec(u"UPDATE permission SET F6=0 WHERE staff_ID=?"_s, {u"1"_s});
    EXPECT_EQ(throughOpenings([](AlertsDialog&) {}), 0);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().at(0), text(TextKey{"Message", "Msg34"}));
}
} // namespace
