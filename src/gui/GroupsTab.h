#pragma once

#include "core/ops/hotel/RoomGroups.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TDm;
namespace Ui {
class GroupsTab;
}

// The groups tab of the system settings window: the groups of a building as a tree, the candidate
// rooms, the pending list of rooms for a group, saving it under a new or an existing group, and
// removing a room from a group or a whole group.
class GroupsTab : public QWidget
{
    Q_OBJECT

public:
    explicit GroupsTab(TDm& dm, QWidget* parent = nullptr);
    ~GroupsTab() override;

    void applyTexts();
    // ComboBox2 from the buildings; the building chosen stays chosen while it exists.
    void reloadBuildings();
    void forgetPendingRoom() { m_R_Group_RoomNo.clear(); }
    // When the window closes: rooms marked "Temp" are offered again.
    void closeDown();

    const QString& R_Building_name() const { return m_R_Building_name; }
    const QString& R_Group_RoomNo() const { return m_R_Group_RoomNo; }
    const QString& R_GroupNm() const { return m_R_GroupNm; }
    const QString& R_RoomOfGroup() const { return m_R_RoomOfGroup; }
    const QList<RoomGroups::Candidate>& candidateRows() const { return m_candidates; }
    QStringList pendingRooms() const;
    QMenu* deleteMenu() const { return m_PopupMenuDelGroupRoomNo; }

    // The handlers, public so that a test drives them as a click does.
    void chooseBuilding();
    void chooseFloor();
    void clickCandidate(int row);
    void addClickedCandidate();
    void addAllCandidates();
    void clearPending();
    void removePendingEntry();
    void saveGroup();
    void clickTreeNode(QTreeWidgetItem* node);
    void deleteFromGroup();

private:
    void showCandidates(const QString& floor);
    void showTree();
    void showGroupNames();
    void addPending(const QString& room);
    void warn(TextKey key);

    std::unique_ptr<Ui::GroupsTab> m_ui;
    TDm& m_dm;
    QList<RoomGroups::Candidate> m_candidates;
    QString m_R_Building_name;
    QString m_R_Group_RoomNo;
    QString m_R_GroupNm;
    QString m_R_RoomOfGroup;
    QMenu* m_PopupMenuDelGroupRoomNo = nullptr;
    QAction* m_DelGroupRoomNo = nullptr;
};
