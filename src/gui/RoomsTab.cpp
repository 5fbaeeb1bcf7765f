/*
 * Runs the rooms tab. The building filter (ComboBox6) and floor filter (ComboBox7) fill the grid
 * from HotelStructure::roomRows. A click on a row loads that room into the entry fields, and the
 * entry fields describe a range of room numbers that saveRooms adds through
 * HotelStructure::addRooms. m_rows holds the rows shown, in grid order, and m_clicked holds the
 * room last clicked, which deleteClickedRoom removes. Focus-out checks in eventFilter and
 * checkRangeFields watch the entry fields. Each add or delete of rooms, floors or buildings ends
 * with structureChanged.
 */
#include "RoomsTab.h"

#include "ui_RoomsTab.h"

#include "Guarded.h"
#include "Modal.h"
#include "RoomTypeDialog.h"
#include "core/Messages.h"
#include "core/db/TDm.h"

#include <QFocusEvent>
#include <QFont>
#include <QMenu>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;
namespace HS = HotelStructure;

RoomsTab::RoomsTab(TDm& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::RoomsTab>()), m_dm(dm)
{
    m_ui->setupUi(this);
    // The subroom group stays hidden until a clicked room has a subroom letter; whether it is
    // hidden decides whether saving requires a subroom.
    m_ui->GroupBox1->hide();
    m_ui->DBGrid_Room->verticalHeader()->hide();
    m_PopupMenuDelRoomNo = new QMenu(this);
    m_PopupMenuDelRoomNo->setObjectName(u"PopupMenuDelRoomNo"_s);
    // Its text comes in applyTexts; it stays disabled until showRooms lists some rooms.
    m_DelRoomNo = m_PopupMenuDelRoomNo->addAction(QString());
    m_DelRoomNo->setObjectName(u"DelRoomNo"_s);
    m_DelRoomNo->setEnabled(false);

    // Zero to five digits, so an empty field passes; one validator, owned by the tab, serves both
    // range fields.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,5}"_s), this);
    m_ui->Edit2->setValidator(digits);
    m_ui->Edit3->setValidator(digits);
    for (QWidget* field : {static_cast<QWidget*>(m_ui->ComboBox5), static_cast<QWidget*>(m_ui->Edit20),
                           static_cast<QWidget*>(m_ui->Edit2), static_cast<QWidget*>(m_ui->Edit3)})
        field->installEventFilter(this);
    // Enter moves on, as Tab does.
    for (QLineEdit* field : {m_ui->Edit2, m_ui->Edit3, m_ui->Edit20})
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    // activated comes only from the operator, not from setCurrentIndex, which is why saveRooms
    // calls chooseBuilding itself.
    connect(m_ui->ComboBox6, &QComboBox::activated, this, &RoomsTab::chooseBuilding);
    connect(m_ui->ComboBox7, &QComboBox::activated, this, &RoomsTab::chooseFloor);
    connect(m_ui->DBGrid_Room, &QTableWidget::cellClicked, this, [this](int row, int) { clickRoom(row); });
    connect(m_ui->DBGrid_Room, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_PopupMenuDelRoomNo->popup(m_ui->DBGrid_Room->viewport()->mapToGlobal(at));
    });
    connect(m_DelRoomNo, &QAction::triggered, this, &RoomsTab::deleteFloorOrBuilding);
    connect(m_ui->CheckBox10, &QCheckBox::clicked, this, &RoomsTab::toggleFloorFromNumber);
    connect(m_ui->bitbtn8, &QPushButton::clicked, this, &RoomsTab::startAdding);
    connect(m_ui->bitbtn9, &QPushButton::clicked, this, &RoomsTab::deleteClickedRoom);
    connect(m_ui->bitbtn10, &QPushButton::clicked, this, &RoomsTab::saveRooms);
    connect(m_ui->btnModifyRoom, &QPushButton::clicked, this, &RoomsTab::editRoomTypes);
    const QList<QRadioButton*> letters{m_ui->RadioButtonA, m_ui->RadioButtonB, m_ui->RadioButtonC,
                                       m_ui->RadioButtonD};
    for (QRadioButton* letter : letters)
        connect(letter, &QRadioButton::clicked, this, [this, letter] { m_R_SubRoomNm = letter->text(); });
}

