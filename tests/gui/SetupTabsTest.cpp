/*
 * Tests four settings pages on their own and through the main window. Operators are added with a
 * typed identifier, permissions are chosen in ComboBox4 and ticked by their 1-based flag number,
 * settings are written as they are typed, and VIP access names are renamed and read back on the
 * guest page and in the staff card window. Modal dialogs are answered through Modal::setHook,
 * questions through messages.answerNext, and results are read straight from the installation's
 * database. Tests that need the operators page to update the permissions page connect
 * operatorsChanged to reloadOperators themselves.
 */
#include "FindWidget.h"
#include "WindowFixture.h"
#include "core/ops/operators/Login.h"
#include "core/ops/operators/Operators.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/TMyXml.h"
#include "gui/GuestPage.h"
#include "gui/MainWindow.h"
#include "gui/OperatorsTab.h"
#include "gui/PermissionsTab.h"
#include "gui/SettingsDialog.h"
#include "gui/SettingsTab.h"
#include "gui/StaffCardDialog.h"
#include "gui/VipAccessTab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// The settings window's operators, permissions, settings and VIP access pages, each on its own as the
// frame holds it, on a fresh installation (operator 1 holds every permission) with the administrator
// logged in. The operators page's changes reach the permissions page as the frame connects them.
class SetupTabsTest : public WindowFixture
{
protected:
    // demo chooses the demo hotel in WindowFixture; the default is false.
    explicit SetupTabsTest(bool demo = false) : WindowFixture(demo) {}
    void SetUp() override
    {
        WindowFixture::SetUp();
        logInAs(u"1"_s, u"Administrator"_s);
    }
    static void leave(QWidget* field)
    {
        // A FocusOut with no reason is enough to run the pages' leave checks.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(field, &out);
    }
    // Adds an operator on the operators page as the operator would.
    static void addOnPage(OperatorsTab& tab, const QString& id, const QString& name, const QString& password)
    {
        findWidget<QPushButton>(tab, "bitbtn8_1")->click();
        // The identifier is typed key by key so handlers tied to user edits run; the other fields
        // are set directly. bitbtn8_1 starts the add and bitbtn10_4 saves it.
        QTest::keyClicks(findWidget<QLineEdit>(tab, "Edit12"), id);
        findWidget<QLineEdit>(tab, "Edit13")->setText(name);
        findWidget<QLineEdit>(tab, "Edit15")->setText(password);
        findWidget<QPushButton>(tab, "bitbtn10_4")->click();
    }
    static QStringList entries(QComboBox* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        return items;
    }
    static void choose(PermissionsTab& tab, const QString& entry)
    {
        QComboBox* list = findWidget<QComboBox>(tab, "ComboBox4");
        const int index = list->findText(entry);
        // An ASSERT failure inside a void helper returns from the helper only, and the test goes
        // on.
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
        // emitted by hand to load the operator.
        Q_EMIT list->activated(index);
    }
    static void tick(PermissionsTab& tab, std::initializer_list<int> flags)
    {
        // Every box is cleared first so exactly the listed flags end up ticked. Flag F1 is at
        // index 0.
        for (QCheckBox* box : tab.FChekBxs())
            box->setChecked(false);
        for (int f : flags)
            tab.FChekBxs().at(f - 1)->setChecked(true);
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        return installation.db().scalar(sql, values);
    }
    QStringList messageTexts() const { return messages.texts(); }
};

// The done-when test needs rooms: the demo hotel.
class SetupDemoTest : public SetupTabsTest
{
protected:
    SetupDemoTest() : SetupTabsTest(true) {}
};
} // namespace

