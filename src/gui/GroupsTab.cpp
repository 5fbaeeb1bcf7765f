/*
 * Edits the room groups of one building. The operator picks a building and a floor, the rooms
 * offered appear in a grid, chosen rooms collect in a pending list, and saving stores them under
 * the name in ComboBox8. The tree lists each saved group with its rooms; clicking a node remembers
 * the group, and also the room when a room was clicked, for the context menu's delete action. The
 * m_R_ fields carry these selections between clicks. RoomGroups does the database work, including
 * the temporary marks that are reset on a building change and in closeDown.
 */
#include "GroupsTab.h"

#include "ui_GroupsTab.h"

#include "Guarded.h"
#include "core/Messages.h"
#include "core/db/TDm.h"

#include <QMenu>

using namespace Qt::StringLiterals;

GroupsTab::GroupsTab(TDm& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::GroupsTab>()), m_dm(dm)
{
    m_ui->setupUi(this);
    m_ui->DBGrid_GroupRoom->horizontalHeader()->hide();
    m_ui->DBGrid_GroupRoom->verticalHeader()->hide();
    m_PopupMenuDelGroupRoomNo = new QMenu(this);
    m_PopupMenuDelGroupRoomNo->setObjectName(u"PopupMenuDelGroupRoomNo"_s);
    m_DelGroupRoomNo = m_PopupMenuDelGroupRoomNo->addAction(QString());
    m_DelGroupRoomNo->setObjectName(u"DelGroupRoomNo"_s);
    // The delete action stays disabled until a tree node with text is clicked.
    m_DelGroupRoomNo->setEnabled(false);

    connect(m_ui->ComboBox2, &QComboBox::activated, this, &GroupsTab::chooseBuilding);
    connect(m_ui->ComboBox3, &QComboBox::activated, this, &GroupsTab::chooseFloor);
    connect(m_ui->DBGrid_GroupRoom, &QTableWidget::cellClicked, this,
            [this](int row, int) { clickCandidate(row); });
    // A double click first records the row and then adds it, so it works without a prior single
    // click.
    connect(m_ui->DBGrid_GroupRoom, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        clickCandidate(row);
        addClickedCandidate();
    });
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &GroupsTab::addAllCandidates);
    connect(m_ui->btnClear, &QPushButton::clicked, this, &GroupsTab::clearPending);
    connect(m_ui->ListView_Group, &QListWidget::itemDoubleClicked, this, [this] { removePendingEntry(); });
    connect(m_ui->bitbtn10_2, &QPushButton::clicked, this, &GroupsTab::saveGroup);
    connect(m_ui->TreeView_group, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { clickTreeNode(node); });
    connect(m_ui->TreeView_group, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The requested position is in viewport coordinates, so it is mapped from the viewport to
        // place the menu.
        m_PopupMenuDelGroupRoomNo->popup(m_ui->TreeView_group->viewport()->mapToGlobal(at));
    });
    connect(m_DelGroupRoomNo, &QAction::triggered, this, &GroupsTab::deleteFromGroup);
}

GroupsTab::~GroupsTab() = default;

void GroupsTab::applyTexts()
{
    m_ui->lbBuilding->setText(m_dm.text(TextKey{"label", "lb0"}));
    m_ui->lbFloor->setText(m_dm.text(TextKey{"label", "lb10"}));
    m_ui->lbGroupName->setText(m_dm.text(TextKey{"RadioButton", "RadioButton2"}));
    m_ui->bitbtn10_2->setText(m_dm.text(TextKey{"bitbtn", "bitbtn10"}));
    m_DelGroupRoomNo->setText(m_dm.text(TextKey{"bitbtn", "bitbtn9"}));
}

void GroupsTab::reloadBuildings()
{
    // Remembered by text, so that a reload keeps the same building when it still exists.
    const QString chosen = m_ui->ComboBox2->currentText();
    const QStringList buildings = m_dm.buildingNames();
    m_ui->ComboBox2->clear();
    m_ui->ComboBox2->addItems(buildings);
    // findText gives -1 when the building is gone, which leaves no selection.
    m_ui->ComboBox2->setCurrentIndex(chosen.isEmpty() ? -1 : m_ui->ComboBox2->findText(chosen));
    const QString building = m_ui->ComboBox2->currentText();
    if (building.isEmpty() && !chosen.isEmpty()) {
        // The building chosen is gone, and with it whatever was pending for it.
        m_R_Building_name.clear();
        m_ui->ComboBox3->clear();
        m_ui->ListView_Group->clear();
        m_ui->bitbtn10_2->setEnabled(false);
        m_ui->ComboBox8->clear();
    }
    // With no building there is nothing to offer, whether the building vanished or none was chosen
    // before.
    if (building.isEmpty()) {
        m_candidates.clear();
        m_ui->DBGrid_GroupRoom->setRowCount(0);
        m_ui->TreeView_group->clear();
        return;
    }
    // The same building: its new floors and rooms are offered, the pending list stays.
    const QString floor = m_ui->ComboBox3->currentText();
    m_ui->ComboBox3->clear();
    m_ui->ComboBox3->addItems(m_dm.GetFloorFromBuilding(building));
    // A floor no longer listed gives -1, so showCandidates is then asked for an empty floor.
    m_ui->ComboBox3->setCurrentIndex(m_ui->ComboBox3->findText(floor));
    // Candidates come from m_R_Building_name, which only chooseBuilding and tree clicks set, not
    // from the combo.
    showCandidates(m_ui->ComboBox3->currentText());
    showTree();
}