RoomsTab::~RoomsTab() = default;

void RoomsTab::applyTexts()
{
    TDm& dm = m_dm;
    // Three columns: room name, room type and subroom letter, matching what showRooms fills.
    m_ui->DBGrid_Room->setHorizontalHeaderLabels({dm.text(TextKey{"label", "lb1"}),
                                                  dm.text(TextKey{"label", "lb9"}),
                                                  dm.text(TextKey{"label", "lb33"})});
    m_DelRoomNo->setText(dm.text(TextKey{"bitbtn", "bitbtn16"}));
    m_ui->lbFilterBuilding->setText(dm.text(TextKey{"label", "lb0"}));
    m_ui->lbFilterFloor->setText(dm.text(TextKey{"label", "lb10"}));
    m_ui->lbBuildingNo->setText(dm.text(TextKey{"label", "BuildingNo"}));
    m_ui->lbBuilding->setText(dm.text(TextKey{"label", "lb0"}));
    m_ui->lbFloor->setText(dm.text(TextKey{"label", "lb10"}));
    m_ui->CheckBox10->setText(dm.text(TextKey{"CheckBox", "CheckBox10"}));
    m_ui->lbRoomNo->setText(dm.text(TextKey{"label", "lb1"}));
    m_ui->lbFrom->setText(dm.text(TextKey{"label", "lb7"}));
    m_ui->lbTo->setText(dm.text(TextKey{"label", "lb8"}));
    m_ui->lbRoomType->setText(dm.text(TextKey{"label", "lb9"}));
    m_ui->bitbtn8->setText(dm.text(TextKey{"bitbtn", "bitbtn8"}));
    m_ui->bitbtn9->setText(dm.text(TextKey{"bitbtn", "bitbtn9"}));
    m_ui->bitbtn10->setText(dm.text(TextKey{"bitbtn", "bitbtn10"}));
}

void RoomsTab::refreshRoomType()
{
    m_ui->ComboBox1->clear();
    m_ui->ComboBox1->addItems(HS::roomTypes(m_dm.db()));
    // An extra item with the RadioButton17 text follows the types. Index -1 leaves no type chosen.
    m_ui->ComboBox1->addItem(m_dm.text(TextKey{"RadioButton", "RadioButton17"}));
    m_ui->ComboBox1->setCurrentIndex(-1);
}

void RoomsTab::reloadBuildings()
{
    const QStringList buildings = m_dm.buildingNames();
    // Clearing the combo would lose what the operator typed, so the text is kept and put back once
    // the list is refilled with nothing selected.
    const QString typed = m_ui->ComboBox5->currentText();
    m_ui->ComboBox5->clear();
    m_ui->ComboBox5->addItems(buildings);
    m_ui->ComboBox5->setCurrentIndex(-1);
    m_ui->ComboBox5->setEditText(typed);
    m_ui->ComboBox6->clear();
    m_ui->ComboBox6->addItems(buildings);
    m_ui->ComboBox6->setCurrentIndex(-1);
    m_ui->ComboBox7->clear();
    m_ui->edtBuildingInHardset->clear();
    // With no building filter, showRooms gets an empty building and empties the grid.
    showRooms(QString(), QString());
}

void RoomsTab::showRooms(const QString& building, const QString& floor)
{
    // An empty building makes no query and gives an empty grid.
    m_rows = building.isEmpty() ? QList<HS::RoomRow>() : HS::roomRows(m_dm.db(), building, floor);
    QTableWidget* grid = m_ui->DBGrid_Room;
    grid->clearContents();
    // Grid rows match m_rows one to one, which clickRoom and saveRooms rely on when they map a row
    // to a room.
    grid->setRowCount(static_cast<int>(m_rows.size()));
    QFont bold = grid->font();
    bold.setBold(true);
    for (int row = 0; row < m_rows.size(); ++row) {
        const HS::RoomRow& room = m_rows.at(row);
        auto* name = new QTableWidgetItem(room.name);
        name->setFont(bold);
        grid->setItem(row, 0, name);
        grid->setItem(row, 1, new QTableWidgetItem(room.type));
        grid->setItem(row, 2, new QTableWidgetItem(room.subroom));
    }
    // Deleting a floor or building from the context menu is offered only while rooms are listed.
    m_DelRoomNo->setEnabled(!m_rows.isEmpty());
}

