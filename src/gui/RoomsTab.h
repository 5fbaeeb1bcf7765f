#pragma once

#include "core/ops/hotel/HotelStructure.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class TDm;
namespace Ui {
class RoomsTab;
}

// The rooms tab of the system settings window: the rooms of a building or floor, rooms added in
// ranges, one room or a whole floor or building deleted, and the room types through their editor.
// Idle until New; adding until a save succeeds.
class RoomsTab : public QWidget
{
    Q_OBJECT

public:
    explicit RoomsTab(TDm& dm, QWidget* parent = nullptr);
    ~RoomsTab() override;

    void applyTexts();
    // ComboBox1: the room types as stored, the suite entry last.
    void refreshRoomType();
    // ComboBox5 and ComboBox6 from the buildings, none chosen; the grid of no building.
    void reloadBuildings();

    // The rooms the grid lists.
    const QList<HotelStructure::RoomRow>& rows() const { return m_rows; }
    const QString& R_ID() const { return m_R_ID; }
    const QString& R_SubRoomNm() const { return m_R_SubRoomNm; }
    QMenu* deleteMenu() const { return m_PopupMenuDelRoomNo; }

    // The handlers, public so that a test drives them as a click does.
    void chooseBuilding();
    void chooseFloor();
    void clickRoom(int row);
    void startAdding();
    void saveRooms();
    void deleteClickedRoom();
    void deleteFloorOrBuilding();
    void editRoomTypes();

Q_SIGNALS:
    // Rooms, floors or buildings were added or removed.
    void structureChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRooms(const QString& building, const QString& floor);
    void setEntryEnabled(bool enabled);
    void showSubroom(const QString& letter);
    void clearSubroomChoice();
    void toggleFloorFromNumber();
    // The checks when the focus leaves a field; false when one showed its message.
    bool checkRangeFields();
    void error(TextKey key);

    std::unique_ptr<Ui::RoomsTab> m_ui;
    TDm& m_dm;
    QList<HotelStructure::RoomRow> m_rows;
    QString m_R_ID;
    QString m_R_SubRoomNm;
    HotelStructure::RoomRow m_clicked;
    QMenu* m_PopupMenuDelRoomNo = nullptr;
    QAction* m_DelRoomNo = nullptr;
};
