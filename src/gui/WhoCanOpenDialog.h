#pragma once

#include "core/ops/records/WhoCanOpen.h"
#include "core/settings/CardTypeNames.h"

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class WhoCanOpenDialog;
}

// Which cards in circulation open a door: a room (its main door or a part of a suite), a public
// door of the hotel, a building or a floor, a VIP access door or a group door, now or at a chosen
// moment. From a listed card the operator opens the blacklist window's replacement for it.
// The form TFmWhoCanOpen (its objectName).
class WhoCanOpenDialog : public QDialog
{
    Q_OBJECT

public:
    // The lock kinds of the window's list, in its order.
    enum LockKind
    {
        RoomLock,
        HotelDoor,
        BuildingDoor,
        FloorDoor,
        VipDoor,
        GroupDoor,
    };

    WhoCanOpenDialog(TDm& dm, const CardTypeNames& names, QWidget* parent = nullptr);
    ~WhoCanOpenDialog() override;

    // A room lock of `building` asked about as the window opens (the board's room popup).
    void chooseRoom(const QString& building, const QString& room);

    const DoorAnswer& answer() const { return m_answer; }

private:
    void kindChosen();
    void buildingChosen();
    void showAnswer();
    void replaceCard();
    DoorAccess::LockPlace lock(WhoCanOpen& who) const;

    std::unique_ptr<Ui::WhoCanOpenDialog> m_ui;
    TDm& m_dm;
    CardTypeNames m_names;
    DoorAnswer m_answer;
};
