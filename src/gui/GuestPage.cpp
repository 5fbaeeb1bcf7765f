/*
 * Collects a guest card from the page's widgets and writes it through the GuestCard operation. The
 * rooms come from board clicks, and the nights and the check-out date are kept in step by two
 * handlers that share the m_applyingStay guard. entry() gathers every widget into a
 * GuestCardEntry, and writeGuestCard() issues it, emits cardWritten() after a written card and
 * resets the page's choices. It then shows the outcome in the write panel and in a message box.
 * The lost-card replacement is shared state held by TDm's ReplacementFlow, which the page reads
 * and updates. applyTexts() can run again on a language switch and rebuilds every caption, tooltip
 * and panel text.
 */
#include "GuestPage.h"

#include "ui_GuestPage.h"

#include "BlackListDialog.h"
#include "ElevatorFloorsDialog.h"
#include "Guarded.h"
#include "Modal.h"
#include "StatusPanel.h"
#include "core/Clock.h"
#include "core/EntryText.h"
#include "core/Messages.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"

#include <QKeySequence>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

// m_cardTypes is a value member, so the page keeps its own copy of the card type names.
GuestPage::GuestPage(TDm& dm, CardTransactions& cards, const CardTypeNames& names, QWidget* parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::GuestPage>()), m_dm(dm), m_cards(cards), m_cardTypes(names)
{
    // The page keeps the name it has always had inside the main window.
    setObjectName(u"Panel1"_s);
    m_ui->setupUi(this);
    // Set before the dateChanged connection below, so this first date (tomorrow) does not write
    // nights into Edit2.
    m_ui->DateTimePicker1->setDate(m_dm.clock().now().date().addDays(1));

    // Every 10 seconds the nights are applied from today again, so the check-out date moves on
    // when the date changes while the page is open.
    m_stayTimer = new QTimer(this);
    m_stayTimer->setInterval(10000);
    connect(m_stayTimer, &QTimer::timeout, this, &GuestPage::applyStayDays);
    m_stayTimer->start();

    // Each change of the room list decides again whether the sub-room choice shows.
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, &GuestPage::showSubRoomsForRooms);
    // Nights and date drive each other; m_applyingStay stops the two handlers from calling each
    // other in a loop.
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, &GuestPage::applyStayDays);
    connect(m_ui->DateTimePicker1, &QDateEdit::dateChanged, this, &GuestPage::followCheckOutDate);
    connect(m_ui->CheckBox12, &QCheckBox::clicked, this, &GuestPage::switchMultiRoom);
    connect(m_ui->SBNewCard, &QToolButton::clicked, this, &GuestPage::pickLostCard);
    connect(m_ui->SBDuplicate, &QToolButton::clicked, this, &GuestPage::issueDuplicateCard);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &GuestPage::issueNewCard);
    connect(m_ui->BitBtn3, &QPushButton::clicked, this, &GuestPage::chooseElevatorFloors);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &GuestPage::closeRequested);
    connect(m_ui->BtnDropLost, &QToolButton::clicked, this, &GuestPage::dropLostCard);

    // The two ways of writing a card are reached from the keyboard as well.
    m_ui->BitBtn1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // These shortcuts also appear in the tooltips that applyTexts() builds.
    m_ui->SBDuplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
}

GuestPage::~GuestPage() = default;

void GuestPage::applyTexts()
{
    const TDm& dm = m_dm;
    m_ui->lb1->setText(dm.text(TextKey{"label", "lb1"}));
    m_ui->lb2->setText(dm.text(TextKey{"label", "lb2"}));
    m_ui->lb3->setText(dm.text(TextKey{"label", "lb3"}));
    m_ui->lb4->setText(dm.text(TextKey{"label", "lb4"}));
    m_ui->lb5->setText(dm.text(TextKey{"label", "lb5"}));
    m_ui->ChkFS->setText(dm.text(TextKey{"label", "ChkFS"}));
    m_ui->BitBtn1->setText(dm.text(TextKey{"bitbtn", "NewEncode"}));
    m_ui->GroupBox1->setTitle(dm.text(TextKey{"GroupBox", "GroupBox1"}));
    m_ui->RadioButton17->setTitle(dm.text(TextKey{"RadioButton", "RadioButton17"}));
    m_ui->SBNewCard->setText(dm.text(TextKey{"bitbtn", "Suspend"}));
    m_ui->SBDuplicate->setText(dm.text(TextKey{"bitbtn", "Duplicate"}));
    m_ui->BitBtn2->setText(dm.text(TextKey{"bitbtn", "Close"}));
    applyVipNames();
    m_ui->CheckBox9->setText(dm.text(TextKey{"CheckBox", "CheckBox9"}));
    m_ui->CheckBox12->setText(dm.text(TextKey{"CheckBox", "CheckBox12"}));
    m_ui->GroupBox4->setTitle(dm.text(TextKey{"label", "lb46"}));
    m_ui->CheckBox16->setText(dm.text(TextKey{"CheckBox", "CheckBox16"}));
    m_ui->CheckBox17->setText(dm.text(TextKey{"CheckBox", "CheckBox17"}));
    m_ui->CheckBox18->setText(dm.text(TextKey{"CheckBox", "CheckBox18"}));
    m_ui->ChkCK->setText(dm.text(TextKey{"label", "lbck"}));
    m_ui->BitBtn3->setText(dm.text(TextKey{"Title", "ElevFloorTitle"}));
    m_ui->BtnDropLost->setText(dm.text(TextKey{"bitbtn", "DropLost"}));
    // Built after the texts are set because the tooltip repeats the button text, followed by its
    // shortcut in the platform's notation in parentheses.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_ui->BitBtn1), static_cast<QAbstractButton*>(m_ui->SBDuplicate)})
        button->setToolTip(button->text() + u" ("_s + button->shortcut().toString(QKeySequence::NativeText) +
                           u')');
    // With the same building the rooms stay; only the building label is redrawn in the new
    // language.
    setBuilding(m_building);
    showPendingReplacement();
    applyWritePanelText();
    applyPermissions();
}

