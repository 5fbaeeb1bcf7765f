/*
 * Drives the function card window. It gathers the operator's choices into a FunctionCardRequest,
 * issues function, record and authorization cards through CardTransactions, and shows the result.
 * The constructor wires each button to a handler run inside guarded(), and prepareForm fills texts
 * and building lists once, at the first show. chooseTarget and chooseInner enable only the
 * controls the current target and inner choice use, while m_target and m_currentBuilding carry
 * state from clicks into request(). A one-second timer keeps the time picker on the clock while
 * CheckBox11 is ticked.
 */
#include "FunctionCardDialog.h"

#include "ui_FunctionCardDialog.h"

#include "Guarded.h"

#include "ChannelCardDialog.h"
#include "Images.h"
#include "Modal.h"
#include "PickerDialog.h"
#include "core/Clock.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/staff/AuthorizationCard.h"
#include "core/ops/staff/RecordCard.h"

#include <QButtonGroup>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Makes the buttons mutually exclusive; the group is owned by parent and freed with it.
void group(QWidget* parent, std::initializer_list<QAbstractButton*> buttons)
{
    auto* exclusive = new QButtonGroup(parent);
    for (QAbstractButton* button : buttons)
        exclusive->addButton(button);
}

struct LetterButton
{
    const char* name;
    RoomLock lock;
};
// Pairs each letter radio button's objectName with the lock part it selects; request() finds the
// buttons by these names, so the names must match the form.
constexpr LetterButton LetterButtons[] = {{"RadioButton18", RoomLock::Suite},
                                          {"RadioButton3", RoomLock::A},
                                          {"RadioButton4", RoomLock::B},
                                          {"RadioButton5", RoomLock::C},
                                          {"RadioButton6", RoomLock::D}};
} // namespace

