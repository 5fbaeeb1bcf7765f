/*
 * Edits the stored list of room types through HotelStructure. The list shows the types read from
 * the database, and picking one copies its name into the edit box. The add button stores the box's
 * text, the edit button renames the picked type to it and the delete button removes the picked
 * type, and each then reads the list again. m_selected carries the picked name from selectType to
 * the rename and delete actions.
 */
#include "TFrmModifyRoomType.h"

#include "ui_TFrmModifyRoomType.h"

#include "Guarded.h"
#include "core/db/TDm.h"
#include "core/ops/HotelStructure.h"

using namespace Qt::StringLiterals;

TFrmModifyRoomType::TFrmModifyRoomType(TDm& dm, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFrmModifyRoomType>()), m_dm(dm)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Title", "ModifyRoomType"}));
    m_ui->gbRoomTypeList->setTitle(dm.text(TextKey{"GroupBox", "RoomTypeList"}));
    m_ui->btnAdd->setText(dm.text(TextKey{"bitbtn", "bitbtn8"}));
    m_ui->btnEdit->setText(dm.text(TextKey{"bitbtn", "bitbtn6"}));
    m_ui->btnDelete->setText(dm.text(TextKey{"bitbtn", "bitbtn9"}));
    m_ui->BitBtn1->setText(dm.text(TextKey{"bitbtn", "Close"}));
    connect(m_ui->lstRoomType, &QListWidget::currentRowChanged, this, &TFrmModifyRoomType::selectType);
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &TFrmModifyRoomType::addType);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &TFrmModifyRoomType::renameType);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TFrmModifyRoomType::deleteType);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    guarded(m_dm, [this] { showTypes(); });
}

TFrmModifyRoomType::~TFrmModifyRoomType() = default;

void TFrmModifyRoomType::showTypes()
{
    // Blocked so that clearing and refilling the list does not fire currentRowChanged into
    // selectType while rows are missing.
    const QSignalBlocker quiet(m_ui->lstRoomType);
    m_ui->lstRoomType->clear();
    m_ui->lstRoomType->addItems(HotelStructure::roomTypes(m_dm.db()));
}

void TFrmModifyRoomType::selectType(int row)
{
    // The row is -1 when the list has no current item, so there is no text to copy.
    if (row < 0)
        return;
    m_selected = m_ui->lstRoomType->item(row)->text();
    m_ui->edtRoomType->setText(m_selected);
}

void TFrmModifyRoomType::addType()
{
    guarded(m_dm, [this] {
        HotelStructure::addRoomType(m_dm.db(), m_ui->edtRoomType->text());
        showTypes();
    });
}

void TFrmModifyRoomType::renameType()
{
    guarded(m_dm, [this] {
        // Only a completed rename moves m_selected to the new name, trimmed, so a later rename or
        // delete acts on the renamed type rather than the old name.
        if (HotelStructure::renameRoomType(m_dm.db(), m_selected, m_ui->edtRoomType->text()) ==
            HotelStructure::RoomTypeChange::Done)
            m_selected = m_ui->edtRoomType->text().trimmed();
        showTypes();
    });
}

void TFrmModifyRoomType::deleteType()
{
    guarded(m_dm, [this] {
        HotelStructure::deleteRoomType(m_dm.db(), m_selected);
        showTypes();
    });
}