void GroupsTab::closeDown()
{
    // Clears the temporary marks RoomGroups keeps in the database, so they don't outlive the tab.
    RoomGroups::resetTempMarks(m_dm.db());
    m_candidates.clear();
}

QStringList GroupsTab::pendingRooms() const
{
    QStringList rooms;
    for (int row = 0; row < m_ui->ListView_Group->count(); ++row)
        rooms.append(m_ui->ListView_Group->item(row)->text());
    return rooms;
}

void GroupsTab::showCandidates(const QString& floor)
{
    // With no building chosen the grid is emptied without a database query.
    m_candidates = m_R_Building_name.isEmpty() ? QList<RoomGroups::Candidate>()
                                               : RoomGroups::candidates(m_dm.db(), m_R_Building_name, floor);
    QTableWidget* grid = m_ui->DBGrid_GroupRoom;
    // clearContents keeps the columns; the row count follows the candidates, and the grid takes
    // ownership of every new item.
    grid->clearContents();
    grid->setRowCount(static_cast<int>(m_candidates.size()));
    for (int row = 0; row < m_candidates.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(m_candidates.at(row).name));
        grid->setItem(row, 1, new QTableWidgetItem(m_candidates.at(row).type));
        grid->setItem(row, 2, new QTableWidgetItem(m_candidates.at(row).subroom));
    }
}

void GroupsTab::showTree()
{
    QTreeWidget* tree = m_ui->TreeView_group;
    tree->clear();
    const QString building = m_ui->ComboBox2->currentText();
    if (building.isEmpty())
        return;
    for (const RoomGroups::Group& group : RoomGroups::groupsOf(m_dm.db(), building)) {
        auto* node = new QTreeWidgetItem(tree, {group.name});
        for (const QString& room : group.rooms)
            new QTreeWidgetItem(node, {room});
    }
}

void GroupsTab::showGroupNames()
{
    const QString typed = m_ui->ComboBox8->currentText();
    m_ui->ComboBox8->clear();
    m_ui->ComboBox8->addItems(RoomGroups::groupNames(m_dm.db(), m_ui->ComboBox2->currentText()));
    m_ui->ComboBox8->setCurrentIndex(-1);
    m_ui->ComboBox8->setEditText(typed);
}

void GroupsTab::chooseBuilding()
{
    guarded(m_dm, [this] {
        m_R_Building_name = m_ui->ComboBox2->currentText();
        m_ui->ComboBox3->clear();
        m_ui->ComboBox3->addItems(m_dm.GetFloorFromBuilding(m_R_Building_name));
        m_ui->ComboBox3->setCurrentIndex(-1);
        showTree();
        RoomGroups::resetTempMarks(m_dm.db());
        showCandidates(QString());
        m_ui->ListView_Group->clear();
        m_ui->bitbtn10_2->setEnabled(false);
        m_ui->ComboBox8->clear();
        m_ui->ComboBox8->addItems(RoomGroups::groupNames(m_dm.db(), m_R_Building_name));
        m_ui->ComboBox8->setCurrentIndex(-1);
        m_ui->ComboBox2->setFocus();
        m_R_GroupNm.clear();
    });
}

void GroupsTab::chooseFloor()
{
    guarded(m_dm, [this] {
        showCandidates(m_ui->ComboBox3->currentText());
        m_ui->ComboBox3->setFocus();
        m_R_GroupNm.clear();
    });
}

void GroupsTab::clickCandidate(int row)
{
    // Ignores clicks when no building is chosen or the row is outside the candidate list, for
    // example after the grid was emptied.
    if (m_ui->ComboBox2->currentText().isEmpty() || row < 0 || row >= m_candidates.size())
        return;
    m_R_Group_RoomNo = m_candidates.at(row).name;
}

void GroupsTab::addPending(const QString& room)
{
    m_ui->ListView_Group->addItem(room);
    m_ui->bitbtn10_2->setEnabled(true);
}

