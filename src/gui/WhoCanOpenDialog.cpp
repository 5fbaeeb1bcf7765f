/*
 * Answers which cards open a chosen lock at a given moment. The operator picks a lock kind, which
 * enables only the controls that kind uses, then fills in the building, floor, room, part, group
 * or VIP door. showAnswer asks WhoCanOpen for the matching LockPlace and lists the DoorAnswer's
 * keys. m_answer holds the listed keys row for row, so replaceCard can use the grid's current row
 * as an index into it. chooseRoom drives the same steps from code for a room lock.
 */
#include "WhoCanOpenDialog.h"

#include "ui_WhoCanOpenDialog.h"

#include "BlackListDialog.h"
#include "Guarded.h"
#include "Modal.h"
#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/settings/DatePattern.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

WhoCanOpenDialog::WhoCanOpenDialog(TDm& dm, const CardTypeNames& names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::WhoCanOpenDialog>()), m_dm(dm), m_names(names)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"WhoCanOpen", "Title"}));
    m_ui->lbKind->setText(dm.text(TextKey{"WhoCanOpen", "LockKind"}));
    m_ui->lbBuilding->setText(dm.text(TextKey{"WhoCanOpen", "Building"}));
    m_ui->lbFloor->setText(dm.text(TextKey{"WhoCanOpen", "Floor"}));
    m_ui->lbRoom->setText(dm.text(TextKey{"WhoCanOpen", "Room"}));
    m_ui->lbPart->setText(dm.text(TextKey{"WhoCanOpen", "Part"}));
    m_ui->lbGroup->setText(dm.text(TextKey{"WhoCanOpen", "Group"}));
    m_ui->lbVip->setText(dm.text(TextKey{"WhoCanOpen", "Vip"}));
    m_ui->chkAt->setText(dm.text(TextKey{"WhoCanOpen", "At"}));
    m_ui->btnShow->setText(dm.text(TextKey{"WhoCanOpen", "Show"}));
    m_ui->btnReplace->setText(dm.text(TextKey{"WhoCanOpen", "Replace"}));
    m_ui->btnClose->setText(dm.text(TextKey{"WhoCanOpen", "Close"}));
    // The order must match the LockKind enum, since every check compares this combo's index with
    // its values: index 0 is RoomLock and 5 is GroupDoor.
    m_ui->cmbKind->addItems(
        {dm.text(TextKey{"WhoCanOpen", "KindRoom"}), dm.text(TextKey{"WhoCanOpen", "KindHotelDoor"}),
         dm.text(TextKey{"WhoCanOpen", "KindBuildingDoor"}), dm.text(TextKey{"WhoCanOpen", "KindFloorDoor"}),
         dm.text(TextKey{"WhoCanOpen", "KindVip"}), dm.text(TextKey{"WhoCanOpen", "KindGroup"})});
    // Index 0 is the main door and 1 to 4 are parts A to D, which lock() turns back into letters.
    m_ui->cmbPart->addItems({dm.text(TextKey{"WhoCanOpen", "PartMain"}), u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    // Eight VIP door names; lock() passes the index plus one, so the first entry asks about VIP
    // door 1.
    for (const TextKey option : {TextKey{"CheckBox", "CheckBox1"}, TextKey{"CheckBox", "CheckBox2"},
                                 TextKey{"CheckBox", "CheckBox3"}, TextKey{"CheckBox", "CheckBox4"},
                                 TextKey{"CheckBox", "CheckBox5"}, TextKey{"CheckBox", "CheckBox6"},
                                 TextKey{"CheckBox", "CheckBox7"}, TextKey{"CheckBox", "CheckBox8"}})
        m_ui->cmbVip->addItem(dm.text(option));
    // Six columns, one for each cell that showAnswer fills per card.
    m_ui->grdCards->setColumnCount(6);
    m_ui->grdCards->setHorizontalHeaderLabels(
        {dm.text(TextKey{"WhoCanOpen", "ColKind"}), dm.text(TextKey{"WhoCanOpen", "ColNumber"}),
         dm.text(TextKey{"WhoCanOpen", "ColHolder"}), dm.text(TextKey{"WhoCanOpen", "ColFrom"}),
         dm.text(TextKey{"WhoCanOpen", "ColUntil"}), dm.text(TextKey{"WhoCanOpen", "ColWhy"})});
    m_ui->grdCards->horizontalHeader()->setStretchLastSection(true);
    m_ui->dtpAt->setDisplayFormat(DatePattern::qtFormat(dm.session().datePattern) + u" HH:mm"_s);
    m_ui->dtpAt->setDateTime(dm.clock().now());
    // The moment stays fixed until chkAt is ticked; the toggled connection below enables the
    // picker.
    m_ui->dtpAt->setEnabled(false);
    m_ui->btnReplace->setEnabled(false);

    guarded(m_dm, [this] {
        m_ui->cmbBuilding->addItems(m_dm.buildingNames());
        buildingChosen();
    });
    // Runs after the building lists are filled, so the enabled controls match the first kind, a
    // room lock.
    kindChosen();

    // activated fires only on a user's choice, not on setCurrentIndex, which is why chooseRoom
    // calls kindChosen and buildingChosen itself.
    connect(m_ui->cmbKind, &QComboBox::activated, this, [this] { guarded(m_dm, [this] { kindChosen(); }); });
    connect(m_ui->cmbBuilding, &QComboBox::activated, this,
            [this] { guarded(m_dm, [this] { buildingChosen(); }); });
    connect(m_ui->chkAt, &QCheckBox::toggled, m_ui->dtpAt, &QWidget::setEnabled);
    connect(m_ui->btnShow, &QPushButton::clicked, this, [this] { guarded(m_dm, [this] { showAnswer(); }); });
    connect(m_ui->edtRoom, &QLineEdit::returnPressed, this,
            [this] { guarded(m_dm, [this] { showAnswer(); }); });
    connect(m_ui->grdCards, &QTableWidget::itemSelectionChanged, this,
            [this] { m_ui->btnReplace->setEnabled(!m_ui->grdCards->selectedItems().isEmpty()); });
    // The double-click's row and column are dropped; replaceCard reads the current row instead.
    connect(m_ui->grdCards, &QTableWidget::cellDoubleClicked, this, &WhoCanOpenDialog::replaceCard);
    connect(m_ui->btnReplace, &QPushButton::clicked, this, &WhoCanOpenDialog::replaceCard);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

WhoCanOpenDialog::~WhoCanOpenDialog() = default;

void WhoCanOpenDialog::chooseRoom(const QString& building, const QString& room)
{
    guarded(m_dm, [&] {
        // The combo is set before kindChosen reads its index, and the building is set before
        // buildingChosen refills the floors and groups from it.
        m_ui->cmbKind->setCurrentIndex(RoomLock);
        kindChosen();
        m_ui->cmbBuilding->setCurrentText(building);
        buildingChosen();
        m_ui->edtRoom->setText(room);
        showAnswer();
    });
}

void WhoCanOpenDialog::kindChosen()
{
    const int kind = m_ui->cmbKind->currentIndex();
    // Hotel and VIP doors need no building; only a floor door needs a floor, only a room lock a
    // room and part, only a group door a group and only a VIP door a VIP entry.
    const bool building = kind == RoomLock || kind == BuildingDoor || kind == FloorDoor || kind == GroupDoor;
    m_ui->cmbBuilding->setEnabled(building);
    m_ui->cmbFloor->setEnabled(kind == FloorDoor);
    m_ui->edtRoom->setEnabled(kind == RoomLock);
    m_ui->cmbPart->setEnabled(kind == RoomLock);
    m_ui->cmbGroup->setEnabled(kind == GroupDoor);
    m_ui->cmbVip->setEnabled(kind == VipDoor);
}

void WhoCanOpenDialog::buildingChosen()
{
    const QString building = m_ui->cmbBuilding->currentText().trimmed();
    m_ui->cmbFloor->clear();
    m_ui->cmbGroup->clear();
    // With no building both lists stay empty, so a floor or group door asked about then has an
    // empty name.
    if (building.isEmpty())
        return;
    m_ui->cmbFloor->addItems(m_dm.LoadFloorOfCombo(building));
    m_ui->cmbGroup->addItems(m_dm.groupsOfBuilding(building));
}

DoorAccess::LockPlace WhoCanOpenDialog::lock(WhoCanOpen& who) const
{
    const QString building = m_ui->cmbBuilding->currentText();
    switch (m_ui->cmbKind->currentIndex()) {
    case HotelDoor:
        return who.hotelDoor();
    case BuildingDoor:
        return who.buildingDoor(building);
    case FloorDoor:
        return who.floorDoor(building, m_ui->cmbFloor->currentText());
    case VipDoor:
        return who.vipDoor(m_ui->cmbVip->currentIndex() + 1);
    case GroupDoor:
        return who.groupDoor(building, m_ui->cmbGroup->currentText());
    // Covers RoomLock and any index outside the enum. For example, part index 2 gives 'A' + 1 =
    // 'B', and index 0, the main door, passes a null QChar.
    default: {
        const int part = m_ui->cmbPart->currentIndex();
        return who.roomLock(building, m_ui->edtRoom->text(), part > 0 ? QChar(u'A' + part - 1) : QChar());
    }
    }
}

void WhoCanOpenDialog::showAnswer()
{
    QTableWidget& grid = *m_ui->grdCards;
    // A failed answer leaves nothing listed, so no stale card can be picked for replacement.
    m_answer = {};
    grid.setRowCount(0);
    m_ui->lbCount->clear();
    // A room lock with a blank room is not asked about, and the grid stays empty.
    if (m_ui->cmbKind->currentIndex() == RoomLock && m_ui->edtRoom->text().trimmed().isEmpty())
        return;
    WhoCanOpen who(m_dm, m_names);
    // When chkAt is unticked, the answer is for the clock's current moment, not for the time shown
    // in the disabled picker.
    const QDateTime at = m_ui->chkAt->isChecked() ? m_ui->dtpAt->dateTime() : m_dm.clock().now();
    m_answer = who.answer(lock(who), at);

    const QString& pattern = m_dm.session().datePattern;
    const QString noEnd = m_dm.text(TextKey{"WhoCanOpen", "NoEnd"});
    grid.setRowCount(static_cast<int>(m_answer.keys.size()));
    for (int row = 0; row < grid.rowCount(); ++row) {
        const DoorKey& card = m_answer.keys.at(row);
        // A card whose until date is invalid has no end, so that column shows the NoEnd text.
        const QStringList cells{card.kindName,
                                card.number,
                                card.holder,
                                DatePattern::stamp(card.from, pattern),
                                card.until.isValid() ? DatePattern::stamp(card.until, pattern) : noEnd,
                                card.why};
        for (int column = 0; column < cells.size(); ++column)
            grid.setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    grid.resizeColumnsToContents();
    // For 3 listed cards and 1 unknown, the label reads the Count text with 3, a space, then the
    // Unknown text with 1; with none unknown it shows only the first part.
    QString count = m_dm.text(TextKey{"WhoCanOpen", "Count"}).arg(m_answer.keys.size());
    if (m_answer.unknown > 0)
        count += u' ' + m_dm.text(TextKey{"WhoCanOpen", "Unknown"}).arg(m_answer.unknown);
    m_ui->lbCount->setText(count);
}

void WhoCanOpenDialog::replaceCard()
{
    const int row = m_ui->grdCards->currentRow();
    // currentRow is -1 when nothing is current, and the upper bound keeps the index inside
    // m_answer, whose keys fill the grid row for row.
    if (row < 0 || row >= m_answer.keys.size())
        return;
    const DoorKey card = m_answer.keys.at(row);
    guarded(m_dm, [&] {
        // The blacklist window lists the card's own kind (a guest card by its room), so the operator
        // picks this card and writes its replacement from the guest page or the staff card window.
        ReplacementFlow& flow = m_dm.replacement();
        // A guest card goes back to the main window's flow and any other card to the staff card
        // window's. The type name is the guest name for guests and the card's own kind name
        // otherwise.
        flow.blacklistCaller =
            card.guest ? ReplacementFlow::Caller::MainWindow : ReplacementFlow::Caller::StaffCardWindow;
        flow.currentCardTypeName = card.guest ? m_names.guest() : card.kindName;
        BlackListDialog window(m_dm, m_names, this);
        if (card.guest) {
            window.strChange = card.room;
            window.strChange1 = card.building;
        }
        Modal::exec(window);
    });
}
