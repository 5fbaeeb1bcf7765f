#pragma once

#include "core/ops/staff/FunctionCard.h"
#include "core/ops/staff/Picker.h"
#include "core/settings/CardTypeNames.h"

#include <QDialog>

#include <memory>

class CardTransactions;
class QTimer;
class TDm;
namespace Ui {
class FunctionCardDialog;
}

// The function card window: lock setting, clock, 0C, version and time-block cards, the record card
// and the authorization card; it opens the channel window. Opened modally from the main menu (m4, F4).
// The room picker it opens stays beside it without being modal.
// The form TFmFunctionCard (its objectName).
class FunctionCardDialog : public QDialog, public PickerTarget
{
    Q_OBJECT

public:
    FunctionCardDialog(TDm& dm, CardTransactions& cards, CardTypeNames names, QWidget* parent = nullptr);
    ~FunctionCardDialog() override;

    void prepareForm();
    // The four setting target radio buttons (their Tags), and the inner ones of targets 1 and 2.
    void chooseTarget(LockTarget target);
    void chooseInner(int tag);
    // bitbtn3Click: the seven buttons with Tag 1 to 7.
    void issueCard(FunctionKind kind);
    // RadioButton7 with the item chosen in cmbdata (0 for "01"), or the hidden BtnData1 to BtnData3.
    void writeRecordCard(int dataNumber);
    void fetchAuthorizationCode();
    void writeAuthorizationCard();
    // The window's controls as the operation takes them.
    FunctionCardRequest request(FunctionKind kind) const;

    QStringList entries(List list) const override;
    void setEntries(List list, const QStringList& entries) override;
    void setRoom(const QString& room) override;
    void setCurrentBuildingName(const QString& building) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void texts();
    void followClock();
    void listFloorsOfBuilding();
    void listGroupsOfBuilding();
    void openChannelWindow();
    void showOutcome(const FunctionCardOutcome& out);

    std::unique_ptr<Ui::FunctionCardDialog> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_names;
    LockTarget m_target = LockTarget::None;
    DoorScope m_scope = DoorScope::None;
    // CurrentBuildingName: the building of the room picked last.
    QString m_currentBuilding;
    QTimer* m_timer1 = nullptr;
    bool m_shown = false;
};