void GuestPage::setBuilding(const QString& building)
{
    // Only a different building empties the rooms. Calling this again with the current building
    // keeps them.
    if (building != m_building)
        m_ui->Edit1->clear();
    m_building = building;
    // An empty building shows no label at all, not a bare caption.
    m_ui->LbRoomBuilding->setText(
        building.isEmpty() ? QString() : m_dm.text(TextKey{"label", "lb0"}) + u": "_s + building);
}

void GuestPage::showPendingReplacement()
{
    const ReplacementFlow& flow = m_dm.replacement();
    // The panel shows only while a lost card is picked. Its text is filled only then, with the
    // card number as %1 and the holder as %2.
    m_ui->PanelLost->setVisible(flow.picked());
    if (flow.picked())
        m_ui->LbLostCard->setText(
            m_dm.text(TextKey{"label", "LostPending"}).arg(flow.lostCardNumber, flow.lostCardHolder));
}

void GuestPage::dropLostCard()
{
    // Dropping the pick also unchecks CheckBox9 and checks SBDuplicate again, the same state
    // onNoPick and a written card leave.
    m_dm.replacement().drop();
    m_ui->CheckBox9->setChecked(false);
    m_ui->SBDuplicate->setChecked(true);
    showPendingReplacement();
}

void GuestPage::applyVipNames()
{
    const TDm& dm = m_dm;
    m_ui->CheckBox1->setText(dm.text(TextKey{"CheckBox", "CheckBox1"}));
    m_ui->CheckBox2->setText(dm.text(TextKey{"CheckBox", "CheckBox2"}));
    m_ui->CheckBox3->setText(dm.text(TextKey{"CheckBox", "CheckBox3"}));
    m_ui->CheckBox4->setText(dm.text(TextKey{"CheckBox", "CheckBox4"}));
    m_ui->CheckBox5->setText(dm.text(TextKey{"CheckBox", "CheckBox5"}));
    m_ui->CheckBox6->setText(dm.text(TextKey{"CheckBox", "CheckBox6"}));
    m_ui->CheckBox7->setText(dm.text(TextKey{"CheckBox", "CheckBox7"}));
    m_ui->CheckBox8->setText(dm.text(TextKey{"CheckBox", "CheckBox8"}));
}

void GuestPage::applyPermissions()
{
    // F8 decides whether the deadbolt option shows, F14 whether it starts checked, and F13 whether
    // the elevator floors button shows.
    m_ui->ChkFS->setVisible(m_dm.Get_permissionFS(u"F8"_s));
    m_ui->ChkFS->setChecked(m_dm.Get_permissionFS(u"F14"_s));
    m_ui->BitBtn3->setVisible(m_dm.Get_permissionFS(u"F13"_s));
}

void GuestPage::applyCheckOutTime()
{
    m_ui->DateTimePicker2->setTime(defaultCheckOutTime(m_dm));
}

void GuestPage::focusRooms()
{
    m_ui->Edit1->setFocus();
}

