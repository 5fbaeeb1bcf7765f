/*
 * Edits room types through HotelStructure on the dm database, and reloads the list after every
 * add, rename and delete. Selecting a row copies its name into m_selected and into the edit field.
 * Rename and delete act on m_selected, while add and rename take the edit field's text. Of all
 * outcomes, only control characters are reported to the operator.
 */
#include "RoomTypeDialog.h"

#include "ui_RoomTypeDialog.h"

#include "Guarded.h"
#include "core/Messages.h"
#include "core/db/TDm.h"

using namespace Qt::StringLiterals;

RoomTypeDialog::RoomTypeDialog(TDm& dm, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::RoomTypeDialog>()), m_dm(dm)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Title", "ModifyRoomType"}));
    m_ui->gbRoomTypeList->setTitle(dm.text(TextKey{"GroupBox", "RoomTypeList"}));
    m_ui->btnAdd->setText(dm.text(TextKey{"bitbtn", "bitbtn8"}));
    m_ui->btnEdit->setText(dm.text(TextKey{"bitbtn", "bitbtn6"}));
    m_ui->btnDelete->setText(dm.text(TextKey{"bitbtn", "bitbtn9"}));
    m_ui->BitBtn1->setText(dm.text(TextKey{"bitbtn", "Close"}));
    connect(m_ui->lstRoomType, &QListWidget::currentRowChanged, this, &RoomTypeDialog::selectType);
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &RoomTypeDialog::addType);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &RoomTypeDialog::renameType);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &RoomTypeDialog::deleteType);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    guarded(m_dm, [this] { showTypes(); });
}

RoomTypeDialog::~RoomTypeDialog() = default;

void RoomTypeDialog::showTypes()
{
    // Clearing and refilling the list would emit currentRowChanged; blocked, selectType does not
    // run, and m_selected and the edit field keep their values.
    const QSignalBlocker quiet(m_ui->lstRoomType);
    m_ui->lstRoomType->clear();
    m_ui->lstRoomType->addItems(HotelStructure::roomTypes(m_dm.db()));
}

void RoomTypeDialog::selectType(int row)
{
    // Row -1 comes when the list has no current row; nothing changes then.
    if (row < 0)
        return;
    m_selected = m_ui->lstRoomType->item(row)->text();
    m_ui->edtRoomType->setText(m_selected);
}

void RoomTypeDialog::addType()
{
    guarded(m_dm, [this] {
        // The edit field keeps the typed name after the add, whatever the outcome.
        refuseText(HotelStructure::addRoomType(m_dm.db(), m_ui->edtRoomType->text()));
        showTypes();
    });
}

void RoomTypeDialog::renameType()
{
    guarded(m_dm, [this] {
        const HotelStructure::RoomTypeChange change =
            HotelStructure::renameRoomType(m_dm.db(), m_selected, m_ui->edtRoomType->text());
        // Only on Done does m_selected follow the new name, trimmed, so a second rename or a
        // delete acts on the renamed type; otherwise it keeps the old name.
        if (change == HotelStructure::RoomTypeChange::Done)
            m_selected = m_ui->edtRoomType->text().trimmed();
        refuseText(change);
        showTypes();
    });
}

void RoomTypeDialog::refuseText(HotelStructure::RoomTypeChange change)
{
    // An empty or repeated name changes nothing and needs no box; a name that would split the rooms
    // grid is told.
    if (change == HotelStructure::RoomTypeChange::ControlCharacters)
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning,
                             m_dm.text(TextKey{"Message", "MsgControlChars"}));
}

void RoomTypeDialog::deleteType()
{
    guarded(m_dm, [this] {
        // The outcome of the delete is not looked at; the list is read again in every case.
        HotelStructure::deleteRoomType(m_dm.db(), m_selected);
        showTypes();
    });
}