FunctionCardDialog::FunctionCardDialog(TDm& dm, CardTransactions& cards, CardTypeNames names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FunctionCardDialog>()), m_dm(dm), m_cards(cards),
      m_names(std::move(names))
{
    m_ui->setupUi(this);
    // Img_S and Img_F mark success and failure of the last card; both stay hidden until an outcome
    // decides which one to show.
    m_ui->Img_S->setPixmap(Images::statusImage(4));
    m_ui->Img_F->setPixmap(Images::statusImage(5));
    m_ui->Img_S->setVisible(false);
    m_ui->Img_F->setVisible(false);
    // Cards the hotel rarely needs: reachable from the command line only.
    for (QWidget* hidden : {static_cast<QWidget*>(m_ui->BitBtn1), static_cast<QWidget*>(m_ui->BtnPower),
                            static_cast<QWidget*>(m_ui->BtnData1), static_cast<QWidget*>(m_ui->BtnData2),
                            static_cast<QWidget*>(m_ui->BtnData3)})
        hidden->setVisible(false);
    // Record data numbers 01 to 16, zero-padded to two digits; writeRecordCard is handed the combo
    // index, not this text.
    for (int n = 1; n <= 16; ++n)
        m_ui->cmbdata->addItem(u"%1"_s.arg(n, 2, 10, QChar(u'0')));
    m_ui->cmbdata->setCurrentIndex(0);
    // The default time block runs from 18:00 to 08:00, so it crosses midnight and the start is
    // later than the end.
    m_ui->BlockTime3->setTime(QTime(18, 0));
    m_ui->BlockTime4->setTime(QTime(8, 0));
    const QDateTime now = m_dm.clock().now();
    m_ui->Picker_Date->setDate(now.date());
    m_ui->Picker_Time->setTime(now.time());
    // The clock-following box starts ticked, matching the timer that is started at the end of the
    // constructor.
    m_ui->CheckBox11->setChecked(true);
    // The authorization write stays off until fetchAuthorizationCode gets a code that isn't blank.
    m_ui->bitbtn14->setEnabled(false);

    // Four exclusive sets: the lock targets, the room's standard-or-part choice, the part letters,
    // and the public door scopes.
    group(this, {m_ui->RadioButton9, m_ui->RadioButton10, m_ui->RadioButton11, m_ui->RadioButton2});
    group(this, {m_ui->RadioButton16, m_ui->RadioButton17});
    group(this, {m_ui->RadioButton18, m_ui->RadioButton3, m_ui->RadioButton4, m_ui->RadioButton5,
                 m_ui->RadioButton6});
    group(this, {m_ui->RadioButton13, m_ui->RadioButton14, m_ui->RadioButton15});
    for (const auto& [radio, target] : {std::pair{m_ui->RadioButton9, LockTarget::Room},
                                        std::pair{m_ui->RadioButton10, LockTarget::PublicDoor},
                                        std::pair{m_ui->RadioButton11, LockTarget::VipAccess},
                                        std::pair{m_ui->RadioButton2, LockTarget::Group}})
        connect(radio, &QRadioButton::clicked, this,
                [this, target] { guarded(m_dm, [this, target] { chooseTarget(target); }); });
    // Tags 1 and 2 are the room's standard and part options; tags 3 to 5 are the public door
    // scopes, which chooseInner casts straight to DoorScope.
    for (const auto& [radio, tag] : {std::pair{m_ui->RadioButton16, 1}, std::pair{m_ui->RadioButton17, 2},
                                     std::pair{m_ui->RadioButton13, 3}, std::pair{m_ui->RadioButton14, 4},
                                     std::pair{m_ui->RadioButton15, 5}})
        connect(radio, &QRadioButton::clicked, this,
                [this, tag] { guarded(m_dm, [this, tag] { chooseInner(tag); }); });

    // Each card button carries its FunctionKind; the hidden buttons stay connected too.
    for (const auto& [button, kind] :
         {std::pair{m_ui->bitbtn3, FunctionKind::LockSetting}, std::pair{m_ui->bitbtn4, FunctionKind::Clock},
          std::pair{m_ui->bitbtn5, FunctionKind::Function0C}, std::pair{m_ui->BitBtn1, FunctionKind::Test},
          std::pair{m_ui->BtnVer, FunctionKind::Version}, std::pair{m_ui->BtnPower, FunctionKind::PowerOnly},
          std::pair{m_ui->BitBtn7, FunctionKind::TimeBlock}})
        connect(button, &QPushButton::clicked, this,
                [this, kind] { guarded(m_dm, [this, kind] { issueCard(kind); }); });
    // The record card goes out on click, using the current cmbdata index.
    connect(m_ui->RadioButton7, &QPushButton::clicked, this,
            [this] { guarded(m_dm, [this] { writeRecordCard(m_ui->cmbdata->currentIndex()); }); });
    for (const auto& [button, number] :
         {std::pair{m_ui->BtnData1, 1}, std::pair{m_ui->BtnData2, 2}, std::pair{m_ui->BtnData3, 3}})
        connect(button, &QPushButton::clicked, this,
                [this, number] { guarded(m_dm, [this, number] { writeRecordCard(number); }); });
    connect(m_ui->bitbtn13, &QPushButton::clicked, this,
            [this] { guarded(m_dm, [this] { fetchAuthorizationCode(); }); });
    connect(m_ui->bitbtn14, &QPushButton::clicked, this,
            [this] { guarded(m_dm, [this] { writeAuthorizationCard(); }); });
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this,
            [this] { guarded(m_dm, [this] { PickerDialog::showBeside(m_dm, *this, this); }); });
    connect(m_ui->ComboBox2, &QComboBox::currentTextChanged, this,
            [this] { guarded(m_dm, [this] { listFloorsOfBuilding(); }); });
    connect(m_ui->ComboBox6, &QComboBox::currentTextChanged, this,
            [this] { guarded(m_dm, [this] { listGroupsOfBuilding(); }); });
    connect(m_ui->btndttdh, &QPushButton::clicked, this,
            [this] { guarded(m_dm, [this] { openChannelWindow(); }); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Fires once a second; followClock updates the picker only at second 0, so the time shown
    // moves once a minute.
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &FunctionCardDialog::followClock);
    // Unticking stops the timer, so the operator can set a clock time without it being
    // overwritten.
    connect(m_ui->CheckBox11, &QCheckBox::toggled, m_timer1, [this](bool on) {
        if (on)
            m_timer1->start();
        else
            m_timer1->stop();
    });
    m_timer1->start();
}

FunctionCardDialog::~FunctionCardDialog() = default;

void FunctionCardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Prepared only at the first show, so showing the window again keeps what the operator set.
    m_shown = true;
    guarded(m_dm, [this] { prepareForm(); });
}