void GuestPage::chooseRoom(const QString& room)
{
    // An empty room, such as from a click beside the rooms, changes nothing.
    if (room.isEmpty())
        return;
    const QString list = m_ui->Edit1->text();
    // A room already among the first eight entries of a '|' list is not added twice. A single
    // typed room without '|' is still replaced by the click.
    if (GuestCard::roomEntries(list).mid(0, 8).contains(room) && list.contains(u'|'))
        return;
    // Rooms of several floors are refused when the card is written, where every way of making a
    // card is checked.
    if (!m_ui->CheckBox12->isChecked() || list.isEmpty())
        m_ui->Edit1->setText(room);
    else
        m_ui->Edit1->setText(list.contains(u'|') ? list + room + u'|' : list + u'|' + room + u'|');
    // The nights field comes next after a room is chosen.
    m_ui->Edit2->setFocus();
}

void GuestPage::showSubRoomsForRooms()
{
    // Any exception from the sub-room look-up is shown by guarded() rather than reaching Qt's
    // event dispatch, which matters here because it runs on every keystroke.
    guarded(m_dm, [this] {
        m_ui->RadioButton17->setVisible(
            showsSubRooms(m_dm, m_building, GuestCard::roomEntries(m_ui->Edit1->text())));
    });
}

void GuestPage::applyStayDays()
{
    // Set while this handler changes the date, so the dateChanged handler does not rewrite Edit2
    // in return.
    if (m_applyingStay)
        return;
    const QString nights = m_ui->Edit2->text().trimmed();
    const QDate today = m_dm.clock().now().date();
    bool ok = true;
    // Empty nights mean today (0 days). Text that is not a number leaves the date as it is. "3"
    // gives today plus three days.
    const int days = nights.isEmpty() ? 0 : nights.toInt(&ok);
    if (!ok)
        return;
    m_applyingStay = true;
    m_ui->DateTimePicker1->setDate(today.addDays(days));
    m_applyingStay = false;
}

void GuestPage::followCheckOutDate()
{
    if (m_applyingStay)
        return;
    // Whole days from now to the check-out date, rounded up: tomorrow is 1, today 0.
    const QDateTime now = m_dm.clock().now();
    // Worked through at 15:00: tomorrow's midnight is 9 hours ahead, 0.375 days, rounded up to 1.
    // Today's midnight is 15 hours behind, -0.625, rounded up to 0. Midnight two days ahead is
    // 1.375, which gives 2.
    const double days = now.secsTo(m_ui->DateTimePicker1->date().startOfDay()) / 86400.0;
    m_applyingStay = true;
    m_ui->Edit2->setText(QString::number(static_cast<int>(std::ceil(days))));
    m_applyingStay = false;
}

void GuestPage::switchMultiRoom()
{
    // Several rooms on one card rule out the replacement and duplicate choices, so they are
    // disabled while CheckBox12 is checked.
    const bool single = !m_ui->CheckBox12->isChecked();
    m_ui->CheckBox9->setEnabled(single);
    m_ui->SBNewCard->setEnabled(single);
    m_ui->SBDuplicate->setEnabled(single);
}

void GuestPage::pickLostCard()
{
    // Only the click that checks SBNewCard opens the black list.
    if (!m_ui->SBNewCard->isChecked())
        return;
    guarded(m_dm, [this] {
        ReplacementFlow& flow = m_dm.replacement();
        // The flow is told its caller and card type before the dialog opens, since the dialog
        // works from this shared state.
        flow.blacklistCaller = ReplacementFlow::Caller::MainWindow;
        flow.currentCardTypeName = m_cardTypes.guest();
        m_ui->CheckBox9->setChecked(true);
        BlackListDialog window(m_dm, m_cardTypes, this);
        window.strChange = m_ui->Edit1->text().trimmed();
        window.strChange1 = m_building;
        // If the dialog ends without a pick, the page goes back to duplicate mode with the
        // replacement unchecked.
        window.onNoPick = [this] {
            m_ui->SBDuplicate->setChecked(true);
            m_ui->CheckBox9->setChecked(false);
        };
        Modal::exec(window);
    });
    // Runs after the dialog whether or not the guarded work ended normally, so the panel follows
    // whatever the flow now holds.
    showPendingReplacement();
}

void GuestPage::chooseElevatorFloors()
{
    guarded(m_dm, [this] {
        // The dialog receives the page's floor list and the typed rooms. entry() later hands a
        // pointer to this same list to the card request.
        ElevatorFloorsDialog::chooseFloors(m_dm, m_elevatorFloors, m_ui->Edit1->text().trimmed(), this);
    });
}

