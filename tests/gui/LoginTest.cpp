/*
 * Drives the login dialog the way an operator would, then checks the dialog's result, the data
 * module's session and the messages the fixture recorded. The fixture's helpers fill the operator
 * and password fields and click a button, each found by object name. The tests cover blanks around
 * the typed values, refusal with Msg33 that leaves an earlier session untouched, and a language
 * choice stored before any login. They also cover a failing database query reported as such, and
 * the wait after five wrong passwords that a second dialog also has to honour.
 */
#include "WindowFixture.h"
#include "core/settings/ConfigKeys.h"
#include "gui/LoginDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
class LoginTest : public WindowFixture
{
protected:
    // Fills the two fields by their object names, so these names must match the dialog's widgets.
    void type(LoginDialog& dialog, const QString& id, const QString& password)
    {
        dialog.findChild<QLineEdit*>(u"EditOperator"_s)->setText(id);
        dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(password);
    }
    // Takes the button's object name, such as "BtnOK" or "BtnClose", and clicks it. The click
    // handler runs before this returns, so the caller can read result() at once.
    void press(LoginDialog& dialog, const char* button)
    {
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
};
} // namespace

TEST_F(LoginTest, BlanksAroundOperatorAndPasswordAreIgnored)
{
    // The operator "  1 " and the admin password with a trailing blank must both be trimmed for
    // the login to match operator 1.
    LoginDialog dialog(*dm, {});
    type(dialog, u"  1 "_s, QString::fromLatin1(TestInstallation::kAdminPassword) + u" "_s);
    press(dialog, "BtnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dm->session().CurrentStaffID, u"1"_s);
    EXPECT_FALSE(dm->session().CurrentStaffName.isEmpty());
    // An accepted login records no message at all.
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(LoginTest, AWrongPasswordOrOperatorShowsMsg33AndLeavesTheSessionAsItWas)
{
    // Operator 7's name has an apostrophe, which the last check reads back unchanged.
    installation.addOperator(u"7"_s, u"O'Brien"_s, u"right"_s, {});
    struct Case
    {
        const char* id;
        const char* password;
    };
    // The four cases are a wrong password for a known operator, an unknown id 8 with another
    // operator's password, both fields empty, and a known id with an empty password.
    for (const Case& c : {Case{"7", "wrong"}, Case{"8", "right"}, Case{"", ""}, Case{"7", ""}}) {
        SCOPED_TRACE(c.id + std::string(" / ") + c.password);
        messages.clear();
        // Each case starts from a session named Before, so the checks below show that a refusal
        // keeps it.
        logInAs(u"1"_s, u"Before"_s);
        LoginDialog dialog(*dm, {});
        type(dialog, QString::fromLatin1(c.id), QString::fromLatin1(c.password));
        press(dialog, "BtnOK");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dm->session().CurrentStaffID, u"1"_s);
        EXPECT_EQ(dm->session().CurrentStaffName, u"Before"_s);
        // ASSERT stops the case before entries()[0] is read from an empty list.
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "Msg33"}));
        EXPECT_EQ(messages.entries()[0].icon, MessageIcon::Error);
    }
    // The four refusals stay below the five that start the wait, so operator 7 is accepted right
    // after them.
    LoginDialog dialog(*dm, {});
    type(dialog, u"7"_s, u"right"_s);
    press(dialog, "BtnOK");
    EXPECT_EQ(dm->session().CurrentStaffName, u"O'Brien"_s);
}

TEST_F(LoginTest, APickedLanguageIsSavedAtOnceEvenWhenTheLoginIsThenCancelled)
{
    LoginDialog dialog(*dm, {});
    auto* languages = dialog.findChild<QComboBox*>(u"ComboLanguage"_s);
    const int chinese = languages->findText(u"Chinese"_s);
    ASSERT_GE(chinese, 0);
    const QString englishTitle = dialog.windowTitle();
    // Emits activated as a user's choice would, without opening the popup.
    Q_EMIT languages->activated(chinese);
    EXPECT_EQ(installation.config(ConfigKeys::DefaultLang), u"Chinese"_s);
    // text() now reads the Chinese table, so the title must equal its Menu/m12 entry and differ
    // from the English title captured before.
    EXPECT_EQ(dialog.windowTitle(), text(TextKey{"Menu", "m12"}));
    EXPECT_NE(dialog.windowTitle(), englishTitle);
    press(dialog, "BtnClose");
    EXPECT_TRUE(dialog.closeRequested());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoginTest, AFailingLoginQueryShowsTheDatabaseMessageNotAWrongPassword)
{
    // Renaming the table makes the login query itself fail, which is not the same as a query that
    // finds no matching operator.
    installation.db().exec(u"ALTER TABLE staff RENAME TO staff_gone"_s);
    LoginDialog dialog(*dm, {});
    type(dialog, u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword));
    press(dialog, "BtnOK");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dm->session().CurrentStaffID.isEmpty());
    ASSERT_EQ(messages.entries().size(), 1);
    const QString shown = messages.entries()[0].text;
    EXPECT_NE(shown, text(TextKey{"Message", "Msg33"}));
    // MsgDbFailed holds a %1 placeholder. section() keeps only the text before it, so the check
    // does not depend on the database's own error text, which must still name the staff table.
    EXPECT_TRUE(shown.startsWith(text(TextKey{"Message", "MsgDbFailed"}).section(u"%1"_s, 0, 0)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"staff"_s)) << shown.toStdString();
}

TEST_F(LoginTest, AfterFiveWrongPasswordsTheButtonWaitsWithoutHoldingTheWindow)
{
    LoginDialog dialog(*dm, {});
    auto* ok = dialog.findChild<QPushButton*>(u"BtnOK"_s);
    auto* timer = dialog.findChild<QTimer*>(u"loginWaitTimer"_s);
    ASSERT_TRUE(timer);
    // Four wrong passwords leave OK enabled. The fifth disables it and starts the dialog's
    // loginWaitTimer for 2000 ms, and the event loop keeps running meanwhile.
    for (int i = 0; i < 4; ++i) {
        type(dialog, u"1"_s, u"wrong"_s);
        press(dialog, "BtnOK");
        EXPECT_TRUE(ok->isEnabled());
    }
    type(dialog, u"1"_s, u"wrong"_s);
    press(dialog, "BtnOK");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);

    // The wait is kept by the database too: a new dialog cannot skip it.
    messages.clear();
    // A fresh dialog has no running timer of its own, yet even the right password is refused with
    // MsgLoginWait filled with 2.
    LoginDialog other(*dm, {});
    type(other, u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword));
    press(other, "BtnOK");
    EXPECT_NE(other.result(), QDialog::Accepted);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].text, text(TextKey{"Message", "MsgLoginWait"}).arg(2));

    // The fixture clock is moved past the wait and the timer is fired at once with start(0).
    // qWaitFor then spins the event loop for up to 5000 ms until the timeout handler re-enables
    // OK.
    clock.advanceSeconds(2);
    timer->start(0);
    EXPECT_TRUE(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 5000));
    type(dialog, u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword));
    press(dialog, "BtnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
