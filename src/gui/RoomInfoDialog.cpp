/*
 * Fills the room information popup once, in the constructor. It sets the translated labels, then
 * the guest's room, type, name and id as given, and the check-in and check-out stamps in the
 * session's date pattern. Its only button closes it as accepted.
 */
#include "RoomInfoDialog.h"

#include "ui_RoomInfoDialog.h"

#include "core/db/TDm.h"
#include "core/settings/DatePattern.h"

RoomInfoDialog::RoomInfoDialog(TDm& dm, const RoomGuest& guest, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::RoomInfoDialog>())
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Title", "ShowInfo"}));
    m_ui->lb1->setText(dm.text(TextKey{"label", "lb1"}));
    m_ui->lb9->setText(dm.text(TextKey{"label", "lb9"}));
    m_ui->lb20->setText(dm.text(TextKey{"label", "lb20"}));
    m_ui->lb12->setText(dm.text(TextKey{"label", "lb12"}));
    m_ui->lb24->setText(dm.text(TextKey{"label", "lb24"}));
    m_ui->CheckOut->setText(dm.text(TextKey{"label", "CheckOut"}));
    m_ui->BitBtn1->setText(dm.text(TextKey{"bitbtn", "Close"}));
    // The pattern is read once, so a later change does not reformat a popup that is open.
    const QString pattern = dm.session().datePattern;
    m_ui->EdRoom->setText(guest.room);
    m_ui->EdRoomType->setText(guest.roomType);
    m_ui->EdUserName->setText(guest.userName);
    m_ui->EdUserId->setText(guest.userId);
    m_ui->EdCheckIn->setText(DatePattern::stamp(guest.checkIn, pattern));
    m_ui->EdCheckOut->setText(DatePattern::stamp(guest.checkOut, pattern));
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

RoomInfoDialog::~RoomInfoDialog() = default;
