#pragma once

#include "core/ops/ChannelCard.h"

#include <QDialog>

#include <memory>

class CardTransactions;
class QComboBox;
class TDm;
namespace Ui {
class TFmChannel;
}

// The channel window: which floor of a building each of an elevator controller's 64 channels serves.
// Opened modally from the function card window.
class TFmChannel : public QDialog
{
    Q_OBJECT

public:
    TFmChannel(TDm& dm, CardTransactions& cards, QWidget* parent = nullptr);
    ~TFmChannel() override;

    void FormShow();
    void cmbBuildingChange();
    // btsetup: writes the card.
    void writeCard();
    ChannelCardRequest request() const;
    // cmbfloor1 to cmbfloor64.
    QComboBox* floorList(int channel) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFmChannel> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    bool m_shown = false;
};