TEST_F(SetupTabsTest, ADuplicateIdentifierIsRefusedWhenTheFieldIsLeftAndAgainAtSave)
{
    OperatorsTab tab(*dm);
    const QString warning = u"'1' "_s + text(TextKey{"Messaqe", "Msg28"});
    // New disables New, Delete, Edit and Save, and leaves the identifier empty until something is
    // typed.
    findWidget<QPushButton>(tab, "bitbtn8_1")->click();
    EXPECT_EQ(tab.mode(), OperatorsTab::Mode::Add);
    for (const char* off : {"bitbtn8_1", "bitbtn9_1", "btnEdit", "bitbtn10_4"})
        EXPECT_FALSE(findWidget<QPushButton>(tab, off)->isEnabled()) << off;
    EXPECT_TRUE(findWidget<QLineEdit>(tab, "Edit12")->text().isEmpty());

    // Typing enables Save. The typed " 1" is reported as '1', so the leading space is dropped
    // before the duplicate check.
    QTest::keyClicks(findWidget<QLineEdit>(tab, "Edit12"), u" 1"_s);
    EXPECT_TRUE(findWidget<QPushButton>(tab, "bitbtn10_4")->isEnabled());
    leave(findWidget<QLineEdit>(tab, "Edit12"));
    EXPECT_EQ(messageTexts(), QStringList{warning});

    findWidget<QLineEdit>(tab, "Edit15")->setText(u"long-enough"_s);
    findWidget<QPushButton>(tab, "bitbtn10_4")->click();
    // Save repeats the warning, the staff table keeps its single row, and the page stays in Add
    // mode.
    EXPECT_EQ(messageTexts(), (QStringList{warning, warning}));
    EXPECT_EQ(scalar(u"SELECT count(*) FROM staff"_s).toInt(), 1);
    EXPECT_EQ(tab.mode(), OperatorsTab::Mode::Add) << "the operator can correct the identifier";
}

