#pragma once

#include "core/ops/guest/RoomBoard.h"

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class RoomInfoDialog;
}

// The room information popup: who stays in an occupied room, and until when.
// The form TfrmShowInfo (its objectName).
class RoomInfoDialog : public QDialog
{
    Q_OBJECT

public:
    RoomInfoDialog(TDm& dm, const RoomGuest& guest, QWidget* parent = nullptr);
    ~RoomInfoDialog() override;

private:
    std::unique_ptr<Ui::RoomInfoDialog> m_ui;
};
