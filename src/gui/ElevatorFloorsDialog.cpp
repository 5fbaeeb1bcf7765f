/*
 * Lets the operator tick elevator floors for a guest card, with the box captioned as the room's
 * own floor disabled. chooseFloors checks the room list first, then runs the picker modally. OK
 * collects the ticked captions as integers and hands them to chooseElevatorFloors, which writes
 * the choice into the shared ElevatorFloorList. If it answers TooMany, a hint is shown and the
 * dialog stays open.
 */
#include "ElevatorFloorsDialog.h"

#include "ui_ElevatorFloorsDialog.h"

#include "Modal.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/guest/Elevator.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

ElevatorFloorsDialog::ElevatorFloorsDialog(TDm& dm, ElevatorFloorList& floors, const QString& ownFloor,
                                           QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ElevatorFloorsDialog>()), m_dm(dm), m_floors(floors)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Title", "ElevFloorTitle"}));
    m_ui->BitBtnOk->setText(dm.text(TextKey{"bitbtn", "OK"}));
    m_ui->BitBtnCancel->setText(dm.text(TextKey{"bitbtn", "CancelSel"}));
    // Boxes are found by objectName from FirstFloor to LastFloor, so m_boxes keeps that order; the
    // form must hold a CheckBox for each number.
    for (int floor = ElevatorFloorList::FirstFloor; floor <= ElevatorFloorList::LastFloor; ++floor) {
        auto* box = findChild<QCheckBox*>(u"CheckBox%1"_s.arg(floor));
        Q_ASSERT(box);
        // Compared by caption text, so an own floor of "5" disables the box captioned "5",
        // whatever that box's name.
        box->setEnabled(box->text() != ownFloor);
        m_boxes.append(box);
    }
    connect(m_ui->BitBtnOk, &QPushButton::clicked, this, &ElevatorFloorsDialog::acceptFloors);
    connect(m_ui->BitBtnCancel, &QPushButton::clicked, this, &ElevatorFloorsDialog::clearFloors);
}

ElevatorFloorsDialog::~ElevatorFloorsDialog() = default;

void ElevatorFloorsDialog::chooseFloors(TDm& dm, ElevatorFloorList& floors, const QString& rooms,
                                        QWidget* parent)
{
    if (rooms.trimmed().isEmpty()) {
        dm.messages().show(u"Hint"_s, MessageIcon::Warning, dm.text(TextKey{"Message", "Msg19"}));
        return;
    }
    ElevatorFloorsDialog picker(dm, floors, ElevatorOwnFloor(rooms), parent);
    Modal::exec(picker);
}

void ElevatorFloorsDialog::acceptFloors()
{
    QList<int> ticked;
    for (const QCheckBox* box : std::as_const(m_boxes)) {
        if (box->isChecked())
            ticked.append(box->text().toInt());
    }
    if (chooseElevatorFloors(ticked, m_floors) == FloorChoice::TooMany) {
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(TextKey{"Message", "Msg49"}));
        return;
    }
    accept();
}

void ElevatorFloorsDialog::clearFloors()
{
    // Unticks every box without closing the dialog or changing m_floors.
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(false);
}