TEST_F(SetupTabsTest, OperatorsAreAddedEditedAndDeletedWithoutAPasswordEverShown)
{
    OperatorsTab operators(*dm);
    PermissionsTab permissions(*dm);
    QObject::connect(&operators, &OperatorsTab::operatorsChanged, &permissions,
                     &PermissionsTab::reloadOperators);
    QTableWidget* grid = findWidget<QTableWidget>(operators, "DBGrid5");
    // No grid cell may contain the argon2 marker of a stored password hash. The grid has three
    // columns and the password field stays empty.
    const auto noSecretShown = [&] {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                EXPECT_FALSE(grid->item(r, c)->text().contains(u"argon2"_s)) << r << "," << c;
        EXPECT_EQ(grid->columnCount(), 3);
        EXPECT_TRUE(findWidget<QLineEdit>(operators, "Edit15")->text().isEmpty());
    };
    noSecretShown();

    // An operator without a password is refused with the reason.
    addOnPage(operators, u"7"_s, u"Anna"_s, QString());
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "MsgPasswordEmpty"})});
    EXPECT_EQ(grid->rowCount(), 1);

    messages.clear();
    // The identifier and name typed above are still in the form, so only the password is added
    // before Save.
    findWidget<QLineEdit>(operators, "Edit15")->setText(u"desk-password"_s);
    findWidget<QPushButton>(operators, "bitbtn10_4")->click();
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(operators.currentId(), u"7"_s);
    EXPECT_EQ(operators.mode(), OperatorsTab::Mode::None);
    EXPECT_FALSE(findWidget<QLineEdit>(operators, "Edit12")->isEnabled());
    EXPECT_FALSE(findWidget<QPushButton>(operators, "bitbtn10_4")->isEnabled());
    EXPECT_TRUE(findWidget<QPushButton>(operators, "bitbtn8_1")->isEnabled());
    // The permissions page lists each operator as "id[ name ]", filled in through the connected
    // signal.
    EXPECT_EQ(entries(findWidget<QComboBox>(permissions, "ComboBox4")),
              (QStringList{u"1[ Administrator ]"_s, u"7[ Anna ]"_s}));
    noSecretShown();
    // The stored hash is kept so the edit below can be shown to leave it unchanged.
    const QString hash = scalar(u"SELECT staff_passwrd FROM staff WHERE staff_ID='7'"_s).toString();

    // Edit starts from the grid's row and keeps the identifier; the empty password field keeps the
    // password.
    findWidget<QPushButton>(operators, "btnEdit")->click();
    EXPECT_EQ(findWidget<QLineEdit>(operators, "Edit12")->text(), u"7"_s);
    EXPECT_EQ(findWidget<QLineEdit>(operators, "Edit13")->text(), u"Anna"_s);
    EXPECT_TRUE(findWidget<QLineEdit>(operators, "Edit15")->text().isEmpty());
    EXPECT_FALSE(findWidget<QLineEdit>(operators, "Edit12")->isEnabled());
    EXPECT_TRUE(findWidget<QLineEdit>(operators, "Edit13")->isEnabled());
    findWidget<QLineEdit>(operators, "Edit13")->setText(u"Anna Berg"_s);
    findWidget<QPushButton>(operators, "bitbtn10_4")->click();
    EXPECT_EQ(scalar(u"SELECT staff_name FROM staff WHERE staff_ID='7'"_s).toString(), u"Anna Berg"_s);
    EXPECT_EQ(scalar(u"SELECT staff_passwrd FROM staff WHERE staff_ID='7'"_s).toString(), hash);
    EXPECT_EQ(entries(findWidget<QComboBox>(permissions, "ComboBox4")).last(), u"7[ Anna Berg ]"_s);

    // Delete asks first; the operator and its permission row go, and the list follows.
    choose(permissions, u"7[ Anna Berg ]"_s);
    tick(permissions, {2});
    findWidget<QPushButton>(permissions, "bitbtn10_3")->click();
    // A permission row is created for 7 so the delete can be seen to remove it.
    ASSERT_EQ(scalar(u"SELECT count(*) FROM permission WHERE staff_ID='7'"_s).toInt(), 1);
    grid->setCurrentCell(1, 0);
    messages.clear();
    messages.answerNext(false);
    // Declined: the question names the operator '7 ' and the grid keeps both rows.
    findWidget<QPushButton>(operators, "bitbtn9_1")->click();
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "Msg27"}) + u" '7 '?"_s});
    EXPECT_EQ(grid->rowCount(), 2);
    messages.answerNext(true);
    // Accepted: the operator's row and permission row go. The permissions page loses the entry,
    // clears its choice and disables Save.
    findWidget<QPushButton>(operators, "bitbtn9_1")->click();
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM permission WHERE staff_ID='7'"_s).toInt(), 0);
    EXPECT_EQ(entries(findWidget<QComboBox>(permissions, "ComboBox4")), QStringList{u"1[ Administrator ]"_s});
    EXPECT_TRUE(permissions.chosenId().isEmpty());
    EXPECT_FALSE(findWidget<QPushButton>(permissions, "bitbtn10_3")->isEnabled());

    // The last administrator stays.
    messages.clear();
    messages.answerNext(true);
    // Even when the question is answered yes, deleting the only remaining administrator is refused
    // with MsgLastAdmin.
    findWidget<QPushButton>(operators, "bitbtn9_1")->click();
    EXPECT_EQ(messageTexts().last(), text(TextKey{"Message", "MsgLastAdmin"}));
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(SetupTabsTest, PermissionsAreShownAndSavedByIdentifierWithSelectAllSettingTheHiddenOnes)
{
    installation.addOperator(u"7"_s, u"Sam"_s, u"sam-password"_s, {u"F2"_s});
    installation.addOperator(u"8"_s, u"Sam"_s, u"sam-password"_s, {u"F5"_s});
    // Operators 7 and 8 share a name, and 9 is added with false, so it has no permission row.
    installation.addOperator(u"9"_s, u"Norow"_s, u"no-row-pass"_s, {}, false);
    PermissionsTab tab(*dm);
    EXPECT_EQ(entries(findWidget<QComboBox>(tab, "ComboBox4")),
              (QStringList{u"1[ Administrator ]"_s, u"7[ Sam ]"_s, u"8[ Sam ]"_s, u"9[ Norow ]"_s}));
    EXPECT_FALSE(findWidget<QPushButton>(tab, "bitbtn10_3")->isEnabled());
    // Flags 9 to 12 are hidden on the page.
    for (int f = 9; f <= 12; ++f)
        EXPECT_TRUE(tab.FChekBxs().at(f - 1)->isHidden()) << f;

    const auto ticked = [&tab] {
        QList<int> flags;
        for (int f = 1; f <= 14; ++f)
            if (tab.FChekBxs().at(f - 1)->isChecked())
                flags.append(f);
        return flags;
    };
    // Entries are loaded by identifier, so the second Sam shows only F5 and the first Sam keeps
    // F2.
    choose(tab, u"8[ Sam ]"_s);
    EXPECT_EQ(ticked(), QList<int>{5});
    EXPECT_TRUE(findWidget<QPushButton>(tab, "bitbtn10_3")->isEnabled());
    // An operator with no permission row shows every box unticked.
    choose(tab, u"9[ Norow ]"_s);
    EXPECT_TRUE(ticked().isEmpty());

    // Select all, the hidden four included, saved for the second Sam only.
    choose(tab, u"8[ Sam ]"_s);
    // Select all ticks all fourteen boxes, the hidden ones included.
    findWidget<QCheckBox>(tab, "CheckBox1")->click();
    EXPECT_EQ(ticked().size(), 14);
    findWidget<QPushButton>(tab, "bitbtn10_3")->click();
    EXPECT_FALSE(findWidget<QPushButton>(tab, "bitbtn10_3")->isEnabled());
    // The four hidden flags plus F1 and F14 add up to 6 for operator 8.
    EXPECT_EQ(scalar(u"SELECT F9+F10+F11+F12+F1+F14 FROM permission WHERE staff_ID='8'"_s).toInt(), 6);
    EXPECT_EQ(Operators::permissions(installation.db(), u"7"_s), Operators::parseFlags(u"F2"_s));
    choose(tab, u"7[ Sam ]"_s);
    EXPECT_EQ(ticked(), QList<int>{2});
    EXPECT_TRUE(messageTexts().isEmpty());

    // Without F7 nothing is written, and the operator is told.
    logInAs(u"7"_s, u"Sam"_s);
    tick(tab, {2, 3});
    findWidget<QPushButton>(tab, "bitbtn10_3")->click();
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "Msg34"})});
    EXPECT_EQ(Operators::permissions(installation.db(), u"7"_s), Operators::parseFlags(u"F2"_s));
}