void FunctionCardDialog::texts()
{
    setWindowTitle(m_dm.text(TextKey{"Menu", "m4"}));
    const std::pair<QAbstractButton*, TextKey> buttons[] = {
        {m_ui->bitbtn3, TextKey{"bitbtn", "bitbtn3"}},
        {m_ui->bitbtn4, TextKey{"bitbtn", "bitbtn4"}},
        {m_ui->bitbtn5, TextKey{"bitbtn", "bitbtn5"}},
        {m_ui->BtnVer, TextKey{"label", "lbver"}},
        {m_ui->BtnPower, TextKey{"label", "lbpower"}},
        {m_ui->BitBtn7, TextKey{"bitbtn", "BlockTime"}},
        {m_ui->RadioButton7, TextKey{"RadioButton", "RadioButton7"}},
        {m_ui->BtnData1, TextKey{"Cardtype", "P9"}},
        {m_ui->BtnData2, TextKey{"Cardtype", "P10"}},
        {m_ui->BtnData3, TextKey{"Cardtype", "P11"}},
        {m_ui->bitbtn13, TextKey{"bitbtn", "bitbtn13"}},
        {m_ui->bitbtn14, TextKey{"bitbtn", "bitbtn14"}},
        {m_ui->btndttdh, TextKey{"Menu", "m14"}},
        {m_ui->BitBtn2, TextKey{"bitbtn", "Close"}},
        {m_ui->RadioButton9, TextKey{"RadioButton", "RadioButton9"}},
        {m_ui->RadioButton10, TextKey{"RadioButton", "RadioButton10"}},
        {m_ui->RadioButton11, TextKey{"RadioButton", "RadioButton11"}},
        {m_ui->RadioButton2, TextKey{"RadioButton", "RadioButton2"}},
        {m_ui->RadioButton13, TextKey{"RadioButton", "RadioButton13"}},
        {m_ui->RadioButton14, TextKey{"RadioButton", "RadioButton14"}},
        {m_ui->RadioButton15, TextKey{"RadioButton", "RadioButton15"}},
        {m_ui->RadioButton16, TextKey{"RadioButton", "RadioButton16"}},
        {m_ui->RadioButton17, TextKey{"RadioButton", "RadioButton17"}},
        {m_ui->RadioButton18, TextKey{"RadioButton", "RadioButton18"}},
        {m_ui->CheckBox11, TextKey{"CheckBox", "CheckBox11"}},
    };
    for (const auto& [button, key] : buttons)
        button->setText(m_dm.text(key));
    m_ui->lb25->setText(m_dm.text(TextKey{"label", "lb25"}));
    m_ui->lbdata->setText(m_dm.text(TextKey{"label", "dataNo"}));
    m_ui->lb7_1->setText(m_dm.text(TextKey{"label", "lb7"}));
    m_ui->lb8_1->setText(m_dm.text(TextKey{"label", "lb8"}));
    m_ui->lbBuilding->setText(m_dm.text(TextKey{"label", "lb0"}));
    m_ui->lbFloor->setText(m_dm.text(TextKey{"label", "lb10"}));
    m_ui->GroupBox1->setTitle(m_dm.text(TextKey{"label", "lb37"}));
}

void FunctionCardDialog::prepareForm()
{
    texts();
    m_ui->BitBtn7->setEnabled(false);
    const QStringList buildings = m_dm.buildingNames();
    for (QComboBox* list : {m_ui->ComboBox1, m_ui->ComboBox2, m_ui->ComboBox6}) {
        // Blocked so that filling ComboBox2 and ComboBox6 does not trigger their floor and group
        // reloads for a building not yet chosen.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(buildings);
        list->setCurrentIndex(-1);
    }
    m_ui->ComboBox4->clear();
    // The first seven entries of VipNames, in order, translated through the text table.
    for (std::size_t n = 0; n < 7; ++n)
        m_ui->ComboBox4->addItem(m_dm.text(VipNames.at(n)));
    m_ui->ComboBox4->setCurrentIndex(-1);
    // With no target, every target-specific control starts disabled until the operator picks one.
    chooseTarget(LockTarget::None);
}

