#pragma once

#include "core/ops/RoomBoard.h"

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class TfrmShowInfo;
}

// The room information popup: who stays in an occupied room, and until when.
class TfrmShowInfo : public QDialog
{
    Q_OBJECT

public:
    TfrmShowInfo(TDm& dm, const RoomGuest& guest, QWidget* parent = nullptr);
    ~TfrmShowInfo() override;

private:
    std::unique_ptr<Ui::TfrmShowInfo> m_ui;
};