TEST_F(SetupTabsTest, SettingsAreWrittenAtEveryKeystrokeAndTheDatabaseFileIsChosenInADialog)
{
    SettingsTab tab(*dm);
    // Edit18 shows the stored check-out time.
    EXPECT_EQ(findWidget<QLineEdit>(tab, "Edit18")->text(), installation.config(ConfigKeys::CheckOutTime));
    QLineEdit* name = findWidget<QLineEdit>(tab, "Edit16");
    name->clear();
    // Each keystroke writes the hotel name. After "Sea " the stored value is "Sea", so the
    // trailing space is dropped.
    QTest::keyClicks(name, u"Se"_s);
    EXPECT_EQ(installation.config(ConfigKeys::HotelNm), u"Se"_s);
    QTest::keyClicks(name, u"a "_s);
    EXPECT_EQ(installation.config(ConfigKeys::HotelNm), u"Sea"_s);
    // A freshly built page reads the stored name back.
    EXPECT_EQ(SettingsTab(*dm).findChild<QLineEdit*>(u"Edit16"_s)->text(), u"Sea"_s);

    // A server address is taken as typed.
    findWidget<QLineEdit>(tab, "Edit19")->setText(u"postgresql://desk@db.example/hotel"_s);
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"postgresql://desk@db.example/hotel"_s);

    const QString other = installation.path(u"db/other.db"_s);
    QFile::copy(installation.databasePath(), other);
    QStringList filters;
    // The hook checks the file dialog's filters and selects the copied database, then accepts the
    // dialog.
    Modal::setHook([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        filters = files.nameFilters();
        files.selectFile(other);
        return int(QDialog::Accepted);
    });
    findWidget<QToolButton>(tab, "SpeedButton5")->click();
    EXPECT_EQ(filters, QStringList{u"*.db"_s});
    EXPECT_EQ(findWidget<QLineEdit>(tab, "Edit19")->text(), other);
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), other);
    // The desk keeps the database it opened until the next start.
    EXPECT_NE(dm->session().databasePath, other);
}

