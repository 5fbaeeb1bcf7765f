#pragma once

#include "core/ops/CardTypeNames.h"
#include "core/ops/Elevator.h"
#include "core/ops/GuestCard.h"

#include <QMainWindow>

#include <memory>

class CardTransactions;
class QMenu;
class QTimer;
class StatusPanel;
class TDm;
namespace Ui {
class TFmMain;
}

// The program's frame after login: the menu, the logo and guest pages and the status bar.
class TFmMain : public QMainWindow
{
    Q_OBJECT

public:
    TFmMain(TDm& dm, CardTransactions& cards, QWidget* parent = nullptr);
    ~TFmMain() override;

    // Applies every text of the window and the controls that depend on the operator's permissions.
    void Set_MainForm_Caption();
    // Fills the building box (DefBuildNm chosen) and the floor box of that building.
    void LoadBuilding();
    // Rebuilds the room board for a building and, when not empty, one of its floors.
    void Refresh_RoomSta(const QString& aBuildNm, const QString& aFloor);
    // Opens the encoder; without aFirst it is closed first (reconnect).
    void ConnectToEncoder(bool aFirst);
    // The release timer's work, every five minutes.
    void RefreshRoomSta();

    int EncoderState() const { return m_encoderState; }
    const QString& R_BuildNm() const { return m_R_BuildNm; }
    const QString& R_ChangeStaRoomNo() const { return m_R_ChangeStaRoomNo; }
    bool showStates() const { return m_showStates; }
    QTimer* releaseTimer() const { return m_releaseTimer; }
    QTimer* stayTimer() const { return m_stayTimer; }
    ElevatorFloorList& elevatorFloors() { return m_elevatorFloors; }
    const GuestCardOutcome& lastIssue() const { return m_lastIssue; }

    // The guest card page.
    void chooseRoom(const QString& room);
    void ApplyStayDays();
    void BitBtn1Click();
    void SBDuplicateClick();
    QMenu* roomStateMenu() const { return m_roomStateMenu; }

    int currentPage() const;
    const CardTypeNames& cardTypeNames() const { return m_cardTypes; }
    StatusPanel* encoderPanel() const { return m_encoderPanel; }
    StatusPanel* writePanel() const { return m_writePanel; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStatusBar();
    void connectMenu();
    void connectBoard();
    void ComboBox1Change(int tag);
    void chkRoomStaClick();
    void roomSelected(int index);
    void roomClicked(int index);
    void roomStateItemClick();
    QString boardBuilding() const;
    QString boardFloor() const;
    void showPage(int page);
    void m2Click();
    void m3Click();
    void m4Click();
    void m5Click();
    void connectGuestPage();
    void Edit1Change();
    void DateTimePicker1Change();
    void CheckBox12Click();
    void SBNewCardClick();
    void writeGuestCard(GuestCardRequest::Mode mode);
    GuestCardRequest guestCardRequest(GuestCardRequest::Mode mode);
    void ShowIssueResult(const GuestCardOutcome& outcome);
    void m8Click();
    void m9Click();

    std::unique_ptr<Ui::TFmMain> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_cardTypes;
    QString m_R_BuildNm;
    QString m_R_ChangeStaRoomNo;
    bool m_showStates = true;
    int m_encoderState = 0;
    QTimer* m_releaseTimer = nullptr;
    QTimer* m_stayTimer = nullptr;
    QString m_R_FirstF;
    QString m_R_SecondF;
    bool m_applyingStay = false;
    ElevatorFloorList m_elevatorFloors;
    GuestCardOutcome m_lastIssue;
    QMenu* m_roomStateMenu = nullptr;
    QAction* m_roomStateItem = nullptr;
    StatusPanel* m_blankPanel = nullptr;
    StatusPanel* m_encoderPanel = nullptr;
    StatusPanel* m_writePanel = nullptr;
    bool m_shown = false;
    bool m_closeWithoutAsking = false;
};
