// The guest card page of the main window: choosing rooms on the board, the stay, the options, and
// writing new, duplicate and replacement cards through the GuestCard operation.

#include "TFmMain.h"

#include "ui_TFmMain.h"

#include "Modal.h"
#include "RoomBoardView.h"
#include "StatusPanel.h"
#include "TFmBlackList.h"
#include "TFmElev.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/EntryText.h"

#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

void TFmMain::connectGuestPage()
{
    // Every 10 seconds the check-out date is recalculated from Edit2, so it keeps up when the day
    // changes.
    m_stayTimer = new QTimer(this);
    m_stayTimer->setInterval(10000);
    connect(m_stayTimer, &QTimer::timeout, this, &TFmMain::ApplyStayDays);
    m_stayTimer->start();

    connect(m_ui->Room_ListView, &RoomBoardView::tileDoubleClicked, this,
            [this](int index) { chooseRoom(m_ui->Room_ListView->tiles().value(index).caption); });
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, &TFmMain::Edit1Change);
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, &TFmMain::ApplyStayDays);
    connect(m_ui->DateTimePicker1, &QDateEdit::dateChanged, this, &TFmMain::DateTimePicker1Change);
    connect(m_ui->CheckBox12, &QCheckBox::clicked, this, &TFmMain::CheckBox12Click);
    connect(m_ui->SBNewCard, &QToolButton::clicked, this, &TFmMain::SBNewCardClick);
    connect(m_ui->SBDuplicate, &QToolButton::clicked, this, &TFmMain::SBDuplicateClick);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &TFmMain::BitBtn1Click);
    connect(m_ui->BitBtn3, &QPushButton::clicked, this,
            [this] { TFmElev::BitBtn3Click(m_dm, m_elevatorFloors, m_ui->Edit1->text().trimmed(), this); });
}

void TFmMain::chooseRoom(const QString& room)
{
    if (room.isEmpty())
        return;
    const QString list = m_ui->Edit1->text();
    // A room already among the first eight entries of a multi-room list (one containing |) is
    // ignored.
    if (GuestCard::roomEntries(list).mid(0, 8).contains(room) && list.contains(u'|'))
        return;
    try {
        // In single-room mode, or with an empty list, the room replaces the list and its floor is
        // remembered as the first floor.
        if (!m_ui->CheckBox12->isChecked() || list.isEmpty()) {
            m_ui->Edit1->setText(room);
            m_R_FirstF = m_dm.GetRoomOfFloor(m_R_BuildNm, room);
        } else {
            m_R_SecondF = m_dm.GetRoomOfFloor(m_R_BuildNm, room);
            if (m_R_SecondF != m_R_FirstF) {
                m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(TextKey{"Message", "Msg20"}));
                return;
            }
            // Rooms must share the first room's floor, and the list grows as 101, then 101|102|,
            // then 101|102|103|.
            m_ui->Edit1->setText(list.contains(u'|') ? list + room + u'|' : list + u'|' + room + u'|');
        }
    } catch (const LookupError& e) {
        // Edit1 may already hold the new room when the floor lookup fails.
        m_dm.showLookupError(e);
        return;
    }
    if (!m_ui->Edit1->text().isEmpty())
        m_ui->Edit2->setFocus();
}

void TFmMain::Edit1Change()
{
    const QString rooms = m_ui->Edit1->text();
    bool suite = false;
    // The sub-room choice shows only for a single room whose GetRoomTypeAFromRoomNo result is
    // True; a list or a database error hides it.
    if (!rooms.contains(u'|')) {
        try {
            suite = m_dm.GetRoomTypeAFromRoomNo(m_R_BuildNm, rooms.trimmed()) == u"True"_s;
        } catch (const DatabaseError& e) {
            qWarning("room type: %s", e.what());
        }
    }
    m_ui->RadioButton17->setVisible(suite);
}

void TFmMain::ApplyStayDays()
{
    // The guard stops the loop in which setting the date fires DateTimePicker1Change, whose change
    // to Edit2 would in turn call this method.
    if (m_applyingStay)
        return;
    const QString nights = m_ui->Edit2->text().trimmed();
    const QDate today = m_dm.clock().now().date();
    bool ok = true;
    // Empty text means 0 nights, so check-out is today, and 3 gives today plus three; text that is
    // not a number leaves the date unchanged.
    const int days = nights.isEmpty() ? 0 : nights.toInt(&ok);
    if (!ok)
        return;
    m_applyingStay = true;
    m_ui->DateTimePicker1->setDate(today.addDays(days));
    m_applyingStay = false;
}

void TFmMain::DateTimePicker1Change()
{
    if (m_applyingStay)
        return;
    // Whole days from now to the check-out date, rounded up: tomorrow is 1, today 0.
    const QDateTime now = m_dm.clock().now();
    // At 15:00, tomorrow's start is 9 hours away, or 0.375 days, which rounds up to 1; today's
    // start is −0.625 days, which rounds up to 0.
    const double days = now.secsTo(m_ui->DateTimePicker1->date().startOfDay()) / 86400.0;
    m_applyingStay = true;
    m_ui->Edit2->setText(QString::number(static_cast<int>(std::ceil(days))));
    m_applyingStay = false;
}

void TFmMain::CheckBox12Click()
{
    // Multi-room mode disables CheckBox9 and the replacement and duplicate buttons.
    const bool single = !m_ui->CheckBox12->isChecked();
    m_ui->CheckBox9->setEnabled(single);
    m_ui->SBNewCard->setEnabled(single);
    m_ui->SBDuplicate->setEnabled(single);
}

