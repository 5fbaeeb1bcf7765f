/*
 * Checks the main window's menu actions against operator permissions and the current session.
 * Actions are reached by object name, and the fixture's message log captures message boxes. A
 * Modal hook intercepts each modal dialog so its object name can be recorded, or the dialog can be
 * driven and its result returned. The tests cover Msg34 refusals, the guest-page options set by
 * F8, F13 and F14, and the operator switch through the login dialog. They also cover retranslation
 * after a language pick, a failing permission query, a window start that writes nothing, and the
 * F6 gate on opening records.
 */
#include "gui/MainWindow.h"
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/ops/desk/CardLayer.h"
#include "core/settings/ConfigKeys.h"
#include "gui/LoginDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
class MainWindowTest : public WindowFixture
{
protected:
    // Menu actions carry object names such as m2, m8 or m13, which is how each test reaches them.
    QAction* item(MainWindow& window, const char* name)
    {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }
    // Records the class of every modal window opened and answers it with `result`.
    void recordModals(int result = QDialog::Rejected)
    {
        // Clearing first makes m_opened list only the dialogs opened after this call. The new hook
        // replaces any earlier one.
        m_opened.clear();
        Modal::setHook([this, result](QDialog& dialog) {
            m_opened.append(dialog.objectName());
            return result;
        });
    }
    // Dialog object names in the order they opened. The tests compare the whole list.
    QStringList m_opened;
};
} // namespace

TEST_F(MainWindowTest, AnOperatorWithoutPermissionRowIsRefusedGatedItemsButUsesTheFreeOnes)
{
    // The trailing false adds operator 9 with no permission row at all.
    installation.addOperator(u"9"_s, u"Nobody"_s, u"pw"_s, {}, false);
    logInAs(u"9"_s, u"Nobody"_s);
    MainWindow window(*dm, cards);
    window.show();
    recordModals();

    // m2 is gated, so it is refused with a Msg34 warning and the window stays on page 0.
    item(window, "m2")->trigger();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg34"}));
    EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(window.currentPage(), 0);

    messages.clear();
    // m9 opens TFmAbout with no permission check. The hook answers Rejected, so nothing follows.
    item(window, "m9")->trigger();
    EXPECT_EQ(m_opened, QStringList{u"TFmAbout"_s});
    EXPECT_TRUE(messages.entries().isEmpty());
    // The card-issue audit asks for no permission.
    ASSERT_TRUE(item(window, "m7")->isEnabled());
    item(window, "m7")->trigger();
    EXPECT_EQ(m_opened, (QStringList{u"TFmAbout"_s, u"TFmAuditor"_s}));
    EXPECT_TRUE(messages.entries().isEmpty());

    // Answering no to the Msg41 question on close cancels the close, so the window stays visible.
    messages.answerNext(false);
    window.close();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg41"}));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, PermissionsDecideTheGuestPageOptions)
{
    struct Case
    {
        const char* name;
        QStringList permissions;
        bool fsVisible, fsTicked, elevatorVisible;
    };
    const QList<Case> cases = {
        {"nothing", {}, false, false, false},
        {"F8 only shows the option unticked", {u"F8"_s}, true, false, false},
        {"F8 and F14 tick it", {u"F8"_s, u"F14"_s}, true, true, false},
        {"F13 shows the elevator button", {u"F13"_s}, false, false, true},
    };
    // Each case adds a new operator from id 20 upward, so the cases' permission rows never mix.
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString staff = QString::number(id++);
        installation.addOperator(staff, staff, u"pw"_s, c.permissions);
        logInAs(staff, staff);
        MainWindow window(*dm, cards);
        // The window is never shown, so isVisible would be false for every child. isHidden
        // reflects only the option's own hide or show call.
        window.Set_MainForm_Caption();
        EXPECT_EQ(!findWidget<QCheckBox>(window, "ChkFS")->isHidden(), c.fsVisible);
        EXPECT_EQ(findWidget<QCheckBox>(window, "ChkFS")->isChecked(), c.fsTicked);
        EXPECT_EQ(!findWidget<QPushButton>(window, "BitBtn3")->isHidden(), c.elevatorVisible);
    }
}

