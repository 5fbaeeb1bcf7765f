#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class ElevatorFloorList;
class QCheckBox;
class QWidget;
class TDm;
namespace Ui {
class ElevatorFloorsDialog;
}

// The elevator floor picker: 64 floors, the room's own floor not offered, at most eight chosen.
// The form TFmElev (its objectName).
class ElevatorFloorsDialog : public QDialog
{
    Q_OBJECT

public:
    // `ownFloor` is ElevatorOwnFloor of the room list; the box with that caption is disabled.
    ElevatorFloorsDialog(TDm& dm, ElevatorFloorList& floors, const QString& ownFloor,
                         QWidget* parent = nullptr);
    ~ElevatorFloorsDialog() override;

    // The floor button of the guest card page (BitBtn3): with an empty room list ("Message", "Msg19");
    // otherwise the picker for the room's floor, modally. The floors chosen stay in `floors` for the
    // next guest card.
    static void chooseFloors(TDm& dm, ElevatorFloorList& floors, const QString& rooms, QWidget* parent);

    // CheckBox1 to CheckBox64, in the window's order.
    const QList<QCheckBox*>& floorBoxes() const { return m_boxes; }

private:
    void acceptFloors();
    void clearFloors();

    std::unique_ptr<Ui::ElevatorFloorsDialog> m_ui;
    TDm& m_dm;
    ElevatorFloorList& m_floors;
    QList<QCheckBox*> m_boxes;
};