GuestCardEntry GuestPage::entry(GuestCardRequest::Mode mode)
{
    GuestCardEntry entry;
    entry.mode = mode;
    // The operator lays the card at the desk: a card in force is written over, and its rows go.
    entry.overwrite = true;
    entry.building = m_building;
    // The '|' separated text becomes the entry's list of rooms.
    entry.rooms = GuestCard::roomEntries(m_ui->Edit1->text());
    entry.guestName = m_ui->Edit3->text();
    entry.guestId = m_ui->Edit4->text();
    entry.checkOutDate = m_ui->DateTimePicker1->date();
    entry.checkOutTime = m_ui->DateTimePicker2->time();
    const QCheckBox* vip[] = {m_ui->CheckBox1, m_ui->CheckBox2, m_ui->CheckBox3, m_ui->CheckBox4,
                              m_ui->CheckBox5, m_ui->CheckBox6, m_ui->CheckBox7, m_ui->CheckBox8};
    // Checkbox order is entry order: CheckBox1 is vip[0], and SubRoomA is subRoom[0].
    for (std::size_t i = 0; i < entry.vip.size(); ++i)
        entry.vip[i] = vip[i]->isChecked();
    const QCheckBox* sub[] = {m_ui->SubRoomA, m_ui->SubRoomB, m_ui->SubRoomC, m_ui->SubRoomD};
    for (std::size_t i = 0; i < entry.subRoom.size(); ++i)
        entry.subRoom[i] = sub[i]->isChecked();
    entry.deadbolt = m_ui->ChkFS->isChecked();
    entry.ChkCK = m_ui->ChkCK->isChecked();
    entry.options = {m_ui->CheckBox16->isChecked(), m_ui->CheckBox17->isChecked(),
                     m_ui->CheckBox18->isChecked()};
    // A pointer to the page's member, so the entry is usable only while the page exists.
    entry.elevatorFloors = &m_elevatorFloors;
    return entry;
}

void GuestPage::issueNewCard()
{
    guarded(m_dm, [this] { writeGuestCard(GuestCardRequest::Mode::New); });
}

void GuestPage::issueDuplicateCard()
{
    guarded(m_dm, [this] { writeGuestCard(GuestCardRequest::Mode::Duplicate); });
}

void GuestPage::writeGuestCard(GuestCardRequest::Mode mode)
{
    // Refused as typed, so that no listing of names can be split or coloured by one.
    if (hasControlCharacters(m_ui->Edit3->text()) || hasControlCharacters(m_ui->Edit4->text())) {
        // Refused before any operation is built. The panel shows image 5, the same one the failure
        // branch below uses.
        GuestCardOutcome refused;
        refused.message = TextKey{"Message", "MsgControlChars"};
        showInWritePanel(refused, 5);
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, refused.text(m_dm));
        return;
    }
    GuestCard operation(m_dm, m_cards, m_cardTypes);
    // Kept so lastIssue() reports the latest attempt, refusals by the operation included.
    m_lastIssue = operation.issue(makeGuestCardRequest(m_dm, entry(mode)));
    const GuestCardOutcome& outcome = m_lastIssue;
    // A card without its elevator floors is written and recorded all the same: the stay has begun.
    if (outcome.ok() || outcome.status == GuestCardOutcome::Status::ElevatorNotWritten) {
        Q_EMIT cardWritten();
        m_ui->CheckBox12->setChecked(false);
        switchMultiRoom();
        m_ui->CheckBox9->setChecked(false);
        m_ui->SBDuplicate->setChecked(true);
    }
    // Refreshed after every attempt, successful or not.
    showPendingReplacement();
    // A result from the card device counts as shown output unless recording it failed. That case
    // takes the failure path below with its own caption and icon.
    if (outcome.issueResult && outcome.status != GuestCardOutcome::Status::DatabaseFailed) {
        showIssueResult(outcome);
        return;
    }
    // A refusal, or a card that opens its rooms while nothing records it: never a success.
    showInWritePanel(outcome, 5);
    m_dm.messages().show(outcome.caption, outcome.icon, outcome.text(m_dm));
}

void GuestPage::showIssueResult(const GuestCardOutcome& outcome)
{
    // The panel image follows the card device's write status rather than a fixed index.
    showInWritePanel(outcome, m_cards.WriteStatus());
    m_dm.messages().show(u"Hint"_s, MessageIcon::Information, outcome.text(m_dm));
}

void GuestPage::showInWritePanel(const GuestCardOutcome& outcome, int image)
{
    // Stored first, even with no panel set, so applyWritePanelText() can show the text again after
    // a language switch.
    m_panelOutcome = outcome;
    if (!m_writePanel)
        return;
    // Cleared before the new text, so a failed re-text never leaves the old outcome showing.
    m_writePanel->setText(QString());
    applyWritePanelText();
    m_writePanel->setImageIndex(image);
    // Paints at once, before the message box that follows takes over the event loop.
    m_writePanel->repaint();
}

void GuestPage::applyWritePanelText()
{
    // Does nothing until a panel is set and an outcome has been stored.
    if (m_writePanel && m_panelOutcome)
        m_writePanel->setText(m_panelOutcome->text(m_dm));
}