void RoomsTab::chooseBuilding()
{
    guarded(m_dm, [this] {
        const QString building = m_ui->ComboBox6->currentText();
        m_ui->edtBuildingInHardset->setText(HS::buildingAddress(m_dm.db(), building));
        m_ui->ComboBox7->clear();
        m_ui->ComboBox7->addItems(m_dm.GetFloorFromBuilding(building));
        m_ui->ComboBox7->setCurrentIndex(-1);
        showRooms(building, QString());
    });
}

void RoomsTab::chooseFloor()
{
    guarded(m_dm, [this] { showRooms(m_ui->ComboBox6->currentText(), m_ui->ComboBox7->currentText()); });
}

void RoomsTab::clickRoom(int row)
{
    // Clicks outside m_rows are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    m_R_ID.clear();
    m_R_SubRoomNm.clear();
    m_clicked = m_rows.at(row);
    m_R_ID = m_clicked.id;
    m_ui->ComboBox5->setEditText(m_clicked.building);
    m_ui->Edit20->setText(m_clicked.floor);
    m_ui->Edit2->setText(m_clicked.name);
    // A type missing from the list gives -1, which leaves no type chosen.
    m_ui->ComboBox1->setCurrentIndex(m_ui->ComboBox1->findText(m_clicked.type));
    m_R_SubRoomNm = m_clicked.subroom;
    // Only a room with a name enables deleting, and shows its subroom letter, or hides the group
    // when it has none.
    if (!m_clicked.name.isEmpty()) {
        showSubroom(m_clicked.subroom);
        m_ui->bitbtn9->setEnabled(true);
    }
}

void RoomsTab::showSubroom(const QString& letter)
{
    if (letter.isEmpty()) {
        m_ui->GroupBox1->hide();
        return;
    }
    m_ui->GroupBox1->show();
    for (QRadioButton* button :
         {m_ui->RadioButtonA, m_ui->RadioButtonB, m_ui->RadioButtonC, m_ui->RadioButtonD}) {
        if (button->text() == letter)
            button->setChecked(true);
        // All letters are disabled, so the clicked room's letter shows but cannot be changed until
        // startAdding.
        button->setEnabled(false);
    }
}