void TFmMain::SBNewCardClick()
{
    // The method acts only when the button becomes checked. It prepares the replacement flow for a
    // guest card, and if the blacklist window ends without a pick, onNoPick selects duplicate
    // again and clears CheckBox9.
    if (!m_ui->SBNewCard->isChecked())
        return;
    ReplacementFlow& flow = m_dm.replacement();
    flow.blacklistCaller = 1;
    flow.currentCardTypeName = m_cardTypes.guest();
    m_ui->CheckBox9->setChecked(true);
    TFmBlackList window(m_dm, m_cardTypes, this);
    window.strChange = m_ui->Edit1->text().trimmed();
    window.strChange1 = m_ui->ComboBox1->currentText().trimmed();
    window.onNoPick = [this] {
        m_ui->SBDuplicate->setChecked(true);
        m_ui->CheckBox9->setChecked(false);
    };
    Modal::exec(window);
}

GuestCardRequest TFmMain::guestCardRequest(GuestCardRequest::Mode mode)
{
    GuestCardRequest request;
    request.mode = mode;
    request.building = m_ui->ComboBox1->currentText().trimmed();
    request.rooms = m_ui->Edit1->text().trimmed();
    request.guestName = m_ui->Edit3->text().trimmed();
    request.guestId = m_ui->Edit4->text().trimmed();
    request.checkOut = QDateTime(m_ui->DateTimePicker1->date(), m_ui->DateTimePicker2->time());
    const QCheckBox* vip[] = {m_ui->CheckBox1, m_ui->CheckBox2, m_ui->CheckBox3, m_ui->CheckBox4,
                              m_ui->CheckBox5, m_ui->CheckBox6, m_ui->CheckBox7, m_ui->CheckBox8};
    // The loop counts come from the request's arrays, so the 8 option boxes and the 4 sub-room
    // boxes set their entries by position.
    for (std::size_t i = 0; i < request.vip.size(); ++i)
        request.vip[i] = vip[i]->isChecked();
    // isHidden reads the control's own hide state and does not depend on whether the page is
    // showing.
    request.subRoomShown = !m_ui->RadioButton17->isHidden();
    const QCheckBox* sub[] = {m_ui->SubRoomA, m_ui->SubRoomB, m_ui->SubRoomC, m_ui->SubRoomD};
    for (std::size_t i = 0; i < request.subRoom.size(); ++i)
        request.subRoom[i] = sub[i]->isChecked();
    request.ChkFS = m_ui->ChkFS->isChecked();
    request.ChkCK = m_ui->ChkCK->isChecked();
    request.options = {m_ui->CheckBox16->isChecked(), m_ui->CheckBox17->isChecked(),
                       m_ui->CheckBox18->isChecked()};
    // The elevator floors go with the request only when BitBtn3 is allowed by F13.
    request.elevator = m_ui->BitBtn3->isHidden() ? nullptr : &m_elevatorFloors;
    request.operatorName = m_dm.session().CurrentStaffName;
    return request;
}

void TFmMain::BitBtn1Click()
{
    writeGuestCard(GuestCardRequest::Mode::New);
}

void TFmMain::SBDuplicateClick()
{
    writeGuestCard(GuestCardRequest::Mode::Duplicate);
}

void TFmMain::writeGuestCard(GuestCardRequest::Mode mode)
{
    // Refused as typed, so that no listing of names can be split or coloured by one.
    if (hasControlCharacters(m_ui->Edit3->text()) || hasControlCharacters(m_ui->Edit4->text())) {
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning,
                             m_dm.text(TextKey{"Message", "MsgControlChars"}));
        return;
    }
    GuestCard operation(m_dm, m_cards, m_cardTypes);
    m_lastIssue = operation.issue(guestCardRequest(mode));
    const GuestCardOutcome& outcome = m_lastIssue;
    // After a success the page goes back to single-room mode, clears CheckBox9 and selects
    // duplicate for the next write.
    if (outcome.ok()) {
        Refresh_RoomSta(m_ui->ComboBox1->currentText().trimmed(), m_ui->ComboBox2->currentText().trimmed());
        m_ui->CheckBox12->setChecked(false);
        CheckBox12Click();
        m_ui->CheckBox9->setChecked(false);
        m_ui->SBDuplicate->setChecked(true);
    }
    if (outcome.status == GuestCardOutcome::Status::DatabaseFailed && outcome.cardWritten) {
        // The card opens its rooms but nothing records it: the status bar must not show a success.
        m_writePanel->setText(outcome.text(m_dm));
        m_writePanel->setImageIndex(5);
        m_writePanel->repaint();
        m_dm.messages().show(outcome.caption, outcome.icon, outcome.text(m_dm));
    } else if (outcome.issueResult) {
        ShowIssueResult(outcome);
    } else {
        m_dm.messages().show(outcome.caption, outcome.icon, outcome.text(m_dm));
    }
}

void TFmMain::ShowIssueResult(const GuestCardOutcome& outcome)
{
    const QString text = outcome.text(m_dm);
    m_writePanel->setText(QString());
    m_writePanel->setText(text);
    // The image comes from the card transactions' WriteStatus, and repaint() paints at once,
    // before the message box blocks.
    m_writePanel->setImageIndex(m_cards.WriteStatus());
    m_writePanel->repaint();
    m_dm.messages().show(u"Hint"_s, MessageIcon::Information, text);
}