// A date pattern passes through patterns the program cannot print while it is typed; those are not
// written, and the one the operator leaves the field with is refused with its message. An empty VIP
// access name is refused before the question.
TEST_F(SetupTabsTest, ADatePatternThatCannotBePrintedAndAnEmptyVipNameAreRefusedWithTheirMessages)
{
    // keyClicks goes through valid patterns, so "dd.mm.yyyy" is written as it is typed.
    SettingsTab tab(*dm);
    QLineEdit* pattern = findWidget<QLineEdit>(tab, "Edit17");
    pattern->clear();
    QTest::keyClicks(pattern, u"dd.mm.yyyy"_s);
    EXPECT_EQ(installation.config(ConfigKeys::DateFormat), u"dd.mm.yyyy"_s);
    Q_EMIT pattern->editingFinished();
    EXPECT_TRUE(messages.entries().isEmpty()) << messageTexts().join(u'\n').toStdString();

    // The unprintable pattern is not written. Finishing the edit gives MsgBadDatePattern and
    // restores the last written pattern in the field.
    pattern->setText(u"dd.mm hh:nn"_s);
    EXPECT_EQ(installation.config(ConfigKeys::DateFormat), u"dd.mm.yyyy"_s);
    Q_EMIT pattern->editingFinished();
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "MsgBadDatePattern"})});
    EXPECT_EQ(pattern->text(), u"dd.mm.yyyy"_s);
    EXPECT_EQ(installation.config(ConfigKeys::DateFormat), u"dd.mm.yyyy"_s);

    messages.clear();
    VipAccessTab vip(*dm);
    QListWidget* list = findWidget<QListWidget>(vip, "ListView_VipAccess");
    // Row 2 is VIP access 3. A name of only spaces gives Msg17 and leaves the list text unchanged.
    list->setCurrentRow(2);
    const QString before = list->item(2)->text();
    findWidget<QPushButton>(vip, "bitbtn6")->click();
    findWidget<QLineEdit>(vip, "Edit4")->setText(u"  "_s);
    findWidget<QPushButton>(vip, "bitbtn10_1")->click();
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "Msg17"})});
    EXPECT_EQ(list->item(2)->text(), before);
}

TEST_F(SetupTabsTest, VipAccessNamesTwoToSevenAreRenamedAndReachTheStaffWindow)
{
    VipAccessTab tab(*dm);
    QListWidget* list = findWidget<QListWidget>(tab, "ListView_VipAccess");
    // Eight access rows. Only the middle rows, 2 to 7, may be renamed, and R_VipAccessId is the
    // row plus 1.
    ASSERT_EQ(list->count(), 8);
    struct Case
    {
        int row;
        bool editable;
    };
    for (const Case c : {Case{0, false}, Case{2, true}, Case{7, false}}) {
        SCOPED_TRACE(c.row);
        list->setCurrentRow(c.row);
        EXPECT_EQ(tab.R_VipAccessId(), QString::number(c.row + 1));
        EXPECT_EQ(findWidget<QPushButton>(tab, "bitbtn6")->isEnabled(), c.editable);
        EXPECT_FALSE(findWidget<QLineEdit>(tab, "Edit4")->isEnabled());
    }

    list->setCurrentRow(2);
    findWidget<QPushButton>(tab, "bitbtn6")->click();
    EXPECT_TRUE(findWidget<QLineEdit>(tab, "Edit4")->isEnabled());
    findWidget<QLineEdit>(tab, "Edit4")->setText(u"Gym"_s);
    // The declined question Msg16 leaves the old name.
    messages.answerNext(false);
    findWidget<QPushButton>(tab, "bitbtn10_1")->click();
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "Msg16"})});
    EXPECT_NE(list->item(2)->text(), u"3. Gym"_s);

    // The next question takes the default answer, so the row becomes "3. Gym" and the edit
    // controls are disabled again.
    findWidget<QPushButton>(tab, "bitbtn10_1")->click();
    EXPECT_EQ(list->item(2)->text(), u"3. Gym"_s);
    EXPECT_FALSE(findWidget<QPushButton>(tab, "bitbtn10_1")->isEnabled());
    EXPECT_FALSE(findWidget<QLineEdit>(tab, "Edit4")->isEnabled());

    // The hotel code is set and given to the card layer before the staff card window is built.
    dm->SetAuthCard_Code();
    cards.setHotelCode(dm->GetAuthCard_Code());
    StaffCardDialog staff(*dm, cards, CardTypeNames::read(*dm->stores().LanguageStore()));
    staff.show();
    // CheckBox3 in the staff card window shows the renamed access 3.
    EXPECT_EQ(findWidget<QCheckBox>(staff, "CheckBox3")->text(), u"Gym"_s);
}