void GroupsTab::addClickedCandidate()
{
    // Duplicates are refused, and the remembered room is cleared after adding, so the next add
    // needs a fresh click on a row.
    if (m_R_Group_RoomNo.isEmpty() || pendingRooms().contains(m_R_Group_RoomNo))
        return;
    addPending(m_R_Group_RoomNo);
    m_R_Group_RoomNo.clear();
}

void GroupsTab::addAllCandidates()
{
    // Replaces the pending list with every candidate; because the list is cleared first, the
    // contains check only skips names repeated among the candidates.
    m_ui->ListView_Group->clear();
    if (m_ui->ComboBox2->currentText().isEmpty() || m_candidates.isEmpty())
        return;
    for (const RoomGroups::Candidate& room : std::as_const(m_candidates)) {
        if (!pendingRooms().contains(room.name))
            addPending(room.name);
    }
}

void GroupsTab::clearPending()
{
    m_ui->ListView_Group->clear();
}

void GroupsTab::removePendingEntry()
{
    // Deletes the selected entry; with nothing selected the pointer is null and the delete does
    // nothing.
    delete m_ui->ListView_Group->currentItem();
    if (m_ui->ListView_Group->count() == 0)
        m_ui->bitbtn10_2->setEnabled(false);
}

void GroupsTab::warn(TextKey key)
{
    m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(key));
}

void GroupsTab::saveGroup()
{
    guarded(m_dm, [this] {
        const QString building = m_ui->ComboBox2->currentText();
        const QString name = m_ui->ComboBox8->currentText().trimmed();
        const QStringList rooms = pendingRooms();
        // A named group with no rooms is ignored without a message; an empty name goes on to
        // saveGroup, and any refusal it returns is shown.
        if (!name.isEmpty() && rooms.isEmpty())
            return;
        const RoomGroups::SaveOutcome outcome = RoomGroups::saveGroup(m_dm.db(), building, name, rooms);
        if (outcome.refusal) {
            warn(*outcome.refusal);
            m_ui->ComboBox8->setFocus();
            return;
        }
        // After a save the pending list is emptied and both the group names and the tree are
        // reloaded.
        m_ui->ListView_Group->clear();
        m_ui->bitbtn10_2->setEnabled(false);
        showGroupNames();
        showTree();
    });
}

void GroupsTab::clickTreeNode(QTreeWidgetItem* node)
{
    // Ignores a null node and an empty tree.
    if (!node || m_ui->TreeView_group->topLevelItemCount() == 0)
        return;
    const QString text = node->text(0);
    if (text.isEmpty()) {
        m_DelGroupRoomNo->setEnabled(false);
        return;
    }
    if (node->parent()) {
        // A room names its group too: the room goes from the group it is listed under.
        m_R_RoomOfGroup = text;
        m_R_GroupNm = node->parent()->text(0);
    } else {
        m_R_GroupNm = text;
        m_R_RoomOfGroup.clear();
    }
    // The combo's building is captured at click time for removeGroupRoom.
    m_R_Building_name = m_ui->ComboBox2->currentText();
    m_DelGroupRoomNo->setEnabled(true);
}

void GroupsTab::deleteFromGroup()
{
    if (m_R_GroupNm.isEmpty()) {
        warn(TextKey{"Message", "Msg40"});
        m_DelGroupRoomNo->setEnabled(false);
        return;
    }
    QString question = m_dm.text(TextKey{"Message", "Msg27"}) + u" '"_s + m_R_GroupNm;
    // Group "G1" with room "101" gives the Msg27 text followed by " 'G1 (101) '?"; with no room it
    // gives the Msg27 text followed by " 'G1 '?".
    question += m_R_RoomOfGroup.isEmpty() ? u" '?"_s : u" ("_s + m_R_RoomOfGroup + u") '?"_s;
    // Cancel forgets the whole selection, so the menu needs a new tree click.
    if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question, question)) {
        m_R_GroupNm.clear();
        m_R_RoomOfGroup.clear();
        m_R_Building_name.clear();
        m_DelGroupRoomNo->setEnabled(false);
        return;
    }
    guarded(m_dm, [this] {
        // A group node deletes the whole group by name alone; a room node removes just that room
        // from its group in the captured building.
        if (m_R_RoomOfGroup.isEmpty())
            RoomGroups::deleteGroup(m_dm.db(), m_R_GroupNm);
        else
            RoomGroups::removeGroupRoom(m_dm.db(), m_R_Building_name, m_R_GroupNm, m_R_RoomOfGroup);
        m_R_Building_name = m_ui->ComboBox2->currentText();
        showTree();
        showCandidates(m_ui->ComboBox3->currentText());
        showGroupNames();
    });
    // Cleared after the attempt, so the next delete needs a new tree click.
    m_R_GroupNm.clear();
    m_R_RoomOfGroup.clear();
    m_DelGroupRoomNo->setEnabled(false);
}
