#pragma once

#include "core/ops/hotel/HotelStructure.h"

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class RoomTypeDialog;
}

// The room type editor, opened from the rooms tab: add, rename and delete room types. Rooms keep the
// type name they were given. Its Close button ends it as accepted, so that the rooms tab reads the
// list again; closing it by its frame does not.
// The form TFrmModifyRoomType (its objectName).
class RoomTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RoomTypeDialog(TDm& dm, QWidget* parent = nullptr);
    ~RoomTypeDialog() override;

    const QString& selectedType() const { return m_selected; }

    void selectType(int row);
    void addType();
    void renameType();
    void deleteType();

private:
    void showTypes();
    void refuseText(HotelStructure::RoomTypeChange change);

    std::unique_ptr<Ui::RoomTypeDialog> m_ui;
    TDm& m_dm;
    // Stays after a delete: a second delete then finds nothing.
    QString m_selected;
};
