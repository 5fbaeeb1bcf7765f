#pragma once

#include "core/ops/staff/ChannelCard.h"

#include <QDialog>

#include <memory>

class CardTransactions;
class QComboBox;
class TDm;
namespace Ui {
class ChannelCardDialog;
}

// The channel window: which floor of a building each of an elevator controller's 64 channels serves.
// Opened modally from the function card window.
// The form TFmChannel (its objectName).
class ChannelCardDialog : public QDialog
{
    Q_OBJECT

public:
    ChannelCardDialog(TDm& dm, CardTransactions& cards, QWidget* parent = nullptr);
    ~ChannelCardDialog() override;

    void prepareForm();
    void listBuildingFloors();
    // btsetup: writes the card.
    void writeCard();
    ChannelCardRequest request() const;
    // cmbfloor1 to cmbfloor64.
    QComboBox* floorList(int channel) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::ChannelCardDialog> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    bool m_shown = false;
};