// The administrator holds F8, F13 and F14; a receptionist holds none of them. After the switch the
// guest page shows neither the elevator button nor the deadbolt option, and the option is unticked.
TEST_F(SetupTabsTest, AnOperatorSwitchAppliesTheNewOperatorsPermissionsAtOnce)
{
    installation.addOperator(u"5"_s, u"Desk"_s, u"desk-password"_s, {u"F2"_s, u"F5"_s});
    MainWindow window(*dm, cards);
    window.show();
    QCheckBox* deadbolt = findWidget<QCheckBox>(window, "ChkFS");
    QPushButton* elevator = findWidget<QPushButton>(window, "BitBtn3");
    ASSERT_FALSE(deadbolt->isHidden());
    ASSERT_TRUE(deadbolt->isChecked());
    ASSERT_FALSE(elevator->isHidden());

    // The hook fills the login dialog with operator 5 and clicks OK, returning whatever result the
    // dialog ends with.
    Modal::setHook([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(u"EditOperator"_s)->setText(u"5"_s);
        dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(u"desk-password"_s);
        dialog.findChild<QPushButton*>(u"BtnOK"_s)->click();
        return dialog.result();
    });
    // m8 switches the operator. Operator 5 lacks the administrator's F8, F13 and F14, so the
    // deadbolt option is hidden and unticked and the elevator button is hidden.
    window.findChild<QAction*>(u"m8"_s)->trigger();
    ASSERT_EQ(dm->session().CurrentStaffID, u"5"_s);
    EXPECT_TRUE(deadbolt->isHidden());
    EXPECT_FALSE(deadbolt->isChecked());
    EXPECT_TRUE(elevator->isHidden());
}

// An administrator adds a receptionist with F2 and F5 only, who logs in, writes a guest card and is
// refused the settings; the administrator renames VIP access 3 and sees it on the guest page.
TEST_F(SetupDemoTest, AReceptionistAddedOnThePagesWritesAGuestCardButIsRefusedTheSettings)
{
    OperatorsTab operators(*dm);
    PermissionsTab permissions(*dm);
    QObject::connect(&operators, &OperatorsTab::operatorsChanged, &permissions,
                     &PermissionsTab::reloadOperators);
    // Rita is added with the identifier 30 and given F2 and F5 only.
    addOnPage(operators, u"30"_s, u"Rita"_s, u"rita-password"_s);
    choose(permissions, u"30[ Rita ]"_s);
    tick(permissions, {2, 5});
    findWidget<QPushButton>(permissions, "bitbtn10_3")->click();
    ASSERT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();

    prepareCardLayer();
    const QString serial = cardStore.newCard(CardKind::Classic1K, false);
    cardStore.place(serial);
    MainWindow window(*dm, cards);
    window.show();
    Modal::setHook([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(u"EditOperator"_s)->setText(u"30"_s);
        dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(u"rita-password"_s);
        dialog.findChild<QPushButton*>(u"BtnOK"_s)->click();
        return dialog.result();
    });
    // m8 logs Rita in through the hook's login dialog.
    window.findChild<QAction*>(u"m8"_s)->trigger();
    ASSERT_EQ(dm->session().CurrentStaffID, u"30"_s);

    // m2 opens the guest page, page index 1. Room 305 comes from the demo hotel.
    window.findChild<QAction*>(u"m2"_s)->trigger();
    ASSERT_EQ(window.currentPage(), 1);
    window.guestPage()->chooseRoom(u"305"_s);
    findWidget<QLineEdit>(window, "Edit3")->setText(u"Guest"_s);
    findWidget<QLineEdit>(window, "Edit4")->setText(u"P-1"_s);
    findWidget<QLineEdit>(window, "Edit2")->setText(u"1"_s);
    findWidget<QPushButton>(window, "BitBtn1")->click();
    ASSERT_TRUE(window.guestPage()->lastIssue().ok())
        << window.guestPage()->lastIssue().text(*dm).toStdString();
    // The card record stores the operator's name, Rita, against the issued card number.
    EXPECT_EQ(scalar(u"SELECT Operator FROM IssCardRec WHERE CardNO=?"_s,
                     {window.guestPage()->lastIssue().cardNumber})
                  .toString(),
              u"Rita"_s);

    // The settings menu item asks for F1.
    messages.clear();
    // Get_permission reports the missing F1 and shows Msg34 itself.
    EXPECT_FALSE(dm->Get_permission(u"F1"_s));
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "Msg34"})});

    // The administrator renames VIP access 3; the guest page shows it when next opened.
    logInAs(u"1"_s, u"Administrator"_s);
    VipAccessTab vip(*dm);
    findWidget<QListWidget>(vip, "ListView_VipAccess")->setCurrentRow(2);
    findWidget<QPushButton>(vip, "bitbtn6")->click();
    findWidget<QLineEdit>(vip, "Edit4")->setText(u"Gym"_s);
    messages.answerNext(true);
    findWidget<QPushButton>(vip, "bitbtn10_1")->click();
    // The guest page is closed so that opening it again reads the renamed access.
    findWidget<QPushButton>(window, "BitBtn2")->click(); // the guest page's Close
    window.findChild<QAction*>(u"m2"_s)->trigger();
    EXPECT_EQ(findWidget<QCheckBox>(window, "CheckBox3")->text(), u"Gym"_s);
}