void FunctionCardDialog::chooseTarget(LockTarget target)
{
    m_target = target;
    const bool room = target == LockTarget::Room;
    const bool door = target == LockTarget::PublicDoor;
    m_ui->Edit1->setEnabled(room);
    m_ui->RadioButton16->setEnabled(room);
    m_ui->RadioButton17->setEnabled(room);
    // The letters and the building and floor combos are turned off on every target change, Room
    // and PublicDoor included; chooseInner turns them back on when an inner option is clicked.
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->RadioButton18), static_cast<QWidget*>(m_ui->RadioButton3),
          static_cast<QWidget*>(m_ui->RadioButton4), static_cast<QWidget*>(m_ui->RadioButton5),
          static_cast<QWidget*>(m_ui->RadioButton6), static_cast<QWidget*>(m_ui->ComboBox1),
          static_cast<QWidget*>(m_ui->ComboBox2), static_cast<QWidget*>(m_ui->ComboBox3)})
        control->setEnabled(false);
    for (QWidget* control : {m_ui->RadioButton13, m_ui->RadioButton14, m_ui->RadioButton15})
        control->setEnabled(door);
    // The time-block card is offered only for a public door.
    m_ui->BitBtn7->setEnabled(door);
    m_ui->ComboBox4->setEnabled(target == LockTarget::VipAccess);
    m_ui->ComboBox5->setEnabled(target == LockTarget::Group);
    m_ui->ComboBox6->setEnabled(target == LockTarget::Group);
}

void FunctionCardDialog::chooseInner(int tag)
{
    // Tag 2, part of a room, enables the letters; any other tag disables them.
    const bool letters = tag == 2;
    for (QWidget* letter : {m_ui->RadioButton18, m_ui->RadioButton3, m_ui->RadioButton4, m_ui->RadioButton5,
                            m_ui->RadioButton6})
        letter->setEnabled(letters);
    // Only the door scopes are recorded; tags 1 and 2 leave m_scope as it was.
    if (tag >= 3)
        m_scope = static_cast<DoorScope>(tag);
    // Building scope (tag 4) uses ComboBox1 alone; floor scope (tag 5) uses ComboBox2 and its
    // floors in ComboBox3.
    m_ui->ComboBox1->setEnabled(tag == 4);
    m_ui->ComboBox2->setEnabled(tag == 5);
    m_ui->ComboBox3->setEnabled(tag == 5);
}

void FunctionCardDialog::listFloorsOfBuilding()
{
    m_ui->ComboBox3->clear();
    // Refilled on every ComboBox2 change, with the selection cleared so that a floor of another
    // building can't linger.
    m_ui->ComboBox3->addItems(m_dm.LoadFloorOfCombo(m_ui->ComboBox2->currentText().trimmed()));
    m_ui->ComboBox3->setCurrentIndex(-1);
}

void FunctionCardDialog::listGroupsOfBuilding()
{
    m_ui->ComboBox5->clear();
    m_ui->ComboBox5->addItems(m_dm.groupsOfBuilding(m_ui->ComboBox6->currentText().trimmed()));
    m_ui->ComboBox5->setCurrentIndex(-1);
}

void FunctionCardDialog::followClock()
{
    const QDateTime now = m_dm.clock().now();
    // Called every second: at 10:15:00 the picker is set to 10:15:00, and ticks from 10:15:01 to
    // 10:15:59 leave it alone, so an edit holds until the next minute.
    if (now.time().second() == 0)
        m_ui->Picker_Time->setTime(now.time());
}

