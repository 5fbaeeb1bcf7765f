#pragma once

#include "core/ops/guest/BackgroundRelease.h"
#include "core/settings/CardTypeNames.h"

#include <QMainWindow>

#include <memory>

class CardTransactions;
class GuestPage;
class QMenu;
class QTimer;
class StatusPanel;
class TDm;
namespace Ui {
class MainWindow;
}

// The program's frame after login: the menu, the logo page, the room board with the guest page
// under it, and the status bar. Creating it reads the database and writes nothing.
// The form TFmMain (its objectName).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The encoder panel's state; each value is the panel's picture in the status image list.
    enum class EncoderState
    {
        NotTried = 0,
        Connected = 1,
        NotConnected = 2,
    };

    MainWindow(TDm& dm, CardTransactions& cards, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Applies every text of the window and the controls that depend on the operator's permissions.
    void Set_MainForm_Caption();
    // Fills the building box (DefBuildNm chosen) and the floor box of that building.
    void LoadBuilding();
    // Rebuilds the room board for a building and, when not empty, one of its floors. A database
    // failure throws and leaves the board as it was.
    void Refresh_RoomSta(const QString& aBuildNm, const QString& aFloor);
    // The building and floor lists and the board again, after the hotel's structure changed: the
    // building shown stays while it exists, else the default or the first building is shown.
    void reloadStructure();
    // Opens the encoder; without aFirst it is closed first (reconnect).
    void ConnectToEncoder(bool aFirst);
    // The release timer's work, every five minutes, run on a thread of its own; the board (with room
    // states shown) is refreshed once it is done.
    void releaseEndedStays();

    EncoderState encoderState() const { return m_encoderState; }
    const QString& R_BuildNm() const { return m_R_BuildNm; }
    const QString& R_ChangeStaRoomNo() const { return m_R_ChangeStaRoomNo; }
    bool showStates() const { return m_showStates; }
    QTimer* releaseTimer() const { return m_releaseTimer; }
    // Whether the release timer's work is still under way.
    bool releasing() const;
    GuestPage* guestPage() const { return m_guestPage; }
    QMenu* roomStateMenu() const { return m_roomStateMenu; }
    QAction* whoCanOpenItem() const { return m_whoCanOpenItem; }

    int currentPage() const;
    const CardTypeNames& cardTypeNames() const { return m_cardTypes; }
    StatusPanel* encoderPanel() const { return m_encoderPanel; }
    StatusPanel* writePanel() const { return m_writePanel; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endedStaysReleased(const BackgroundRelease::Outcome& outcome);
    // Cards recorded but never confirmed written (a desk stopped, a commit that failed) may open
    // their doors: the operator is told which, to read each one.
    void showPendingCardWrites();
    void buildStatusBar();
    void applyEncoderText();
    void connectMenu();
    void connectBoard();
    void chooseBuilding();
    void chooseFloor();
    void refreshBoard();
    void toggleRoomStates();
    void roomSelected(int index);
    void showRoomGuest(int index);
    void freeSelectedRoom();
    QString boardBuilding() const;
    QString boardFloor() const;
    void showPage(int page);
    void openSystemSet();
    void openGuestPage();
    void openStaffCard();
    void openFunctionCard();
    void openReadCard();
    void openOpenings();
    void openAuditor();
    // Who can open a door; from the board's popup, the room chosen there.
    void openWhoCanOpen(const QString& room);
    void reconnectEncoder();
    void switchOperator();
    void showAbout();

    std::unique_ptr<Ui::MainWindow> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_cardTypes;
    GuestPage* m_guestPage = nullptr;
    QString m_R_BuildNm;
    QString m_R_ChangeStaRoomNo;
    bool m_showStates = true;
    EncoderState m_encoderState = EncoderState::NotTried;
    QTimer* m_releaseTimer = nullptr;
    std::unique_ptr<BackgroundRelease> m_release;
    QMenu* m_roomStateMenu = nullptr;
    QAction* m_roomStateItem = nullptr;
    QAction* m_whoCanOpenItem = nullptr;
    StatusPanel* m_blankPanel = nullptr;
    StatusPanel* m_encoderPanel = nullptr;
    StatusPanel* m_writePanel = nullptr;
    bool m_shown = false;
    bool m_closeWithoutAsking = false;
};