// Through the main menu: the settings window holds the four pages on their sheets, an operator added on
// the operators page is at once on the permissions page, and a VIP access name renamed there is on the
// guest page when it is next opened. A receptionist is refused the window.
TEST_F(SetupTabsTest, TheSettingsWindowFromTheMenuHoldsThePagesAndLinksThem)
{
    MainWindow window(*dm, cards);
    window.show();
    bool opened = false;
    Modal::setHook([&](QDialog& dialog) {
        auto* settings = dynamic_cast<SettingsDialog*>(&dialog);
        if (!settings)
            return int(QDialog::Rejected);
        opened = true;
        settings->show();
        auto* pages = findWidget<QTabWidget>(*settings, "PageControl1");
        // The pages sit on sheets 1, 3, 4 and 5, counted from 0.
        EXPECT_EQ(settings->vipAccessTab()->parentWidget(), pages->widget(1));
        EXPECT_EQ(settings->operatorsTab()->parentWidget(), pages->widget(3));
        EXPECT_EQ(settings->settingsTab()->parentWidget(), pages->widget(4));
        EXPECT_EQ(settings->permissionsTab()->parentWidget(), pages->widget(5));

        pages->setCurrentIndex(3);
        addOnPage(*settings->operatorsTab(), u"30"_s, u"Rita"_s, u"rita-password"_s);
        pages->setCurrentIndex(5);
        // Rita is chosen on the permissions page right after being added on the operators page,
        // through the window's own link.
        choose(*settings->permissionsTab(), u"30[ Rita ]"_s);
        tick(*settings->permissionsTab(), {2, 5});
        findWidget<QPushButton>(*settings, "bitbtn10_3")->click();

        pages->setCurrentIndex(1);
        findWidget<QListWidget>(*settings, "ListView_VipAccess")->setCurrentRow(2);
        findWidget<QPushButton>(*settings, "bitbtn6")->click();
        findWidget<QLineEdit>(*settings, "Edit4")->setText(u"Gym"_s);
        // With no answer queued, the rename question takes the default answer, and Msg16 is the
        // only message the whole build shows.
        findWidget<QPushButton>(*settings, "bitbtn10_1")->click();
        findWidget<QPushButton>(*settings, "bitbtn2")->click();
        return settings->result();
    });
    window.findChild<QAction*>(u"m1"_s)->trigger();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(messageTexts().size() == 1 && messageTexts()[0] == text(TextKey{"Message", "Msg16"}))
        << messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(Operators::permissions(installation.db(), u"30"_s), Operators::parseFlags(u"F2,F5"_s));

    window.findChild<QAction*>(u"m2"_s)->trigger();
    EXPECT_EQ(findWidget<QCheckBox>(window, "CheckBox3")->text(), u"Gym"_s);

    opened = false;
    messages.clear();
    logInAs(u"30"_s, u"Rita"_s);
    // Rita holds no F1, so m1 shows Msg34 and the hook never sees the window.
    window.findChild<QAction*>(u"m1"_s)->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(messageTexts(), QStringList{text(TextKey{"Message", "Msg34"})});
}