FunctionCardRequest FunctionCardDialog::request(FunctionKind kind) const
{
    FunctionCardRequest r;
    r.kind = kind;
    r.target = m_target;
    r.room = m_ui->Edit1->text();
    // Standard wins when checked. With the part option, the lock stays PartUnchosen unless a
    // letter is checked; if more than one were checked, the last in LetterButtons order would win.
    if (m_ui->RadioButton16->isChecked()) {
        r.roomLock = RoomLock::Standard;
    } else if (m_ui->RadioButton17->isChecked()) {
        r.roomLock = RoomLock::PartUnchosen;
        for (const LetterButton& letter : LetterButtons) {
            if (findChild<QRadioButton*>(QString::fromLatin1(letter.name))->isChecked())
                r.roomLock = letter.lock;
        }
    }
    // Read from the radio buttons, not from m_scope; with none checked the scope is
    // DoorScope::None.
    r.scope = m_ui->RadioButton13->isChecked()   ? DoorScope::Hotel
              : m_ui->RadioButton14->isChecked() ? DoorScope::Building
              : m_ui->RadioButton15->isChecked() ? DoorScope::Floor
                                                 : DoorScope::None;
    // Each target looks its addresses up in the building shown beside it.
    switch (m_target) {
    case LockTarget::Room:
        // A room uses the building of the room picked last in the picker, not any combo.
        r.building = m_currentBuilding;
        break;
    case LockTarget::PublicDoor:
        // Floor scope with ComboBox2 showing "East" sends "East"; hotel or building scope sends
        // ComboBox1's text, which may be empty.
        r.building =
            r.scope == DoorScope::Floor ? m_ui->ComboBox2->currentText() : m_ui->ComboBox1->currentText();
        break;
    case LockTarget::Group:
        r.building = m_ui->ComboBox6->currentText();
        break;
    // VIP access and no target send an empty building.
    default:
        break;
    }
    // These fields are copied whatever the target; disabled controls still give their current
    // text.
    r.floor = m_ui->ComboBox3->currentText();
    r.vipOption = m_ui->ComboBox4->currentText();
    r.group = m_ui->ComboBox5->currentText();
    r.clockDate = m_ui->Picker_Date->date();
    r.clockTime = m_ui->Picker_Time->time();
    r.blockFrom = m_ui->BlockTime3->time();
    r.blockTo = m_ui->BlockTime4->time();
    return r;
}

void FunctionCardDialog::issueCard(FunctionKind kind)
{
    showOutcome(FunctionCard(m_dm, m_cards).issue(request(kind)));
}

void FunctionCardDialog::writeRecordCard(int dataNumber)
{
    // Both markers are hidden first, so an earlier card's result doesn't show while this one is
    // written.
    m_ui->Img_S->setVisible(false);
    m_ui->Img_F->setVisible(false);
    showOutcome(RecordCard(m_cards).write(dataNumber));
}

void FunctionCardDialog::fetchAuthorizationCode()
{
    m_ui->Edit2->setText(m_dm.GetAuthCard_Code());
    // A blank or whitespace-only code keeps the write button off.
    m_ui->bitbtn14->setEnabled(!m_ui->Edit2->text().trimmed().isEmpty());
}

void FunctionCardDialog::writeAuthorizationCard()
{
    m_ui->Img_S->setVisible(false);
    m_ui->Img_F->setVisible(false);
    // Written with whatever Edit2 holds now, which the operator may have edited after fetching.
    showOutcome(AuthorizationCard(m_dm, m_cards)
                    .write(m_ui->Edit2->text(), m_names.P8, m_dm.session().CurrentStaffName));
}

void FunctionCardDialog::showOutcome(const FunctionCardOutcome& out)
{
    const QString text = out.text(m_dm);
    // When the card wasn't issued, only the box is shown; the markers and Label1 keep their
    // earlier state.
    if (!out.issueResult) {
        m_dm.messages().show(out.caption, out.icon, text);
        return;
    }
    m_ui->Img_S->setVisible(out.ok());
    m_ui->Img_F->setVisible(!out.ok());
    m_ui->Label1->setText(text);
    // A card written but not recorded, or a result the operator asked to see in a box.
    if (out.status == FunctionCardOutcome::Status::DatabaseFailed || m_cards.resultBoxFlag())
        m_dm.messages().show(out.caption, out.icon, text);
}

void FunctionCardDialog::openChannelWindow()
{
    // Runs on the stack, so this window waits until the channel window closes.
    ChannelCardDialog window(m_dm, m_cards, this);
    Modal::exec(window);
}

QStringList FunctionCardDialog::entries(List) const
{
    // No lists are exchanged with the picker here: entries is always empty, and setEntries ignores
    // what it is given.
    return {};
}

void FunctionCardDialog::setEntries(List, const QStringList&) {}

void FunctionCardDialog::setRoom(const QString& room)
{
    m_ui->Edit1->setText(room);
}

void FunctionCardDialog::setCurrentBuildingName(const QString& building)
{
    // Kept for request(), which uses it only for the Room target.
    m_currentBuilding = building;
}