void RoomsTab::clearSubroomChoice()
{
    const QList<QRadioButton*> letters{m_ui->RadioButtonA, m_ui->RadioButtonB, m_ui->RadioButtonC,
                                       m_ui->RadioButtonD};
    // Exclusive buttons cannot all be unchecked otherwise.
    for (QRadioButton* button : letters)
        button->setAutoExclusive(false);
    for (QRadioButton* button : letters) {
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void RoomsTab::setEntryEnabled(bool enabled)
{
    // The floor field is left out; its state follows CheckBox10 and means "floor from number".
    for (QWidget* field : {static_cast<QWidget*>(m_ui->Edit2), static_cast<QWidget*>(m_ui->Edit3),
                           static_cast<QWidget*>(m_ui->ComboBox1), static_cast<QWidget*>(m_ui->ComboBox5)})
        field->setEnabled(enabled);
}

// Saving and the floor checkbox are enabled, and Add is disabled until a save succeeds.
void RoomsTab::startAdding()
{
    m_ui->bitbtn10->setEnabled(true);
    m_ui->CheckBox10->setEnabled(true);
    setEntryEnabled(true);
    m_ui->Edit2->clear();
    m_ui->Edit3->clear();
    m_ui->ComboBox5->setFocus();
    for (QRadioButton* button :
         {m_ui->RadioButtonA, m_ui->RadioButtonB, m_ui->RadioButtonC, m_ui->RadioButtonD})
        button->setEnabled(true);
    m_ui->bitbtn8->setEnabled(false);
}

void RoomsTab::toggleFloorFromNumber()
{
    // Ticked, the floor field is emptied and disabled. Its disabled state is what checkRangeFields
    // and saveRooms read as "take the floor from the room number".
    if (m_ui->CheckBox10->isChecked()) {
        m_ui->Edit20->clear();
        m_ui->Edit20->setEnabled(false);
    } else {
        m_ui->Edit20->setEnabled(true);
        m_ui->Edit20->setFocus();
    }
}

void RoomsTab::error(TextKey key)
{
    m_dm.messages().show(u"Hint"_s, MessageIcon::Error, m_dm.text(key));
}

bool RoomsTab::checkRangeFields()
{
    const QString from = m_ui->Edit2->text().trimmed();
    const QString to = m_ui->Edit3->text().trimmed();
    if (!m_ui->Edit20->isEnabled()) {
        // The length is taken before trimming. With the floor from the number, "12" is refused
        // with Msg9, while "305" passes and fills the floor from
        // HotelStructure::floorOfRoomNumber.
        if (m_ui->Edit2->text().size() < 3) {
            error(TextKey{"Message", "Msg9"});
            m_ui->Edit2->setFocus();
            return false;
        }
        if (m_ui->CheckBox10->isChecked())
            m_ui->Edit20->setText(HS::floorOfRoomNumber(from));
    }
    if (!to.isEmpty()) {
        // toInt gives 0 for text that is not a number. For example, from 310 to 305 is refused
        // with Msg10.
        if (to.toInt() < from.toInt()) {
            error(TextKey{"Message", "Msg10"});
            m_ui->Edit3->setFocus();
            return false;
        }
        // All but the last two characters must match: 305 to 399 compare "3" with "3" and pass;
        // 305 to 410 compare "3" with "4" and are refused with Msg11. With 12 to 305, "" differs
        // from "3".
        if (to.chopped(std::min<qsizetype>(2, to.size())) !=
            from.chopped(std::min<qsizetype>(2, from.size()))) {
            error(TextKey{"Message", "Msg11"});
            m_ui->Edit3->setFocus();
            return false;
        }
    }
    return true;
}

bool RoomsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only the operator moving on checks a field; a switch to another window, or the focus put back
    // by a check, does not.
    if (event->type() == QEvent::FocusOut && static_cast<QWidget*>(watched)->isEnabled()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason) {
            // An empty building brings the focus back to the combo. An empty floor sends the focus
            // to CheckBox10, where the operator can choose the floor from the number instead.
            if (watched == m_ui->ComboBox5 && m_ui->ComboBox5->currentText().trimmed().isEmpty()) {
                error(TextKey{"Message", "Msg7"});
                m_ui->ComboBox5->setFocus();
            } else if (watched == m_ui->Edit20 && m_ui->Edit20->text().trimmed().isEmpty()) {
                error(TextKey{"Message", "Msg8"});
                m_ui->CheckBox10->setFocus();
            } else if (watched == m_ui->Edit2 || watched == m_ui->Edit3) {
                // The result is ignored here; saveRooms does not call checkRangeFields and leaves
                // its checks to addRooms.
                checkRangeFields();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RoomsTab::saveRooms()
{
    guarded(m_dm, [this] {
        HS::RoomRange range;
        range.building = m_ui->ComboBox5->currentText();
        // A disabled floor field means the floor comes from the room number.
        range.floorFromNumber = !m_ui->Edit20->isEnabled();
        range.floor = m_ui->Edit20->text();
        range.from = m_ui->Edit2->text();
        range.to = m_ui->Edit3->text();
        range.type = m_ui->ComboBox1->currentText();
        // isHidden reads the group's own state, which holds even while the tab itself is not
        // shown.
        const bool subroomShown = !m_ui->GroupBox1->isHidden();
        range.subroomRequired = subroomShown;
        if (subroomShown)
            range.subroom = m_R_SubRoomNm;
        const HS::AddRoomsOutcome outcome =
            HS::addRooms(m_dm.db(), range, m_dm.text(TextKey{"RadioButton", "RadioButton17"}));
        if (outcome.refusal) {
            // The MsgNoZ refusal is shown as a warning; every other refusal is shown as an error.
            const bool pool = qstrcmp(outcome.refusal->key, "MsgNoZ") == 0;
            m_dm.messages().show(u"Hint"_s, pool ? MessageIcon::Warning : MessageIcon::Error,
                                 m_dm.text(*outcome.refusal));
            return;
        }
        // The floor addRooms used is shown back, for example the one it took from the room number.
        m_ui->Edit20->setText(outcome.floor);
        setEntryEnabled(false);
        // reloadBuildings empties both filters and the grid. The saved building is then selected
        // again, and chooseBuilding refills the floors and the grid, since setCurrentIndex emits
        // no activated.
        reloadBuildings();
        m_ui->ComboBox5->setEditText(outcome.building);
        m_ui->ComboBox6->setCurrentIndex(m_ui->ComboBox6->findText(outcome.building));
        chooseBuilding();
        // m_rows now holds the whole building; the row of the last room added on its floor is
        // selected.
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).floor == outcome.floor && m_rows.at(row).name == outcome.lastRoom)
                m_ui->DBGrid_Room->selectRow(row);
        }
        m_ui->bitbtn8->setEnabled(true);
        m_ui->bitbtn10->setEnabled(false);
        // After a save with a subroom, the letter is cleared, so the next range needs a new
        // choice.
        if (subroomShown) {
            m_R_SubRoomNm.clear();
            clearSubroomChoice();
        }
        Q_EMIT structureChanged();
    });
}

void RoomsTab::deleteClickedRoom()
{
    // Nothing happens when no room is clicked, or after the clicked room has been deleted.
    if (m_clicked.name.isEmpty())
        return;
    if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                     m_dm.text(TextKey{"Message", "Msg15"})))
        return;
    guarded(m_dm, [this] {
        const HS::DeleteOutcome outcome = HS::deleteRoom(m_dm.db(), m_clicked);
        const QString building = m_ui->ComboBox6->currentText();
        // The building lists are reloaded only when the removed building is the one in the filter.
        // Otherwise the grid is refreshed, keeping the floor filter unless that floor is gone.
        if (outcome.buildingRemoved && building == m_clicked.building) {
            reloadBuildings();
        } else {
            const QString floor = outcome.floorRemoved ? QString() : m_ui->ComboBox7->currentText();
            if (outcome.floorRemoved) {
                m_ui->ComboBox7->clear();
                m_ui->ComboBox7->addItems(m_dm.GetFloorFromBuilding(building));
                m_ui->ComboBox7->setCurrentIndex(-1);
            }
            showRooms(building, floor);
        }
        // The clicked room and the entry fields are reset, so a second press of delete does
        // nothing.
        m_clicked = {};
        m_R_ID.clear();
        m_ui->ComboBox5->setEditText(QString());
        m_ui->Edit20->clear();
        m_ui->Edit2->clear();
        m_ui->ComboBox1->setCurrentIndex(-1);
        clearSubroomChoice();
        Q_EMIT structureChanged();
    });
}

