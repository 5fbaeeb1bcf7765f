#pragma once

#include "core/ops/staff/Picker.h"
#include "core/ops/staff/StaffCard.h"
#include "core/settings/CardTypeNames.h"

#include <QDialog>

#include <memory>

class CardTransactions;
class QListWidget;
class QRadioButton;
class TDm;
struct CardResultView;
namespace Ui {
class StaffCardDialog;
}

// The staff card window: master, emergency, check-out, building, floor, group and room staff cards
// for the holder chosen from the staff grid or typed. Opened modally from the main menu (m3, F3).
// The form TFmStaff (its objectName).
class StaffCardDialog : public QDialog, public PickerTarget
{
    Q_OBJECT

public:
    StaffCardDialog(TDm& dm, CardTransactions& cards, CardTypeNames names, QWidget* parent = nullptr);
    ~StaffCardDialog() override;

    // The holder of the next staff card (CardHolderID, CardHolderName); kept for the whole run.
    static StaffCardHolder& holder();

    void prepareForm();
    // A kind's radio button (its Tag, R_StaffCardID).
    void chooseKind(StaffKind kind);
    // BitBtn1: writes the card.
    void issueCard();
    // The window's controls as the operation takes them.
    StaffCardRequest request();
    StaffKind kind() const { return m_kind; }

    QStringList entries(List list) const override;
    void setEntries(List list, const QStringList& entries) override;
    void setRoom(const QString& room) override;
    void setCurrentBuildingName(const QString& building) override;
    const QString& currentBuildingName() const { return m_currentBuilding; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadStaff();
    void pickHolderFromGrid(int row);
    void lookUpTypedHolder();
    void openPicker(PickerMode mode);
    void deleteEntry(QListWidget* list, const QPoint& at);
    void chooseSuspend();
    void chooseDuplicate();
    void showResult(const CardResultView& view);
    QListWidget* listOf(List list) const;
    QRadioButton* radioOf(StaffKind kind) const;

    std::unique_ptr<Ui::StaffCardDialog> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_names;
    StaffKind m_kind = StaffKind::None;
    QString m_currentBuilding;
    bool m_shown = false;
};