TEST_F(MainWindowTest, GuestPageNeedsF2AndTheLogoDoubleClickNeedsNothing)
{
    installation.addOperator(u"2"_s, u"Desk"_s, u"pw"_s, {u"F2"_s});
    logInAs(u"2"_s, u"Desk"_s);
    MainWindow window(*dm, cards);
    window.show();
    item(window, "m2")->trigger();
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_TRUE(messages.entries().isEmpty());
    // BitBtn2 brings the window back to page 0 without any permission check.
    findWidget<QPushButton>(window, "BitBtn2")->click();
    EXPECT_EQ(window.currentPage(), 0);
}

TEST_F(MainWindowTest, OperatorSwitchReplacesTheOperatorOnlyOnASuccessfulLogin)
{
    installation.addOperator(u"2"_s, u"Second"_s, u"pw2"_s, {u"F2"_s});
    logInAs(u"1"_s, u"First"_s);
    MainWindow window(*dm, cards);
    window.show();

    // Closing the dialog's frame keeps the operator.
    recordModals(QDialog::Rejected);
    item(window, "m8")->trigger();
    EXPECT_EQ(m_opened, QStringList{u"TFmLogin"_s});
    EXPECT_TRUE(dm->session().LoginFromMainWindow);
    EXPECT_EQ(dm->session().CurrentStaffID, u"1"_s);
    EXPECT_TRUE(window.isVisible());

    // A successful login replaces it.
    Modal::setHook([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(u"EditOperator"_s)->setText(u"2"_s);
        dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(u"pw2"_s);
        dialog.findChild<QPushButton*>(u"BtnOK"_s)->click();
        return dialog.result();
    });
    item(window, "m8")->trigger();
    EXPECT_EQ(dm->session().CurrentStaffID, u"2"_s);
    EXPECT_EQ(dm->session().CurrentStaffName, u"Second"_s);

    // Cancelling the question does nothing.
    messages.answerNext(false);
    recordModals();
    item(window, "m8")->trigger();
    EXPECT_TRUE(m_opened.isEmpty());

    // The dialog's Close button ends the program without the exit question.
    messages.clear();
    // Read after clear(), as the only message expected. Closing through the dialog must not add
    // the exit question as a second one.
    const QString question = text(TextKey{"Message", "Msg42"});
    Modal::setHook([](QDialog& dialog) {
        dialog.findChild<QPushButton*>(u"BtnClose"_s)->click();
        return dialog.result();
    });
    item(window, "m8")->trigger();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, question);
}

TEST_F(MainWindowTest, ALanguagePickedAfterTheOperatorSwitchReappliesTheWindowsTexts)
{
    logInAs(u"1"_s, u"First"_s);
    MainWindow window(*dm, cards);
    window.show();
    const QString english = window.windowTitle();
    // The hook picks Chinese and then rejects, so the window must retranslate even though no login
    // followed.
    Modal::setHook([](QDialog& dialog) {
        auto* languages = dialog.findChild<QComboBox*>(u"ComboLanguage"_s);
        Q_EMIT languages->activated(languages->findText(u"Chinese"_s));
        return int(QDialog::Rejected);
    });
    item(window, "m8")->trigger();
    // text() now reads the Chinese table, so these expected strings are the translated ones.
    EXPECT_EQ(window.windowTitle(), text(TextKey{"System", "comment"}));
    EXPECT_NE(window.windowTitle(), english);
    EXPECT_EQ(item(window, "m2")->text(), text(TextKey{"Menu", "m2"}));
}