void RoomsTab::deleteFloorOrBuilding()
{
    const QString building = m_ui->ComboBox6->currentText();
    const QString floor = m_ui->ComboBox7->currentText();
    // An empty floor filter deletes the whole building; an empty building filter does nothing.
    if (building.isEmpty())
        return;
    if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                     m_dm.text(TextKey{"Message", "Msg27"}) + u"?"_s))
        return;
    guarded(m_dm, [this, &building, &floor] {
        const HS::DeleteOutcome outcome = floor.isEmpty() ? HS::deleteBuilding(m_dm.db(), building)
                                                          : HS::deleteFloor(m_dm.db(), building, floor);
        // When the building remains, its floor list is read again, since the deleted floor has
        // gone, and the whole building is shown.
        if (outcome.buildingRemoved) {
            reloadBuildings();
        } else {
            m_ui->ComboBox7->clear();
            m_ui->ComboBox7->addItems(m_dm.GetFloorFromBuilding(building));
            m_ui->ComboBox7->setCurrentIndex(-1);
            showRooms(building, QString());
        }
        Q_EMIT structureChanged();
    });
}

void RoomsTab::editRoomTypes()
{
    guarded(m_dm, [this] {
        // The editor lives on the stack and is closed before the type list is read again.
        RoomTypeDialog editor(m_dm, this);
        // Only the editor's Close button brings the new list here; closing it by its frame does not.
        if (Modal::exec(editor) == QDialog::Accepted)
            refreshRoomType();
    });
}