// A permission query that fails is the database's failure, not a missing permission: the operator
// reads the database message, never Msg34, and the guarded page stays closed.
TEST_F(MainWindowTest, AFailingPermissionQueryShowsTheDatabaseMessageNotNoPermission)
{
    installation.addOperator(u"2"_s, u"Desk"_s, u"pw"_s, {u"F2"_s, u"F5"_s});
    logInAs(u"2"_s, u"Desk"_s);
    MainWindow window(*dm, cards);
    window.show();
    recordModals();
    messages.clear();
    // The table is renamed after the window is shown, so only the checks made on each trigger can
    // fail.
    installation.db().exec(u"ALTER TABLE permission RENAME TO permission_away"_s);
    const QString databaseMessage = text(TextKey{"Message", "MsgDbFailed"}).section(u"%1"_s, 0, 0);

    // m2 and m5 are both gated. Each must show one database message captioned Error and open
    // neither the page nor a dialog.
    for (const char* menu : {"m2", "m5"}) {
        SCOPED_TRACE(menu);
        messages.clear();
        item(window, menu)->trigger();
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries()[0].caption, u"Error"_s);
        EXPECT_TRUE(messages.entries()[0].text.startsWith(databaseMessage))
            << messages.entries()[0].text.toStdString();
        EXPECT_NE(messages.entries()[0].text, text(TextKey{"Message", "Msg34"}));
        EXPECT_EQ(window.currentPage(), 0);
        EXPECT_TRUE(m_opened.isEmpty());
    }

    // With the table restored, m2 opens page 1 silently, so the failure left no lasting refusal.
    installation.db().exec(u"ALTER TABLE permission_away RENAME TO permission"_s);
    messages.clear();
    item(window, "m2")->trigger();
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(window.currentPage(), 1);
}

// Opening the main window only reads: even the unset authorization code is left to the start-up step.
TEST_F(MainWindowTest, CreatingAndShowingTheWindowWritesNothingToTheDatabase)
{
    logInAs(u"1"_s, u"Admin"_s);
    // SQLite's total_changes() counts the rows changed on this connection since it opened, so
    // equal values before and after mean nothing was written.
    const auto changes = [this] {
        return dm->db().scalar(u"SELECT total_changes()"_s).toLongLong();
    };
    const qlonglong before = changes();
    {
        MainWindow window(*dm, cards);
        window.show();
    }
    EXPECT_EQ(changes(), before);
    // The code still reads as ffffff because the window did not generate it.
    EXPECT_EQ(dm->GetAuthCard_Code(), u"ffffff"_s);

    // The start-up step generates it once; a second start keeps it, as cards may carry it already.
    const QString code = prepareHotelCode(*dm);
    // A generated code has six characters, differs from ffffff and does not start with 0.
    EXPECT_EQ(code.size(), 6);
    EXPECT_NE(code, u"ffffff"_s);
    EXPECT_NE(code.at(0), u'0');
    EXPECT_EQ(prepareHotelCode(*dm), code);
}

// The opening-records item opens its window for an operator with F6 and refuses one without.
TEST_F(MainWindowTest, OpeningRecordsNeedF6)
{
    // Nobody is logged in when the window is built, and m6 is still enabled. The permission check
    // runs on each trigger against the session current at that moment.
    installation.addOperator(u"2"_s, u"Desk"_s, u"pw"_s, {u"F2"_s, u"F5"_s});
    installation.addOperator(u"3"_s, u"Audit"_s, u"pw"_s, {u"F6"_s});
    MainWindow window(*dm, cards);
    window.show();
    recordModals();
    EXPECT_TRUE(item(window, "m6")->isEnabled());

    logInAs(u"2"_s, u"Desk"_s);
    item(window, "m6")->trigger();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg34"}));
    EXPECT_TRUE(m_opened.isEmpty());

    messages.clear();
    // The session changes under the same window, and the next trigger sees the new operator.
    logInAs(u"3"_s, u"Audit"_s);
    item(window, "m6")->trigger();
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(m_opened, QStringList{u"TFmOpenings"_s});
}
